// norhaven-pack keygen and sign: Ed25519 key pairs and detached signatures
// (hex) of resource lists and the version file. A key pair is never written
// over an existing file unless asked to, since every shipped player trusts
// only the public key it was built with.
#pragma once

#include <string>

namespace pack {

struct KeygenOptions {
    std::string out;     // private key (PEM, owner-only); OUT.pub holds the public key (hex)
    bool force = false;  // replace an existing pair
};

// 0 on success; 1 with a message on stderr.
int generateKeyPair(const KeygenOptions& options);
// Writes FILE.sig; 0 on success, 1 with a message on stderr.
int signFile(const std::string& file, const std::string& keyFile);

}  // namespace pack
