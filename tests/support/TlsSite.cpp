/*
 * Makes a one-day certificate with the openssl tool, writes the given files into a site folder and
 * has nginx serve that folder over TLS. The certificate must exist before nginx starts, as its
 * configuration names both PEM files.
 */
#include "tests/support/TlsSite.h"

#include <cstdlib>

namespace testsupport {

namespace fs = std::filesystem;

bool TlsSite::start(const std::map<std::string, std::string>& files) {
    if (!NginxServer::available()) {
        error_ = "nginx is not installed";
        return false;
    }
    cert_ = (dir_ / "cert.pem").string();
    const std::string key = (dir_ / "key.pem").string();
    // Clients check an address against subjectAltName, hence the IP entry. "-nodes" leaves the key
    // without a passphrase, which nginx could not ask for here.
    const std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + cert_ + " 2>/dev/null";
    if (std::system(make.c_str()) != 0) {
        error_ = "openssl could not make a certificate";
        return false;
    }
    // nginx workers may run as an unprivileged user: the served tree must be readable to them.
    const auto readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(dir_.path(), readable);
    fs::create_directories(dir_ / "site");
    // A name with a slash creates its subfolders through writeFile(). The key stays one level up,
    // outside the served root.
    for (const auto& [name, content] : files) writeFile(dir_ / "site" / name, content);
    fs::permissions(dir_ / "site", readable);
    if (!nginx_.startTls((dir_ / "site").string(), cert_, key)) {
        error_ = nginx_.error();
        return false;
    }
    return true;
}

}  // namespace testsupport
