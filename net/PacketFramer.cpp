#include "net/PacketFramer.h"

#include <string>

#include "engine/platform/Log.h"
#include "net/ByteBuffer.h"

namespace GameWork {

void PacketFramer::Cut(MemoryStream& acc, BinaryReader& reader, const uint8_t* bytes, size_t length,
                       const MessageSink& onMessage) {
    acc.Write(bytes, length);
    acc.SetPosition(0);
    struct KeepUnconsumed {
        MemoryStream& acc;
        // Runs on the way out, also when a malformed header throws.
        ~KeepUnconsumed() {
            acc.DropConsumed();
            acc.SetPosition(acc.Length());
        }
    } keep{acc};

    while (acc.Remaining() >= 2) {
        const uint8_t hlen = reader.ReadByte();
        // More than hlen further bytes are needed before the header is read:
        // a lone 8- or 9-byte packet waits for the next read.
        if (acc.Remaining() <= hlen) {
            acc.Seek(-1);
            break;
        }
        Packet packet;
        packet.hlen = hlen;
        packet.tos = reader.ReadByte();
        packet.tlen = reader.ReadInt16();
        packet.seq = reader.ReadInt32();
        const int bodyLength = packet.tlen - packet.hlen;
        if (bodyLength == 0) continue;
        if (bodyLength > 0 && acc.Remaining() < static_cast<size_t>(bodyLength)) {
            acc.Seek(-HeaderLength);
            break;
        }
        if (bodyLength < 0)
            throw StreamError("Negative body length " + std::to_string(bodyLength) + " (tlen " +
                              std::to_string(packet.tlen) + ", hlen " + std::to_string(hlen) + ")");
        MemoryStream body(reader.ReadBytes(bodyLength));
        onMessage(body, packet);
    }
}

std::optional<NetArgs> PacketFramer::Decode(MemoryStream& body, const Packet& packet) {
    body.SetPosition(0);
    ByteBuffer buffer(body.TakeBytes());
    std::optional<NetArgs> event;
    try {
        const uint16_t id = buffer.ReadShort();
        const int32_t code = buffer.ReadInt();
        std::optional<std::vector<uint8_t>> data;
        if (code == 0) data = buffer.ReadBytes();
        event.emplace(id, std::move(data), code, packet);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("消息错误") + "GameWork.StreamError: " + e.what());
    }
    buffer.Close();
    return event;
}

}  // namespace GameWork
