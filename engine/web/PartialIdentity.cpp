/*
 * Records in a one-line file beside the partial which content its bytes belong to, so that a
 * caller can compare it before resuming. Read gives "" for a missing, linked or oversized record.
 */
#include "engine/web/PartialIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace engine {

namespace {
// Counts the newline too: an identity of 255 characters fills the 256 bytes that Read still
// accepts.
constexpr size_t kMost = 256;
}

std::string PartialIdentity::Of(const std::string& md5, uint64_t bytes) { return md5 + " " + std::to_string(bytes); }

std::string PartialIdentity::Read(const std::string& target) {
    const int fd = ::open((target + kSuffix).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return "";
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= static_cast<off_t>(kMost)) {
        char buffer[kMost + 1];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) text.assign(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

bool PartialIdentity::Write(const std::string& target, const std::string& identity) {
    const std::string path = target + kSuffix;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    // The old record is already gone here: an empty identity succeeds as a plain removal, a too
    // long one fails.
    if (identity.empty() || identity.size() > kMost - 1) return identity.empty();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string line = identity + "\n";
    const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    return ::close(fd) == 0 && ok;
}

}  // namespace engine
