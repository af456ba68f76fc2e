/*
 * Keeps one process-wide byte cap in an atomic and turns it into a value budget for JSON text.
 * Setting the cap clamps it, and the checks and reason texts load it anew, so a change takes
 * effect at the next check. The JSON check runs a SAX parse that only counts, so text over the
 * budget is refused without a document being built.
 */
#include "engine/assets/AssetLimits.h"

#include <algorithm>
#include <atomic>

#include <nlohmann/json.hpp>

namespace engine {

namespace {
// Relaxed loads and stores suffice, since no other data is published through this number.
std::atomic<uint64_t> g_maxAssetBytes{AssetLimits::kDefaultMaxAssetBytes};

// Stops the parse at the first value past the budget.
struct ValueCounter : nlohmann::json_sax<nlohmann::json> {
    uint64_t values = 0, budget = 0;
    // Returning false ends the parse, so values stops one past the budget. checkJson tells that
    // apart from a syntax error, where values is still within it.
    bool value() { return ++values <= budget; }
    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return value(); }
    // Keys are not charged: an object with three numbers counts as four values.
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return value(); }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};
}  // namespace

uint64_t AssetLimits::maxAssetBytes() { return g_maxAssetBytes.load(std::memory_order_relaxed); }

void AssetLimits::setMaxAssetBytes(uint64_t bytes) {
    g_maxAssetBytes.store(std::clamp(bytes, kSmallestMaxAssetBytes, kLargestMaxAssetBytes), std::memory_order_relaxed);
}

std::string AssetLimits::overCap(uint64_t bytes) {
    return std::to_string(bytes) + " bytes, more than max_asset_bytes (" + std::to_string(maxAssetBytes()) + ")";
}

bool AssetLimits::checkJson(std::string_view text, const char* what, std::string& error) {
    ValueCounter counter;
    // At the default cap this is 67108864 / 64 = 1048576 values.
    counter.budget = maxAssetBytes() / kJsonValueBytes;
    if (nlohmann::json::sax_parse(text.begin(), text.end(), &counter)) return true;
    error = counter.values > counter.budget ? std::string(what) + " holds more JSON values than max_asset_bytes (" +
                                                  std::to_string(maxAssetBytes()) + ") allows once parsed (" +
                                                  std::to_string(counter.budget) + " at most)"
                                            : std::string(what) + " is not valid JSON";
    return false;
}

}  // namespace engine
