// The log viewer: the ring it reads (bounds, cleaning, threads), the rows it
// shows, and the test-mode panel of the Main scene driven through the input
// feed (open gesture, filters, search, scrolling, a line shown whole, export),
// with golden pictures at 360x640 and 540x960 (the canvas scaler makes them
// the 720-unit layout of a phone; software GL keeps the screens small).
#include "startup/LogViewer.h"

#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "util/AppConst.h"
#include "startup/OpenTestTools.h"
#include "util/Util.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Four runs with bytes that are not valid UTF-8, set apart by spaces so that the expected text
// shows how many marks each run turns into.
const std::string kBadUtf8 = "bad \xC3\x28 \xE2\x82 \xED\xA0\x80 \xC0\xAF end";

TEST(LogRingTest, KeepsTheNewestLinesWithinItsBoundsAndCountsTheDropped) {
    LogRing ring(4, 100);
    for (int i = 1; i <= 6; ++i) ring.append(i % 3 ? LogLevel::Info : LogLevel::Error, "line " + std::to_string(i));
    auto snap = ring.snapshot();
    ASSERT_EQ(snap.records.size(), 4u);
    EXPECT_EQ(snap.records.front()->text, "line 3");
    EXPECT_EQ(snap.records.back()->seq, 6u);
    EXPECT_EQ(snap.dropped, 2u);
    EXPECT_EQ(snap.counts[0], 2u);  // 4, 5
    EXPECT_EQ(snap.counts[2], 2u);  // 3, 6

    // The byte budget drops old lines too, but never the newest.
    ring.append(LogLevel::Warning, std::string(90, 'x'));
    snap = ring.snapshot();
    EXPECT_EQ(snap.records.size(), 2u);  // "line 6" and the 90 bytes
    ring.append(LogLevel::Warning, std::string(300, 'y'));
    snap = ring.snapshot();
    // 300 bytes exceed the whole budget, yet the newest line stays, alone and uncut. Without that
    // exception a single long line would leave the ring empty.
    ASSERT_EQ(snap.records.size(), 1u);
    EXPECT_EQ(snap.records[0]->text.size(), 300u);

    const uint64_t before = ring.version();
    ring.clear();
    // A reader that compares versions to see whether to refresh can notice a clear only if
    // clearing moves the version too.
    EXPECT_NE(ring.version(), before);
    EXPECT_TRUE(ring.snapshot().records.empty());
}

TEST(LogRingTest, CleansWhatTheViewerCouldNotShow) {
    const std::string r = "\xEF\xBF\xBD";
    // Carriage return and line feed become one newline, and a tab stays. Other control bytes, and
    // each byte that is not part of valid UTF-8, become one replacement mark apiece. The third
    // input gives its length of 23 because the null inside the literal would otherwise end the
    // string after "nul".
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain 中文 text", "plain 中文 text"},
        {"a\r\nb\tc", "a\nb\tc"},
        {std::string("nul\0bell\x07 esc\x1b[31m del\x7f", 23), "nul" + r + "bell" + r + " esc" + r + "[31m del" + r},
        {kBadUtf8, "bad " + r + "( " + r + r + " " + r + r + r + " " + r + r + " end"},
        {"cut \xE4\xB8", "cut " + r + r},
    };
    for (const auto& c : cases) EXPECT_EQ(LogRing::clean(c.in), c.out) << c.in;
    // A long line is cut on a character boundary with what was cut.
    const std::string cut = LogRing::clean(std::string(10, 'a') + "中文中文", 15);
    // The input has 10 + 4 x 3 = 22 bytes. Under the limit of 15 the first three-byte character
    // fits (13) and the second would not (16), so 13 bytes are kept and 22 - 13 = 9 are reported
    // as cut.
    EXPECT_EQ(cut, "aaaaaaaaaa中 … (9 bytes cut)");
    // The limit covers the kept text only. The extra 32 leave room for the note, which takes 24
    // bytes with a seven-digit count.
    EXPECT_LE(LogRing::clean(std::string(1 << 20, 'z')).size(), LogRing::kMaxLineBytes + 32);
}

