/*
 * Checks how resource list text becomes a set of files that may be written, without a server or a
 * running update. Text is split into pieces, the header gives version and title, and each further
 * piece becomes an entry if its path, MD5 and size hold up. A combined list then takes the main
 * list first and game lists after it, and is validated as a whole against the data folder and the
 * reserved names. Refusals return false and explain themselves through an error string, which
 * callers log.
 */
#include "startup/ResourceList.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

using GameWork::ResourceEntry;
using GameWork::ResourceList;

TEST(ResourceListTest, RefusesPathsThatCouldLeaveTheDataFolder) {
    // One byte more than the 255 that common file systems allow for a single name. The limit
    // applies to each segment, so the same name behind \"d/\" is refused as well.
    const std::string longSegment(256, 's');
    const std::string unsafe[] = {"/etc/passwd",
                                  "../x",
                                  "a/../../x",
                                  "a/..",
                                  "./a",
                                  "a\\b",
                                  "C:/x",
                                  "c:x",
                                  "",
                                  "a/",
                                  "a\nb",
                                  "a\tb",
                                  "a//b",
                                  "a/b//c",
                                  longSegment,
                                  "d/" + longSegment,
                                  "..",
                                  ".",
                                  "a/./b",
                                  std::string("a\0b", 3),
                                  "a/\\../b"};
    // The entry with a zero byte is built with an explicit length; as a plain literal it would end
    // at the zero and become the acceptable path \"a\".
    for (const std::string& p : unsafe) {
        std::string why;
        EXPECT_FALSE(ResourceList::IsSafeRelativePath(p, why)) << p;
        EXPECT_FALSE(why.empty()) << p;
    }
    // Dots matter only when they make up a whole segment, so \"a..b\" and \"..a/b\" pass.
    for (const char* p : {"HotFix_Project.dll", "sub/dir/x.unity3d", "a..b", "..a/b", "name with space"}) {
        std::string why;
        EXPECT_TRUE(ResourceList::IsSafeRelativePath(p, why)) << p << ": " << why;
    }
}

// The text check cannot catch this case: \"link/a.txt\" looks harmless, and only the file system
// shows where it leads.
TEST(ResourceListTest, ResolveInsideFollowsSymbolicLinks) {
    testsupport::TempDir dir;
    const auto data = dir / "data";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(dir / "outside");
    std::filesystem::create_directory_symlink(dir / "outside", data / "link");
    std::string error;
    // The folder sub does not exist yet. That must not count as an error, since a download may be
    // the first to need it.
    EXPECT_TRUE(ResourceList::ResolveInside(data.string() + "/", "sub/a.txt", error)) << error;
    EXPECT_FALSE(ResourceList::ResolveInside(data.string() + "/", "link/a.txt", error));
    EXPECT_NE(error.find("link/a.txt"), std::string::npos);
}

