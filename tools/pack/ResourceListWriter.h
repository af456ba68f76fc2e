// norhaven-pack list: writes DIR/files.txt (the resource list of a folder,
// sorted, with MD5 and size in kilobytes) and, with a key, files.txt.sig.
// Refuses names the shell would refuse or the list cannot carry.
#pragma once

#include <string>

namespace pack {

struct ListOptions {
    std::string dir;
    std::string version;  // decimal, below 10^9
    std::string text;     // the version text of the header line
    std::string keyFile;  // optional private key
};

// 0 on success, 1 on a file error, 2 on a bad version or text; the message on stderr.
int writeResourceList(const ListOptions& options);

}  // namespace pack
