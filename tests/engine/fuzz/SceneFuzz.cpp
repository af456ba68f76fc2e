// Fuzz target: arbitrary bytes as a scene file, read as the engine reads
// one (JSON, then the whole shape checked into a typed description). Any
// input must give a description or none with the JSON path of the fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/SceneData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto document = nlohmann::json::parse(data, data + size, nullptr, false);
    if (document.is_discarded()) return 0;
    std::string error;
    engine::SceneData::fromJson(document, error);
    return 0;
}
