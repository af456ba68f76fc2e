// The bundle container, shared by the reader (AssetBundle) and the packer
// (BundleWriter): header, asset table, payload codecs (none, LZ4, zstd) and a
// bounds-checked byte cursor. Every size read from a bundle is checked against
// the bytes actually present and against fixed caps before anything is
// allocated from it. No asset semantics here (see AssetPayload).
//
// Layout, little-endian:
//   header  "NHBUNDLE" | u32 version | u32 flags | u32 entry count |
//           u32 table size | u64 payload size                     (32 bytes)
//   table   str bundle name, then per entry: str name | str type |
//           u8 codec | u64 offset | u64 stored size | u64 raw size
//           entries sorted by (name, type), no duplicates
//   payload the stored bytes of every entry, offsets relative to its start
// str = u16 length + UTF-8 bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::bundle {

inline constexpr char kMagic[8] = {'N', 'H', 'B', 'U', 'N', 'D', 'L', 'E'};
inline constexpr uint32_t kFormatVersion = 1;
inline constexpr size_t kHeaderSize = 32;
// Caps on what a bundle may claim: a table this large or an asset this large
// is refused before any memory is taken for it.
inline constexpr uint32_t kMaxEntries = 1u << 20;
inline constexpr uint32_t kMaxTableSize = 64u << 20;
inline constexpr uint64_t kMaxAssetSize = 512ull << 20;

enum class Codec : uint8_t { None = 0, Lz4 = 1, Zstd = 2 };
const char* codecName(Codec codec);
std::optional<Codec> codecFromName(std::string_view name);

struct TableEntry {
    std::string_view name;
    std::string_view type;
    Codec codec = Codec::None;
    uint64_t offset = 0;
    uint64_t storedSize = 0;
    uint64_t rawSize = 0;
};

// A parsed header and table; the views point into the bytes it was read from.
struct Table {
    uint32_t version = 0;
    std::string_view bundleName;
    std::vector<TableEntry> entries;
    std::span<const uint8_t> payload;
};

// Reads and checks header and table; none with the reason in error.
std::optional<Table> readTable(std::span<const uint8_t> bytes, std::string& error);
// Decompresses one entry's payload into out; false with the reason.
bool readPayload(const Table& table, const TableEntry& entry, std::vector<uint8_t>& out, std::string& error);
// The same without a copy where none is needed: out views the stored bytes of
// an uncompressed entry, or scratch (grown as needed, never shrunk) otherwise.
bool readPayload(const Table& table, const TableEntry& entry, std::vector<uint8_t>& scratch,
                 std::span<const uint8_t>& out, std::string& error);

// Compresses raw bytes with codec (level applies to zstd); falls back to
// storing them as they are when compression does not make them smaller.
std::vector<uint8_t> compress(std::span<const uint8_t> raw, Codec& codec, int level = 3);

// Bounds-checked little-endian reader: a read past the end sets failed() and
// yields zero / empty, so parsers check once at the end.
class Cursor {
public:
    explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint8_t u8() { return need(1) ? bytes_[pos_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(little(2)); }
    uint32_t u32() { return static_cast<uint32_t>(little(4)); }
    uint64_t u64() { return little(8); }
    float f32() {
        const uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    std::string_view str() {
        const uint16_t n = u16();
        auto b = take(n);
        return {reinterpret_cast<const char*>(b.data()), b.size()};
    }
    std::span<const uint8_t> take(size_t n) {
        if (!need(n)) return {};
        auto s = bytes_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    std::span<const uint8_t> rest() { return take(remaining()); }
    size_t remaining() const { return failed_ ? 0 : bytes_.size() - pos_; }
    size_t position() const { return pos_; }
    bool failed() const { return failed_; }
    bool atEnd() const { return !failed_ && pos_ == bytes_.size(); }

private:
    bool need(size_t n) {
        if (failed_ || bytes_.size() - pos_ < n) {
            failed_ = true;
            return false;
        }
        return true;
    }
    uint64_t little(size_t n) {
        if (!need(n)) return 0;
        uint64_t v = 0;
        for (size_t i = n; i-- > 0;) v = v << 8 | bytes_[pos_ + i];
        pos_ += n;
        return v;
    }
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    bool failed_ = false;
};

// Little-endian writer for payloads and the container.
class Writer {
public:
    void u8(uint8_t v) { out_.push_back(v); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void u64(uint64_t v);
    void f32(float v);
    // Strings longer than 65535 bytes do not fit; callers check first.
    void str(std::string_view s);
    void bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    std::vector<uint8_t>& data() { return out_; }
    std::vector<uint8_t> take() { return std::move(out_); }

private:
    std::vector<uint8_t> out_;
};

}  // namespace engine::bundle
