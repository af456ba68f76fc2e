/*
 * Writes or reads message fields over one memory stream. A buffer has either a writer or a reader,
 * fixed at construction, and each field operation fetches its side through writing() or reading(),
 * which throw on the wrong mode or after closing. Fields carry no type marks, so they must be read
 * in the order and with the types they were written. Strings and byte arrays rewind to their
 * length prefix when their content cannot be read.
 */
#include "net/ByteBuffer.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <cstring>

namespace GameWork {

namespace {
// Copies through a byte array, since reading a float through an integer pointer would be
// undefined. The reversed pattern travels as an integer: 1.0f is 0x3F800000, becomes 0x0000803F
// and is stored little-endian as 3F 80 00 00.
template <class To, class From>
To reversedBits(From v) {
    static_assert(sizeof(To) == sizeof(From));
    uint8_t b[sizeof(From)];
    std::memcpy(b, &v, sizeof b);
    std::reverse(std::begin(b), std::end(b));
    To out;
    std::memcpy(&out, b, sizeof out);
    return out;
}
}  // namespace

// The stream is declared before the writer, so it already exists when its pointer is passed on.
ByteBuffer::ByteBuffer()
    : stream(std::make_unique<MemoryStream>()), writer(std::make_unique<BinaryWriter>(stream.get())) {}

ByteBuffer::ByteBuffer(std::optional<std::vector<uint8_t>> data) {
    // What counts is whether data is present, not its size: an empty vector still makes a reading
    // buffer.
    if (data) {
        stream = std::make_unique<MemoryStream>(std::move(*data));
        reader = std::make_unique<BinaryReader>(stream.get());
    } else {
        stream = std::make_unique<MemoryStream>();
        writer = std::make_unique<BinaryWriter>(stream.get());
    }
}

ByteBuffer::~ByteBuffer() = default;

void ByteBuffer::Close() {
    // The writer and reader hold plain pointers to the stream, so they go first. A null stream
    // afterwards marks the buffer as closed; closing again has no effect.
    writer.reset();
    reader.reset();
    stream.reset();
}

BinaryWriter& ByteBuffer::writing() {
    if (!writer)
        throw StreamError(stream ? "ByteBuffer was created for reading." : "Cannot access a closed ByteBuffer.");
    return *writer;
}

BinaryReader& ByteBuffer::reading() {
    if (!reader)
        throw StreamError(stream ? "ByteBuffer was created for writing." : "Cannot access a closed ByteBuffer.");
    return *reader;
}

void ByteBuffer::WriteByte(uint8_t v) { writing().Write(v); }
void ByteBuffer::WriteInt(int32_t v) { writing().WriteInt32(v); }
void ByteBuffer::WriteShort(uint16_t v) { writing().WriteUInt16(v); }
void ByteBuffer::WriteLong(int64_t v) { writing().WriteInt64(v); }
void ByteBuffer::WriteFloat(float v) {
    // Big-endian on the wire: the bit pattern reversed, then stored little-endian.
    writing().WriteInt32(static_cast<int32_t>(reversedBits<uint32_t>(v)));
}
void ByteBuffer::WriteDouble(double v) { writing().WriteInt64(static_cast<int64_t>(reversedBits<uint64_t>(v))); }

void ByteBuffer::WriteString(const std::string& v) {
    BinaryWriter& w = writing();
    // The prefix counts bytes, not characters: "abc" is stored as 03 00 00 00 61 62 63.
    w.WriteInt32(static_cast<int32_t>(v.size()));
    w.WriteRaw(std::vector<uint8_t>(v.begin(), v.end()));
}

void ByteBuffer::WriteBytes(const std::vector<uint8_t>& v) {
    // Checked before anything is written, so a rejected array leaves no stray prefix. 65535 bytes
    // still fit; 65536 throw.
    if (v.size() > 0xFFFF)
        throw std::length_error("WriteBytes: " + std::to_string(v.size()) + " bytes do not fit a 16-bit length prefix");
    BinaryWriter& w = writing();
    w.WriteUInt16(static_cast<uint16_t>(v.size()));
    w.WriteRaw(v);
}

uint8_t ByteBuffer::ReadByte() { return reading().ReadByte(); }
int32_t ByteBuffer::ReadInt() { return reading().ReadInt32(); }
uint16_t ByteBuffer::ReadShort() { return reading().ReadUInt16(); }
int64_t ByteBuffer::ReadLong() { return reading().ReadInt64(); }
float ByteBuffer::ReadFloat() { return reversedBits<float>(static_cast<uint32_t>(reading().ReadInt32())); }
double ByteBuffer::ReadDouble() { return reversedBits<double>(static_cast<uint64_t>(reading().ReadInt64())); }

std::string ByteBuffer::ReadString() {
    BinaryReader& r = reading();
    const size_t start = stream->Position();
    const int32_t count = r.ReadInt32();
    try {
        auto bytes = r.ReadBytes(count);
        return std::string(bytes.begin(), bytes.end());
    } catch (...) {
        // With the string at position 10, the prefix moves the stream to 14; a length of -1 or one
        // beyond the end then puts it back to 10 before the error goes on.
        stream->SetPosition(start);
        throw;
    }
}

std::vector<uint8_t> ByteBuffer::ReadBytes() {
    BinaryReader& r = reading();
    const size_t start = stream->Position();
    // Being unsigned, this length is never negative; only too few remaining bytes can make the
    // read below fail.
    const uint16_t count = r.ReadUInt16();
    try {
        return r.ReadBytes(count);
    } catch (...) {
        stream->SetPosition(start);
        throw;
    }
}

std::vector<uint8_t> ByteBuffer::ToBytes() {
    // Only closing is an error here; a reading buffer is accepted too.
    if (!stream) throw StreamError("Cannot access a closed ByteBuffer.");
    if (writer) writer->Flush();
    return stream->ToArray();
}

void ByteBuffer::Flush() {
    // Does nothing on a reading or closed buffer, unlike ToBytes, which throws once closed.
    if (writer) writer->Flush();
}

}  // namespace GameWork
