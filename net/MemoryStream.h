// A growable in-memory byte stream with a read/write position, the backing
// store of the receive accumulator and of ByteBuffer. Reads never go past the
// end: a short read throws StreamError and leaves the position unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace GameWork {

class StreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MemoryStream {
public:
    MemoryStream() = default;
    // A stream over a copy of bytes, positioned at their start.
    explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    size_t Length() const { return bytes_.size(); }
    size_t Position() const { return position_; }
    void SetPosition(size_t position);
    // Moves the position by delta; throws when that leaves the stream.
    void Seek(std::ptrdiff_t delta);
    size_t Remaining() const { return bytes_.size() - position_; }

    // Writes at the position, overwriting and then growing the stream.
    void Write(const uint8_t* data, size_t count);
    // Reads exactly count bytes or throws StreamError without moving.
    void Read(uint8_t* out, size_t count);
    std::vector<uint8_t> ReadToEnd();
    // Hands over the whole contents and leaves the stream empty.
    std::vector<uint8_t> TakeBytes();
    // Empties the stream.
    void Clear();
    // Drops everything before the position (the position becomes 0).
    void DropConsumed();

    std::vector<uint8_t> ToArray() const { return bytes_; }
    const uint8_t* data() const { return bytes_.data(); }

private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};

}  // namespace GameWork
