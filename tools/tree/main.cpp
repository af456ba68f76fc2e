// norhaven-tree: reads a directory-tree listing on standard input and prints
// its drawing, with the developer scene's own conversion. The status message
// goes to standard error; input that is not accepted exits with 1.
#include <iostream>
#include <iterator>
#include <string>

#include "app/cli/CommandLine.h"
#include "devscenes/TestZhuanhuan.h"
#include "engine/platform/Log.h"

int main(int argc, char** argv) {
    CLI::App app("", "norhaven-tree");
    cli::setUp(app,
               "Reads a directory-tree listing on standard input and prints its drawing.\n"
               "Data sets are separated by '*', the listing ends with '#'.");
    if (auto exit = cli::parse(app, argc, argv)) return *exit;
    std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    TestZhuanhuan converter;
    const TestZhuanhuan::Outcome outcome = converter.Convert(text);
    std::cout << outcome.drawing;
    if (!outcome.tips.empty()) std::cerr << outcome.tips << "\n";
    return outcome.accepted ? 0 : 1;
}
