// The patch list's own rules that the pipeline tests do not reach: lookups
// by name and held MD5, duplicates, and patches whose download would land on
// a file the resource list names.
#include <gtest/gtest.h>

#include "startup/PatchList.h"

using GameWork::PatchList;
using GameWork::ResourceList;

namespace {

const std::string A(32, 'a'), B(32, 'b'), C(32, 'c');

TEST(PatchListTest, FindsAPatchByNameAndTheHeldMd5) {
    PatchList list;
    std::string error;
    ASSERT_TRUE(list.Parse("version|3\nx/y.bin|" + A + "|" + B + "|10\nx/y.bin|" + C + "|" + B + "|12\n", 3, error))
        << error;
    ASSERT_NE(list.Find("x/y.bin", std::string(32, 'A')), nullptr);  // MD5s compare case-insensitively
    EXPECT_EQ(list.Find("x/y.bin", C)->bytes, 12u);
    EXPECT_EQ(list.Find("x/y.bin", B), nullptr);
    EXPECT_EQ(list.Find("y.bin", A), nullptr);
    EXPECT_FALSE(list.Parse("version|3\na|" + A + "|" + B + "|10\na|" + A + "|" + C + "|10", 3, error));
    EXPECT_NE(error.find("it names a patch twice"), std::string::npos) << error;
    EXPECT_EQ(list.Size(), 0u);
    EXPECT_FALSE(list.Parse("version|3\na|" + A + "|" + B + "|0", 3, error));
    EXPECT_FALSE(list.Parse("", 3, error));
}

TEST(PatchListTest, APatchWhoseDownloadWouldOverwriteAListedFileIsDropped) {
    ResourceList resources;
    std::string error;
    const std::string text = "version|1|t\na|" + A + "|1\na.patch.part|" + B + "|1\nb|" + A + "|1";
    ASSERT_TRUE(resources.SetMain(text, error));
    ASSERT_TRUE(resources.Validate("/nonexistent-data/", {}, error)) << error;
    PatchList list;
    ASSERT_TRUE(list.Parse("version|1\na|" + C + "|" + B + "|5\nb|" + C + "|" + B + "|5", 1, error)) << error;
    list.DropStagingClashes(resources.Entries());
    EXPECT_EQ(list.Find("a", C), nullptr);
    EXPECT_NE(list.Find("b", C), nullptr);
}

}  // namespace
