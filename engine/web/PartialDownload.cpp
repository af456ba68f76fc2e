/*
 * Collects a download's bytes in a side file and renames it over the target, so the target's name
 * shows either its old content or the whole partial. Open opens the folder once and keeps it in
 * dir_; Restart, Write, CommitOpen and DiscardOpen then work through that descriptor or fd_, so
 * they stay in the same folder even if its path changes meanwhile. The static calls open the
 * folder afresh from the path. A partial is continued at Offset(), or Restart empties it when a
 * whole body arrives instead.
 */
#include "engine/web/PartialDownload.h"

#include "engine/web/PartialIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

const char* kPart = ".part";
const char* kValidator = ".part.validator";

// The folder holding target, opened (links in the folder part are followed:
// that is the target's real folder), and the target's own name in it.
int openParent(const std::string& target, std::string& name, std::string& error) {
    // "a/b.bin" splits into "a" and "b.bin", "/b.bin" into "/" and "b.bin", and a bare "b.bin"
    // uses "."; "a/" leaves an empty name and is refused below.
    const size_t slash = target.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        error = "not a file name: " + target;
        return -1;
    }
    const int dir = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) error = "cannot open the folder of " + target + ": " + std::strerror(errno);
    return dir;
}

bool checkTarget(int dir, const std::string& name, const std::string& target, std::string& error) {
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return true;
        error = "cannot inspect " + target + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        error = "refusing to download into " + target + ": it is a symbolic link";
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "refusing to download into " + target + ": it is a folder";
        return false;
    }
    return true;
}

