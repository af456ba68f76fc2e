/*
 * Makes and applies binary patches as single zstd frames that use the old file as a prefix, so
 * data both files share costs little. Create works in memory; Apply maps the old file, streams the
 * patch through the decoder and hands each decoded piece to the sink. Both limit the window by
 * kMaxWindowLog. Apply can fail after the sink has taken earlier pieces, so the output counts only
 * once it returns true.
 */
#include "engine/patch/ZstdPatch.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace engine {

namespace {

// Rounds up to a power of two: 1000 bytes give 10, 1025 give 11. The stop at 63 keeps the shift
// within 64 bits.
int windowLogFor(uint64_t bytes) {
    int log = 10;  // zstd's smallest window
    while (log < 63 && (uint64_t{1} << log) < bytes) ++log;
    return log;
}

struct CCtxFree {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
struct DCtxFree {
    void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

// A read-only file, mapped whole (zstd needs the reference as one run of bytes).
class MappedFile {
public:
    ~MappedFile() {
        if (data_ && data_ != MAP_FAILED) ::munmap(data_, size_);
        if (fd_ >= 0) ::close(fd_);
    }
    // Call it once per object, since the destructor releases a single descriptor and mapping.
    // O_NOFOLLOW refuses a symbolic link as the last path component, and fstat on the open
    // descriptor checks the very file that gets mapped.
    bool open(const std::string& path, uint64_t most, std::string& error) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            error = "cannot read " + path + (fd_ < 0 ? std::string(": ") + std::strerror(errno) : ": not a file");
            return false;
        }
        size_ = static_cast<size_t>(st.st_size);
        if (size_ > most) {
            error = path + " is larger than a patch's window";
            return false;
        }
        // mmap refuses a length of 0, so an empty file counts as opened without a mapping, and
        // data() returns null.
        if (size_ == 0) return true;
        data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
        if (data_ == MAP_FAILED) {
            error = "cannot map " + path + ": " + std::strerror(errno);
            return false;
        }
        return true;
    }
    const void* data() const { return size_ ? data_ : nullptr; }
    size_t size() const { return size_; }

private:
    int fd_ = -1;
    void* data_ = nullptr;
    size_t size_ = 0;
};

// zstd returns errors in the same size_t as results, so a return value must pass here before it is
// used as a size.
bool zstdOk(size_t code, const char* what, std::string& error) {
    if (!ZSTD_isError(code)) return true;
    error = std::string(what) + ": " + ZSTD_getErrorName(code);
    return false;
}

}  // namespace

bool ZstdPatch::Create(std::string_view oldBytes, std::string_view newBytes, std::string& patch, std::string& error) {
    // At the last new byte the start of the old file lies almost this far back, so the window has
    // to span both: 3 MiB plus 2 MiB need a windowLog of 23, which is 8 MiB.
    const uint64_t span = static_cast<uint64_t>(oldBytes.size()) + newBytes.size();
    const int windowLog = windowLogFor(span);
    if (windowLog > kMaxWindowLog) {
        error = "old and new file together exceed the " + std::to_string((uint64_t{1} << kMaxWindowLog) >> 20) +
                " MiB patch window";
        return false;
    }
    std::unique_ptr<ZSTD_CCtx, CCtxFree> cctx(ZSTD_createCCtx());
    if (!cctx) return error = "out of memory", false;
    ZSTD_CCtx* c = cctx.get();
    if (!zstdOk(ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, 12), "level", error) ||
        !zstdOk(ZSTD_CCtx_setParameter(c, ZSTD_c_windowLog, windowLog), "window", error) ||
        !zstdOk(ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 1), "checksum", error) ||
        !zstdOk(ZSTD_CCtx_setParameter(c, ZSTD_c_contentSizeFlag, 1), "content size", error))
        return false;
    // Far matches into a large old file are what the regular match finder misses.
    if (oldBytes.size() >= (size_t{1} << 20) &&
        !zstdOk(ZSTD_CCtx_setParameter(c, ZSTD_c_enableLongDistanceMatching, 1), "long distance", error))
        return false;
    // zstd keeps a pointer to the prefix rather than a copy and uses it for the next frame only,
    // so oldBytes must stay valid until the compression below is done.
    if (!zstdOk(ZSTD_CCtx_refPrefix(c, oldBytes.data(), oldBytes.size()), "prefix", error)) return false;
    // Room for the worst case, cut to the real size after compression.
    patch.resize(ZSTD_compressBound(newBytes.size()));
    const size_t n = ZSTD_compress2(c, patch.data(), patch.size(), newBytes.data(), newBytes.size());
    if (!zstdOk(n, "compress", error)) return false;
    patch.resize(n);
    return true;
}

