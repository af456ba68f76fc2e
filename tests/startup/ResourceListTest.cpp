#include "startup/ResourceList.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

using GameWork::ResourceEntry;
using GameWork::ResourceList;

TEST(ResourceListTest, RefusesPathsThatCouldLeaveTheDataFolder) {
    const char* unsafe[] = {"/etc/passwd", "../x", "a/../../x", "a/..", "./a", "a\\b", "C:/x", "c:x", "", "a/",
                            "a\nb", "a\tb"};
    for (const char* p : unsafe) {
        std::string why;
        EXPECT_FALSE(ResourceList::IsSafeRelativePath(p, why)) << p;
        EXPECT_FALSE(why.empty()) << p;
    }
    for (const char* p : {"HotFix_Project.dll", "sub/dir/x.unity3d", "a..b", "..a/b", "name with space"}) {
        std::string why;
        EXPECT_TRUE(ResourceList::IsSafeRelativePath(p, why)) << p << ": " << why;
    }
}

TEST(ResourceListTest, ResolveInsideFollowsSymbolicLinks) {
    testsupport::TempDir dir;
    const auto data = dir / "data";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(dir / "outside");
    std::filesystem::create_directory_symlink(dir / "outside", data / "link");
    std::string error;
    EXPECT_TRUE(ResourceList::ResolveInside(data.string() + "/", "sub/a.txt", error)) << error;
    EXPECT_FALSE(ResourceList::ResolveInside(data.string() + "/", "link/a.txt", error));
    EXPECT_NE(error.find("link/a.txt"), std::string::npos);
}

TEST(ResourceListTest, ParsesEntriesAndNamesTheBadOnes) {
    ResourceEntry e;
    std::string error;
    ASSERT_TRUE(ResourceList::ParseEntry(" sub/a.bin |0123456789abcdef0123456789abcdef|12.5\r", e, error)) << error;
    EXPECT_EQ(e.path, "sub/a.bin");
    EXPECT_EQ(e.md5, "0123456789abcdef0123456789abcdef");
    EXPECT_FLOAT_EQ(e.sizeKb, 12.5f);

    const char* bad[] = {"a.bin|md5", "a.bin|md5|big", "a.bin|md5|", "../a.bin|md5|1", "/a|md5|1", "a|md5|-1"};
    for (const char* line : bad) {
        EXPECT_FALSE(ResourceList::ParseEntry(line, e, error)) << line;
        EXPECT_NE(error.find(line), std::string::npos) << error;
    }
}

TEST(ResourceListTest, HeaderVersionIsA32BitNumber) {
    int version = 0;
    std::string text, error;
    ASSERT_TRUE(ResourceList::ParseHeader("version| 12 |v1.0.0", version, text, error));
    EXPECT_EQ(version, 12);
    EXPECT_EQ(text, "v1.0.0");
    for (const char* line : {"version", "version|x|t", "version|99999999999|t", "version||t"})
        EXPECT_FALSE(ResourceList::ParseHeader(line, version, text, error)) << line;
    EXPECT_EQ(ResourceList::SplitPieces("a\nb\n").size(), 3u);
}
