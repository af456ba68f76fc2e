#include "net/EventBatch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace GameWork {

namespace {
// Copies with streaming stores, which write whole lines without reading
// them first. The batch's storage was last read by the main thread, so
// ordinary stores would fetch every line back from that core's cache before
// overwriting it, and would push the reader's own block out of its cache.
void streamCopy(uint8_t* to, const uint8_t* from, size_t length) {
#if defined(__SSE2__)
    const size_t head = std::min(length, (16 - (reinterpret_cast<uintptr_t>(to) & 15)) & 15);
    std::memcpy(to, from, head);
    size_t at = head;
    for (; at + 64 <= length; at += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + at), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + at + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + at + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + at + 48), d);
    }
    // The batch is handed to another thread under a lock after this; the
    // fence orders the streamed stores before that.
    _mm_sfence();
    std::memcpy(to + at, from + at, length - at);
#else
    std::memcpy(to, from, length);
#endif
}

// Below this a copy stays in cache on both sides and streaming gains nothing.
constexpr size_t StreamFrom = 16 * 1024;
}  // namespace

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
    r.flags = (hasData ? uint32_t{HasData} : 0u) | (ket ? uint32_t{HasKet} : 0u);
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
    if (length >= StreamFrom) {
        streamCopy(data_.get(), bytes, length);
    } else {
        std::memcpy(data_.get(), bytes, length);
    }
    packets_ = true;
    cursor_ = 0;
    count_ = count;
    bytes_ = length;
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
    count_ = bytes_ = used_ = cursor_ = 0;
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
