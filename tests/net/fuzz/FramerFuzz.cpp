// libFuzzer target: arbitrary byte streams in arbitrary chunkings through the
// receive buffer, the packet framer and the body decoder, as the socket
// client drives them, checking that exactly the unconsumed bytes wait and
// never more than one packet's worth, and that a batch of the cut bytes
// hands out the same messages again.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/platform/Log.h"
#include "net/EventBatch.h"
#include "net/PacketFramer.h"
#include "net/ReceiveBuffer.h"

using namespace GameWork;

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}

struct Message {
    Packet ket;
    bool decoded;
    NetEvent event;
};

// Delivery walks the batch's bytes again: it must find the messages the
// framer found, no more, and never leave the bytes it was given.
void checkBatch(std::span<const uint8_t> bytes, const std::vector<Message>& messages) {
    if (messages.empty()) return;  // the reader queues no batch then
    EventBatch batch;
    batch.CopyPackets(bytes.data(), bytes.size(), messages.size());
    check(batch.size() == messages.size());
    for (const Message& m : messages) {
        NetEvent e;
        check(batch.NextEvent(e) == m.decoded);
        check(e.hasKet && std::memcmp(&e.ket, &m.ket, sizeof e.ket) == 0);
        if (!m.decoded) continue;
        check(e.proto == m.event.proto && e.errocode == m.event.errocode && e.hasData == m.event.hasData);
        check(e.data.size() == m.event.data.size() && std::equal(e.data.begin(), e.data.end(), m.event.data.begin()));
    }
    check(batch.next == messages.size());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::setConsole(false);
        return true;
    }();
    (void)quiet;

    FuzzedDataProvider in(data, size);
    constexpr size_t kRead = 4096;
    ReceiveBuffer buffer(kRead, PacketFramer::MaxWaiting);
    while (in.remaining_bytes() > 0) {
        const size_t want = in.ConsumeIntegralInRange<size_t>(1, kRead);
        const std::vector<uint8_t> chunk = in.ConsumeBytes<uint8_t>(want);
        if (chunk.empty()) break;
        std::memcpy(buffer.ReadArea(), chunk.data(), chunk.size());
        const auto received = buffer.Received(chunk.size());
        size_t consumed = 0;
        std::vector<Message> messages;
        try {
            consumed = PacketFramer::Cut(received, [&](std::span<const uint8_t> body, const Packet& p) {
                check(body.size() == static_cast<size_t>(p.tlen - p.hlen));
                check(body.data() >= received.data() && body.data() + body.size() <= received.data() + received.size());
                NetEvent m;
                const bool decoded = PacketFramer::Decode(body, m);
                if (decoded) {
                    check(!m.hasData || m.data.size() + 8 <= body.size());
                    check(m.errocode == 0 || !m.hasData);
                    check(m.proto >= 0 && m.proto <= 0xFFFF);
                }
                messages.push_back({p, decoded, m});
            });
        } catch (const StreamError&) {
            // The messages in front of the bad header are still delivered;
            // the connection would close here and the next one start empty.
            checkBatch(received, messages);
            buffer.ClearWaiting();
            continue;
        }
        check(consumed <= received.size());
        checkBatch(received.first(consumed), messages);
        buffer.Keep(chunk.size(), consumed);
        check(buffer.Waiting() == received.size() - consumed);
        check(buffer.Waiting() <= PacketFramer::MaxWaiting);
    }
    return 0;
}
