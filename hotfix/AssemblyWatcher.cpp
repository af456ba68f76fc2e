#include "hotfix/AssemblyWatcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/platform/Log.h"

namespace GameWork {

namespace {

constexpr const char* kImage = "HotFix_Project.dll";

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

AssemblyWatcher::AssemblyWatcher(std::string folder, std::chrono::milliseconds settle)
    : folder_(std::move(folder)), settle_(settle) {
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        engine::Log::error(std::string("hot reload: inotify is not available: ") + std::strerror(errno));
        return;
    }
    if (inotify_add_watch(fd_, folder_.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_MODIFY | IN_CREATE) < 0) {
        engine::Log::error("hot reload: cannot watch " + folder_ + ": " + std::strerror(errno));
        close(fd_);
        fd_ = -1;
    }
}

AssemblyWatcher::~AssemblyWatcher() {
    if (fd_ >= 0) close(fd_);
}

std::optional<AssemblyWatcher::Build> AssemblyWatcher::Poll() {
    if (fd_ < 0) return std::nullopt;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;
        const auto now = Clock::now();
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (!e->len) continue;
            const std::string name = e->name;
            const bool image = name == kImage;
            if (!image && name != "HotFix_Project.pdb" && name != "HotFix_Project.mdb" &&
                name != "HotFix_Project.dll.mdb")
                continue;
            lastChange_ = now;
            if (name == "HotFix_Project.pdb") symbolsWritten_ = true;
            if (image && (e->mask & (IN_CLOSE_WRITE | IN_MOVED_TO))) {
                pending_ = true;
                closedAt_ = now;
            }
        }
    }
    if (!pending_ || Clock::now() - lastChange_ < settle_) return std::nullopt;
    pending_ = false;
    const bool symbols = symbolsWritten_;
    symbolsWritten_ = false;
    Build build;
    build.closedAt = closedAt_;
    if (!readFile(folder_ + "/" + kImage, build.image)) {
        engine::Log::error("hot reload: cannot read " + folder_ + "/" + kImage);
        return std::nullopt;
    }
    // Symbols of an earlier build would not match this image.
    if (symbols) readFile(folder_ + "/HotFix_Project.pdb", build.symbols);
    return build;
}

}  // namespace GameWork