TEST(ResourceListTest, ParsesEntriesAndNamesTheBadOnes) {
    ResourceEntry e;
    std::string error;
    // Blanks around the path and the carriage return of a Windows line end are dropped, not taken
    // as part of a field.
    ASSERT_TRUE(ResourceList::ParseEntry(" sub/a.bin |0123456789abcdef0123456789abcdef|12.5\r", e, error)) << error;
    EXPECT_EQ(e.path, "sub/a.bin");
    EXPECT_EQ(e.md5, "0123456789abcdef0123456789abcdef");
    EXPECT_FLOAT_EQ(e.sizeKb, 12.5f);

    // An upper-case MD5 is the same hash.
    ASSERT_TRUE(ResourceList::ParseEntry("a|0123456789ABCDEF0123456789abcdef|1", e, error)) << error;
    EXPECT_EQ(ResourceList::LowerHex(e.md5), "0123456789abcdef0123456789abcdef");

    const std::string md5 = "0123456789abcdef0123456789abcdef";
    // Among these, 1e300 is a valid number but too large for a float, and the MD5s miss by one
    // digit too many, one too few, or a 'g' in an otherwise full-length hash.
    const std::string bad[] = {"a.bin|" + md5,
                               "a.bin|" + md5 + "|big",
                               "a.bin|" + md5 + "|",
                               "../a.bin|" + md5 + "|1",
                               "/a|" + md5 + "|1",
                               "a|" + md5 + "|-1",
                               "a|" + md5 + "|1e300",
                               "a|" + md5 + "|inf",
                               "a|NOTAHASH|1",
                               "a|" + md5 + "0|1",
                               "a|" + md5.substr(1) + "g|1",
                               "a||1",
                               "a|" + md5.substr(1) + "|1",
                               "|" + md5 + "|1",
                               md5 + "|a|1"};
    for (const std::string& line : bad) {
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
    // 2147483648 is one more than the largest 32-bit int, so it has to be refused and not wrapped
    // to a negative version.
    for (const char* line : {"version", "version|x|t", "version|99999999999|t", "version||t", "",
                             "version|2147483648|t", "version|-|t", "a.bin|0123456789abcdef0123456789abcdef|1"})
        EXPECT_FALSE(ResourceList::ParseHeader(line, version, text, error)) << line;
    // The line feed at the end opens a third, empty piece; the piece counts and the progress
    // figures build on this.
    EXPECT_EQ(ResourceList::SplitPieces("a\nb\n").size(), 3u);
}

TEST(ResourceListTest, QuotedInputIsCutToABoundedLength) {
    EXPECT_EQ(ResourceList::Quote("short"), "short");
    const std::string cut = ResourceList::Quote(std::string(50000, 'x'));
    EXPECT_LT(cut.size(), 260u);
    EXPECT_NE(cut.find("(50000 bytes)"), std::string::npos);
    // Never half a UTF-8 character: "释" is three bytes.
    std::string chinese;
    for (int i = 0; i < 100; ++i) chinese += "释";
    // 300 bytes are long enough to be cut. The part before the dots must be a multiple of three,
    // or a character was split.
    const std::string quoted = ResourceList::Quote(chinese);
    EXPECT_EQ(quoted.substr(0, quoted.find("...")).size() % 3, 0u);
}

TEST(ResourceListTest, TheCombinedListCountsPiecesAndChecksEveryEntry) {
    testsupport::TempDir dir;
    const std::string data = dir.str() + "/data/";
    std::filesystem::create_directories(data);
    const std::string md5 = "0123456789abcdef0123456789abcdef";
    const std::string main = "version|3|v3\na|" + md5 + "|1\n\nsub/b|" + md5 + "|2\n";
    const std::string game = "version|1|g\n\ng/c|" + md5 + "|3\n \n";
    ResourceList list;
    std::string error;
    ASSERT_TRUE(list.SetMain(main, error)) << error;
    list.AddGameList(game);
    EXPECT_EQ(list.Version(), 3);
    EXPECT_EQ(list.Title(), "v3");
    // Without its header the main list has four pieces: a, an empty one, sub/b and an empty one.
    // The game list adds g/c only, as its blank lines do not count, which gives 5.
    EXPECT_EQ(list.PieceCount(), 5);  // the main list's pieces, empty ones included, and the game list's entries
    ASSERT_TRUE(list.Validate(data, {"files.txt"}, error)) << error;
    ASSERT_EQ(list.Entries().size(), 3u);
    EXPECT_EQ(list.Entries()[2].path, "g/c");

    // A game list may not repeat a main entry, name a reserved file, or an entry's partial download.
    const struct {
        std::string game, named;
    } refused[] = {
        {"version|1|g\nsub/b|" + md5 + "|1", "twice: sub/b"},
        {"version|1|g\ng.txt|" + md5 + "|1", "updater itself: g.txt"},
        {"version|1|g\na/x|" + md5 + "|1", "names a both as a file and as a folder"},
        {"version|1|g\na.part|" + md5 + "|1", "names a.part, the partial download of a"},
        {"version|1|g\nsub/b.part.validator|" + md5 + "|1", "sub/b.part.validator, the partial download of sub/b"},
        {"version|1|g\nsub/b.part.identity|" + md5 + "|1", "sub/b.part.identity, the partial download of sub/b"}};
    for (const auto& r : refused) {
        // Starts afresh for each case, so an entry refused earlier cannot cause the next refusal.
        ResourceList combined;
        ASSERT_TRUE(combined.SetMain(main, error));
        combined.AddGameList(r.game);
        EXPECT_FALSE(combined.Validate(data, {"files.txt", "g.txt"}, error)) << r.game;
        EXPECT_NE(error.find(r.named), std::string::npos) << error;
    }
}
