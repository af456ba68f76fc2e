// Every executable speaks one command-line style: --help on stdout with exit
// 0, --version, and a bad option as one line naming it with the --help hint
// (exit 2); subcommands have their own help.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

using testsupport::readFile;

namespace {

// What one run left behind. A code of -1 means the tool did not exit by itself, so it cannot pass
// for a real exit code.
struct ToolRun {
    int code = -1;
    std::string out, err;
};

// Runs a tool with dir as its working folder, so anything it makes under a relative name lands
// there and can be counted.
ToolRun runIn(const testsupport::TempDir& dir, const std::string& tool, const std::string& args) {
    // These two files are created by the shell before the tool starts, which is why a run that
    // makes nothing leaves exactly two entries in a fresh folder.
    const auto out = dir / "out.txt", err = dir / "err.txt";
    // Standard input is empty, so a tool that reads it gets end of file instead of waiting for a
    // terminal.
    const std::string command = "cd " + dir.str() + " && " + testsupport::binaryDir() + "/bin/" + tool + " " + args +
                                " > " + out.string() + " 2> " + err.string() + " < /dev/null";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), readFile(err)};
}

// Each tool gets a fresh folder, since the entry count after --help relies on nothing being left
// from another tool.
TEST(CommandLineTest, EveryExecutableAnswersHelpVersionAndABadOptionAlike) {
    for (const std::string tool :
         {"norhaven", "norhaven-pack", "norhaven-devserver", "norhaven-tree", "norhaven-cityart", "norhaven-sounds"}) {
        SCOPED_TRACE(tool);
        testsupport::TempDir dir;
        ToolRun run = runIn(dir, tool, "--help");
        EXPECT_EQ(run.code, 0);
        EXPECT_NE(run.out.find("Usage: " + tool + " [OPTIONS]"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
        // Nothing is made: a tool that writes a folder takes --help as help, not as the folder's name.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);

        run = runIn(dir, tool, "--version");
        EXPECT_EQ(run.code, 0);
        // Searching backwards from position 0 can match only at the start, so the line must begin
        // with the tool's name and version.
        EXPECT_EQ(run.out.rfind(tool + " 0.", 0), 0u) << run.out;
        EXPECT_NE(run.out.find(" (git "), std::string::npos) << run.out;

        run = runIn(dir, tool, "--bogus");
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.out, "");
        // Compares the whole of stderr, so one extra line or a usage text after the message fails.
        EXPECT_EQ(run.err, tool + ": unknown option '--bogus' (see " + tool + " --help)\n");
    }
}

TEST(CommandLineTest, SubcommandsHaveTheirOwnHelpAndErrors) {
    testsupport::TempDir dir;
    // The out and err texts are parts to look for. An empty one is found in any output, so rows
    // that expect a failure say nothing about stdout. Rows with code 0 are stricter on the other
    // side: the loop requires their stderr to be empty. Usage errors give 2, and the hint names
    // the subcommand's help once a subcommand is known.
    struct Row {
        std::string tool, args;
        int code;
        std::string out, err;
    } rows[] = {
        {"norhaven-pack", "list --help", 0, "Usage: norhaven-pack list [OPTIONS] DIR", ""},
        {"norhaven-pack", "keygen --help", 0, "--force", ""},
        {"norhaven-pack", "bundle --help", 0, "Usage: norhaven-pack bundle [OPTIONS] SRC_DIR OUT_DIR", ""},
        {"norhaven-pack", "", 2, "", "norhaven-pack: A subcommand is required (see norhaven-pack --help)\n"},
        {"norhaven-pack", "inspect", 2, "", "norhaven-pack: FILE is required (see norhaven-pack inspect --help)\n"},
        {"norhaven-pack", "keygen k --bogus", 2, "",
         "norhaven-pack: unknown option '--bogus' (see norhaven-pack keygen --help)\n"},
        {"norhaven-devserver", "update --help", 0, "Usage: norhaven-devserver update [OPTIONS] DIR", ""},
        {"norhaven-devserver", "update " + dir.str() + " --help", 0, "--ignore-ranges", ""},
        {"norhaven-devserver", "game --help", 0, "--timeline", ""},
        {"norhaven-devserver", "update", 2, "",
         "norhaven-devserver: DIR is required (see norhaven-devserver update --help)\n"},
        {"norhaven-devserver", "update . --port 70000", 2, "", "--port: Value 70000 not in range 0 to 65535"},
        {"norhaven-devserver", "game --script /nonexistent.json", 2, "",
         "norhaven-devserver: cannot read the script file /nonexistent.json (see norhaven-devserver game --help)\n"},
    };
    // The rows share one folder, which works because none of them is expected to write anything
    // there.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool + " " + row.args);
        const ToolRun run = runIn(dir, row.tool, row.args);
        EXPECT_EQ(run.code, row.code);
        EXPECT_NE(run.out.find(row.out), std::string::npos) << run.out;
        // The err text of a row with code 0 is not consulted.
        if (row.code == 0) EXPECT_EQ(run.err, "");
        else EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
    }
}

}  // namespace
