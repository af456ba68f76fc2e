/*
 * Pins down the byte layout of the message buffer, its failures on bad input, the byte-order
 * helpers and the text form of NetArgs. A buffer built from bytes reads, while one built empty or
 * from nullopt writes. Nothing in the data tags a value's type, so reads must follow the order of
 * the writes.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "net/ByteBuffer.h"
#include "net/Converter.h"
#include "net/NetArgs.h"
#include "tests/net/NetTestSupport.h"

using namespace GameWork;
using Bytes = std::vector<uint8_t>;

TEST(ByteBuffer, WritesEachEncodingAndReadsItBack) {
    const Bytes bytes = testsupport::allEncodings();

    // Integers go low byte first but floating-point values high byte first, so 1.5f, bits
    // 3FC00000, starts with 3F. The string's count is of UTF-8 bytes, not characters: one
    // character gives 3.
    const Bytes expected = {
        0xAB,                                            // byte
        0x34, 0x12,                                      // unsigned 16, little-endian
        0xFE, 0xFF, 0xFF, 0xFF,                          // signed 32, little-endian
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // signed 64, little-endian
        0x3F, 0xC0, 0x00, 0x00,                          // float 1.5, big-endian
        0xC0, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // double -2.25, big-endian
        0x03, 0x00, 0x00, 0x00, 0xE9, 0x9B, 0xAA,        // 4-byte count, UTF-8
        0x03, 0x00, 9,    8,    7,                       // 2-byte count, bytes
    };
    EXPECT_EQ(bytes, expected);

    ByteBuffer r(bytes);
    EXPECT_EQ(r.ReadByte(), 0xAB);
    EXPECT_EQ(r.ReadShort(), 0x1234);
    EXPECT_EQ(r.ReadInt(), -2);
    EXPECT_EQ(r.ReadLong(), 0x0102030405060708LL);
    EXPECT_EQ(r.ReadFloat(), 1.5f);
    EXPECT_EQ(r.ReadDouble(), -2.25);
    EXPECT_EQ(r.ReadString(), "雪");
    EXPECT_EQ(r.ReadBytes_Short(), (Bytes{9, 8, 7}));
    // The reads above consume exactly the 39 bytes written, so one more has nothing left to take.
    EXPECT_THROW(r.ReadByte(), StreamError);
}

TEST(ByteBuffer, BadInputThrowsWithoutReadingPastTheEnd) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<void(ByteBuffer&)> read;
    };
    // A length prefix must be checked against what remains: the second case promises 5 bytes and
    // holds 1. A huge count has to fail just as a negative one does, with StreamError and not a
    // failed allocation.
    const std::vector<Case> cases = {
        {"short int", {1, 2, 3}, [](ByteBuffer& b) { b.ReadInt(); }},
        {"string longer than the data", {5, 0, 0, 0, 'a'}, [](ByteBuffer& b) { b.ReadString(); }},
        {"negative string length", {0xFF, 0xFF, 0xFF, 0xFF}, [](ByteBuffer& b) { b.ReadString(); }},
        {"huge string length", {0xFF, 0xFF, 0xFF, 0x7F}, [](ByteBuffer& b) { b.ReadString(); }},
        {"bytes longer than the data", {0xFF, 0xFF, 1, 2}, [](ByteBuffer& b) { b.ReadBytes(); }},
    };
    for (const auto& c : cases) {
        ByteBuffer b(c.bytes);
        EXPECT_THROW(c.read(b), StreamError) << c.name;
    }

    ByteBuffer writer;
    EXPECT_THROW(writer.ReadByte(), StreamError) << "a buffer for writing does not read";
    ByteBuffer none(std::nullopt);
    none.WriteByte(1);
    EXPECT_EQ(none.ToBytes(), Bytes{1}) << "no data: a buffer for writing";
    none.Close();
    EXPECT_THROW(none.WriteByte(1), StreamError) << "closed";
}

// The prefix has 2 bytes, so 65535 is the largest count and gives 65537 bytes in all. A longer
// array must be refused before its prefix goes out, or the stream would hold a count without its
// data.
TEST(ByteBuffer, RefusesAByteArrayItsPrefixCannotDescribe) {
    ByteBuffer b;
    b.WriteBytes(Bytes(65535, 1));
    EXPECT_EQ(b.ToBytes().size(), 65537u);
    EXPECT_THROW(b.WriteBytes(Bytes(65536, 1)), std::length_error);
    EXPECT_EQ(b.ToBytes().size(), 65537u) << "nothing of the refused array is written";
}

// The expected values hold only where the host is little-endian: there GetBigEndian reverses and
// GetLittleEndian changes nothing.
TEST(Converter, ReversesBytesOnThisLittleEndianMachine) {
    EXPECT_EQ(Converter::GetBigEndian(uint16_t{0x1234}), 0x3412);
    EXPECT_EQ(Converter::GetBigEndian(int32_t{0x01020304}), 0x04030201);
    EXPECT_EQ(Converter::GetBigEndian(uint32_t{0xAABBCCDD}), 0xDDCCBBAAu);
    EXPECT_EQ(Converter::GetBigEndian(int64_t{0x0102030405060708}), 0x0807060504030201);
    EXPECT_EQ(Converter::GetBigEndian(Converter::GetBigEndian(2.5)), 2.5);
    EXPECT_EQ(Converter::GetLittleEndian(int32_t{-7}), -7);
    EXPECT_EQ(Converter::GetLittleEndian(uint32_t{7}), 7u);
    EXPECT_EQ(Converter::GetLittleEndian(uint16_t{7}), 7);
    EXPECT_EQ(Converter::GetLittleEndian(2.5), 2.5);

    // The float form reverses the bit pattern: fractions and large values survive a round trip.
    for (float v : {1.5f, -0.1f, 3.0e38f, std::numeric_limits<float>::min()}) {
        const float swapped = Converter::GetBigEndian(v);
        // Bits are compared because a swapped float is no longer a meaningful number: 1.5f,
        // 3FC00000, becomes 0000C03F. memcpy reads them without breaking the aliasing rules.
        uint32_t bits, swappedBits;
        std::memcpy(&bits, &v, 4);
        std::memcpy(&swappedBits, &swapped, 4);
        EXPECT_EQ(swappedBits, __builtin_bswap32(bits)) << v;
        EXPECT_EQ(Converter::GetBigEndian(swapped), v) << v;
    }
}

TEST(NetArgs, TextForm) {
    // An absent packet and absent data each print as null.
    EXPECT_EQ(NetArgs(10001, std::nullopt, 0, std::nullopt).ToString(),
              "proto:10001 errorcode:0\r\nPacket:null\r\ndata:null");
    Packet p{8, 1, 19, -5};
    EXPECT_EQ(NetArgs(7, Bytes{'h', 'i'}, 3, p).ToString(),
              "proto:7 errorcode:3\r\nPacket{ hlen:8 tos:1 tlen:19 seq:-5}\r\ndata:hi");
    // Bytes that are not UTF-8 show as replacement characters.
    EXPECT_TRUE(NetArgs(1, Bytes{'a', 0xFF, 'b'}, 0, p)
                    .ToString()
                    .ends_with("}\r\ndata:a\xEF\xBF\xBD"
                               "b"));
}
