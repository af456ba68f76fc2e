// The command-line conventions every executable of the project shares, on
// CLI11: --help to stdout with exit 0, --version with the project version and
// the git revision, and a bad command line as one line naming what is wrong
// plus the --help hint, exit 2. Subcommands get their own --help.
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace cli {

constexpr int kUsageError = 2;

// "0.1.0 (git 1a2b3c4d5e6f)": the project version and the revision it was built from.
std::string versionText();

// An application with the shared flags and help layout.
void setUp(CLI::App& app, const std::string& description);

// Parses argv. Empty when the program goes on; otherwise the exit code, with
// the help, the version or the one-line error already printed.
std::optional<int> parse(CLI::App& app, int argc, const char* const* argv);

// The one-line error of a command line that parsed but whose values do not
// fit (a range, a combination), printed like a parse error; returns 2.
int usageError(const CLI::App& app, const std::string& message);

}  // namespace cli
