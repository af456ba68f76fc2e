/*
 * Computes MD5 digests through OpenSSL's EVP interface and writes them as lower-case hex. A hasher
 * owns one digest context that is ready for input from construction on; update feeds it, and
 * finishHex reads the result and starts it again. Hashing a file runs its bytes through such a
 * hasher in chunks, while hashing a text is one direct call that needs no object.
 */
#include "engine/hash/Md5.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

struct Md5::Context {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
    Context() { EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr); }
};

Md5::Md5() : context(std::make_unique<Context>()) {}
// Defined here because destroying the unique_ptr needs the complete Context, which the header only
// declares.
Md5::~Md5() = default;

void Md5::update(const void* data, size_t size) {
    if (size > 0) EVP_DigestUpdate(context->ctx.get(), data, size);
}

std::string Md5::finishHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_DigestFinal_ex(context->ctx.get(), digest, &length);
    // Finalising ends the digest, so the context must be initialised again before the next update.
    EVP_DigestInit_ex(context->ctx.get(), EVP_md5(), nullptr);
    return toHex(digest, length);
}

std::string Md5::ofText(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    return toHex(digest, length);
}

std::string Md5::ofFile(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return "";
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    Md5 md5;
    // Large reads into one buffer per thread: MD5 itself is the bottleneck, not the calls.
    constexpr size_t kChunk = 1 << 20;
    // The buffer is allocated on a thread's first call and kept until that thread ends, so threads
    // hashing at once never share it.
    static thread_local std::unique_ptr<unsigned char[]> buffer(new unsigned char[kChunk]);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.get(), kChunk);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any data arrived; the same position is read
            // again.
            if (errno == EINTR) continue;
            // The reason is taken before close, which may change errno.
            if (error) *error = std::strerror(errno);
            ::close(fd);
            return "";
        }
        md5.update(buffer.get(), static_cast<size_t>(n));
    }
    ::close(fd);
    return md5.finishHex();
}

std::string Md5::toHex(const unsigned char* data, size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(2 * size, '0');
    for (size_t i = 0; i < size; ++i) {
        // High half first: byte 0xAF gives 10 and 15, so "af".
        out[2 * i] = kDigits[data[i] >> 4];
        out[2 * i + 1] = kDigits[data[i] & 15];
    }
    return out;
}

}  // namespace engine
