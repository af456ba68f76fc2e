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
    const size_t r = rest(n, consumed);
    // The rest may overlap its new place when a read was short.
    std::memmove(ReadArea() - r, block_.get() + Start() + consumed, r);
    waiting_ = r;
}

std::unique_ptr<uint8_t[]> ReceiveBuffer::Exchange(size_t n, size_t consumed, std::unique_ptr<uint8_t[]> fresh) {
    const size_t r = rest(n, consumed);
    std::memcpy(fresh.get() + room_ - r, block_.get() + Start() + consumed, r);
    waiting_ = r;
    block_.swap(fresh);
    return fresh;
}

}  // namespace GameWork