TEST(LogRingTest, TakesTheLogFromAnyThread) {
    // The capacity is far above the 4 x 500 lines logged, so a missing record means a lost line
    // and not one pushed out by the bound.
    LogRing ring(100000);
    ring.listen(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) Log::warning("ring thread " + std::to_string(t));
        });
    for (auto& th : threads) th.join();
    // Done only after the joins, so that no thread is still logging when the ring stops listening.
    // The line logged next must not be counted.
    ring.listen(false);
    Log::warning("ring thread after");
    const auto snap = ring.snapshot();
    ASSERT_EQ(snap.records.size(), 2000u);
    // Strictly rising numbers show both that no number was given twice and that the records are
    // stored in the order they were numbered.
    for (size_t i = 1; i < snap.records.size(); ++i) EXPECT_LT(snap.records[i - 1]->seq, snap.records[i]->seq);
}

// buildLogRows() works on a snapshot's records, so filtering leaves the ring itself alone. The
// same text is logged twice as an error and once as a warning to show that collapsing keeps levels
// apart.
TEST(LogRowsTest, FiltersByLevelAndSearchAndCollapsesAtTheNewestPlace) {
    LogRing ring;
    ring.append(LogLevel::Info, "Loading bundle city");
    ring.append(LogLevel::Error, "socket closed");
    ring.append(LogLevel::Info, "下载 bundle 失败");
    ring.append(LogLevel::Error, "socket closed");
    ring.append(LogLevel::Warning, "socket closed");
    ring.append(LogLevel::Info, "tick");
    const auto records = ring.snapshot().records;
    auto texts = [&](const LogRowFilter& f) {
        std::vector<std::string> out;
        for (const auto& row : buildLogRows(records, f))
            out.push_back((row.count > 1 ? std::to_string(row.count) + "x " : "") + row.record->text);
        return out;
    };
    using List = std::vector<std::string>;
    LogRowFilter f;
    EXPECT_EQ(texts(f).size(), 6u);
    // The three flags stand for info, warning and error, in that order.
    f.levels = {false, false, true};
    EXPECT_EQ(texts(f), (List{"socket closed", "socket closed"}));
    f.collapse = true;
    EXPECT_EQ(texts(f), (List{"2x socket closed"}));
    f = {};
    f.collapse = true;  // one row per level and text, where it last came
    EXPECT_EQ(texts(f), (List{"Loading bundle city", "下载 bundle 失败", "2x socket closed", "socket closed", "tick"}));
    f = {};
    // Upper case finds lower-case text, so the search ignores case for Latin letters.
    f.search = "BUNDLE";
    EXPECT_EQ(texts(f), (List{"Loading bundle city", "下载 bundle 失败"}));
    f.search = "失败";
    EXPECT_EQ(texts(f), (List{"下载 bundle 失败"}));
}

