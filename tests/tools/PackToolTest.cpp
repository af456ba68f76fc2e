#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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
    const std::string sig = trimmed(readFile(res / "files.txt.sig"));
    EXPECT_TRUE(engine::ResourceSignature::verify(pub, list, sig, error)) << error;
    std::string flipped = sig, swapped = sig, listOff = list;
    flipped[40] = flipped[40] == '0' ? '1' : '0';
    std::swap_ranges(swapped.begin(), swapped.begin() + 64, swapped.begin() + 64);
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

TEST(PackToolTest, RefusesNamesTheListCannotCarry) {
    testsupport::TempDir dir;
    writeFile(dir / "res/a|b", "x");
    EXPECT_NE(run(testsupport::packTool() + " list " + (dir / "res").string() + " --version 1 --text t"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "res/files.txt"));
    testsupport::TempDir other;
    writeFile(other / "res/ok", "x");
    EXPECT_NE(run(testsupport::packTool() + " list " + (other / "res").string() + " --version x --text t"), 0);
}

namespace {

TEST(DevServerTest, EveryModeAnswersHelpOnStdout) {
    const std::string server = testsupport::binaryDir() + "/bin/norhaven-devserver";
    testsupport::TempDir dir;
    struct Row {
        std::string args, first;
        int code;
    };
    for (const Row& row : {Row{"--help", "usage: norhaven-devserver update", 0},
                           Row{"update --help", "usage: norhaven-devserver update DIR", 0},
                           Row{"update " + dir.str() + " --help", "usage: norhaven-devserver update DIR", 0},
                           Row{"game --help", "usage: norhaven-devserver game", 0},
                           Row{"update", "", 2}}) {
        const auto out = dir / "out.txt";
        EXPECT_EQ(run(server + " " + row.args + " > " + out.string()), row.code) << row.args;
        EXPECT_EQ(readFile(out).rfind(row.first, 0), 0u) << row.args << ": " << readFile(out);
    }
}

}  // namespace
