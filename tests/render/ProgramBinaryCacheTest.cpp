/*
 * Exercises an on-disk cache of program binaries through real files in temporary folders. A key
 * made from driver and shader sources names the file, store writes it and find gives back the
 * format and bytes, or nothing. The tests rewrite files behind the cache's back to show that find
 * checks what it reads, and count directory entries to show what store leaves behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/ProgramBinaryCache.h"
#include "tests/support/EngineFixture.h"

using engine::ProgramBinaryCache;

namespace {

TEST(ProgramBinaryCacheTest, KeepsWhatItStoresUnderTheKeyOfDriverAndSources) {
    testsupport::TempDir dir;
    const ProgramBinaryCache cache((dir.path() / "programs").string());
    const std::string key = ProgramBinaryCache::key("llvmpipe|3.2", "vertex", "fragment");
    // The programs subfolder has not been made yet, so find must cope with its absence and store
    // must create it.
    EXPECT_FALSE(cache.find(key));
    cache.store(key, {0x8740, {1, 2, 3, 4, 5}});
    const auto found = cache.find(key);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->format, 0x8740u);
    EXPECT_EQ(found->bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    // Another driver, other sources, or the same bytes cut elsewhere: other keys.
    EXPECT_NE(ProgramBinaryCache::key("other|3.2", "vertex", "fragment"), key);
    EXPECT_NE(ProgramBinaryCache::key("llvmpipe|3.2", "vertex", "fragment2"), key);
    // Both pairs join to "vertexfragment", so the key has to take in where one source ends and the
    // next begins.
    EXPECT_NE(ProgramBinaryCache::key("llvmpipe|3.2", "vertexf", "ragment"), key);
    // No folder: nothing kept, nothing found.
    const ProgramBinaryCache off;
    EXPECT_FALSE(off.enabled());
    off.store(key, {1, {1}});
    EXPECT_FALSE(off.find(key));
}

TEST(ProgramBinaryCacheTest, AFileItDidNotWriteWholeIsNotFound) {
    testsupport::TempDir dir;
    const auto folder = dir.path() / "programs";
    const ProgramBinaryCache cache(folder.string());
    const std::string key = ProgramBinaryCache::key("d", "v", "f");
    cache.store(key, {7, std::vector<uint8_t>(64, 0xab)});
    const auto file = folder / (key + ".bin");
    const std::string whole = testsupport::readFile(file);
    // A 16-byte header comes before the binary; the offsets in the damaged copies below rely on
    // this layout.
    ASSERT_EQ(whole.size(), 16u + 64u);
    auto withSize = [&](uint32_t size) {
        std::string s = whole;
        // The size is the last header field, bytes 12 to 15, lowest byte first: 64 is stored as 40
        // 00 00 00 in hex.
        for (int i = 0; i < 4; ++i) s[12 + i] = char((size >> (8 * i)) & 0xff);
        return s;
    };
    // Each case aims at one check. The zero size comes with the body cut off, so that length and
    // size agree and only the zero itself is wrong; the new magic keeps the length at 80 bytes.
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"empty", ""},
        {"cut in the header", whole.substr(0, 10)},
        {"cut in the binary", whole.substr(0, whole.size() - 1)},
        {"longer than it says", whole + "x"},
        {"another magic", "XX" + whole.substr(2)},
        {"a size of nothing", withSize(0).substr(0, 16)},
        {"a size past the cap", withSize(0xffffffffu)},
    };
    for (const auto& d : damaged) {
        testsupport::writeFile(file, d.bytes);
        EXPECT_FALSE(cache.find(key)) << d.what;
    }
    // Putting the intact bytes back shows that the damage caused the misses, and that a miss does
    // not block the key for later.
    testsupport::writeFile(file, whole);
    EXPECT_TRUE(cache.find(key));
    // Only whole files are left behind, none of the temporary ones.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        // The extension is what follows the last dot, so a leftover ending in ".bin.1-2.part"
        // would give ".part" and fail here.
        EXPECT_EQ(entry.path().extension(), ".bin") << entry.path();
    }
    EXPECT_EQ(files, 1u);
}

TEST(ProgramBinaryCacheTest, AFullFolderIsEmptiedBeforeTheNextBinary) {
    testsupport::TempDir dir;
    const auto folder = dir.path() / "programs";
    std::filesystem::create_directories(folder);
    // Old binaries, and partials of runs killed while writing one.
    for (int i = 0; i < 1024; ++i)
        testsupport::writeFile(folder / ("old" + std::to_string(i) + (i % 2 ? ".bin" : ".bin.1-2.part")), "x");
    const ProgramBinaryCache cache(folder.string());
    const std::string key = ProgramBinaryCache::key("d", "v", "f");
    // The clearing has to come before the write, or the new binary would go with the 1024 old
    // entries; the count of 1 below covers both halves, finished and partial.
    cache.store(key, {1, {1, 2, 3}});
    EXPECT_TRUE(cache.find(key));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    // A binary past the size a program of ours can have is not kept.
    const std::string big = ProgramBinaryCache::key("d", "v", "big");
    // This is 1048577 bytes, one more than 1 MiB.
    cache.store(big, {1, std::vector<uint8_t>((1u << 20) + 1, 0)});
    EXPECT_FALSE(cache.find(big));
}

TEST(ProgramBinaryCacheTest, TheDefaultFolderIsTheMachinesCacheFolder) {
    // An absolute first path wins; a relative or null one gives way to .cache under the second
    // path, which must be absolute as well. With neither usable the result is empty.
    EXPECT_EQ(ProgramBinaryCache::defaultFolder("/var/tmp/nh-cache", "/home/snow"),
              "/var/tmp/nh-cache/norhaven/gl-programs");
    EXPECT_EQ(ProgramBinaryCache::defaultFolder("relative/is/ignored", "/home/snow"),
              "/home/snow/.cache/norhaven/gl-programs");
    EXPECT_EQ(ProgramBinaryCache::defaultFolder(nullptr, "/home/snow"), "/home/snow/.cache/norhaven/gl-programs");
    EXPECT_EQ(ProgramBinaryCache::defaultFolder("", "relative"), "");
    EXPECT_EQ(ProgramBinaryCache::defaultFolder(nullptr, nullptr), "");
}

}  // namespace
