// md5file throughput against md5sum on the same 512 MiB file, in the same run.
// Both read from the page cache (the file is read once before timing).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "util/Util.h"

namespace fs = std::filesystem;

// Writes a file of pseudo-random bytes, times md5file and the md5sum command on it, and reports
// both as throughput. The two digests are compared as well, and a difference makes the exit code
// 1.
int main() {
    const fs::path dir = fs::temp_directory_path() / ("nh-bench-md5-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const fs::path file = dir / "blob.bin";
    constexpr size_t kSize = 512u << 20;
    {
        std::ofstream out(file, std::ios::binary);
        std::mt19937_64 rng(42);
        std::vector<uint64_t> block(1 << 17);
        // A block is 131,072 words of 8 bytes, or 1 MiB, so 512 writes give exactly kSize.
        for (size_t written = 0; written < kSize; written += block.size() * 8) {
            for (auto& v : block) v = rng();
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
        }
    }
    GameWork::Util::md5file(file.string());  // warm the page cache

    std::string ours;
    const double tOurs = benchreport::best([&] { ours = GameWork::Util::md5file(file.string()); }, 3);
    const std::string command = "md5sum '" + file.string() + "' > '" + (dir / "sum.txt").string() + "'";
    // This time includes starting a shell and the md5sum process on each pass, while md5file runs
    // in this process.
    const double tBase = benchreport::best(
        [&] {
            if (std::system(command.c_str()) != 0) std::fprintf(stderr, "md5sum failed\n");
        },
        3);
    std::ifstream sum(dir / "sum.txt");
    std::string theirs;
    // Reading stops at the first space, so only the digest is taken and not the file name md5sum
    // prints after it.
    sum >> theirs;
    const double mib = kSize / double(1 << 20);
    benchreport::row("md5file of 512 MiB vs md5sum, best of 3", mib / tOurs, mib / tBase, "MiB/s", "ratio >= 0.9");
    if (ours != theirs) std::printf("digests DIFFER: %s against md5sum's %s\n", ours.c_str(), theirs.c_str());
    fs::remove_all(dir);
    return ours == theirs ? 0 : 1;
}