// The Main scene's test-mode object alone, on a small headless screen.
class TestPanelTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // AppConst and testMode are static and outlive a test, so they are put back before the
        // engine opens and the scene reads them.
        GameWork::AppConst::ResetDefaults();
        OpenTestTools::testMode = 0;
        // A constant reading of 96 MiB keeps the real memory use of the test process, which
        // differs from run to run, out of the viewer.
        LogViewer::setMemoryReader([] { return size_t(96) << 20; });
        open(360, 640);
        // Parts of the error messages that the tests and logSample() log on purpose.
        for (const char* line : {"disk full at block", "资源更新失败", "NullReferenceException"}) allowError(line);
    }
    void TearDown() override {
        // The reader is global too, so it must not stay installed for later tests. The same goes
        // for OpenDebugTools, which several tests switch on.
        LogViewer::setMemoryReader(nullptr);
        EngineTest::TearDown();
        GameWork::AppConst::ResetDefaults();
    }
    void open(int w, int h) {
        // A fixed step makes engine time a matter of counting frames: three frames are 0.05 s,
        // which the hidden gesture's arithmetic relies on.
        startEngine({.step = 1.0 / 60});
        engine().screen().width = w;
        engine().screen().height = h;
        Renderer& r = Renderer::instance();
        r.open({RenderBackend::Headless, w, h});
        ASSERT_TRUE(r.available()) << r.lastError();
        // The size is given to the engine's screen and to the renderer alike; the two have to
        // agree for touch positions to match what is drawn.
        r.setScreenSize(w, h);
        r.attach(engine());
    }
    void load() {
        std::ifstream in(testsupport::sourceDir() + "/app/scenes/Main.json");
        nlohmann::json scene = nlohmann::json::parse(in);
        nlohmann::json only = {{"objects", nlohmann::json::array()}};
        for (auto& o : scene["objects"])
            if (o["name"] == "TestTools") only["objects"].push_back(o);
        // Stops the test if the scene file no longer has exactly one object of this name, since
        // find() starts from it.
        ASSERT_EQ(only["objects"].size(), 1u);
        engine().instantiateSceneData(only);
        // Lines logged while the scene was set up are thrown away, so tests can expect exact row
        // counts. The frames that follow let the new objects start and be laid out.
        LogRing::global().clear();
        frames(2);
    }
    // Walks down from TestTools and also reaches inactive children, such as the closed panel.
    // Gives null for a path that does not exist, but TestTools itself must be there, so load()
    // comes first.
    GameObject* find(const std::string& path) {
        Transform* t = GameObject::Find("TestTools")->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    LogViewer* viewer() { return find("Reporter")->GetComponent<LogViewer>(); }
    // The centre of an object on the screen (the overlay's world units are pixels).
    Vector2 at(const std::string& path) {
        // EXPECT_TRUE only records the failure and goes on, hence the early return before the null
        // pointer is used.
        GameObject* go = find(path);
        EXPECT_TRUE(go) << path;
        if (!go) return {};
        const Rect r = rectTransformOf(go)->worldBounds();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    // Feed lines name absolute frame numbers, so callers count from Time::frameCount() + 1; a
    // frame already past would be too late.
    void input(const std::string& lines) {
        std::string error;
        auto feed = InputFeed::parse(lines, "feed", error);
        ASSERT_TRUE(feed) << error;
        engine().setInputFeed(std::move(*feed));
    }
    static std::string xy(Vector2 p) { return std::to_string(int(p.x)) + " " + std::to_string(int(p.y)); }
    void tap(Vector2 p) {
        // With frame 2 just done, the finger goes down in frame 3 and up in frame 4, and the third
        // frame run, 5, lets the effects show.
        const int64_t f = Time::frameCount() + 1;
        input(std::to_string(f) + " touch 0 began " + xy(p) + "\n" + std::to_string(f + 1) + " touch 0 ended " + xy(p));
        frames(3);
    }
    // A finger moving by dy pixels in steps of 10.
    void drag(Vector2 from, float dy) {
        int64_t f = Time::frameCount() + 1;
        std::string lines = std::to_string(f) + " touch 0 began " + xy(from) + "\n";
        // A drag of 170 pixels gives 17 moves. With the touch and the release that fills 19
        // frames, and steps + 3 = 20 are run. Use multiples of 10 for dy, or the remainder is
        // covered in one jump at the release.
        const int steps = int(std::abs(dy) / 10);
        for (int i = 1; i <= steps; ++i)
            lines +=
                std::to_string(++f) + " touch 0 moved " + xy({from.x, from.y + (dy > 0 ? 10.0f : -10.0f) * i}) + "\n";
        lines += std::to_string(++f) + " touch 0 ended " + xy({from.x, from.y + dy}) + "\n";
        input(lines);
        frames(steps + 3);
    }
    void wheel(float delta, Vector2 over) {
        const int64_t f = Time::frameCount() + 1;
        // The pointer is moved one frame ahead of the wheel, so that it is already over the target
        // when the wheel turns. The delta is cut to a whole number.
        input(std::to_string(f) + " mouse move " + xy(over) + "\n" + std::to_string(f + 1) + " wheel " +
              std::to_string(int(delta)));
        frames(3);
    }
    // Lists the rows that pass the filter, oldest first, including those scrolled out of sight.
    std::vector<std::string> shownTexts() {
        std::vector<std::string> out;
        for (const auto& row : viewer()->rows()) out.push_back(row.record->text);
        return out;
    }
};

TEST_F(TestPanelTest, TheHiddenGestureOpensThePanelAndItsButtonsSwitchTheModes) {
    load();
    GameObject* test = find("Test");
    GameObject* reporter = find("Reporter");
    EXPECT_FALSE(test->activeSelf());
    EXPECT_FALSE(reporter->activeSelf());
    EXPECT_FALSE(viewer()->built());  // never shown: nothing built

    // Each tap adds 0.35 s and three frames take 0.05 s off: the tenth tap passes 3.0.
    const Vector2 corner = at("BtnOpen");
    // Nine taps leave about 9 x 0.30 = 2.7 s, still short of the threshold; the tenth can lift
    // that to 3.05.
    for (int i = 0; i < 9; ++i) tap(corner);
    EXPECT_FALSE(test->activeSelf());
    tap(corner);
    EXPECT_TRUE(test->activeSelf());
    EXPECT_TRUE(reporter->activeSelf());
    EXPECT_TRUE(viewer()->built());
    // The stored mode follows the buttons: 1 once the panel is open, 2 with the white list on, 0
    // after closing.
    EXPECT_EQ(engine().settings().GetInt("TestMode"), 1);
    Text* label = find("Test/BtnOpenWrite/Text")->GetComponent<Text>();
    EXPECT_EQ(label->text, "开启白名单");
    EXPECT_EQ(find("Test/BtnClose/Text")->GetComponent<Text>()->text, "关闭测试模式");

    tap(at("Test/BtnOpenWrite"));
    EXPECT_EQ(label->text, "<color=#FF0000>白名单已开启</color>");
    EXPECT_EQ(engine().settings().GetInt("TestMode"), 2);
    EXPECT_TRUE(OpenTestTools::IsOpenWrite());

    tap(at("Test/BtnClose"));
    EXPECT_FALSE(test->activeSelf());
    EXPECT_FALSE(reporter->activeSelf());
    EXPECT_EQ(engine().settings().GetInt("TestMode"), 0);
}

TEST_F(TestPanelTest, CostsNothingWhileHidden) {
    load();
    LogViewer* v = viewer();
    // Counted after load(), so that anything the hidden viewer adds to the canvas later shows up
    // as a difference.
    const size_t graphics = Canvas::activeCanvases().front()->entries().size();
    for (int i = 0; i < 300; ++i) {
        Log::info("hidden line " + std::to_string(i));
        // The comparison converts to 1 or 0, so one frame runs for every thirty lines, ten in all.
        frames(i % 30 == 0);
    }
    EXPECT_FALSE(v->built());
    EXPECT_EQ(v->rowBuilds(), 0u);
    EXPECT_EQ(Canvas::activeCanvases().front()->entries().size(), graphics);
    EXPECT_EQ(LogRing::global().snapshot().records.size(), 300u);  // the ring still took every line

    find("Reporter")->SetActive(true);
    frames(2);
    EXPECT_TRUE(v->built());
    // The rows are made from the ring when the viewer is first shown, so lines logged while it was
    // hidden are not lost.
    EXPECT_EQ(v->rows().size(), 300u);
    const uint64_t builds = v->rowBuilds();
    find("Reporter")->SetActive(false);
    for (int i = 0; i < 50; ++i) {
        Log::info("hidden again");
        frames(1);
    }
    // Hiding a viewer that is already built must stop the row building as well, even with a new
    // line in each frame.
    EXPECT_EQ(v->rowBuilds(), builds);
}

TEST_F(TestPanelTest, FiltersSearchesScrollsShowsALineAndExports) {
    GameWork::AppConst::OpenDebugTools = true;  // shown from the start, the panel stays closed
    load();
    EXPECT_TRUE(find("Reporter")->activeSelf());
    EXPECT_FALSE(find("Test")->activeSelf());
    for (int i = 0; i < 120; ++i) {
        // Of each ten lines one is an error and one a warning, which makes 12 errors, 12 warnings
        // and 96 infos.
        if (i % 10 == 3) Log::error("disk full at block " + std::to_string(i));
        else if (i % 10 == 7) Log::warning("slow frame " + std::to_string(i));
        else Log::info("tick " + std::to_string(i));
    }
    frames(2);
    LogViewer* v = viewer();
    ASSERT_EQ(v->rows().size(), 120u);
    const int visible = v->visibleRowCount();
    EXPECT_GT(visible, 20);
    EXPECT_TRUE(v->following());
    EXPECT_FLOAT_EQ(v->topRow(), 120.0f - visible);  // newest at the bottom
    EXPECT_EQ(find("Reporter/Levels/Error/Text")->GetComponent<Text>()->text, "Error 12");

    // Dragging down brings older lines; the list stops following and stays put as lines arrive.
    const Vector2 list = at("Reporter/List");
    drag(list, -170);  // 170 px at scale 0.5: ten rows
    EXPECT_FALSE(v->following());
    EXPECT_FALSE(v->detail());  // a drag is no tap
    EXPECT_NEAR(v->topRow(), 110.0f - visible, 0.01f);
    const float top = v->topRow();
    Log::info("a new line");
    frames(1);
    // There are 121 rows now, but a list that is not following keeps its place, so the line being
    // read does not move.
    EXPECT_NEAR(v->topRow(), top, 0.01f);
    wheel(1, list);  // up three rows
    EXPECT_NEAR(v->topRow(), top - 3, 0.01f);
    // Far more than the rows that remain: the position stops at the last full page, 121 - visible,
    // and reaching it turns following back on.
    wheel(-100, list);  // down to the end: following again
    EXPECT_TRUE(v->following());
    EXPECT_FLOAT_EQ(v->topRow(), 121.0f - visible);

    // Errors only, then a search among them.
    tap(at("Reporter/Levels/Info"));
    tap(at("Reporter/Levels/Warning"));
    EXPECT_EQ(v->rows().size(), 12u);
    tap(at("Reporter/Tools/Search"));
    // Checked before text is added, so that the test proves the tap itself gave the field its
    // focus.
    ASSERT_TRUE(v->searchField()->isFocused());
    v->searchField()->AppendText("BLOCK 1");
    frames(1);
    // The errors carry the numbers 3, 13, 23 and so on up to 113; only 13, 103 and 113 begin with
    // a 1.
    EXPECT_EQ(shownTexts(),
              (std::vector<std::string>{"disk full at block 13", "disk full at block 103", "disk full at block 113"}));

    // A tap on a row shows it whole; Close goes back.
    Vector2 firstRow = at("Reporter/List");
    const Rect listRect = rectTransformOf(find("Reporter/List"))->worldBounds();
    // The y axis points up, so the top edge is y + height. Ten rows took 170 pixels above, so a
    // row is 17 high and 5 below the edge falls within the first.
    firstRow.y = listRect.y + listRect.height - 5;
    tap(firstRow);
    ASSERT_TRUE(v->detail());
    EXPECT_EQ(v->detail()->text, "disk full at block 13");
    tap(at("Reporter/Detail/Close"));
    EXPECT_FALSE(v->detail());

    // Export writes the whole ring, whatever the filter, and says where.
    tap(at("Reporter/Tools/Export"));
    std::string path;
    // The prefix is 16 characters long, and the path runs from there to the " (" that follows it.
    // If several exports were logged, the last one counts.
    for (const auto& line : log_.lines(LogLevel::Info))
        if (line.rfind("Log exported to ", 0) == 0) path = line.substr(16, line.find(" (") - 16);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::path(path).parent_path(),
              std::filesystem::path(GameWork::Util::DataPath()).parent_path());
    const std::string text = testsupport::readFile(path);
    // Info and warning lines are hidden by the filter at this point, so finding them proves that
    // the export reads the ring and not the rows.
    EXPECT_NE(text.find("[info] tick 0\n"), std::string::npos);
    EXPECT_NE(text.find("[error] disk full at block 113\n"), std::string::npos);
    EXPECT_NE(text.find("[warning] slow frame 117\n"), std::string::npos);
}

