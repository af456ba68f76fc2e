// docs/GAMEPLAY.md cannot go stale: its C# blocks are written out as the
// files they name and compiled against GameWork.dll, its shell blocks run in
// order in one folder where build/ is this build, and its nginx block is
// checked by nginx itself.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

namespace fs = std::filesystem;

namespace {

// One fenced block of the guide: the word after the opening fence and the text up to the closing
// one, last newline included.
struct Block {
    std::string language;
    std::string text;
};

// Returns the blocks in document order. The lazy match stops at the first closing fence, so two
// blocks never merge, and [\s\S] is used because a dot does not match a newline in this regex
// grammar.
std::vector<Block> blocksOf(const std::string& markdown) {
    std::vector<Block> blocks;
    const std::regex fence(R"(```(\w+)\n([\s\S]*?)```)");
    for (std::sregex_iterator it(markdown.begin(), markdown.end(), fence), end; it != end; ++it)
        blocks.push_back({(*it)[1], (*it)[2]});
    return blocks;
}

// Runs a shell command with stderr merged into output and returns its exit code, or -1 if the pipe
// cannot be opened or the command did not exit normally, for example on a signal.
int run(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buffer{};
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class GameplayGuideTest : public ::testing::Test {
protected:
    void SetUp() override {
        blocks_ = blocksOf(testsupport::readFile(fs::path(testsupport::sourceDir()) / "docs/GAMEPLAY.md"));
        // The guide's commands use paths under build/, so this link must exist before one of them
        // runs.
        fs::create_directory_symlink(testsupport::binaryDir(), dir_ / "build");
    }
    std::vector<Block> of(const std::string& language) const {
        std::vector<Block> out;
        for (const Block& b : blocks_)
            if (b.language == language) out.push_back(b);
        return out;
    }
    std::string inDir(const std::string& command) const { return "cd '" + dir_.str() + "' && " + command; }

    testsupport::TempDir dir_;
    std::vector<Block> blocks_;
};

TEST_F(GameplayGuideTest, CSharpBlocksCompileAgainstGameWorkAndTheShellBlocksRunInOrder) {
    const auto sources = of("csharp");
    ASSERT_GE(sources.size(), 4u);
    std::string files;
    const std::regex header(R"(^// File: (\w+\.cs)\n)");
    for (const Block& b : sources) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(b.text, m, header)) << "a C# block names no file:\n" << b.text;
        testsupport::writeFile(dir_ / m[1].str(), b.text);
        files += " " + m[1].str();
    }
    std::string output;
    // The files are compiled together into one library, so blocks may use each other's types, and
    // -warnaserror makes a mere warning fail the test.
    ASSERT_EQ(run(inDir("mcs -target:library -warnaserror -r:build/bin/GameWork.dll -out:check.dll" + files), output),
              0)
        << output;

    const auto shells = of("sh");
    ASSERT_GE(shells.size(), 3u);
    std::vector<std::string> outputs;
    // Each block gets a new bash, so variables and directory changes are lost between blocks,
    // while files stay in the shared folder for the later ones.
    for (const Block& b : shells) {
        testsupport::writeFile(dir_ / "block.sh", b.text);
        EXPECT_EQ(run(inDir("bash -euo pipefail block.sh"), output), 0) << b.text << "\n---\n" << output;
        outputs.push_back(output);
    }
    // The development run reached the guide's Init without an error of its own.
    EXPECT_NE(outputs[1].find("[info] guide: Init"), std::string::npos) << outputs[1];
    // Index 1 is the second shell block; the size check above keeps it in range, and reordering
    // the guide's shell blocks would break it.
    EXPECT_EQ(outputs[1].find("Exception"), std::string::npos) << outputs[1];
    // The release steps left signed lists and a packaged list.
    EXPECT_TRUE(fs::exists(dir_ / "site/norhavn/hotfix/toupdate/android/files.txt.sig"));
    EXPECT_TRUE(fs::exists(dir_ / "site/norhavn/hotfix/unity-app-force-update.sig"));
    EXPECT_TRUE(fs::exists(dir_ / "release/StreamingAssets/files.txt"));
}

TEST_F(GameplayGuideTest, TheNginxBlockIsAValidServer) {
    const auto configs = of("nginx");
    ASSERT_EQ(configs.size(), 1u);
    fs::create_directories(dir_ / "logs");
    const std::string p = dir_.str();
    // The pid file and temp folders point into the test folder, so the check does not rely on
    // nginx's default paths. The http section opened here is closed after the guide's block.
    std::string conf = "pid " + p + "/nginx.pid;\nevents {}\nhttp {\naccess_log off;\n";
    for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
        conf += std::string(temp) + "_temp_path " + p + "/" + temp + ";\n";
    testsupport::writeFile(dir_ / "nginx.conf", conf + configs[0].text + "}\n");
    std::string output;
    EXPECT_EQ(run("/usr/sbin/nginx -t -p '" + p + "' -c '" + p + "/nginx.conf' -e '" + p + "/logs/error.log'", output),
              0)
        << output;
}

}  // namespace
