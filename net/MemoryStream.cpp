/*
 * Keeps bytes in a vector with one position shared by reading and writing, so bytes just written
 * are read back only after moving the position to their start. The position stays between 0 and
 * the length.
 */
#include "net/MemoryStream.h"

#include <cstring>
#include <string>

namespace GameWork {

void MemoryStream::SetPosition(size_t position) {
    if (position > bytes_.size())
        throw StreamError("Position " + std::to_string(position) + " is beyond the end of the stream.");
    position_ = position;
}

void MemoryStream::Seek(std::ptrdiff_t delta) {
    // Checked before the unsigned sum, which would wrap: from 3, a delta of -5 would be reported
    // as beyond the end.
    if (delta < 0 && static_cast<size_t>(-delta) > position_)
        throw StreamError("An attempt was made to move the position before the beginning of the stream.");
    SetPosition(position_ + delta);
}

void MemoryStream::Write(const uint8_t* data, size_t count) {
    if (count == 0) return;
    // Grows only by the overhang: length 10, position 8 and count 5 give length 13.
    if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
    std::memcpy(bytes_.data() + position_, data, count);
    position_ += count;
}

void MemoryStream::Read(uint8_t* out, size_t count) {
    if (count > Remaining()) throw StreamError("Unable to read beyond the end of the stream.");
    if (count == 0) return;
    std::memcpy(out, bytes_.data() + position_, count);
    position_ += count;
}

std::vector<uint8_t> MemoryStream::ReadToEnd() {
    std::vector<uint8_t> out(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), bytes_.end());
    position_ = bytes_.size();
    return out;
}

std::vector<uint8_t> MemoryStream::TakeBytes() {
    std::vector<uint8_t> out = std::move(bytes_);
    // Resets the position too, which still refers to the bytes given away.
    Clear();
    return out;
}

void MemoryStream::Clear() {
    bytes_.clear();
    position_ = 0;
}

void MemoryStream::DropConsumed() {
    // Unread bytes shift to the front.
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(position_));
    position_ = 0;
}

}  // namespace GameWork
