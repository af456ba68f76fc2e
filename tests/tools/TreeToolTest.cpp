/*
 * Runs the built norhaven-tree binary through the shell and checks its exit code, standard output
 * and standard error together. Each listing goes in through a file, and both outputs come back
 * through files in the same temporary directory, to be compared byte for byte. A listing that ends
 * in '#' exits with 0, one that does not with 1, and an unknown option with 2.
 */
#include <sys/wait.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The developer scene's sample listing and its drawing, byte for byte.
const std::string kSample =
    "file1\r\nfile2\r\ndir3\r\ndir2\r\nfile1\r\nfile2\r\n]\r\n]\r\nfile4\r\ndir1\r\n]\r\nfile3\r\n*\r\n"
    "file2\r\nfile1\r\n*\r\n#";
const std::string kSampleDrawing =
    "Data Set 1:\nRoot\n"
    "|     dir3\r\n"
    "|     |     dir2\r\n"
    "|     |     file1\r\n"
    "|     |     file2\r\n"
    "|     dir1\r\n"
    "file1\r\nfile2\r\nfile4\r\nfile3\r\n"
    "Data Set 2:\nRoot\n"
    "file2\r\nfile1\r\n";

struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

// args is glued straight onto the binary's path, so a caller must begin it with a space, as in "
// --frames". The shell's > empties both output files first, so a run in a reused directory cannot
// read an earlier run's text.
ToolRun runTree(const testsupport::TempDir& dir, const std::string& input, const std::string& args = "") {
    writeFile(dir / "in.txt", input);
    const std::string command = testsupport::binaryDir() + "/bin/norhaven-tree" + args + " < " +
                                (dir / "in.txt").string() + " > " + (dir / "out.txt").string() + " 2> " +
                                (dir / "err.txt").string();
    // system() returns a wait status, not the exit code. An exit with 2 is unpacked to 2; an end
    // by signal becomes -1, which no row expects.
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(dir / "out.txt"), readFile(dir / "err.txt")};
}

TEST(TreeToolTest, PrintsTheDrawingOfAListingOnStandardInput) {
    testsupport::TempDir dir;
    struct Row {
        const char* what;
        std::string input;
        int exitCode;
        std::string out, err;
    };
    const Row rows[] = {
        {"the sample", kSample, 0, kSampleDrawing, "转换成功\n"},
        {"empty input", "", 1, "", "输入不合法，必须用#建结尾\n"},
        {"no '#' at the end", "file1\r\ndir1\r\n]\r\n", 1, "", "输入不合法，必须用#建结尾\n"},
        {"a '#' that is not the last character", "file1\n#\n", 1, "", "输入不合法，必须用#建结尾\n"},
        {"only the end mark", "#", 0, "", ""},
        {"only blank data sets", "\r\n*  *\n#", 0, "", ""},
    };
    for (const Row& r : rows) {
        const ToolRun run = runTree(dir, r.input);
        EXPECT_EQ(run.exitCode, r.exitCode) << r.what;
        EXPECT_EQ(run.out, r.out) << r.what;
        EXPECT_EQ(run.err, r.err) << r.what;
    }
    const ToolRun usage = runTree(dir, kSample, " --frames");
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(usage.out, "");
    EXPECT_EQ(usage.err, "norhaven-tree: unknown option '--frames' (see norhaven-tree --help)\n");
}

}  // namespace
