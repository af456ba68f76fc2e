// Cuts the received byte stream into packets and decodes their bodies. The
// socket client runs it on its I/O thread over the bytes of its receive
// buffer, in place; it has no other dependencies, so it can also be driven
// directly with arbitrary input.
//
// Every read is bounded by the bytes given: a header or body that is not
// complete yet waits for more bytes, a negative body length or a header too
// short for its fields throws StreamError, and nothing is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "net/MemoryStream.h"
#include "net/NetEvent.h"
#include "net/Packet.h"

namespace GameWork {

class PacketFramer {
public:
    static constexpr int HeaderLength = 8;
    // The most bytes that can wait for the rest of their packet: a header and
    // all but one byte of the longest body, or a header-length byte and the
    // 255 bytes it asks for.
    static constexpr size_t MaxWaiting = HeaderLength + 32767 - 1;

    // Cuts every complete packet from the front of bytes, in order, and
    // hands each non-empty body to onMessage(body, packet). Returns the bytes
    // consumed; the rest is the start of a packet still waiting for bytes.
    // Throws StreamError on a malformed header; the bodies before it have
    // been handed on.
    template <class Sink>
    static size_t Cut(std::span<const uint8_t> bytes, Sink&& onMessage);

    // Reads a body into out: message id (proto), error code and, only when
    // the code is 0, the data (a view into body). A body shorter than its
    // fields is logged as "消息错误" plus the error and yields false; bytes
    // after the fields are ignored. The packet header is the caller's.
    static bool Decode(std::span<const uint8_t> body, NetEvent& out) {
        const uint8_t* b = body.data();
        if (body.size() >= 6) {
            // Field by field: the event is read right after, and whole-object
            // copies through a temporary stall the store buffer.
            out.proto = static_cast<uint16_t>(b[0] | b[1] << 8);
            out.errocode = static_cast<int32_t>(static_cast<uint32_t>(b[2]) | static_cast<uint32_t>(b[3]) << 8 |
                                                static_cast<uint32_t>(b[4]) << 16 | static_cast<uint32_t>(b[5]) << 24);
            if (out.errocode != 0) {
                out.hasData = false;
                out.data = {};
                return true;
            }
            if (body.size() >= 8) {
                const size_t length = static_cast<size_t>(b[6] | b[7] << 8);
                if (length <= body.size() - 8) {
                    out.hasData = true;
                    out.data = body.subspan(8, length);
                    return true;
                }
            }
        }
        DecodeShort(body);
        return false;
    }

    // The fields of an 8-byte header (little-endian).
    static int16_t ReadTotalLength(const uint8_t* header) {
        return static_cast<int16_t>(static_cast<uint16_t>(header[2] | header[3] << 8));
    }
    static Packet ReadHeader(const uint8_t* header) {
        Packet packet;
        packet.hlen = header[0];
        packet.tos = header[1];
        packet.tlen = ReadTotalLength(header);
        packet.seq =
            static_cast<int32_t>(static_cast<uint32_t>(header[4]) | static_cast<uint32_t>(header[5]) << 8 |
                                 static_cast<uint32_t>(header[6]) << 16 | static_cast<uint32_t>(header[7]) << 24);
        return packet;
    }

private:
    // A body too short for its fields: logs why.
    static void DecodeShort(std::span<const uint8_t> body);
    [[noreturn]] static void failShortHeader();
    [[noreturn]] static void failNegativeBody(const uint8_t* header);
};

template <class Sink>
size_t PacketFramer::Cut(std::span<const uint8_t> bytes, Sink&& onMessage) {
    const uint8_t* p = bytes.data();
    const size_t size = bytes.size();
    size_t at = 0;
    // Only the lengths are read on the way: the position of the next packet
    // waits for them, so nothing else may lengthen that chain. The rest of
    // the header is read for the sink, which may ignore it.
    while (size - at >= 2) {
        const uint8_t* header = p + at;
        const size_t left = size - at;
        const uint8_t hlen = header[0];
        // More than hlen bytes must follow the header-length byte before the
        // header is read: a lone 8- or 9-byte packet waits for the next read.
        if (left - 1 <= hlen) break;
        // The header is always 8 bytes, whatever hlen says; an hlen below 7
        // can leave too few for its fields.
        if (left < HeaderLength) failShortHeader();
        const int bodyLength = ReadTotalLength(header) - hlen;
        if (bodyLength < 0) failNegativeBody(header);
        if (left - HeaderLength < static_cast<size_t>(bodyLength)) break;
        at += HeaderLength;
        if (bodyLength == 0) continue;
        onMessage(bytes.subspan(at, static_cast<size_t>(bodyLength)), ReadHeader(header));
        at += static_cast<size_t>(bodyLength);
    }
    return at;
}

}  // namespace GameWork
