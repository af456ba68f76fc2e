#include <array>
#include <cstdio>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "tests/render/RenderTestSupport.h"

using namespace engine;

namespace {

struct PlayerRun {
    int exitCode = -1;
    std::string output;
};

PlayerRun runPlayer(const std::string& args) {
    const std::string command = testsupport::binaryDir() + "/bin/norhaven " + args + " 2>&1";
    PlayerRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Lines of text of a colour in a box of the picture: bands of rows holding
// that colour, where a gap of up to two rows (the dot of an i over its stem)
// does not end a band.
struct Box {
    int x0, y0, x1, y1;  // pixels, origin bottom-left, exclusive ends
};
int textLines(const Image& img, Box box, Color32 ink) {
    int bands = 0;
    int empty = 3;  // rows without ink since the last ink
    for (int y = box.y1 - 1; y >= box.y0; --y) {
        bool ink_here = false;
        for (int x = box.x0; x < box.x1 && !ink_here; ++x) {
            const Color32 c = img.pixels[size_t(y) * img.width + x];
            ink_here = std::abs(c.r - ink.r) < 40 && std::abs(c.g - ink.g) < 40 && std::abs(c.b - ink.b) < 40;
        }
        if (ink_here && empty >= 3) ++bands;
        empty = ink_here ? 0 : empty + 1;
    }
    return bands;
}

// The tree scene through the real player: the sample is in the listing box
// from the first frame, and a tap of the feed on the convert button draws it.
TEST(TreeSceneTest, ATapOnTheConvertButtonDrawsTheSample) {
    testsupport::TempDir dir;
    const auto snaps = dir / "snaps";
    const PlayerRun run =
        runPlayer("--app-dir " + (dir / "app").string() + " --data-root " + (dir / "data").string() +
                  " --scene tree --fast --frames 8 --screen 540x960 --input " + testsupport::sourceDir() +
                  "/app/scenes/tree-input.txt --snapshot-at 3 " + "--snapshot-at 8 --snapshot-dir " + snaps.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto before = ImageCodec::Decode(rendertest::readBytes(snaps / "frame-000003.png"));
    const auto after = ImageCodec::Decode(rendertest::readBytes(snaps / "frame-000008.png"));
    ASSERT_TRUE(before && after);
    ASSERT_EQ(after->width, 540);
    ASSERT_EQ(after->height, 960);

    // Canvas units at 0.75 px: the listing box spans x 7..262, the drawing box
    // x 277..532, both y 292..862; the tips line is centred at y 157.
    const Box listing{7, 292, 262, 862}, drawing{277, 292, 532, 862}, tips{20, 140, 520, 175};
    const Color32 listingInk{0xe8, 0xee, 0xf3, 255}, drawingInk{0xff, 0xe9, 0xa0, 255}, green{0, 255, 0, 255};
    // The sample: 17 lines, the last being "#".
    EXPECT_EQ(textLines(*before, listing, listingInk), 17);
    EXPECT_EQ(textLines(*before, drawing, drawingInk), 0);
    EXPECT_EQ(textLines(*before, tips, green), 0);
    // Its drawing: 11 lines for the first data set, 4 for the second.
    EXPECT_EQ(textLines(*after, drawing, drawingInk), 15);
    EXPECT_EQ(textLines(*after, tips, green), 1);
    EXPECT_TRUE(rendertest::matchesGolden(*after, "tree-converted", {.channel = 24, .differing = 0.01}, "devscenes"));
}

}  // namespace
