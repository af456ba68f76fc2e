// Checking a 1.86 M-entry resource list (about 50 MB) before an update,
// beside a plain parse of the same lines (split at line feeds and "|", no
// checks), in the same run. The data folder holds the list's folders, so
// each is resolved and listed for real. Target: under 2 s.
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchReport.h"
#include "startup/ResourceList.h"

namespace fs = std::filesystem;

// Builds the list text in memory and creates the folders it names, then times two passes over that
// text: a bare split, and SetMain followed by Validate. Each pass leaves a count behind, and these
// decide the exit code, so a fast run that lost entries still fails.
int main() {
    constexpr int kEntries = 1860000;
    constexpr int kFolders = 1000;
    const fs::path dir = fs::temp_directory_path() / ("nh-bench-list-" + std::to_string(std::random_device{}()));
    const std::string data = (dir / "data").string() + "/";
    for (int f = 0; f < kFolders; ++f) fs::create_directories(data + "bundles/d" + std::to_string(f));

    std::string text = "version|2|v2.0";
    text.reserve(52u << 20);
    // The fixed seed gives the same digests and sizes on every run; only the folder name is
    // random.
    std::mt19937 rng(7);
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < kEntries; ++i) {
        std::string md5(32, '0');
        for (char& c : md5) c = hex[rng() & 15];
        // The line feed leads each entry, so the text ends without one and the split yields no
        // empty last line.
        text += "\nbundles/d" + std::to_string(i % kFolders) + "/" + std::to_string(i) + ".u3d|" + md5 + "|" +
                std::to_string(rng() % 4096) + ".5";
    }

    size_t fields = 0;
    const double tPlain = benchreport::best(
        [&] {
            // Reset on each pass, or the count would add up over the repeats.
            fields = 0;
            std::vector<std::string_view> lines;
            const std::string_view all(text);
            for (size_t start = 0;;) {
                const size_t at = all.find('\n', start);
                lines.push_back(all.substr(start, at == std::string_view::npos ? at : at - start));
                if (at == std::string_view::npos) break;
                start = at + 1;
            }
            for (std::string_view line : lines)
                for (size_t bar = line.find('|'); bar != std::string_view::npos; bar = line.find('|', bar + 1))
                    ++fields;
        },
        3);

    bool ok = false;
    size_t entries = 0;
    std::string error;
    const double tValidate = benchreport::best(
        [&] {
            // A new list for each pass, so none starts with the entries of the one before.
            GameWork::ResourceList list;
            ok = list.SetMain(text, error) && list.Validate(data, {"files.txt", "files.txt.sig"}, error);
            entries = list.Entries().size();
        },
        3);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Two bars in the version line and two in each entry: 2 * 1,860,000 + 2 = 3,720,002.
    const bool accepted = ok && entries == static_cast<size_t>(kEntries) && fields == 2u * kEntries + 2;
    std::printf("list size: %.1f MB, %d folders; baseline: a plain split at \\n and |; %s\n", text.size() / 1e6,
                kFolders, accepted ? "all entries accepted" : ("FAILED: " + error).c_str());
    benchreport::row("ResourceList SetMain + Validate, 1.86 M entries, best of 3", tValidate, tPlain, "s", "< 2");
    // On Linux ru_maxrss is in kilobytes and is the peak of the whole process, so it includes the
    // list text and the plain split's lines.
    benchreport::row("peak RSS of the list check", usage.ru_maxrss / 1024.0, benchreport::kNoBaseline, "MB");
    fs::remove_all(dir);
    return accepted ? 0 : 1;
}
