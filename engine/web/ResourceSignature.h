// Detached Ed25519 signatures of downloaded resource lists. Keys and
// signatures travel as hexadecimal text (64 and 128 digits; white space
// around them ignored), so they fit in a settings file and a plain ".sig".
#pragma once

#include <string>

namespace engine {

class ResourceSignature {
public:
    // True when signatureText is a valid signature of message under publicKeyHex.
    static bool verify(const std::string& publicKeyHex, const std::string& message, const std::string& signatureText,
                       std::string& error);
    // Checks the form of a public key setting.
    static bool isPublicKey(const std::string& publicKeyHex);
};

}  // namespace engine
