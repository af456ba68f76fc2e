// Socket events that travel together from the thread that made them to the
// main thread: the messages of one read, or one event of AddEvent. A read's
// messages stay in their wire form, copied from the read block into the
// batch's storage, and are cut and decoded again when they are delivered,
// in order; the reader has checked their headers, and keeps nothing per
// message. Only whole batches cross threads, and making an event allocates
// nothing once a batch's storage has grown.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include "net/NetEvent.h"
#include "net/Packet.h"
#include "net/PacketFramer.h"

namespace GameWork {

static_assert(std::endian::native == std::endian::little && sizeof(Packet) == PacketFramer::HeaderLength,
              "Packet is read straight from the wire header");

class EventBatch {
public:
    // Events one by one (AddEvent). Reserve makes room for the Add calls
    // that follow, so that they do not reallocate.
    void Reserve(size_t events, size_t bytes);
    void Add(int proto, int code, bool hasData, const uint8_t* data, size_t length, const Packet* ket);

    // The messages of a read: the first `count` messages (packets with a
    // body) of its bytes, which the framer has cut once already. The bytes
    // are copied; a large copy bypasses the copying thread's cache.
    void CopyPackets(const uint8_t* bytes, size_t length, size_t count);

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The event at `next`, which then moves on; false for a message whose
    // body is too short for its fields (logged as "消息错误"). Only while
    // next < size().
    bool NextEvent(NetEvent& out) {
        if (!packets_) return record(next++, out);
        for (;;) {
            const uint8_t* header = data_.get() + cursor_;
            // The header's fields are little-endian and in Packet's order.
            std::memcpy(&out.ket, header, sizeof out.ket);
            const size_t body = static_cast<size_t>(out.ket.tlen - out.ket.hlen);
            cursor_ += PacketFramer::HeaderLength + body;
            if (body == 0) continue;  // not a message
            ++next;
            out.hasKet = true;
            return PacketFramer::Decode({header + PacketFramer::HeaderLength, body}, out);
        }
    }
    // Where delivery stands, to return to when events were taken but not
    // delivered.
    struct Position {
        size_t next, cursor;
    };
    Position position() const { return {next, cursor_}; }
    void seek(Position p) {
        next = p.next;
        cursor_ = p.cursor;
    }
    // Memory the events take.
    size_t Bytes() const { return bytes_; }
    // Memory the batch keeps for reuse.
    size_t Capacity() const { return dataCap_ + recordCap_ * sizeof(Record); }
    // Empties the batch and keeps its storage.
    void Clear();

    size_t next = 0;     // first event not yet delivered
    size_t counted = 0;  // Bytes() when it was queued

private:
    enum : uint32_t { HasData = 1, HasKet = 2 };
    struct Record {
        int32_t proto;
        int32_t errocode;
        Packet ket;
        uint32_t offset;
        uint32_t length;
        uint32_t flags;
    };
    bool record(size_t index, NetEvent& out) const;
    void growRecords(size_t atLeast);
    void growData(size_t atLeast);

    bool packets_ = false;  // a read's messages rather than records
    size_t count_ = 0;
    size_t bytes_ = 0;
    std::unique_ptr<Record[]> records_;
    size_t recordCap_ = 0;
    std::unique_ptr<uint8_t[]> data_;  // not value-initialised: only written bytes are read
    size_t dataCap_ = 0;
    size_t used_ = 0;    // record data bytes in data_
    size_t cursor_ = 0;  // in data_: the header of the next message
};

}  // namespace GameWork
