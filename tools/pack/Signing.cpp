/*
 * Makes Ed25519 key pairs and signs files with them through OpenSSL. generateKeyPair creates the
 * key in memory, turns the private half into PEM and the public half into hex, and passes both to
 * writePair, which creates the files through writeNew. signFile goes the other way: it loads the
 * PEM with readPrivateKey, signs the file's bytes and writes the signature beside it as hex. The
 * functions share no state, and helpers report errors to their callers, which print them.
 */
#include "tools/pack/Signing.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/hash/Md5.h"

namespace pack {

namespace {

// The caller owns the returned key and must free it. Null stands for a missing file, unreadable
// PEM or another key type alike; the type matters because signFile's buffer and its call without a
// digest are meant for Ed25519.
EVP_PKEY* readPrivateKey(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return nullptr;
    EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    if (key && EVP_PKEY_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return key;
}

bool readAll(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Creates path with the given mode and writes text to it; an existing file
// is refused (O_EXCL, so no race with another writer either).
bool writeNew(const std::string& path, const std::string& text, mode_t mode, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        error = errno == EEXIST ? path + " exists (give --force to replace the key pair)"
                                : "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = ::fchmod(fd, mode) == 0;  // the umask may have taken bits away; never added any
    // write may take less than it was given: if it takes 100 of 120 bytes, the next call starts at
    // byte 100 with 20 left. An interrupted call is repeated, and a result of 0 counts as failure
    // so the loop cannot spin.
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // The calls stand left of && so that both run even after a failed write; otherwise the
    // descriptor would stay open.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(path.c_str());
    }
    return ok;
}

// Both halves or neither. Replacing, the new pair is written beside the old
// and renamed over it, so the private key's mode is the new file's.
bool writePair(const std::string& privatePath, const std::string& pem, const std::string& publicPath,
               const std::string& publicText, bool replace, std::string& error) {
    // Without replace the suffix is empty and the files are created under their final names, where
    // writeNew refuses existing ones. With it, leftover .new files are removed first, as they
    // would be refused too.
    const std::string suffix = replace ? ".new" : "";
    const std::string newPrivate = privatePath + suffix, newPublic = publicPath + suffix;
    if (replace) {
        ::unlink(newPrivate.c_str());
        ::unlink(newPublic.c_str());
    }
    if (!writeNew(newPrivate, pem, 0600, error)) return false;
    // The private half is already on disk here, so a failure has to take it away again.
    if (!writeNew(newPublic, publicText, 0644, error)) {
        ::unlink(newPrivate.c_str());
        return false;
    }
    if (replace && (std::rename(newPrivate.c_str(), privatePath.c_str()) != 0 ||
                    std::rename(newPublic.c_str(), publicPath.c_str()) != 0)) {
        error = "cannot replace " + privatePath + ": " + std::strerror(errno);
        ::unlink(newPrivate.c_str());
        ::unlink(newPublic.c_str());
        return false;
    }
    return true;
}

// lstat looks at the link itself, so a link whose target is gone still counts as existing.
bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

int signFile(const std::string& file, const std::string& keyFile) {
    EVP_PKEY* key = readPrivateKey(keyFile);
    if (!key) {
        std::fprintf(stderr, "norhaven-pack: %s is not an Ed25519 private key (PEM)\n", keyFile.c_str());
        return 1;
    }
    std::string message;
    if (!readAll(file, message)) {
        std::fprintf(stderr, "norhaven-pack: cannot read %s\n", file.c_str());
        EVP_PKEY_free(key);
        return 1;
    }
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // An Ed25519 signature is 64 bytes. len goes in as the room available and comes back as the
    // length written.
    unsigned char sig[64];
    size_t len = sizeof sig;
    // Ed25519 does its own hashing, so no digest is named, and OpenSSL signs with it in one call.
    // That is why the whole file is read into memory first.
    const bool ok =
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
        EVP_DigestSign(ctx, sig, &len, reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    if (!ok) {
        std::fprintf(stderr, "norhaven-pack: signing %s failed\n", file.c_str());
        return 1;
    }
    std::ofstream out(file + ".sig", std::ios::binary | std::ios::trunc);
    out << engine::Md5::toHex(sig, len) << "\n";
    if (!out) {
        std::fprintf(stderr, "norhaven-pack: cannot write %s.sig\n", file.c_str());
        return 1;
    }
    return 0;
}

int generateKeyPair(const KeygenOptions& options) {
    const std::string& out = options.out;
    const std::string pubPath = out + ".pub";
    // Both halves are checked first, so a refused run writes neither.
    for (const std::string& path : {out, pubPath})
        if (!options.force && exists(path)) {
            std::fprintf(stderr,
                         "norhaven-pack: %s exists; a new key pair would lock out every player that trusts "
                         "the old public key (give --force to replace it)\n",
                         path.c_str());
            return 1;
        }
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    // The free call accepts null, so this one exit serves a failure of any of the three steps.
    if (!ctx || EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_keygen(ctx, &key) != 1) {
        std::fprintf(stderr, "norhaven-pack: key generation failed\n");
        EVP_PKEY_CTX_free(ctx);
        return 1;
    }
    EVP_PKEY_CTX_free(ctx);
    std::string pem;
    // pem stays empty if a step fails, which is tested further down. The null cipher leaves the
    // PEM unencrypted, so signing needs no passphrase.
    if (BIO* bio = BIO_new(BIO_s_mem())) {
        if (PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr) == 1) {
            char* data = nullptr;
            // data points into the BIO's own buffer, so the text must be copied before BIO_free.
            const long n = BIO_get_mem_data(bio, &data);
            pem.assign(data, static_cast<size_t>(n));
        }
        BIO_free(bio);
    }
    unsigned char pub[32];
    size_t len = sizeof pub;
    const bool havePub = EVP_PKEY_get_raw_public_key(key, pub, &len) == 1;
    // Both halves have been copied out by now, so one free before the check covers success and
    // failure.
    EVP_PKEY_free(key);
    if (pem.empty() || !havePub) {
        std::fprintf(stderr, "norhaven-pack: key generation failed\n");
        return 1;
    }
    const std::string pubHex = engine::Md5::toHex(pub, len);
    std::string error;
    // Without force, writeNew still refuses a file that appeared after the check above.
    if (!writePair(out, pem, pubPath, pubHex + "\n", options.force, error)) {
        std::fprintf(stderr, "norhaven-pack: %s\n", error.c_str());
        return 1;
    }
    std::printf(
        "private key: %s (owner-only; keep it on the signing machine)\n"
        "public key:  %s (the player's \"resource_public_key\")\n"
        "%s\n",
        out.c_str(), pubPath.c_str(), pubHex.c_str());
    return 0;
}

}  // namespace pack
