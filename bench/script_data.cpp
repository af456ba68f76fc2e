// Data into gameplay objects: 10,000 JSON objects of 8 fields into a script
// class through the JSON library's three generic entry points, beside the
// same conversion into a class of a plain managed library; then 10,000
// Protocol Buffers messages parsed into script message classes by the
// factory parser, beside protoc-generated C++ parsing the same bytes. Best of
// 7 runs each, in turns; no target, the ratios are printed.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "bench/BundleSamples.h"
#include "bench/citizen.pb.h"
#include "engine/platform/Log.h"
#include "script/ScriptDomain.h"

namespace fs = std::filesystem;

namespace {

// Also the count the checks in main() expect back, from each JSON entry point and from splitting
// the protobuf bytes.
constexpr int kObjects = 10'000;

// Builds one array as a single text; a comma goes in front of each object but the first. An object
// takes about 150 characters at its longest, so the 320-byte buffer holds it with room to spare; a
// longer field needs that sum done again.
std::string jsonText(std::mt19937& rng) {
    static const char* jobs[] = {"stoker", "hunter", "engineer", "cook", "scout"};
    std::string out = "[";
    for (int i = 0; i < kObjects; ++i) {
        char buf[320];
        // C++ leaves the order in which these rng() arguments run open, so the same seed may place
        // other values under another compiler. The checks count objects and don't depend on the
        // values.
        std::snprintf(buf, sizeof buf,
                      R"(%s{"name": "citizen %d", "id": %d, "savings": %lld, "housed": %s, "warmth": %.3f, )"
                      R"("hunger": %.2f, "job": "%s", "shifts": [%d, %d, %d]})",
                      i ? ", " : "", i, i, static_cast<long long>(rng() % 1000000) - 500000,
                      rng() % 2 ? "true" : "false", (rng() % 100000) / 1000.0, (rng() % 1000) / 100.0, jobs[rng() % 5],
                      int(rng() % 24), int(rng() % 24), int(rng() % 24));
        out += buf;
    }
    return out + "]";
}

// The messages, each with a varint length in front.
std::vector<std::string> messages(std::mt19937& rng) {
    std::vector<std::string> out;
    for (int i = 0; i < kObjects; ++i) {
        benchdata::Citizen c;
        // The last character takes three bytes in UTF-8, so decoding the name can't be a plain
        // ASCII copy.
        c.set_name("citizen " + std::to_string(i) + " 雪");
        c.set_id(i);
        c.set_savings(static_cast<int64_t>(rng() % 2000000) - 1000000);
        c.set_housed(rng() % 2);
        c.set_warmth((rng() % 100000) / 1000.0);
        c.mutable_home()->set_name("ring district");
        c.mutable_home()->set_ring(int(rng() % 7));
        // One to twelve copies of the low byte of i: i = 300 repeats the byte 44. The length goes
        // into the checksum in main().
        c.set_badge(std::string(1 + rng() % 12, char(i)));
        c.set_shift(rng());
        // Stored without a length: the C++ parser takes each string as it is, and main() adds the
        // prefixes for the managed side.
        out.push_back(c.SerializeAsString());
    }
    return out;
}

// Appends v in groups of seven bits, lowest first, with the top bit set on each byte but the last.
// 300 becomes AC 02: the cast keeps the low byte of 300 | 0x80, then 300 >> 7 leaves 2. Zero still
// writes one byte.
void varint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out += static_cast<char>(v | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

// Best of 7 of each, run in turns so that both meet the same machine load and
// the same state of the managed heap.
template <class A, class B>
std::pair<double, double> bestInTurns(A&& a, B&& b) {
    double ta = 1e30, tb = 1e30;
    for (int i = 0; i < 7; ++i) {
        // One sample of each per turn; the minimum over the turns drops runs that something else
        // slowed down.
        ta = std::min(ta, benchsamples::best(a, 1));
        tb = std::min(tb, benchsamples::best(b, 1));
    }
    return {ta, tb};
}

}  // namespace

int main() {
    engine::Log::setConsole(false);
    const fs::path exeDir = fs::read_symlink("/proc/self/exe").parent_path();
    auto domain = script::ScriptDomain::Create("bench-data");
    domain->LoadAssemblyFile((exeDir / "bench/PlainData.dll").string());
    domain->LoadAssemblyFile((exeDir / "bench/ScriptData.dll").string());
    // One generator with a fixed seed feeds the JSON first and the messages after it, so a change
    // in how many numbers jsonText() draws also changes the messages.
    std::mt19937 rng(7);
    int failures = 0;

    const std::string json = jsonText(rng);
    // Both sides get the text before any timing. The timed calls take no arguments, so handing the
    // string over isn't part of the result.
    domain->Invoke("HotFix_Project.JsonData", "Set", {script::Value(json)});
    domain->Invoke("PlainData.Json", "Set", {script::Value(json)});
    std::printf("JSON: %d objects of 8 fields (%.1f MB of text), script class vs plain managed class, best of 7\n",
                kObjects, json.size() / 1e6);
    // Each name is looked up in both classes, so the two must keep methods of the same names.
    for (const char* entry : {"FromText", "FromReader", "FromTextReader"}) {
        int64_t counted = 0, plainCounted = 0;
        const auto [ours, plain] =
            bestInTurns([&] { counted = script::toInt(domain->Invoke("HotFix_Project.JsonData", entry, {})); },
                        [&] { plainCounted = script::toInt(domain->Invoke("PlainData.Json", entry, {})); });
        // The counts are those of the last run, as each run overwrites them. A wrong count still
        // prints its row but makes the process exit with 1.
        if (counted != kObjects || plainCounted != kObjects) {
            std::fprintf(stderr, "script_data: %s read %lld and %lld objects\n", entry, static_cast<long long>(counted),
                         static_cast<long long>(plainCounted));
            ++failures;
        }
        benchreport::row(std::string("JSON to script objects, ") + entry + " (plain class = baseline)", ours * 1e3,
                         plain * 1e3, "ms");
    }

    const std::vector<std::string> wire = messages(rng);
    std::string delimited;
    for (const std::string& m : wire) {
        varint(delimited, m.size());
        delimited += m;
    }
    // Cuts the stream into messages outside the timing and returns how many it found, which is
    // checked below against kObjects.
    const int64_t split = script::toInt(domain->Invoke(
        "HotFix_Project.Messages", "Set", {script::Value(script::Bytes(delimited.begin(), delimited.end()))}));
    int64_t managedSum = 0, nativeSum = 0;
    // Reused for all messages: ParseFromArray clears the old content first, and the memory already
    // allocated can serve again.
    benchdata::Citizen c;
    const auto [ours, native] =
        bestInTurns([&] { managedSum = script::toInt(domain->Invoke("HotFix_Project.Messages", "Parse", {})); },
                    [&] {
                        // The lambda runs once per turn, so without this reset the sum would grow
                        // with each run and no longer match managedSum, which is assigned afresh.
                        nativeSum = 0;
                        for (const std::string& m : wire) {
                            c.ParseFromArray(m.data(), static_cast<int>(m.size()));
                            // Reads a number, a nested field and a byte length from each message.
                            // The managed parser must reach the same total, which shows that both
                            // decoded these fields alike; the ids alone add up to 49,995,000.
                            nativeSum += c.id() + c.home().ring() + static_cast<int64_t>(c.badge().size());
                        }
                    });
    std::printf("protobuf: %d messages (%.2f MB), factory parser into script classes vs protoc C++, best of 7\n",
                kObjects, delimited.size() / 1e6);
    if (split != kObjects || managedSum != nativeSum) {
        std::fprintf(stderr, "script_data: %lld messages, sums %lld vs %lld\n", static_cast<long long>(split),
                     static_cast<long long>(managedSum), static_cast<long long>(nativeSum));
        ++failures;
    }
    benchreport::row("protobuf parse via factory (protoc C++ = baseline)", ours * 1e3, native * 1e3, "ms");
    return failures == 0 ? 0 : 1;
}
