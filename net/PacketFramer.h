// Cuts the received byte stream into packets and decodes their bodies. The
// socket client runs it on its I/O thread; it has no other dependencies, so
// it can also be driven directly with arbitrary input.
//
// Every read is bounded by the accumulator: a header or body that is not
// complete yet waits for more bytes, a negative body length throws
// StreamError, and a body never allocates more than the bytes present.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "net/BinaryReader.h"
#include "net/MemoryStream.h"
#include "net/NetArgs.h"
#include "net/Packet.h"

namespace GameWork {

class PacketFramer {
public:
    static constexpr int HeaderLength = 8;

    using MessageSink = std::function<void(MemoryStream& body, const Packet& packet)>;

    // Appends length bytes to the accumulator (positioned at its end), cuts
    // every complete packet out of it in order and hands each non-empty body
    // to onMessage; then keeps only the unconsumed bytes, positioned at their
    // end. Throws StreamError on a malformed header; the accumulator then
    // still holds what was not consumed.
    static void Cut(MemoryStream& accumulator, BinaryReader& reader, const uint8_t* bytes, size_t length,
                    const MessageSink& onMessage);

    // Reads a body: message id, error code and, only when the code is 0, the
    // data. A body shorter than its fields is logged as "消息错误" plus the
    // error text and yields nothing.
    static std::optional<NetArgs> Decode(MemoryStream& body, const Packet& packet);
};

}  // namespace GameWork
