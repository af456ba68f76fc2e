/*
 * Builds the log text of one event: protocol and error code, then the packet header, then the
 * data, with absent parts written as null.
 */
#include "net/NetArgs.h"

namespace GameWork {

namespace {
// Keeps valid UTF-8 as it is and replaces every invalid sequence with U+FFFD,
// so the text is safe to log and to hand to managed code.
std::string decodeUtf8(const std::vector<uint8_t>& b) {
    std::string out;
    out.reserve(b.size());
    size_t i = 0;
    while (i < b.size()) {
        const uint8_t c = b[i];
        // The lead byte gives the sequence length; 0 marks a stray continuation byte or an
        // impossible lead.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len > 0 && i + len <= b.size();
        for (size_t k = 1; ok && k < len; ++k) ok = (b[i + k] & 0xC0) == 0x80;
        if (ok && len > 1) {
            // Keeps the payload bits of the lead byte: for length 2 the mask is 0xFF >> 3 = 0x1F.
            uint32_t cp = c & (0xFF >> (len + 1));
            for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (b[i + k] & 0x3F);
            // The smallest code point for each length rejects overlong forms: C0 80 decodes to 0,
            // below 0x80. Surrogates are rejected too.
            static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (ok) {
            out.append(reinterpret_cast<const char*>(&b[i]), len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            // Skips one byte only, so a valid character after a broken sequence survives: E2 82 41
            // gives two replacements and then A.
            ++i;
        }
    }
    return out;
}
}  // namespace

std::string NetArgs::ToString() const {
    std::string s = "proto:" + std::to_string(proto) + " errorcode:" + std::to_string(errocode) + "\r\n";
    if (ket) {
        s += "Packet{ hlen:" + std::to_string(ket->hlen) + " tos:" + std::to_string(ket->tos) +
             " tlen:" + std::to_string(ket->tlen) + " seq:" + std::to_string(ket->seq) + "}\r\n";
    } else {
        s += "Packet:null\r\n";
    }
    s += "data:" + (data ? decodeUtf8(*data) : std::string("null"));
    return s;
}

}  // namespace GameWork
