#include "engine/render/ProgramBinaryCache.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/hash/Md5.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'N', 'H', 'G', 'L', 'P', 'R', 'O', 'G'};
constexpr size_t kHeaderBytes = sizeof kMagic + 8;
// Far above any program of ours (a few KiB); a larger file is not one of ours.
constexpr uint32_t kMaxBinaryBytes = 1u << 20;
// Binaries of drivers no longer installed are never asked for again; past
// this many files the folder is emptied and fills again with what is used.
constexpr size_t kMaxFiles = 1024;

void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

uint32_t getU32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

ProgramBinaryCache::ProgramBinaryCache(std::string folder) : folder_(std::move(folder)) {}

std::string ProgramBinaryCache::defaultFolder() {
    return defaultFolder(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
}

std::string ProgramBinaryCache::defaultFolder(const char* xdgCacheHome, const char* home) {
    if (xdgCacheHome && *xdgCacheHome == '/') return std::string(xdgCacheHome) + "/norhaven/gl-programs";
    if (home && *home == '/') return std::string(home) + "/.cache/norhaven/gl-programs";
    return {};
}

std::string ProgramBinaryCache::key(const std::string& driver, const std::string& vertex, const std::string& fragment) {
    Md5 md5;
    // Each part with its length, so no two triples hash the same bytes.
    for (const std::string* part : {&driver, &vertex, &fragment}) {
        const std::string size = std::to_string(part->size()) + ":";
        md5.update(size.data(), size.size());
        md5.update(part->data(), part->size());
    }
    return md5.finishHex();
}

std::string ProgramBinaryCache::path(const std::string& key) const { return folder_ + "/" + key + ".bin"; }

std::optional<ProgramBinaryCache::Binary> ProgramBinaryCache::find(const std::string& key) const {
    if (!enabled()) return std::nullopt;
    std::ifstream in(path(key), std::ios::binary);
    unsigned char header[kHeaderBytes];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return std::nullopt;
    const uint32_t size = getU32(header + 12);
    if (size == 0 || size > kMaxBinaryBytes) return std::nullopt;
    Binary b;
    b.format = getU32(header + 8);
    b.bytes.resize(size);
    if (!in.read(reinterpret_cast<char*>(b.bytes.data()), std::streamsize(size))) return std::nullopt;
    if (in.peek() != std::ifstream::traits_type::eof()) return std::nullopt;  // longer than it says
    return b;
}

void ProgramBinaryCache::store(const std::string& key, const Binary& binary) const {
    if (!enabled() || binary.bytes.empty() || binary.bytes.size() > kMaxBinaryBytes) return;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) return;
    // Counted at each store, which comes only after a program was compiled.
    std::vector<fs::path> files;
    for (auto it = fs::directory_iterator(folder_, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        files.push_back(it->path());
    if (files.size() >= kMaxFiles)  // binaries and what a run killed mid-write left
        for (const fs::path& old : files) fs::remove(old, ec);
    std::string header(kMagic, sizeof kMagic);
    putU32(header, binary.format);
    putU32(header, static_cast<uint32_t>(binary.bytes.size()));
    const std::string target = path(key);
    const std::string temp = target + "." + std::to_string(::getpid()) + "-" +
                             std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(header.data(), std::streamsize(header.size()));
        out.write(reinterpret_cast<const char*>(binary.bytes.data()), std::streamsize(binary.bytes.size()));
        if (!out.flush()) {
            out.close();
            fs::remove(temp, ec);
            return;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) fs::remove(temp, ec);
}

}  // namespace engine
