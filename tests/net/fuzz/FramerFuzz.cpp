// libFuzzer target: arbitrary byte streams in arbitrary chunkings through the
// packet framer and the body decoder, checking that the accumulator keeps
// exactly the unconsumed bytes and never grows past one packet plus a read.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/platform/Log.h"
#include "net/PacketFramer.h"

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
    MemoryStream acc;
    BinaryReader reader(&acc);
    while (in.remaining_bytes() > 0) {
        const size_t want = in.ConsumeIntegralInRange<size_t>(1, 4096);
        const std::vector<uint8_t> chunk = in.ConsumeBytes<uint8_t>(want);
        const size_t before = acc.Length();
        size_t bodies = 0;
        try {
            PacketFramer::Cut(acc, reader, chunk.data(), chunk.size(), [&](MemoryStream& body, const Packet& p) {
                ++bodies;
                const size_t length = body.Length();
                check(length == static_cast<size_t>(p.tlen - p.hlen));
                if (auto e = PacketFramer::Decode(body, p)) {
                    check(!e->data || e->data->size() + 8 <= length);
                    check(e->errocode == 0 || !e->data);
                    (void)e->ToString();
                }
            });
        } catch (const StreamError&) {
            // The connection would close here; the next one starts empty.
            acc.Clear();
            continue;
        }
        check(acc.Position() == acc.Length());
        check(acc.Length() <= before + chunk.size());
        // What waits is at most one incomplete packet: a header and a body
        // of at most 32767 bytes.
        check(acc.Length() <= 8 + 32767 + 255);
        (void)bodies;
    }
    return 0;
}
