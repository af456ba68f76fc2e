#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/web/ResourceSignature.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/EngineFixture.h"

using testsupport::readFile;
using testsupport::writeFile;

namespace {
int run(const std::string& command) {
    const int status = std::system((command + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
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
    EXPECT_EQ(list,
              "version|7|v1.2\n"
              "HotFix_Project.dll|d41d8cd98f00b204e9800998ecf8427e|0.000\n"
              "sub/b.txt|" + std::string("522ff7d44b99fdc6acbe799cb60d6737") + "|1.500");
    std::string error;
    const std::string pub = trimmed(readFile(dir / "key.pub"));
    EXPECT_TRUE(engine::ResourceSignature::verify(pub, list, readFile(res / "files.txt.sig"), error)) << error;
    EXPECT_FALSE(engine::ResourceSignature::verify(pub, list + "x", readFile(res / "files.txt.sig"), error));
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
    EXPECT_EQ(std::filesystem::status(key).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string privateKey = readFile(key), publicKey = readFile(pub);

    // Either half present: refused, both left as they were.
    EXPECT_EQ(run(pack + " keygen " + key.string()), 1);
    std::filesystem::remove(pub);
    EXPECT_EQ(run(pack + " keygen " + key.string()), 1);
    EXPECT_EQ(readFile(key), privateKey);
    EXPECT_FALSE(std::filesystem::exists(pub));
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
    testsupport::writeFile(dir / "msg", "signed");
    ASSERT_EQ(run(pack + " sign " + (dir / "msg").string() + " " + key.string()), 0);
    EXPECT_TRUE(engine::ResourceSignature::verify(trimmed(readFile(pub)), "signed", readFile(dir / "msg.sig"), error))
        << error;
}

TEST(PackToolTest, RefusesNamesTheListCannotCarry) {
    testsupport::TempDir dir;
    writeFile(dir / "res/a|b", "x");
    EXPECT_NE(run(testsupport::packTool() + " list " + (dir / "res").string() + " --version 1 --text t"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "res/files.txt"));
    testsupport::TempDir other;
    writeFile(other / "res/ok", "x");
    EXPECT_NE(run(testsupport::packTool() + " list " + (other / "res").string() + " --version x --text t"), 0);
}
