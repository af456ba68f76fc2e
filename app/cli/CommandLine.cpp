/*
 * Puts the shared command-line conventions on top of CLI11. An executable calls setUp, then parse;
 * parse turns a bad command line into one message with describe and prints it through usageError,
 * which is also open to callers that check values afterwards.
 */
#include "app/cli/CommandLine.h"

#include <cstdio>
#include <iostream>

#include "app/cli/BuildVersion.h"

namespace cli {

namespace {

// "norhaven-pack list": the program and the subcommands chosen so far.
std::string commandPath(const CLI::App& app) {
    std::string path = app.get_name();
    const CLI::App* at = &app;
    for (;;) {
        const auto chosen = at->get_subcommands();
        if (chosen.empty()) break;
        at = chosen.front();
        path += " " + at->get_name();
    }
    return path;
}

// An argument nothing took is named first, before what it may have caused
// (CLI11 checks required options before it reports extras).
std::string describe(CLI::App& app, const CLI::ParseError& e) {
    const std::vector<std::string> extras = app.remaining(true);
    if (extras.empty()) return e.what();
    const std::string& first = extras.front();
    return (first.rfind("-", 0) == 0 ? "unknown option '" : "unexpected argument '") + first + "'";
}

}  // namespace

std::string versionText() { return std::string(kProjectVersion) + " (git " + kGitRevision + ")"; }

void setUp(CLI::App& app, const std::string& description) {
    app.description(description);
    app.set_help_flag("-h,--help", "print this help and exit");
    // The version text is built here, so the application must have its name before setUp is
    // called.
    app.set_version_flag("--version", app.get_name() + " " + versionText(), "print the version and exit");
    app.get_formatter()->column_width(28);
}

std::optional<int> parse(CLI::App& app, int argc, const char* const* argv) {
    // The help and version exceptions derive from CLI::ParseError, so they must be caught before
    // it; otherwise --help would end as a usage error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, std::cout, std::cerr);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, std::cout, std::cerr);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, std::cout, std::cerr);
    } catch (const CLI::ParseError& e) {
        return usageError(app, describe(app, e));
    }
    return std::nullopt;
}

int usageError(const CLI::App& app, const std::string& message) {
    // Climbs to the root so that an error raised for a subcommand still starts with the program's
    // name, while the hint names the chosen subcommand.
    const CLI::App* root = &app;
    while (root->get_parent()) root = root->get_parent();
    const std::string path = commandPath(*root);
    std::fprintf(stderr, "%s: %s (see %s --help)\n", root->get_name().c_str(), message.c_str(), path.c_str());
    return kUsageError;
}

}  // namespace cli