TEST_F(TestPanelTest, ExportIntoAnUnwritableFolderSaysSo) {
    GameWork::AppConst::OpenDebugTools = true;
    load();
    // A file where the data folder should be.
    std::filesystem::remove_all(GameWork::Util::DataPath());
    // The folder is removed first because its name has to be free for the file. If DataPath() ends
    // in a slash, parent_path() only drops that slash. A plain file in the way stops the export
    // for whichever user runs the test, while permission bits would not stop root.
    testsupport::writeFile(std::filesystem::path(GameWork::Util::DataPath()).parent_path(), "x");
    EXPECT_EQ(viewer()->Export(), "");
    EXPECT_TRUE(expectedError("Log export failed: cannot write "));
}

TEST_F(TestPanelTest, AHugeHostileLineStaysBoundedInTheRowAndTheWholeView) {
    GameWork::AppConst::OpenDebugTools = true;
    load();
    std::string line = "server says: " + std::string(1 << 20, 'x');
    // All three positions lie behind the 13 characters of the prefix and near the start, in the
    // part that survives the cut.
    line[20] = '\0';
    line[30] = '\x1b';
    line[40] = '\xff';
    Log::setConsole(false);  // a megabyte on the test's output helps nobody
    Log::info(line);
    Log::setConsole(true);
    frames(2);
    LogViewer* v = viewer();
    ASSERT_EQ(v->rows().size(), 1u);
    const LogRecordPtr record = v->rows()[0].record;
    EXPECT_LE(record->text.size(), LogRing::kMaxLineBytes + 32);
    EXPECT_EQ(record->text.find('\0'), std::string::npos);
    Text* row = find("Reporter/List/Rows/Row")->GetComponent<Text>();
    // The row's limit is in characters and the size in bytes. A replacement mark takes three
    // bytes, hence the factor; the 8 leave room for an ending.
    EXPECT_LE(row->text.size(), LogViewer::kRowChars * 3 + 8);
    v->showDetail(record);
    frames(2);
    EXPECT_LE(find("Reporter/Detail/Viewport/Content")->GetComponent<Text>()->text.size(),
              LogViewer::kDetailBytes + 40);
}

