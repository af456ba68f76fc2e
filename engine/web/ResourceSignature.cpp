/*
 * Verifies an Ed25519 signature over a message with OpenSSL. The key and then the signature are
 * parsed from text and checked for length before any cryptographic call. A failure at any step
 * returns false with its own message, and isPublicKey applies the same key parsing alone.
 */
#include "engine/web/ResourceSignature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cctype>
#include <vector>

namespace engine {

namespace {

// Whitespace is dropped wherever it stands, so wrapped text is accepted. Empty text succeeds with
// no bytes, which is why callers check the size themselves.
bool fromHex(const std::string& text, std::vector<unsigned char>& out) {
    std::string t;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) t += c;
    if (t.size() % 2) return false;
    out.clear();
    for (size_t i = 0; i < t.size(); i += 2) {
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const int hi = nibble(t[i]), lo = nibble(t[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // "aF" gives 10 * 16 + 15 = 175.
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

// The key as 64 hexadecimal digits or as a PEM "PUBLIC KEY" block.
EVP_PKEY* readKey(const std::string& text) {
    // The caller owns the returned key and must free it; null means the text is not usable.
    if (text.find("-----BEGIN") != std::string::npos) {
        BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
        EVP_PKEY* key = bio ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr;
        BIO_free(bio);
        // A PEM block can hold other key types, such as RSA, which are refused here.
        if (key && EVP_PKEY_id(key) != EVP_PKEY_ED25519) {
            EVP_PKEY_free(key);
            return nullptr;
        }
        return key;
    }
    std::vector<unsigned char> raw;
    if (!fromHex(text, raw) || raw.size() != 32) return nullptr;
    return EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size());
}

}  // namespace

bool ResourceSignature::isPublicKey(const std::string& publicKey) {
    EVP_PKEY* key = readKey(publicKey);
    EVP_PKEY_free(key);
    return key != nullptr;
}

bool ResourceSignature::verify(const std::string& publicKeyHex, const std::string& message,
                               const std::string& signatureText, std::string& error) {
    std::vector<unsigned char> sig;
    EVP_PKEY* pkey = readKey(publicKeyHex);
    if (!pkey) {
        error = "the resource public key is neither 64 hexadecimal digits nor an Ed25519 PEM key";
        return false;
    }
    if (!fromHex(signatureText, sig) || sig.size() != 64) {
        EVP_PKEY_free(pkey);
        error = "the signature is not 128 hexadecimal digits";
        return false;
    }
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // The digest argument is null because Ed25519 does its own hashing and takes the message in
    // one call. Results are compared with 1 because OpenSSL may report errors as negative values,
    // which would otherwise count as true.
    bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
              EVP_DigestVerify(ctx, sig.data(), sig.size(), reinterpret_cast<const unsigned char*>(message.data()),
                               message.size()) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(pkey);
    if (!ok) error = "the signature does not match the list";
    return ok;
}

}  // namespace engine
