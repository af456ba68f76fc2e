// Socket events that travel together from the thread that made them to the
// main thread: the messages of one read, or one event of AddEvent. A read's
// messages stay in their wire form in one block (the read block itself after
// a large read, a copy of the used bytes after a small one) and are decoded
// when they are delivered; only whole batches cross threads, and making an
// event allocates nothing once a batch's storage has grown.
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

    // The messages of a read. Offsets count from the start of the read's
    // bytes, and each names a message body (its 8-byte header lies in front).
    void ReservePackets(size_t count) {
        if (count_ + count > offsetCap_) growOffsets(count_ + count);
    }
    void AddPacket(uint32_t offset) { offsets_[count_++] = offset; }
    // The read's bytes, copied: a small read keeps its block for the next one.
    void CopyPackets(const uint8_t* bytes, size_t length);
    // The read's block itself; `at` is where its bytes start in it.
    void TakePackets(std::unique_ptr<uint8_t[]> block, size_t blockSize, size_t at);
    // This batch's storage, when it can serve as a read block of blockSize
    // bytes, or a new block.
    std::unique_ptr<uint8_t[]> SpareBlock(size_t blockSize);

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The event at index; false for a message whose body is too short for
    // its fields (logged as "消息错误").
    bool Event(size_t index, NetEvent& out) const {
        if (!packets_) return record(index, out);
        const uint8_t* body = data_.get() + packetStart_ + offsets_[index];
        // The header's fields are little-endian and in Packet's order.
        std::memcpy(&out.ket, body - PacketFramer::HeaderLength, sizeof out.ket);
        out.hasKet = true;
        return PacketFramer::Decode({body, static_cast<size_t>(out.ket.tlen - out.ket.hlen)}, out);
    }
    // Memory the events take.
    size_t Bytes() const { return bytes_; }
    // Memory the batch keeps for reuse.
    size_t Capacity() const { return dataCap_ + recordCap_ * sizeof(Record) + offsetCap_ * sizeof(uint32_t); }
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
    void growOffsets(size_t atLeast);

    bool packets_ = false;  // a read's messages rather than records
    size_t count_ = 0;
    size_t bytes_ = 0;
    std::unique_ptr<Record[]> records_;
    size_t recordCap_ = 0;
    std::unique_ptr<uint32_t[]> offsets_;
    size_t offsetCap_ = 0;
    std::unique_ptr<uint8_t[]> data_;  // not value-initialised: only written bytes are read
    size_t dataCap_ = 0;
    size_t used_ = 0;         // record data bytes in data_
    size_t packetStart_ = 0;  // where the read's bytes start in data_
};

}  // namespace GameWork