// Both golden pictures are drawn from these lines, so changing a text or the order means new
// pictures. The set covers a repeated warning, broken bytes, a line too wide for its row, a stack
// trace of several lines and markup that must not take effect.
void logSample() {
    Log::info("Renderer: llvmpipe (headless)");
    Log::info("热更资源版本20200712");
    Log::info("本地资源版本20200711");
    for (int i = 0; i < 3; ++i) Log::warning("slow frame: 48 ms");
    Log::error("资源更新失败，请检查网络！ (download of files.txt: connection refused)");
    Log::info(kBadUtf8 + " and a bell \x07 in it");
    Log::info("a long line " + std::string(400, '=') + " that the row cuts");
    Log::error(
        "NullReferenceException: Object reference not set to an instance of an object\n"
        "  at HotFix_Project.GameEnter.Update () [0x00012] in GameEnter.cs:41\n"
        "  at HotFix_Project.Town.Refresh (System.Int32 day) [0x00000] in Town.cs:118");
    Log::info("<color=#00ff00>markup is shown as it is</color>");
}

TEST_F(TestPanelTest, GoldenListAt360x640) {
    GameWork::AppConst::OpenDebugTools = true;
    load();
    logSample();
    viewer()->setCollapse(true);
    // Forty frames are two thirds of a second of engine time, enough for the layout to settle
    // before the picture is taken.
    frames(40);
    EXPECT_TRUE(rendertest::matchesGolden(Renderer::instance().ReadImage(nullptr), "log-viewer-360", {}, "startup"));
}

TEST_F(TestPanelTest, GoldenStackTraceShownWholeAt540x960) {
    // Replaces the 360x640 screen from SetUp(). It has to come before load(), because it starts
    // the engine anew.
    open(540, 960);
    GameWork::AppConst::OpenDebugTools = true;
    load();
    logSample();
    frames(2);
    LogViewer* v = viewer();
    for (const auto& row : v->rows())
        if (row.record->text.rfind("NullReference", 0) == 0) v->showDetail(row.record);
    // Without this check, a trace that was not found would show up only as a puzzling picture
    // difference.
    ASSERT_TRUE(v->detail());
    frames(40);
    EXPECT_TRUE(
        rendertest::matchesGolden(Renderer::instance().ReadImage(nullptr), "log-viewer-540-detail", {}, "startup"));
}

}  // namespace
