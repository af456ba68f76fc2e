#include "engine/codec/Base64.h"

#include <openssl/evp.h>

namespace engine {

std::string base64Encode(std::string_view bytes) {
    // Each started group of 3 bytes takes 4 characters, so 4 bytes give 8. The terminating NUL
    // that OpenSSL adds falls on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::string> base64Decode(std::string_view input) {
    // White space between the characters is ignored, as the runtime's
    // standard decoder does (Base64 wrapped into lines).
    std::string text;
    text.reserve(input.size());
    for (const char c : input)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') text.push_back(c);
    // EVP_DecodeBlock skips leading blanks and ignores padding in odd places;
    // check the form first so only canonical Base64 passes.
    if (text.size() % 4 != 0) return std::nullopt;
    size_t pad = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool alpha =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (c == '=') {
            if (i + 2 < text.size()) return std::nullopt;
            ++pad;
        } else if (!alpha || pad > 0) {
            return std::nullopt;
        }
    }
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

}  // namespace engine
