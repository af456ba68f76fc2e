// The file a download writes: "<target>.part" in the target's real folder,
// and beside it "<target>.part.validator", the server's ETag or Last-Modified
// that the partial's bytes belong to, so a later request can resume them with
// a range guarded by If-Range. The target itself is only ever replaced by
// renaming the partial over it. Nothing here follows a symbolic link in the
// last path component, and a target that is a link or a folder is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class PartialDownload {
public:
    PartialDownload() = default;
    ~PartialDownload();
    PartialDownload(const PartialDownload&) = delete;
    PartialDownload& operator=(const PartialDownload&) = delete;

    static std::string PartPath(const std::string& target);
    static std::string ValidatorPath(const std::string& target);
    // True for "X.part", "X.part.validator" and "X.part.identity"; target is then X.
    static bool IsPartialName(std::string_view path, std::string* target = nullptr);
    // Bytes held by target's partial; -1 when there is none or it is not a regular file.
    static int64_t Length(const std::string& target);
    // Replaces target with its whole partial and drops the files beside it.
    static bool Commit(const std::string& target, std::string& error);
    // Removes the partial, its validator and its identity (links themselves, never what they name).
    static void Discard(const std::string& target);

    // Opens target's partial for writing. An existing regular partial with a
    // recorded validator (or without one, when the caller vouches for it) is
    // kept (Offset() bytes, to be resumed); anything else is replaced by a new,
    // empty file created exclusively.
    bool Open(const std::string& target, std::string& error, bool resumeWithoutValidator = false);
    uint64_t Offset() const { return offset_; }
    const std::string& Validator() const { return validator_; }
    // Drops the bytes held so far and records the validator of a new whole body ("" = none).
    bool Restart(const std::string& validator);
    bool Write(const char* data, size_t n);
    // Closes the file; false when a write could not be completed.
    bool Close();
    // Close(), then Commit() through the open folder.
    bool CommitOpen(std::string& error);
    // Close(), then Discard() through the open folder.
    void DiscardOpen();

private:
    int dir_ = -1;
    int fd_ = -1;
    std::string target_, name_;
    uint64_t offset_ = 0;
    std::string validator_;
};

}  // namespace engine
