/*
 * Writes little-endian fields, reads and checks a bundle's table, and compresses or unpacks single
 * assets. A bundle is a header, a table and a payload that together must fill the given bytes
 * exactly. readTable holds each entry's range and sizes against those bytes, and readPayload
 * slices and allocates on the strength of that, so it must be given entries of an accepted table.
 * The table's payload is a view, so the bundle's bytes have to outlive it.
 */
#include "engine/assets/BundleFormat.h"

#include <lz4.h>
#include <zstd.h>

#include <cstring>
#include <tuple>

namespace engine::bundle {

const char* codecName(Codec codec) {
    switch (codec) {
        case Codec::None:
            return "none";
        case Codec::Lz4:
            return "lz4";
        case Codec::Zstd:
            return "zstd";
    }
    // Reached only by a value outside the enum, which a cast can produce.
    return "?";
}

// The inverse of codecName for the three codecs. The match is exact, so "LZ4" gives none.
std::optional<Codec> codecFromName(std::string_view name) {
    if (name == "none") return Codec::None;
    if (name == "lz4") return Codec::Lz4;
    if (name == "zstd") return Codec::Zstd;
    return std::nullopt;
}

// ---------------------------------------------------------------- writer

void Writer::u16(uint16_t v) {
    // Low byte first: 0x1234 is written as 34 12.
    u8(uint8_t(v));
    u8(uint8_t(v >> 8));
}
void Writer::u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(uint8_t(v >> (8 * i)));
}
void Writer::u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) u8(uint8_t(v >> (8 * i)));
}
void Writer::f32(float v) {
    uint32_t bits;
    // Copying the bits keeps each value exact, negative zero and NaN included.
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
}
void Writer::str(std::string_view s) {
    // The length takes two bytes, so callers must keep strings to 65535 bytes.
    u16(static_cast<uint16_t>(s.size()));
    bytes({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
}

// ---------------------------------------------------------------- table

namespace {
// Smallest table entry: two one-byte strings, codec, three sizes.
constexpr size_t kMinEntrySize = 3 + 3 + 1 + 24;

std::string quoted(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out.append(1, '\'').append(s).append(1, '\'');
    return out;
}
}  // namespace

std::optional<Table> readTable(std::span<const uint8_t> bytes, std::string& error) {
    // Tested before the length, so a short file of another kind is called not a bundle rather than
    // truncated. Input shorter than the signature itself falls through to the length error.
    if (bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = "not a bundle (no bundle signature at the start)";
        return std::nullopt;
    }
    if (bytes.size() < kHeaderSize) {
        error = "truncated: " + std::to_string(bytes.size()) + " bytes, the header alone needs " +
                std::to_string(kHeaderSize);
        return std::nullopt;
    }
    Cursor c(bytes);
    c.take(sizeof kMagic);
    Table t;
    t.version = c.u32();
    c.u32();  // flags, none defined yet
    const uint32_t count = c.u32();
    const uint32_t tableSize = c.u32();
    const uint64_t payloadSize = c.u64();
    if (t.version != kFormatVersion) {
        error = "unsupported format version " + std::to_string(t.version) + " (this build reads version " +
                std::to_string(kFormatVersion) + ")";
        return std::nullopt;
    }
    if (count > kMaxEntries) {
        error =
            "table claims " + std::to_string(count) + " assets, more than the limit of " + std::to_string(kMaxEntries);
        return std::nullopt;
    }
    // The header size is subtracted from the total, which is known to be at least that large, so
    // nothing here can wrap. The same test keeps the next subtraction from going below zero.
    if (tableSize > kMaxTableSize || tableSize > bytes.size() - kHeaderSize) {
        error = "truncated: the table of " + std::to_string(tableSize) + " bytes runs past the end";
        return std::nullopt;
    }
    const uint64_t present = bytes.size() - kHeaderSize - tableSize;
    if (payloadSize > present) {
        error = "truncated: the payload needs " + std::to_string(payloadSize) + " bytes, " + std::to_string(present) +
                " are present";
        return std::nullopt;
    }
    if (payloadSize < present) {
        error = std::to_string(present - payloadSize) + " stray bytes after the payload";
        return std::nullopt;
    }
    // Two bytes go to the length of the bundle name, and an entry needs at least 31: a table of
    // 100 bytes holds at most 98 / 31 = 3 assets. The min keeps a table of 0 or 1 bytes from
    // wrapping. This has to come before the reserve below, which trusts count.
    if (count > (tableSize - std::min<size_t>(tableSize, 2)) / kMinEntrySize) {
        error = "table of " + std::to_string(tableSize) + " bytes cannot hold the " + std::to_string(count) +
                " assets it claims";
        return std::nullopt;
    }
    Cursor tc(bytes.subspan(kHeaderSize, tableSize));
    t.payload = bytes.subspan(kHeaderSize + tableSize);
    t.bundleName = tc.str();
    t.entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        TableEntry e;
        e.name = tc.str();
        e.type = tc.str();
        const uint8_t codec = tc.u8();
        e.offset = tc.u64();
        e.storedSize = tc.u64();
        e.rawSize = tc.u64();
        // One test covers the six reads above; the values are not used before it.
        if (tc.failed()) {
            error = "truncated table at asset " + std::to_string(i);
            return std::nullopt;
        }
        if (e.name.empty() || e.type.empty()) {
            error = "asset " + std::to_string(i) + " has an empty name or type";
            return std::nullopt;
        }
        if (codec > uint8_t(Codec::Zstd)) {
            error = "asset " + quoted(e.name) + " uses unknown compression " + std::to_string(codec);
            return std::nullopt;
        }
        e.codec = Codec(codec);
        // Comparing with what is left after the offset avoids a sum that could wrap. With a
        // payload of 100, offset 90 and size 20 fail because 20 > 10, while an empty asset at
        // offset 100 passes.
        if (e.offset > payloadSize || e.storedSize > payloadSize - e.offset) {
            error = "asset " + quoted(e.name) + " points past the end of the payload";
            return std::nullopt;
        }
        if (e.rawSize > kMaxAssetSize) {
            error = "asset " + quoted(e.name) + " claims " + std::to_string(e.rawSize) + " bytes, more than the limit";
            return std::nullopt;
        }
        if (e.codec == Codec::None && e.rawSize != e.storedSize) {
            error = "asset " + quoted(e.name) + " is stored uncompressed but its two sizes differ";
            return std::nullopt;
        }
        // LZ4 expands at most 255-fold; a larger claim is a lie.
        if (e.codec == Codec::Lz4 && e.rawSize > e.storedSize * 255 + 16) {
            // Ten stored bytes may claim at most 10 * 255 + 16 = 2566.
            error = "asset " + quoted(e.name) + " claims more bytes than its compressed size can hold";
            return std::nullopt;
        }
        if (!t.entries.empty()) {
            const auto& p = t.entries.back();
            // Strict order between neighbours proves the whole table sorted and free of
            // duplicates. Type breaks ties, so "hero" as Sprite may be followed by "hero" as
            // Texture2D.
            if (std::tie(p.name, p.type) >= std::tie(e.name, e.type)) {
                error = "table is not sorted or names " + quoted(e.name) + " twice";
                return std::nullopt;
            }
        }
        t.entries.push_back(e);
    }
    if (tc.failed() || !tc.atEnd()) {
        error = tc.failed() ? "truncated table" : "table has stray bytes after its last asset";
        return std::nullopt;
    }
    return t;
}

// Leaves out pointing into the bundle for an uncompressed asset and into scratch otherwise. In the
// second case the view lasts only until scratch is changed or destroyed, so use it before reading
// the next asset with the same buffer.
bool readPayload(const Table& table, const TableEntry& entry, std::vector<uint8_t>& scratch,
                 std::span<const uint8_t>& out, std::string& error) {
    const auto stored = table.payload.subspan(entry.offset, entry.storedSize);
    const auto lie = [&] {
        error = "compressed data of " + quoted(entry.name) + " is corrupt or its sizes lie";
        return false;
    };
    if (entry.codec == Codec::None) {
        out = stored;
        return true;
    }
    // The buffer only grows, so a caller can reuse it over many assets. It may be longer than this
    // asset, which is why out is cut to rawSize at the end.
    if (scratch.size() < entry.rawSize) scratch.resize(entry.rawSize);
    if (entry.codec == Codec::Lz4) {
        const int n =
            LZ4_decompress_safe(reinterpret_cast<const char*>(stored.data()), reinterpret_cast<char*>(scratch.data()),
                                static_cast<int>(stored.size()), static_cast<int>(entry.rawSize));
        // A negative result means malformed data; a short one would leave old bytes of scratch in
        // the output.
        if (n < 0 || static_cast<uint64_t>(n) != entry.rawSize) return lie();
    } else {
        // The frame states its own sizes; both must agree with the table.
        if (ZSTD_getFrameContentSize(stored.data(), stored.size()) != entry.rawSize) return lie();
        // ZSTD_decompress accepts several frames in a row, so this makes sure that one frame fills
        // the stored bytes. A frame that does not state its content size has already failed the
        // test before.
        if (ZSTD_findFrameCompressedSize(stored.data(), stored.size()) != stored.size()) return lie();
        const size_t n = ZSTD_decompress(scratch.data(), entry.rawSize, stored.data(), stored.size());
        if (ZSTD_isError(n) || n != entry.rawSize) return lie();
    }
    out = std::span<const uint8_t>(scratch.data(), entry.rawSize);
    return true;
}

bool readPayload(const Table& table, const TableEntry& entry, std::vector<uint8_t>& out, std::string& error) {
    std::vector<uint8_t> scratch;
    std::span<const uint8_t> view;
    if (!readPayload(table, entry, scratch, view, error)) return false;
    // Equal pointers mean the asset was unpacked into scratch, which can be moved out without a
    // copy. Otherwise the view lies in the bundle and is copied, so the result does not depend on
    // the bundle's bytes.
    if (view.data() == scratch.data()) {
        scratch.resize(view.size());
        out = std::move(scratch);
    } else {
        out.assign(view.begin(), view.end());
    }
    return true;
}

// The codec is both request and answer: it becomes None when the bytes are stored as they are, so
// the caller must record its value after the call. The level matters only to zstd.
std::vector<uint8_t> compress(std::span<const uint8_t> raw, Codec& codec, int level) {
    std::vector<uint8_t> out;
    if (codec == Codec::Lz4 && raw.size() <= static_cast<size_t>(LZ4_MAX_INPUT_SIZE)) {
        out.resize(LZ4_compressBound(static_cast<int>(raw.size())));
        const int n =
            LZ4_compress_default(reinterpret_cast<const char*>(raw.data()), reinterpret_cast<char*>(out.data()),
                                 static_cast<int>(raw.size()), static_cast<int>(out.size()));
        // A failed compression leaves out empty and falls through to plain storage, as does a
        // result that is no smaller than the input.
        out.resize(n > 0 ? n : 0);
        if (n > 0 && out.size() < raw.size()) return out;
    } else if (codec == Codec::Zstd) {
        out.resize(ZSTD_compressBound(raw.size()));
        const size_t n = ZSTD_compress(out.data(), out.size(), raw.data(), raw.size(), level);
        if (!ZSTD_isError(n) && n < raw.size()) {
            out.resize(n);
            return out;
        }
    }
    // The plain copy has equal raw and stored sizes, which readTable demands of an uncompressed
    // entry.
    codec = Codec::None;
    return {raw.begin(), raw.end()};
}

}  // namespace engine::bundle
