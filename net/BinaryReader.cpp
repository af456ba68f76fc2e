/*
 * Assembles integers byte by byte from the stream, lowest byte first, so the result does not
 * depend on the byte order of the host. Block reads check the requested length against what is
 * left before they touch the stream.
 */
#include "net/BinaryReader.h"

#include <string>

namespace GameWork {

template <class T>
T BinaryReader::readLittle() {
    uint8_t b[sizeof(T)];
    stream_->Read(b, sizeof(T));
    uint64_t v = 0;
    // Bytes 34 12 read as 16 bits give 0x34 | 0x12 << 8 = 0x1234. Widening to 64 bits before the
    // shift keeps the upper bytes of an eight-byte value.
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(b[i]) << (8 * i);
    return static_cast<T>(v);
}

uint8_t BinaryReader::ReadByte() { return readLittle<uint8_t>(); }
uint16_t BinaryReader::ReadUInt16() { return readLittle<uint16_t>(); }
int16_t BinaryReader::ReadInt16() { return static_cast<int16_t>(readLittle<uint16_t>()); }
int32_t BinaryReader::ReadInt32() { return static_cast<int32_t>(readLittle<uint32_t>()); }
int64_t BinaryReader::ReadInt64() { return static_cast<int64_t>(readLittle<uint64_t>()); }

std::vector<uint8_t> BinaryReader::ReadBytes(int64_t count) {
    if (count < 0) throw StreamError("Non-negative number required (count " + std::to_string(count) + ").");
    // The cast is sound only because negative counts were rejected above. Asking for 5 bytes with
    // 3 left throws here, with the position unchanged.
    if (static_cast<uint64_t>(count) > stream_->Remaining())
        throw StreamError("Unable to read beyond the end of the stream.");
    std::vector<uint8_t> out(static_cast<size_t>(count));
    stream_->Read(out.data(), out.size());
    return out;
}

}  // namespace GameWork
