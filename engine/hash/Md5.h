// MD5 (RFC 1321) of texts, byte runs and files, as lower-case hex: the one
// hashing module of the project (shell, tools and benchmarks). Wraps OpenSSL;
// its objects are freed by the wrappers, and its headers stay in the source.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Md5 {
public:
    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void update(const void* data, size_t size);
    // Hex digest of everything added so far; the hasher starts over afterwards.
    std::string finishHex();

    static std::string ofText(std::string_view text);
    // Hex digest of a file's bytes, or "" with the system's reason in `error`.
    static std::string ofFile(const std::string& path, std::string* error = nullptr);
    static std::string toHex(const unsigned char* data, size_t size);

private:
    struct Context;
    std::unique_ptr<Context> context;
};

}  // namespace engine
