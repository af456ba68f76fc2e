// Detached Ed25519 signatures of downloaded resource lists. The public key
// is 64 hexadecimal digits or a PEM block; a signature is 128 hexadecimal
// digits (white space ignored), so both fit a settings file and a ".sig".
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
