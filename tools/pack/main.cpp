// norhaven-pack: writes the resource list of a folder and signs it; builds
// and inspects bundles.
//   norhaven-pack list DIR --version N --text TEXT [--sign KEYFILE]
//   norhaven-pack bundle SRC_DIR OUT_DIR [--rules FILE]
//   norhaven-pack inspect FILE
//   norhaven-pack keygen OUT        (OUT: private key PEM, OUT.pub: public key hex)
//   norhaven-pack sign FILE KEYFILE (FILE.sig)
//   norhaven-pack diff OLD_DIR NEW_DIR OUT_DIR [--sign KEYFILE]   (patches, files.txt.patches)
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/hash/Md5.h"
#include "startup/ResourceList.h"
#include "tools/pack/BundleBuilder.h"
#include "tools/pack/PatchBuilder.h"

namespace fs = std::filesystem;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: norhaven-pack list DIR --version N --text TEXT [--sign KEYFILE]\n"
                 "       norhaven-pack bundle SRC_DIR OUT_DIR [--rules FILE]\n"
                 "       norhaven-pack inspect FILE\n"
                 "       norhaven-pack keygen OUT\n"
                 "       norhaven-pack sign FILE KEYFILE\n"
                 "       norhaven-pack diff OLD_DIR NEW_DIR OUT_DIR [--sign KEYFILE]\n");
    return 2;
}

std::string hex(const unsigned char* data, size_t n) { return engine::Md5::toHex(data, n); }

bool md5File(const fs::path& path, std::string& out) {
    out = engine::Md5::ofFile(path.string());
    return !out.empty();
}

// Names the shell would refuse, or that break the list's own format.
bool safeName(const std::string& rel, std::string& why) {
    if (!GameWork::ResourceList::IsSafeRelativePath(rel, why)) return false;
    if (rel.find('|') != std::string::npos) return why = "\"|\" separates the list's fields", false;
    if (rel.front() == ' ' || rel.back() == ' ') return why = "leading or trailing space", false;
    return true;
}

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
    unsigned char sig[64];
    size_t len = sizeof sig;
    const bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
                    EVP_DigestSign(ctx, sig, &len, reinterpret_cast<const unsigned char*>(message.data()),
                                   message.size()) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    if (!ok) {
        std::fprintf(stderr, "norhaven-pack: signing %s failed\n", file.c_str());
        return 1;
    }
    std::ofstream out(file + ".sig", std::ios::binary | std::ios::trunc);
    out << hex(sig, len) << "\n";
    if (!out) {
        std::fprintf(stderr, "norhaven-pack: cannot write %s.sig\n", file.c_str());
        return 1;
    }
    return 0;
}

int keygen(const std::string& out) {
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (!ctx || EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_keygen(ctx, &key) != 1) {
        std::fprintf(stderr, "norhaven-pack: key generation failed\n");
        EVP_PKEY_CTX_free(ctx);
        return 1;
    }
    EVP_PKEY_CTX_free(ctx);
    const mode_t old = umask(077);  // the private key is readable by its owner only
    FILE* f = std::fopen(out.c_str(), "w");
    umask(old);
    if (!f || PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        std::fprintf(stderr, "norhaven-pack: cannot write %s\n", out.c_str());
        if (f) std::fclose(f);
        EVP_PKEY_free(key);
        return 1;
    }
    std::fclose(f);
    unsigned char pub[32];
    size_t len = sizeof pub;
    EVP_PKEY_get_raw_public_key(key, pub, &len);
    EVP_PKEY_free(key);
    std::ofstream p(out + ".pub", std::ios::trunc);
    p << hex(pub, len) << "\n";
    if (!p) {
        std::fprintf(stderr, "norhaven-pack: cannot write %s.pub\n", out.c_str());
        return 1;
    }
    std::printf("%s\n", hex(pub, len).c_str());
    return 0;
}

int list(int argc, char** argv) {
    if (argc < 3) return usage();
    const fs::path dir = argv[2];
    std::string version, text, keyFile;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return usage();
        if (a == "--version") version = argv[++i];
        else if (a == "--text") text = argv[++i];
        else if (a == "--sign") keyFile = argv[++i];
        else return usage();
    }
    if (version.empty() || version.find_first_not_of("0123456789") != std::string::npos || version.size() > 9) {
        std::fprintf(stderr, "norhaven-pack: --version needs a decimal number below 1000000000\n");
        return 2;
    }
    if (text.find_first_of("|\r\n") != std::string::npos) {
        std::fprintf(stderr, "norhaven-pack: --text may not hold \"|\" or line breaks\n");
        return 2;
    }
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        std::fprintf(stderr, "norhaven-pack: %s is not a folder\n", dir.c_str());
        return 1;
    }
    std::vector<std::string> names;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string rel = fs::relative(it->path(), dir).generic_string();
        if (it->is_symlink()) {
            std::fprintf(stderr, "norhaven-pack: refusing symbolic link %s\n", rel.c_str());
            return 1;
        }
        if (!it->is_regular_file()) continue;
        if (rel == "files.txt" || rel == "files.txt.sig" || pack::isPatchOutput(rel)) continue;
        std::string why;
        if (!safeName(rel, why)) {
            std::fprintf(stderr, "norhaven-pack: refusing unsafe name \"%s\": %s\n", rel.c_str(), why.c_str());
            return 1;
        }
        names.push_back(rel);
    }
    if (ec) {
        std::fprintf(stderr, "norhaven-pack: cannot walk %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    std::sort(names.begin(), names.end());
    // No line feed after the last entry: a trailing empty piece would count in the progress denominator.
    std::string out = "version|" + version + "|" + text;
    for (const auto& rel : names) {
        std::string md5;
        if (!md5File(dir / rel, md5)) {
            std::fprintf(stderr, "norhaven-pack: cannot read %s\n", rel.c_str());
            return 1;
        }
        char size[64];
        std::snprintf(size, sizeof size, "%.3f", static_cast<double>(fs::file_size(dir / rel)) / 1024.0);
        out += "\n" + rel + "|" + md5 + "|" + size;
    }
    const fs::path target = dir / "files.txt";
    {
        std::ofstream f(target, std::ios::binary | std::ios::trunc);
        f << out;
        if (!f) {
            std::fprintf(stderr, "norhaven-pack: cannot write %s\n", target.c_str());
            return 1;
        }
    }
    fs::remove(dir / "files.txt.sig", ec);
    if (!keyFile.empty()) return signFile(target.string(), keyFile);
    return 0;
}

int diff(int argc, char** argv) {
    if (argc != 5 && !(argc == 7 && std::strcmp(argv[5], "--sign") == 0)) return usage();
    fs::path listPath;
    if (!pack::buildPatches({argv[2], argv[3], argv[4]}, listPath)) return 1;
    return argc == 7 ? signFile(listPath.string(), argv[6]) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string cmd = argv[1];
    if (cmd == "list") return list(argc, argv);
    if (cmd == "bundle" && (argc == 4 || (argc == 6 && std::strcmp(argv[4], "--rules") == 0)))
        return pack::buildBundles({argv[2], argv[3], argc == 6 ? argv[5] : ""}) ? 0 : 1;
    if (cmd == "inspect" && argc == 3) return pack::inspectBundle(argv[2]) ? 0 : 1;
    if (cmd == "keygen" && argc == 3) return keygen(argv[2]);
    if (cmd == "sign" && argc == 4) return signFile(argv[2], argv[3]);
    if (cmd == "diff") return diff(argc, argv);
    return usage();
}
