// libFuzzer target: arbitrary byte streams in arbitrary chunkings through the
// receive buffer, the packet framer and the body decoder, as the socket
// client drives them, checking that exactly the unconsumed bytes wait and
// never more than one packet's worth.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/platform/Log.h"
#include "net/PacketFramer.h"
#include "net/ReceiveBuffer.h"

using namespace GameWork;

namespace {
void check(bool ok) {
    if (!ok) std::abort();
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
        const bool exchange = in.ConsumeBool();
        const std::vector<uint8_t> chunk = in.ConsumeBytes<uint8_t>(want);
        if (chunk.empty()) break;
        std::memcpy(buffer.ReadArea(), chunk.data(), chunk.size());
        const auto received = buffer.Received(chunk.size());
        size_t consumed = 0;
        try {
            consumed = PacketFramer::Cut(received, [&](std::span<const uint8_t> body, const Packet& p) {
                check(body.size() == static_cast<size_t>(p.tlen - p.hlen));
                check(body.data() >= received.data() && body.data() + body.size() <= received.data() + received.size());
                NetEvent m;
                if (PacketFramer::Decode(body, m)) {
                    check(!m.hasData || m.data.size() + 8 <= body.size());
                    check(m.errocode == 0 || !m.hasData);
                    check(m.proto >= 0 && m.proto <= 0xFFFF);
                }
            });
        } catch (const StreamError&) {
            // The connection would close here; the next one starts empty.
            buffer.ClearWaiting();
            continue;
        }
        check(consumed <= received.size());
        if (exchange) {
            std::unique_ptr<uint8_t[]> old =
                buffer.Exchange(chunk.size(), consumed, std::unique_ptr<uint8_t[]>(new uint8_t[buffer.BlockSize()]));
            check(old != nullptr);
        } else {
            buffer.Keep(chunk.size(), consumed);
        }
        check(buffer.Waiting() == received.size() - consumed);
        check(buffer.Waiting() <= PacketFramer::MaxWaiting);
    }
    return 0;
}
