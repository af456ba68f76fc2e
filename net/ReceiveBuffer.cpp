/*
 * Keeps the unconsumed tail of a read directly in front of the read area, so that the next read
 * extends it without a gap.
 */
#include "net/ReceiveBuffer.h"

#include <cstring>
#include <string>

#include "net/MemoryStream.h"

namespace GameWork {

ReceiveBuffer::ReceiveBuffer(size_t readSize, size_t room)
    : readSize_(readSize), room_(room), block_(new uint8_t[room + readSize]()) {}

size_t ReceiveBuffer::rest(size_t n, size_t consumed) const {
    const size_t total = waiting_ + n;
    if (consumed > total) throw StreamError("consumed more bytes than were received");
    const size_t r = total - consumed;
    if (r > room_)
        throw StreamError(std::to_string(r) + " bytes wait for their packet, more than the " + std::to_string(room_) +
                          " a packet can leave");
    return r;
}

void ReceiveBuffer::Keep(size_t n, size_t consumed) {
    // Validated before anything moves, so a throw leaves the block and the waiting count
    // unchanged.
    const size_t r = rest(n, consumed);
    // The rest may overlap its new place when a read was short.
    std::memmove(ReadArea() - r, block_.get() + Start() + consumed, r);
    waiting_ = r;
}

}  // namespace GameWork
