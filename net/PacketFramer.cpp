/*
 * Holds the failure side of the framer: the throwing helpers for malformed headers, and a checked
 * second reading of bodies that Decode found too short. That second reading exists to produce the
 * error text for the log.
 */
#include "net/PacketFramer.h"

#include "engine/platform/Log.h"
#include "net/ErrorText.h"

namespace GameWork {

namespace {
// Little-endian fields of a body, each read checked against its end.
class BodyReader {
public:
    explicit BodyReader(std::span<const uint8_t> body) : body_(body) {}
    uint32_t read(size_t width) {
        need(width);
        uint32_t v = 0;
        // Bytes 34 12 read with width 2 give 0x1234.
        for (size_t i = 0; i < width; ++i) v |= static_cast<uint32_t>(body_[at_ + i]) << (8 * i);
        at_ += width;
        return v;
    }
    std::span<const uint8_t> bytes(size_t count) {
        need(count);
        auto out = body_.subspan(at_, count);
        at_ += count;
        return out;
    }

private:
    void need(size_t count) const {
        // at_ never exceeds the size, so subtracting cannot wrap, whereas at_ + count could for a
        // huge count.
        if (body_.size() - at_ < count) throw StreamError("Unable to read beyond the end of the stream.");
    }
    std::span<const uint8_t> body_;
    size_t at_ = 0;
};
}  // namespace

void PacketFramer::failShortHeader() { throw StreamError("Unable to read beyond the end of the stream."); }

void PacketFramer::failNegativeBody(const uint8_t* header) {
    // Cut has already checked that all 8 header bytes are present. A tlen of 5 with an hlen of 8
    // reports -3.
    const Packet packet = ReadHeader(header);
    throw StreamError("Negative body length " + std::to_string(packet.tlen - packet.hlen) + " (tlen " +
                      std::to_string(packet.tlen) + ", hlen " + std::to_string(packet.hlen) + ")");
}

void PacketFramer::DecodeShort(std::span<const uint8_t> body) {
    // Reads as Decode does, so it stops at the field that does not fit.
    try {
        BodyReader reader(body);
        reader.read(2);
        // The length and data are read only for error code 0. A 7-byte body with code 0 fails at
        // the length field, having one byte where two are needed.
        if (reader.read(4) == 0) reader.bytes(reader.read(2));
    } catch (const std::exception& e) {
        engine::Log::error("消息错误" + ErrorText(e));
    }
}

}  // namespace GameWork
