// The message buffer that builds and reads message contents: little-endian
// integers, big-endian floats, strings with a 4-byte and byte arrays with a
// 2-byte length prefix. Created empty it writes; created over bytes it reads.
// Reading past the end, a negative length or use after Close() throws
// StreamError; nothing is read beyond the data it was given.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/BinaryReader.h"
#include "net/BinaryWriter.h"
#include "net/MemoryStream.h"

namespace GameWork {

class ByteBuffer {
public:
    ByteBuffer();
    // For reading data; without data it is an empty buffer for writing.
    explicit ByteBuffer(std::optional<std::vector<uint8_t>> data);
    ~ByteBuffer();
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    void Close();

    void WriteByte(uint8_t v);
    void WriteInt(int32_t v);
    void WriteShort(uint16_t v);
    void WriteLong(int64_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    void WriteString(const std::string& v);
    // Throws std::length_error above 65535 bytes: the 2-byte prefix could not
    // describe the array and the reader would lose its place.
    void WriteBytes(const std::vector<uint8_t>& v);

    uint8_t ReadByte();
    int32_t ReadInt();
    uint16_t ReadShort();
    int64_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    std::string ReadString();
    std::vector<uint8_t> ReadBytes();
    std::vector<uint8_t> ReadBytes_Short() { return ReadBytes(); }

    // Everything written so far (a copy).
    std::vector<uint8_t> ToBytes();
    void Flush();

private:
    BinaryWriter& writing();
    BinaryReader& reading();

    std::unique_ptr<MemoryStream> stream;
    std::unique_ptr<BinaryWriter> writer;
    std::unique_ptr<BinaryReader> reader;
};

}  // namespace GameWork
