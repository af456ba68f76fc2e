// Little-endian reads from a MemoryStream. Every read either takes all the
// bytes it needs or throws StreamError; lengths are checked before anything
// is allocated.
#pragma once

#include <cstdint>
#include <vector>

#include "net/MemoryStream.h"

namespace GameWork {

class BinaryReader {
public:
    explicit BinaryReader(MemoryStream* stream) : stream_(stream) {}

    uint8_t ReadByte();
    uint16_t ReadUInt16();
    int16_t ReadInt16();
    int32_t ReadInt32();
    int64_t ReadInt64();
    // Exactly count bytes; a negative count or too few bytes throws.
    std::vector<uint8_t> ReadBytes(int64_t count);

    MemoryStream* BaseStream() const { return stream_; }

private:
    template <class T>
    T readLittle();
    MemoryStream* stream_;
};

}  // namespace GameWork