// A short write continues where it stopped: if 4 of 10 bytes are taken, data moves by 4 and 6
// remain. A result of 0 counts as failure, which keeps the loop from spinning.
bool writeAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// A validator goes into a request header: printable text only.
bool usableValidator(const std::string& v) {
    if (v.empty() || v.size() > 512) return false;
    // The unsigned type matters: as signed char, bytes from 0x80 up would compare below 0x20 and
    // be refused.
    for (unsigned char c : v)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// A missing, oversized or malformed record yields "", the same as none, so Open starts a new file
// unless the caller vouches for the partial.
std::string readValidator(int dir, const std::string& name) {
    const int fd = ::openat(dir, (name + kValidator).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return "";
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= 1024) {
        char buffer[1025];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() <= 1024)
            text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return usableValidator(text) ? text : "";
}

// Removes a name without following it; a missing name is fine.
bool removeAt(int dir, const std::string& name) { return ::unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT; }

bool writeValidator(int dir, const std::string& name, const std::string& validator) {
    const std::string file = name + kValidator;
    // Removal comes first because O_EXCL below fails on an existing name; with an empty validator
    // it is the whole job.
    if (!removeAt(dir, file)) return false;
    if (validator.empty()) return true;
    const int fd = ::openat(dir, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string line = validator + "\n";
    const bool ok = writeAll(fd, line.data(), line.size());
    return ::close(fd) == 0 && ok;
}

bool commitAt(int dir, const std::string& name, const std::string& target, std::string& error) {
    if (!checkTarget(dir, name, target, error)) return false;
    // The rename goes first. If the process dies before the removals, the leftover records
    // describe no partial, and Open resumes nothing without one.
    if (::renameat(dir, (name + kPart).c_str(), dir, name.c_str()) != 0) {
        error = "cannot move " + target + kPart + " into place: " + std::strerror(errno);
        return false;
    }
    removeAt(dir, name + kValidator);
    removeAt(dir, name + PartialIdentity::kSuffix);
    return true;
}

}  // namespace

// Leaves the partial on disk, so a transfer dropped without CommitOpen or DiscardOpen can be
// resumed by a later Open.
PartialDownload::~PartialDownload() {
    Close();
    if (dir_ >= 0) ::close(dir_);
}

std::string PartialDownload::PartPath(const std::string& target) { return target + kPart; }

std::string PartialDownload::ValidatorPath(const std::string& target) { return target + kValidator; }

bool PartialDownload::IsPartialName(std::string_view path, std::string* target) {
    // No allocation unless it is one: resource lists ask this of every entry.
    for (const std::string_view suffix :
         {std::string_view(kValidator), std::string_view(PartialIdentity::kSuffix), std::string_view(kPart)}) {
        if (!path.ends_with(suffix)) continue;
        const std::string_view base = path.substr(0, path.size() - suffix.size());
        // "maps/.part" leaves "maps/", which names no file.
        if (base.empty() || base.back() == '/') return false;
        if (target) *target = std::string(base);
        return true;
    }
    return false;
}

int64_t PartialDownload::Length(const std::string& target) {
    std::string name, error;
    const int dir = openParent(target, name, error);
    if (dir < 0) return -1;
    struct stat st {};
    const bool regular = ::fstatat(dir, (name + kPart).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    ::close(dir);
    return regular ? static_cast<int64_t>(st.st_size) : -1;
}

// Renames whatever the partial holds: no length or content is checked here, so the caller must do
// that first.
bool PartialDownload::Commit(const std::string& target, std::string& error) {
    std::string name;
    const int dir = openParent(target, name, error);
    if (dir < 0) return false;
    const bool ok = commitAt(dir, name, target, error);
    ::close(dir);
    return ok;
}

void PartialDownload::Discard(const std::string& target) {
    std::string name, error;
    const int dir = openParent(target, name, error);
    if (dir < 0) return;
    removeAt(dir, name + kPart);
    removeAt(dir, name + kValidator);
    removeAt(dir, name + PartialIdentity::kSuffix);
    ::close(dir);
}

bool PartialDownload::Open(const std::string& target, std::string& error, bool resumeWithoutValidator) {
    target_ = target;
    dir_ = openParent(target, name_, error);
    if (dir_ < 0) return false;
    if (!checkTarget(dir_, name_, target, error)) return false;
    const std::string part = name_ + kPart;
    validator_ = readValidator(dir_, name_);
    if (!validator_.empty() || resumeWithoutValidator) {
        // Opened without O_APPEND, so the lseek to the end is what makes later writes continue the
        // old bytes. Its result must equal st_size, because offset_ reports that many bytes as
        // held. An empty partial is not resumed but replaced.
        fd_ = ::openat(dir_, part.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        // A second name (a hard link) would let the append reach a file elsewhere.
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_size > 0 &&
            ::lseek(fd_, 0, SEEK_END) == st.st_size) {
            offset_ = static_cast<uint64_t>(st.st_size);
            return true;
        }
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Whatever stands under the partial's name (a stale file, a link) goes; the new file is ours alone.
    validator_.clear();
    if (!removeAt(dir_, part) || !removeAt(dir_, name_ + kValidator)) {
        error = "cannot replace " + target + kPart + ": " + std::strerror(errno);
        return false;
    }
    fd_ = ::openat(dir_, part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error = "cannot create " + target + kPart + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Call it after Open and before the first Write of a whole body, since it empties the file. The
// seek is needed because truncating leaves the position alone: after 4096 old bytes the next write
// would land at 4096, behind a gap of zeros.
bool PartialDownload::Restart(const std::string& validator) {
    if (fd_ < 0) return false;
    // The old bytes go before the new validator is written: a kill in between leaves nothing to resume.
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) return false;
    offset_ = 0;
    // An unusable validator is recorded as none; resuming these bytes later then needs
    // resumeWithoutValidator.
    validator_ = usableValidator(validator) ? validator : "";
    return writeValidator(dir_, name_, validator_);
}

bool PartialDownload::Write(const char* data, size_t n) { return fd_ >= 0 && writeAll(fd_, data, n); }

bool PartialDownload::Close() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0;
    // Cleared even on failure, so a second Close returns true; whoever calls Close before
    // CommitOpen must check the result there.
    fd_ = -1;
    return ok;
}

bool PartialDownload::CommitOpen(std::string& error) {
    if (!Close()) {
        error = "cannot write " + target_ + kPart;
        return false;
    }
    return dir_ >= 0 && commitAt(dir_, name_, target_, error);
}

void PartialDownload::DiscardOpen() {
    Close();
    if (dir_ < 0) return;
    removeAt(dir_, name_ + kPart);
    removeAt(dir_, name_ + kValidator);
    removeAt(dir_, name_ + PartialIdentity::kSuffix);
}

}  // namespace engine
