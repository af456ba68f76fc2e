/*
 * Checks how a byte stream is cut into packets and decoded into events, with no socket involved.
 * Feed copies a chunk into a ReceiveBuffer, has PacketFramer cut and decode what is there, and
 * then tells the buffer how much was used, so that an unfinished packet waits for the next chunk.
 * The tests compare the recorded events and the number of bytes still waiting. A malformed header
 * leaves push as a StreamError, after the events in front of it were recorded. A last test covers
 * the text made from an exception.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "net/ErrorText.h"
#include "net/PacketFramer.h"
#include "net/ReceiveBuffer.h"
#include "tests/net/NetTestSupport.h"

using namespace GameWork;
using testsupport::Bytes;
using testsupport::serverPacket;

namespace {

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Feeds chunks one after another through a receive buffer, as reads would,
// and records the decoded events as "id:code:data" (data "-" when absent).
struct Feed {
    ReceiveBuffer buffer{65536, PacketFramer::MaxWaiting};
    std::vector<std::string> events;

    // The order matters: fill the read area, let Received hand out the bytes to cut, then call
    // Keep with the size of the chunk and the bytes used. If Cut throws, Keep is not reached. The
    // copy has no bounds check, so a chunk must fit the read area.
    void push(const Bytes& chunk) {
        std::copy(chunk.begin(), chunk.end(), buffer.ReadArea());
        const size_t used =
            PacketFramer::Cut(buffer.Received(chunk.size()), [this](std::span<const uint8_t> body, const Packet& p) {
                // tlen counts the header and the body does not. For "alpha", tlen is 21 and hlen
                // 8, so the body has 13 bytes.
                EXPECT_EQ(body.size(), size_t(p.tlen - p.hlen));
                NetEvent m;
                // A body that cannot be decoded records nothing, which is how a dropped packet
                // shows in the tables below.
                if (PacketFramer::Decode(body, m)) {
                    // Absent data becomes "-" and empty data an empty string, so the two stay
                    // apart. Data over 64 bytes is recorded by its size to keep failure output
                    // readable.
                    std::string d = !m.hasData           ? "-"
                                    : m.data.size() > 64 ? std::to_string(m.data.size()) + " bytes"
                                                         : std::string(m.data.begin(), m.data.end());
                    events.push_back(std::to_string(m.proto) + ":" + std::to_string(m.errocode) + ":" + d);
                }
            });
        buffer.Keep(chunk.size(), used);
    }
    size_t waiting() const { return buffer.Waiting(); }
};

}  // namespace

TEST(PacketFramer, CutsTheStreamAtEachPacket) {
    const Bytes a = serverPacket(1, 0, "alpha"), b = serverPacket(2, 0, "beta");
    // tlen equals hlen, so there is no body. Alone it stays in the buffer; once more bytes follow,
    // it is passed over without an event.
    const Bytes empty = {8, 1, 8, 0, 0, 0, 0, 0};
    // A body of one byte, too short even for the 2-byte id.
    const Bytes nineByte = {8, 1, 9, 0, 0, 0, 0, 0, 0x41};
    // 8 header bytes, 8 of body fields and 32751 of text make 32767, the longest packet that the
    // framer accepts.
    const Bytes longest = serverPacket(7, 0, std::string(32751, 'x'));  // tlen 32767
    Bytes dataOver = a, dataShort = a;  // the data length field one over, one under the bytes sent
    // Byte 14 is the low byte of the data length, after 8 header bytes, 2 of id and 4 of error
    // code. It goes from 5 to 6 here and to 4 in dataShort, which therefore yields "alph".
    dataOver[14] += 1;
    dataShort[14] -= 1;
    struct Case {
        const char* name;
        std::vector<Bytes> chunks;
        std::vector<std::string> events;
        size_t waiting;  // bytes left in the accumulator
    };
    const std::vector<Case> cases = {
        {"two packets in one read", {cat({a, b})}, {"1:0:alpha", "2:0:beta"}, 0},
        {"split over two reads", {Bytes(a.begin(), a.begin() + 5), Bytes(a.begin() + 5, a.end())}, {"1:0:alpha"}, 0},
        {"split inside the body", {Bytes(a.begin(), a.begin() + 12)}, {}, 12},
        {"one byte at a time",
         [&] {
             std::vector<Bytes> c;
             for (uint8_t x : cat({a, b})) c.push_back({x});
             return c;
         }(),
         {"1:0:alpha", "2:0:beta"},
         0},
        {"8-byte packet is consumed silently", {cat({empty, b})}, {"2:0:beta"}, 0},
        {"lone 8-byte packet waits", {empty}, {}, 8},
        {"lone 9-byte packet waits", {nineByte}, {}, 9},
        {"error code drops the data", {serverPacket(5, 7, "")}, {"5:7:-"}, 0},
        {"trailing body bytes are ignored",
         {cat({Bytes{8, 1, 21, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 1, 0, 'x', 'y', 'z', 'z', 'z'}})},
         {"3:0:x"},
         0},
        {"a partial second packet waits", {cat({a, Bytes(b.begin(), b.begin() + 3)})}, {"1:0:alpha"}, 3},
        {"the longest packet waits whole for its last byte",
         {cat({a, Bytes(longest.begin(), longest.end() - 1)}), Bytes{longest.back()}},
         {"1:0:alpha", "7:0:32751 bytes"},
         0},
        // A lying data length costs its own packet (logged), never the next one.
        {"data length one byte over the body", {cat({dataOver, b})}, {"2:0:beta"}, 0},
        {"data length one byte under the body", {cat({dataShort, b})}, {"1:0:alph", "2:0:beta"}, 0},
        {"a packet ends exactly where a read does",
         {cat({a, Bytes(b.begin(), b.begin() + 9)}), Bytes(b.begin() + 9, b.end())},
         {"1:0:alpha", "2:0:beta"},
         0},
    };
    for (const auto& c : cases) {
        // A fresh buffer for each case, so bytes left waiting by one cannot leak into the next.
        Feed f;
        for (const auto& chunk : c.chunks) f.push(chunk);
        EXPECT_EQ(f.events, c.events) << c.name;
        EXPECT_EQ(f.waiting(), c.waiting) << c.name;
    }
}

TEST(PacketFramer, WaitingPacketIsCutWhenMoreBytesArrive) {
    engine::LogCapture log;
    Feed f;
    f.push({8, 1, 9, 0, 0, 0, 0, 0, 0x41});
    EXPECT_EQ(f.waiting(), 9u);
    f.push(serverPacket(6, 0, "next"));
    // The 1-byte body is shorter than its fields: logged and dropped, the next one still comes.
    EXPECT_EQ(f.events, std::vector<std::string>{"6:0:next"});
    EXPECT_EQ(log.lines(engine::LogLevel::Error),
              std::vector<std::string>{"消息错误GameWork.StreamError: Unable to read beyond the end of the stream."});
    // Both packets are used up: the dropped one must not stay behind in front of later data.
    EXPECT_EQ(f.waiting(), 0u);
}

TEST(PacketFramer, MalformedHeaderFailsAfterTheMessagesBeforeIt) {
    // The totals 2 and 7 lie below the header length of 8. The bytes 0x00, 0x80 read as 32768, one
    // above the highest total allowed.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"tlen below hlen", {8, 1, 2, 0, 0, 0, 0, 0, 0, 0}},
        {"tlen one below hlen", {8, 1, 7, 0, 0, 0, 0, 0, 0, 0}},
        {"tlen above 32767", {8, 1, 0x00, 0x80, 0, 0, 0, 0, 0, 0}},
        {"header length too small for the header's fields", {3, 1, 0, 0, 0}},
    };
    for (const auto& [name, bytes] : cases) {
        Feed f;
        // The good packet sits in the same chunk as the bad header, so its event has to be
        // recorded before the throw.
        EXPECT_THROW(f.push(cat({serverPacket(1, 0, "ok"), bytes})), StreamError) << name;
        EXPECT_EQ(f.events, std::vector<std::string>{"1:0:ok"}) << name;
        EXPECT_LE(f.waiting(), bytes.size()) << name;
    }
}

TEST(ErrorText, NamesTheErrorsOwnType) {
    // The type name is written with dots in place of the C++ colons.
    EXPECT_EQ(ErrorText(StreamError("short")), "GameWork.StreamError: short");
    EXPECT_EQ(ErrorText(std::out_of_range("far")), "std.out_of_range: far");
}