bool ZstdPatch::Apply(const std::string& oldPath, const std::string& patchPath, uint64_t maxBytes, const Sink& sink,
                      std::string& error) {
    // Declared before the decoder context, so the mapping that the context refers to is released
    // after it.
    MappedFile old;
    if (!old.open(oldPath, uint64_t{1} << kMaxWindowLog, error)) return false;
    const int fd = ::open(patchPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return error = "cannot read " + patchPath + ": " + std::strerror(errno), false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    std::unique_ptr<ZSTD_DCtx, DCtxFree> dctx(ZSTD_createDCtx());
    if (!dctx) return error = "out of memory", false;
    ZSTD_DCtx* d = dctx.get();
    if (!zstdOk(ZSTD_DCtx_setParameter(d, ZSTD_d_windowLogMax, kMaxWindowLog), "window", error) ||
        !zstdOk(ZSTD_DCtx_refPrefix(d, old.data(), old.size()), "prefix", error))
        return false;

    std::vector<char> in(ZSTD_DStreamInSize()), out(ZSTD_DStreamOutSize());
    uint64_t produced = 0;
    bool first = true, frameDone = false;
    for (;;) {
        ssize_t got;
        do got = ::read(fd, in.data(), in.size());
        while (got < 0 && errno == EINTR);
        if (got < 0) return error = "cannot read " + patchPath + ": " + std::strerror(errno), false;
        if (got == 0) break;
        // Exactly one frame is accepted: data after its end is an error, whether it comes in the
        // same read or a later one.
        if (frameDone) return error = "bytes after the patch's frame", false;
        if (first) {
            // The declared size is checked before a byte is decoded.
            const unsigned long long declared = ZSTD_getFrameContentSize(in.data(), static_cast<size_t>(got));
            if (declared == ZSTD_CONTENTSIZE_ERROR) return error = "not a zstd frame", false;
            if (declared == ZSTD_CONTENTSIZE_UNKNOWN) return error = "the patch does not declare its size", false;
            if (declared > maxBytes)
                return error = "the patch declares " + std::to_string(declared) + " bytes, more than the " +
                               std::to_string(maxBytes) + " allowed",
                       false;
            first = false;
        }
        ZSTD_inBuffer input{in.data(), static_cast<size_t>(got), 0};
        for (;;) {
            ZSTD_outBuffer output{out.data(), out.size(), 0};
            const size_t ret = ZSTD_decompressStream(d, &output, &input);
            if (!zstdOk(ret, "cannot apply the patch", error)) return false;
            produced += output.pos;
            // The declared size is only a claim; this counts what really came out, before the sink
            // sees the piece that goes over.
            if (produced > maxBytes)
                return error = "the patch produces more than " + std::to_string(maxBytes) + " bytes", false;
            if (output.pos && !sink(out.data(), output.pos)) return error = "cannot write the patched file", false;
            // Zero means the frame is fully decoded and flushed.
            if (ret == 0) {
                if (input.pos < input.size) return error = "bytes after the patch's frame", false;
                frameDone = true;
                break;
            }
            // A full output buffer may leave decoded bytes inside the decoder: ask again before reading on.
            if (input.pos == input.size && output.pos < output.size) break;
        }
    }
    if (first) return error = "the patch is empty", false;
    if (!frameDone) return error = "the patch ends early", false;
    return true;
}

}  // namespace engine
