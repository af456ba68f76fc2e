// ./dev answers help and refuses what it does not know before it sets up or
// builds anything: each answer comes at once, without a build folder touched.
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

namespace {

TEST(DevScriptTest, HelpAndUnknownNamesAreAnsweredBeforeBuilding) {
    testsupport::TempDir dir;
    struct Row {
        std::string args;
        int code;
        std::string output;  // a part of stdout and stderr together
    } rows[] = {
        {"--help", 0, "usage: ./dev <command>"},
        {"nosuch", 2, "dev: unknown command 'nosuch'"},
        {"bench nosuch", 2, "dev: no benchmark named 'nosuch' (there are: "},
        {"bench md5file nosuch", 2, "no benchmark named 'nosuch'"},
        {"demo --help", 0, "usage: ./dev demo [--window]"},
        {"demo --bogus", 2, "demo: unknown option '--bogus'"},
        {"test --sanitize --tsan", 2, "--sanitize and --tsan are separate builds"},
        {"test -R x --tsan", 2, "--tsan comes before the ctest arguments"},
        {"test --help", 0, "usage: ./dev <command>"},
        {"build extra", 2, "build takes no arguments"},
        {"install", 2, "install takes one argument, the prefix"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args);
        const auto out = dir / "out.txt";
        const auto started = std::chrono::steady_clock::now();
        // A build folder that does not exist: any attempt to configure or build would show in it.
        const int status = std::system(("NH_BUILD_DIR=" + (dir / "never").string() + " " + testsupport::sourceDir() +
                                        "/dev " + row.args + " > " + out.string() + " 2>&1 < /dev/null")
                                           .c_str());
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, row.code);
        EXPECT_NE(testsupport::readFile(out).find(row.output), std::string::npos) << testsupport::readFile(out);
        EXPECT_FALSE(std::filesystem::exists(dir / "never"));
    }
}

}  // namespace
