// Fuzz target: arbitrary bytes as an --input file, parsed and then applied
// frame by frame to an input state. Any input must give a feed or none with
// "NAME:LINE: reason".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/InputFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto feed = engine::InputFeed::parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz", error);
    if (!feed) return 0;
    engine::InputState state;
    std::vector<int64_t> frames;
    for (const auto& event : feed->events()) frames.push_back(event.frame);
    for (int64_t frame : frames) {
        state.beginFrame();
        feed->apply(frame, state);
    }
    return 0;
}
