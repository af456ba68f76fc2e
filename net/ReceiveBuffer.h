// The receive side of the socket client: a block with a read area that
// every read fills and room in front of it for the receive accumulator, the
// bytes of earlier reads that wait for the rest of their packet. A read
// continues those bytes in place, so the framer sees one run of bytes and
// only an incomplete tail is ever moved. Used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace GameWork {

class ReceiveBuffer {
public:
    // readSize bytes of read area and room for `room` waiting bytes.
    ReceiveBuffer(size_t readSize, size_t room);

    uint8_t* ReadArea() { return block_.get() + room_; }
    size_t ReadSize() const { return readSize_; }
    size_t Waiting() const { return waiting_; }
    // The waiting bytes, then the first n bytes of the read area.
    std::span<const uint8_t> Received(size_t n) const { return {block_.get() + Start(), waiting_ + n}; }
    // Where Received() starts in the block.
    size_t Start() const { return room_ - waiting_; }
    // After a read of n bytes of which the first `consumed` of Received(n)
    // were used: the rest waits in front of the read area. Throws
    // StreamError when the rest does not fit the room.
    void Keep(size_t n, size_t consumed);
    // The accumulator starts empty.
    void ClearWaiting() { waiting_ = 0; }

private:
    size_t rest(size_t n, size_t consumed) const;

    size_t readSize_;
    size_t room_;
    std::unique_ptr<uint8_t[]> block_;
    size_t waiting_ = 0;
};

}  // namespace GameWork
