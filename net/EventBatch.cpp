#include "net/EventBatch.h"

#include <algorithm>


namespace GameWork {

void EventBatch::Reserve(size_t events, size_t bytes) {
    if (count_ + events > recordCap_) growRecords(count_ + events);
    if (used_ + bytes > dataCap_) growData(used_ + bytes);
}

void EventBatch::Add(int proto, int code, bool hasData, const uint8_t* data, size_t length, const Packet* ket) {
    Record& r = records_[count_++];
    r.proto = proto;
    r.errocode = code;
    r.ket = ket ? *ket : Packet{};
    r.offset = static_cast<uint32_t>(used_);
    r.length = hasData ? static_cast<uint32_t>(length) : 0;
    r.flags = static_cast<uint32_t>((hasData ? HasData : 0) | (ket ? HasKet : 0));
    if (hasData && length > 0) {
        std::memcpy(data_.get() + used_, data, length);
        used_ += length;
    }
    bytes_ = used_ + count_ * sizeof(Record);
}

void EventBatch::CopyPackets(const uint8_t* bytes, size_t length, size_t count) {
    if (length > dataCap_) {
        data_.reset();  // nothing to keep
        dataCap_ = 0;
        growData(length);
    }
    std::memcpy(data_.get(), bytes, length);
    packets_ = true;
    packetStart_ = cursor_ = 0;
    count_ = count;
    bytes_ = length;
}

void EventBatch::TakePackets(std::unique_ptr<uint8_t[]> block, size_t blockSize, size_t at, size_t count) {
    data_ = std::move(block);
    dataCap_ = blockSize;
    packets_ = true;
    packetStart_ = at;
    cursor_ = 0;
    count_ = count;
    bytes_ = blockSize;
}

std::unique_ptr<uint8_t[]> EventBatch::SpareBlock(size_t blockSize) {
    if (dataCap_ >= blockSize) {
        dataCap_ = 0;
        return std::move(data_);
    }
    return std::unique_ptr<uint8_t[]>(new uint8_t[blockSize]);
}

bool EventBatch::record(size_t index, NetEvent& out) const {
    const Record& r = records_[index];
    out.proto = r.proto;
    out.errocode = r.errocode;
    out.ket = r.ket;
    out.hasKet = (r.flags & HasKet) != 0;
    out.hasData = (r.flags & HasData) != 0;
    out.data = out.hasData ? std::span<const uint8_t>(data_.get() + r.offset, r.length) : std::span<const uint8_t>();
    return true;
}

void EventBatch::Clear() {
    packets_ = false;
    count_ = bytes_ = used_ = packetStart_ = cursor_ = 0;
    next = counted = 0;
}

void EventBatch::growRecords(size_t atLeast) {
    const size_t cap = std::max({atLeast, recordCap_ * 2, size_t{16}});
    std::unique_ptr<Record[]> grown(new Record[cap]);
    if (count_ > 0) std::memcpy(grown.get(), records_.get(), count_ * sizeof(Record));
    records_ = std::move(grown);
    recordCap_ = cap;
}

void EventBatch::growData(size_t atLeast) {
    const size_t cap = std::max({atLeast, dataCap_ * 2, size_t{256}});
    std::unique_ptr<uint8_t[]> grown(new uint8_t[cap]);
    if (used_ > 0) std::memcpy(grown.get(), data_.get(), used_);
    data_ = std::move(grown);
    dataCap_ = cap;
}

}  // namespace GameWork
