/*
 * Stores which bundles depend on which, as sorted keys plus a list of key indices for each.
 * setBundles and Decode build the two arrays and keep both the keys and each index list strictly
 * ascending; the binary search behind lookups by name needs the sorted keys. The graph queries
 * walk indices and turn them into names for the result. Cycles may occur in the data:
 * GetAllDependencies still ends, and FindCycle reports one.
 */
#include "engine/assets/AssetBundleManifest.h"

#include <algorithm>
#include <functional>

#include "engine/assets/BundleFormat.h"

namespace engine {

void AssetBundleManifest::setBundles(std::vector<std::pair<std::string, std::vector<std::string>>> bundles) {
    std::sort(bundles.begin(), bundles.end());
    // Pairs sort by key, then by dependency list, so of two entries for one key the one with the
    // lesser list stays.
    bundles.erase(std::unique(bundles.begin(), bundles.end(), [](auto& a, auto& b) { return a.first == b.first; }),
                  bundles.end());
    keys_.clear();
    for (auto& b : bundles) keys_.push_back(b.first);
    deps_.assign(keys_.size(), {});
    for (size_t i = 0; i < bundles.size(); ++i) {
        // indexOf searches keys_, which is why the keys are complete before this loop. Names not
        // among them are dropped.
        for (auto& d : bundles[i].second)
            if (long j = indexOf(d); j >= 0) deps_[i].push_back(static_cast<uint32_t>(j));
        std::sort(deps_[i].begin(), deps_[i].end());
        deps_[i].erase(std::unique(deps_[i].begin(), deps_[i].end()), deps_[i].end());
    }
}

long AssetBundleManifest::indexOf(const std::string& key) const {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
    return it != keys_.end() && *it == key ? it - keys_.begin() : -1;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(const std::string& key) const {
    std::vector<std::string> out;
    if (long i = indexOf(key); i >= 0)
        for (uint32_t d : deps_[i]) out.push_back(keys_[d]);
    return out;
}

// Lists each dependency before whatever needs it, as long as there is no cycle, and leaves out key
// itself. With a needing b and c, and b needing c, the result for a is c, b.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(const std::string& key) const {
    std::vector<std::string> out;
    const long start = indexOf(key);
    if (start < 0) return out;
    // Iterative post-order: a deep chain in a hostile manifest cannot exhaust the stack.
    std::vector<char> seen(keys_.size(), 0);
    seen[start] = 1;
    std::vector<std::pair<uint32_t, size_t>> stack{{static_cast<uint32_t>(start), 0}};
    while (!stack.empty()) {
        // Both names refer into the stack. The push below may move its storage, so they are not
        // used after it in that round.
        auto& [node, next] = stack.back();
        if (next < deps_[node].size()) {
            const uint32_t d = deps_[node][next++];
            if (!seen[d]) {
                seen[d] = 1;
                stack.push_back({d, 0});
            }
            continue;
        }
        if (node != static_cast<uint32_t>(start)) out.push_back(keys_[node]);
        stack.pop_back();
    }
    return out;
}

std::vector<std::string> AssetBundleManifest::FindCycle(const std::string& key) const {
    const long start = indexOf(key);
    if (start < 0) return {};
    // White is unvisited, Grey is on the current path, Black is finished with no cycle behind it.
    // An edge to a Grey bundle closes a cycle: if a needs b, b needs c and c needs b, the result
    // for a is b, c, b.
    enum : char { White, Grey, Black };
    std::vector<char> colour(keys_.size(), White);
    std::vector<std::pair<uint32_t, size_t>> stack{{static_cast<uint32_t>(start), 0}};
    colour[start] = Grey;
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next < deps_[node].size()) {
            const uint32_t d = deps_[node][next++];
            if (colour[d] == Grey) {
                std::vector<std::string> cycle;
                auto it = std::find_if(stack.begin(), stack.end(), [&](auto& f) { return f.first == d; });
                for (; it != stack.end(); ++it) cycle.push_back(keys_[it->first]);
                cycle.push_back(keys_[d]);
                return cycle;
            }
            if (colour[d] == White) {
                colour[d] = Grey;
                stack.push_back({d, 0});
            }
            continue;
        }
        colour[node] = Black;
        stack.pop_back();
    }
    return {};
}

std::vector<uint8_t> AssetBundleManifest::Encode() const {
    bundle::Writer w;
    w.u32(static_cast<uint32_t>(keys_.size()));
    for (auto& k : keys_) w.str(k);
    for (auto& d : deps_) {
        w.u32(static_cast<uint32_t>(d.size()));
        for (uint32_t i : d) w.u32(i);
    }
    return w.take();
}

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::Decode(std::span<const uint8_t> payload, std::string& error) {
    bundle::Cursor c(payload);
    auto fail = [&](const std::string& why) {
        error = "manifest: " + why;
        return nullptr;
    };
    const uint32_t n = c.u32();
    // Bounds n by the bytes left before the reserve, so a short payload cannot ask for a huge
    // list: 10 bytes left allow at most 5 keys.
    if (c.failed() || n > c.remaining() / 2) return fail("truncated bundle list");
    auto m = std::make_shared<AssetBundleManifest>();
    m->keys_.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        std::string key(c.str());
        if (c.failed()) return fail("truncated bundle list");
        if (key.empty() || (!m->keys_.empty() && m->keys_.back() >= key))
            return fail("bundle keys are empty, unsorted or repeated");
        m->keys_.push_back(std::move(key));
    }
    m->deps_.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t count = c.u32();
        // Each index takes four bytes, so 12 bytes left allow 3. A strictly ascending list of
        // values below n cannot hold more than n.
        if (c.failed() || count > c.remaining() / 4 || count > n) return fail("truncated dependency list");
        m->deps_[i].reserve(count);
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t d = c.u32();
            // The queries use these indices on keys_ and deps_ without a range check, so each is
            // checked here.
            if (d >= n) return fail("a dependency points past the bundle list");
            if (!m->deps_[i].empty() && m->deps_[i].back() >= d)
                return fail("a dependency list is unsorted or repeats");
            m->deps_[i].push_back(d);
        }
    }
    if (!c.atEnd()) return fail("stray bytes after the dependency lists");
    return m;
}

}  // namespace engine
