/*
 * Runs the pack tool on small folders and checks the exact files it writes: lists, signatures, key
 * pairs and patches. Signatures are checked with the engine's own verifier, and hashes and patch
 * paths with the same helpers as the program uses, so the tool and its readers are held to one
 * format. Each test works in its own temporary folder and makes the keys it needs first. Exit
 * codes count as much as output, since a refusal must also leave existing files alone.
 */
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/web/ResourceSignature.h"
#include "startup/PatchList.h"
#include "util/Util.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/EngineFixture.h"

using testsupport::readFile;
using testsupport::writeFile;

namespace {
// Drops only stderr, so a command can still send its stdout to a file for the test to read.
int run(const std::string& command) {
    const int status = std::system((command + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
// Takes off the line end of a key or signature file. The tests below cut and extend the signature
// by digits, and a line break left at the end would be cut instead of a digit.
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}
}  // namespace

TEST(PackToolTest, ListsAFolderAndSignsTheList) {
    testsupport::TempDir dir;
    const auto res = dir / "res";
    writeFile(res / "HotFix_Project.dll", "");
    writeFile(res / "sub/b.txt", std::string(1536, 'b'));
    const std::string pack = testsupport::packTool();
    ASSERT_EQ(run(pack + " keygen " + (dir / "key").string()), 0);
    ASSERT_EQ(run(pack + " list " + res.string() + " --version 7 --text v1.2 --sign " + (dir / "key").string()), 0);
    const std::string list = readFile(res / "files.txt");
    // The list carries path, MD5 and size in KiB: 1536 / 1024 = 1.500, and an empty file still
    // gets a line, with 0.000. The comparison is exact, so order and the missing final line break
    // count too.
    EXPECT_EQ(list,
              "version|7|v1.2\n"
              "HotFix_Project.dll|d41d8cd98f00b204e9800998ecf8427e|0.000\n"
              "sub/b.txt|" +
                  std::string("522ff7d44b99fdc6acbe799cb60d6737") + "|1.500");
    std::string error;
    const std::string pub = trimmed(readFile(dir / "key.pub"));
    const std::string sig = trimmed(readFile(res / "files.txt.sig"));
    EXPECT_TRUE(engine::ResourceSignature::verify(pub, list, sig, error)) << error;
    std::string flipped = sig, swapped = sig, listOff = list;
    // Picks a digit that differs from the present one; writing a fixed digit would leave the
    // signature unchanged whenever it already stood there.
    flipped[40] = flipped[40] == '0' ? '1' : '0';
    // Exchanges the first 64 hex digits with the next 64. The length and the digits stay valid and
    // only their order is wrong. The signature must hold at least 128 digits for this.
    std::swap_ranges(swapped.begin(), swapped.begin() + 64, swapped.begin() + 64);
    // Flips the lowest bit of one byte in the middle, leaving the length as it was.
    listOff[listOff.size() / 2] ^= 0x01;
    // list, signature: each one byte (or digit) away from what was signed
    const std::vector<std::pair<std::string, std::string>> refused = {
        {list, ""},
        {list, flipped},
        {list, sig + "00"},
        {list, sig.substr(0, sig.size() - 2)},
        {list, swapped},
        {list + "x", sig},
        {list.substr(0, list.size() - 1), sig},
        {listOff, sig},
        {"", sig},
    };
    for (const auto& [text, signature] : refused)
        EXPECT_FALSE(engine::ResourceSignature::verify(pub, text, signature, error)) << text.size() << " " << signature;
    // The private key is its owner's only.
    const auto perms = std::filesystem::status(dir / "key").permissions();
    EXPECT_EQ(perms & std::filesystem::perms::others_read, std::filesystem::perms::none);
}

// A key pair is never lost: every shipped player trusts only the public key it was given.
TEST(PackToolTest, KeygenNeverWritesOverAKeyUnlessForced) {
    testsupport::TempDir dir;
    const std::string pack = testsupport::packTool();
    const auto key = dir / "key", pub = dir / "key.pub", out = dir / "out.txt";
    ASSERT_EQ(run(pack + " keygen " + key.string() + " > " + out.string()), 0);
    // It says where both halves went.
    EXPECT_NE(readFile(out).find("private key: " + key.string()), std::string::npos) << readFile(out);
    EXPECT_NE(readFile(out).find("public key:  " + pub.string()), std::string::npos) << readFile(out);
    // Masking with all leaves the nine access bits, which must be exactly 0600.
    EXPECT_EQ(std::filesystem::status(key).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Kept to tell later whether a refused run touched the pair and whether a forced one replaced
    // it.
    const std::string privateKey = readFile(key), publicKey = readFile(pub);

    // Either half present: refused, both left as they were.
    EXPECT_EQ(run(pack + " keygen " + key.string()), 1);
    // With the public half gone the private one alone must still block the run, and the missing
    // half must not be made anew.
    std::filesystem::remove(pub);
    EXPECT_EQ(run(pack + " keygen " + key.string()), 1);
    EXPECT_EQ(readFile(key), privateKey);
    EXPECT_FALSE(std::filesystem::exists(pub));
    // Puts the pair back, then tries the opposite case under another name: only a public half
    // exists, and no private key may appear beside it.
    writeFile(pub, publicKey);
    const auto other = dir / "other";
    writeFile(other.string() + ".pub", "kept");
    EXPECT_EQ(run(pack + " keygen " + other.string()), 1);
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_EQ(readFile(other.string() + ".pub"), "kept");

    // --force replaces the pair; the private key stays owner-only even over a readable file.
    std::filesystem::permissions(key, std::filesystem::perms::owner_all | std::filesystem::perms::others_read);
    ASSERT_EQ(run(pack + " keygen --force " + key.string()), 0);
    EXPECT_NE(readFile(key), privateKey);
    EXPECT_NE(readFile(pub), publicKey);
    EXPECT_EQ(std::filesystem::status(key).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::string error;
    // Signing with the new private key and checking with the new public key shows that both halves
    // were replaced together.
    testsupport::writeFile(dir / "msg", "signed");
    ASSERT_EQ(run(pack + " sign " + (dir / "msg").string() + " " + key.string()), 0);
    EXPECT_TRUE(engine::ResourceSignature::verify(trimmed(readFile(pub)), "signed", readFile(dir / "msg.sig"), error))
        << error;
}

// The bar separates the fields of a list line, so a path containing one could not be read back.
// The second half gives a version that is not a number.
TEST(PackToolTest, RefusesNamesTheListCannotCarry) {
    testsupport::TempDir dir;
    writeFile(dir / "res/a|b", "x");
    EXPECT_NE(run(testsupport::packTool() + " list " + (dir / "res").string() + " --version 1 --text t"), 0);
    // The refusal must come before anything is written, or a partial list would stay behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "res/files.txt"));
    testsupport::TempDir other;
    writeFile(other / "res/ok", "x");
    EXPECT_NE(run(testsupport::packTool() + " list " + (other / "res").string() + " --version x --text t"), 0);
}
// diff: a patch for each changed file worth one, a list for the new version, files.txt untouched.
TEST(PackToolTest, DiffWritesPatchesForChangedFilesAndTheirList) {
    testsupport::TempDir dir;
    std::string big(300000, '\0');
    // Fills the file with varied bytes, so a small patch has to come from reusing the old file
    // rather than from packing long runs of zeros.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
    std::string bigNew = big;
    // Swaps 200 bytes for 200 others, so the length stays at 300000 and only this stretch differs.
    bigNew.replace(1000, 200, std::string(200, 'x'));
    writeFile(dir / "old/big.bin", big);
    writeFile(dir / "old/small.txt", "v1");
    writeFile(dir / "old/same.txt", "same");
    writeFile(dir / "new/big.bin", bigNew);
    writeFile(dir / "new/small.txt", "v2");
    writeFile(dir / "new/same.txt", "same");
    writeFile(dir / "new/added.txt", "added");
    const std::string pack = testsupport::packTool(), res = (dir / "new").string();
    ASSERT_EQ(run(pack + " keygen " + (dir / "key").string()), 0);
    ASSERT_EQ(run(pack + " list " + res + " --version 4 --text v4"), 0);
    // Taken before diff runs, to show afterwards that diff leaves the list itself unchanged.
    const std::string files = readFile(dir / "new/files.txt");
    // The new folder is also the output folder, so the patches and their list land beside the
    // files they lead to.
    ASSERT_EQ(
        run(pack + " diff " + (dir / "old").string() + " " + res + " " + res + " --sign " + (dir / "key").string()), 0);

    const std::string oldMd5 = GameWork::Util::md5(big), newMd5 = GameWork::Util::md5(bigNew);
    // The path is built from the hashes of the old and new content, so the test finds the patch
    // just as a reader of the list would.
    const auto patch = dir / "new" / GameWork::PatchList::PatchPath(oldMd5, newMd5);
    const std::string bytes = readFile(patch);
    ASSERT_FALSE(bytes.empty());
    // Far below the 300000 bytes of the file, which holds only if the unchanged parts are taken
    // from the old one.
    EXPECT_LT(bytes.size(), 2000u);
    const std::string list = readFile(dir / "new/files.txt.patches");
    // small.txt's patch would be larger than the file itself; same.txt and added.txt have nothing to patch.
    EXPECT_EQ(list,
              "version|4\nbig.bin|" + oldMd5 + "|" + GameWork::Util::md5(bytes) + "|" + std::to_string(bytes.size()));
    std::string error;
    EXPECT_TRUE(engine::ResourceSignature::verify(trimmed(readFile(dir / "key.pub")), list,
                                                  readFile(dir / "new/files.txt.patches.sig"), error))
        << error;
    // One patch for big.bin and no leftovers for files that got no line.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "new/patches"), {}), 1);
    EXPECT_EQ(readFile(dir / "new/files.txt"), files);
    // Listing the folder again leaves the patches out.
    ASSERT_EQ(run(pack + " list " + res + " --version 4 --text v4"), 0);
    EXPECT_EQ(readFile(dir / "new/files.txt"), files);
    // A new folder whose list no longer matches its files is refused.
    writeFile(dir / "new/big.bin", "changed after listing");
    // big.bin no longer has the hash that files.txt gives, so a patch made now would lead to
    // content the list does not describe.
    EXPECT_EQ(run(pack + " diff " + (dir / "old").string() + " " + res + " " + res), 1);
}
