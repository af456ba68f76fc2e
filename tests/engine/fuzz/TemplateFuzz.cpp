// Fuzz target: arbitrary bytes as a bundle's object template, read as the
// bundle reader does (the JSON budget first, then the shape check). Any
// input must give a template or none with a reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/assets/AssetLimits.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::setConsole(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (engine::AssetLimits::checkJson(text, "the entry", error)) engine::ObjectTemplate::Parse(text, error);
    return 0;
}
