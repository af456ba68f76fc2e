// md5file throughput against md5sum on the same 512 MiB file, in the same run.
// Both read from the page cache (the file is read once before timing).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "startup/Util.h"

namespace fs = std::filesystem;

int main() {
    const fs::path dir = fs::temp_directory_path() / ("nh-bench-md5-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const fs::path file = dir / "blob.bin";
    constexpr size_t kSize = 512u << 20;
    {
        std::ofstream out(file, std::ios::binary);
        std::mt19937_64 rng(42);
        std::vector<uint64_t> block(1 << 17);
        for (size_t written = 0; written < kSize; written += block.size() * 8) {
            for (auto& v : block) v = rng();
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
        }
    }
    GameWork::Util::md5file(file.string());  // warm the page cache

    auto seconds = [](auto&& fn) {
        double best = 1e9;
        for (int i = 0; i < 3; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            fn();
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return best;
    };
    std::string ours;
    const double tOurs = seconds([&] { ours = GameWork::Util::md5file(file.string()); });
    const std::string command = "md5sum '" + file.string() + "' > '" + (dir / "sum.txt").string() + "'";
    const double tBase = seconds([&] {
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "md5sum failed\n");
    });
    std::ifstream sum(dir / "sum.txt");
    std::string theirs;
    sum >> theirs;
    const double mib = kSize / double(1 << 20);
    std::printf("%-28s %10s %12s\n", "md5 of 512 MiB (best of 3)", "seconds", "MiB/s");
    std::printf("%-28s %10.3f %12.1f\n", "Util::md5file", tOurs, mib / tOurs);
    std::printf("%-28s %10.3f %12.1f\n", "md5sum (baseline)", tBase, mib / tBase);
    std::printf("throughput ratio md5file/md5sum: %.2f (target >= 0.90); digests %s\n", tBase / tOurs,
                ours == theirs ? "match" : "DIFFER");
    fs::remove_all(dir);
    return ours == theirs ? 0 : 1;
}
