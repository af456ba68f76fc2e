// Little-endian writes into a MemoryStream.
#pragma once

#include <cstdint>
#include <vector>

#include "net/MemoryStream.h"

namespace GameWork {

class BinaryWriter {
public:
    explicit BinaryWriter(MemoryStream* stream) : stream_(stream) {}

    void Write(uint8_t v) { stream_->Write(&v, 1); }
    void WriteUInt16(uint16_t v) { writeLittle(v); }
    void WriteInt32(int32_t v) { writeLittle(static_cast<uint32_t>(v)); }
    void WriteInt64(int64_t v) { writeLittle(static_cast<uint64_t>(v)); }
    void WriteRaw(const std::vector<uint8_t>& bytes) { stream_->Write(bytes.data(), bytes.size()); }
    // Writes go straight to the stream; kept for the callers that flush.
    void Flush() {}

private:
    template <class T>
    void writeLittle(T v) {
        uint8_t b[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
        stream_->Write(b, sizeof(T));
    }
    MemoryStream* stream_;
};

}  // namespace GameWork
