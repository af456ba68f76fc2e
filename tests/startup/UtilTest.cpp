#include <cstdlib>
#include <filesystem>

#include "engine/platform/Application.h"
#include "util/AppConst.h"
#include "startup/ResourceList.h"
#include "util/Util.h"
#include "tests/support/ShellTest.h"

using namespace engine;
using namespace GameWork;

namespace {

// The MD5 of zero bytes, expected for an empty text and an empty file alike; a file that cannot be
// read gives an empty string instead.
constexpr const char* kEmptyMd5 = "d41d8cd98f00b204e9800998ecf8427e";

class UtilTest : public testsupport::ShellTest {
protected:
    void on(RuntimePlatform platform,
            std::optional<NetworkReachability> reach = NetworkReachability::ReachableViaLocalAreaNetwork) {
        testsupport::EngineConfig config;
        config.platform = platform;
        config.reachability = reach;
        startEngine(config);
    }
    std::string app() const { return (dir_ / "app").string(); }
    std::string data() const { return (dir_ / "data").string(); }
};

TEST_F(UtilTest, DataPathForEachModeAndPlatform) {
    struct Row {
        bool debug;
        RuntimePlatform platform;
        std::string expected;
    };
    // In debug mode the data path is the packaged content itself, otherwise a writable folder. The
    // double slashes on Android and iPhone are part of the expected result: a slash is added to a
    // content path that already ends in one.
    const std::vector<Row> rows = {
        {true, RuntimePlatform::Android, "jar:file://" + app() + "!/assets//"},
        {true, RuntimePlatform::IPhonePlayer, app() + "/Raw//"},
        {true, RuntimePlatform::LinuxPlayer, app() + "/StreamingAssets/"},
        {true, RuntimePlatform::WindowsEditor, app() + "/StreamingAssets/"},
        {false, RuntimePlatform::Android, data() + "/norhaven/"},
        {false, RuntimePlatform::IPhonePlayer, data() + "/norhaven/"},
        {false, RuntimePlatform::OSXEditor, dir_.str() + "/norhaven/"},
        {false, RuntimePlatform::WindowsPlayer, "c:/norhaven/"},
        {false, RuntimePlatform::WindowsEditor, "c:/norhaven/"},
        {false, RuntimePlatform::LinuxPlayer, data() + "/norhaven/"},
    };
    for (const Row& row : rows) {
        on(row.platform);
        AppConst::DebugMode = row.debug;
        EXPECT_EQ(Util::DataPath(), row.expected) << PlatformProfile::of(row.platform).name << " debug=" << row.debug;
    }
}

TEST_F(UtilTest, ContentAndRelativePaths) {
    on(RuntimePlatform::Android);
    EXPECT_EQ(Util::AppContentPath(), "jar:file://" + app() + "!/assets/");
    EXPECT_EQ(Util::GetRelativePath(), "file:///" + data() + "/norhaven/");
    on(RuntimePlatform::LinuxPlayer);
    EXPECT_EQ(Util::AppContentPath(), app() + "/StreamingAssets/");
    EXPECT_EQ(Util::GetRelativePath(), "file://" + app() + "/StreamingAssets/");
    on(RuntimePlatform::OSXEditor);
    EXPECT_EQ(Util::GetRelativePath(),
              "file://" + std::filesystem::current_path().string() + "/Assets/StreamingAssets/");
}

TEST_F(UtilTest, Md5OfTextsAndFiles) {
    EXPECT_EQ(Util::md5(""), kEmptyMd5);
    EXPECT_EQ(Util::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The character and its three UTF-8 bytes must hash alike, so the text is not converted to
    // another encoding first.
    EXPECT_EQ(Util::md5("雪"), Util::md5("\xE9\x9B\xAA")) << "UTF-8 bytes";
    testsupport::writeFile(dir_ / "empty", "");
    EXPECT_EQ(Util::md5file((dir_ / "empty").string()), kEmptyMd5);
    testsupport::writeFile(dir_ / "abc", "abc");
    EXPECT_EQ(Util::md5file((dir_ / "abc").string()), Util::md5("abc"));

    // Failure is reported by an empty result and a log line, not by an exception. The count is
    // taken before the folder is tried, which adds a second line.
    EXPECT_EQ(Util::md5file((dir_ / "missing").string()), "");
    EXPECT_EQ(log_.count(LogLevel::Error, "error:md5file() fail,"), 1u);
    EXPECT_EQ(Util::md5file(dir_.str()), "") << "a folder is not a file";
    EXPECT_TRUE(expectedError("error:md5file() fail,No such file or directory: " + (dir_ / "missing").string()));
    EXPECT_TRUE(expectedError("error:md5file() fail,Is a directory: " + dir_.str()));
}

TEST_F(UtilTest, VerifyFileComparesAFileWithItsEntry) {
    testsupport::writeFile(dir_ / "abc", "abc");
    struct Row {
        std::string file;
        std::string listed;
        bool matches;
        std::string digest;
    };
    const std::string abc = "900150983cd24fb0d6963f7d28e17f72";
    const std::vector<Row> rows = {
        {"abc", abc, true, abc},
        {"abc", "900150983CD24FB0D6963F7D28E17F72", true, abc},
        {"abc", kEmptyMd5, false, abc},
        {"missing", abc, false, ""},
    };
    for (const Row& row : rows) {
        const std::string path = (dir_ / row.file).string();
        const ResourceEntry entry{row.file, row.listed, 1};
        const FileCheck check = VerifyFile(path, entry);
        EXPECT_EQ(check.matches, row.matches) << row.file << " " << row.listed;
        EXPECT_EQ(check.digest, row.digest) << row.file << " " << row.listed;
    }
    EXPECT_TRUE(expectedError("error:md5file() fail,No such file or directory: " + (dir_ / "missing").string()));
}

TEST_F(UtilTest, NetworkStateCodes) {
    struct Row {
        std::optional<NetworkReachability> reach;
        int code;
        bool available, wifi;
    };
    // Code 1 means no network, 2 local network and 3 carrier data. Codes 2 and 3 both count as
    // available, but just 2 as wifi.
    for (const Row& row : {Row{NetworkReachability::NotReachable, 1, false, false},
                           Row{NetworkReachability::ReachableViaLocalAreaNetwork, 2, true, true},
                           Row{NetworkReachability::ReachableViaCarrierDataNetwork, 3, true, false}}) {
        on(RuntimePlatform::Android, row.reach);
        EXPECT_EQ(Util::CheckNetWork(), row.code);
        EXPECT_EQ(Util::NetAvailable(), row.available);
        EXPECT_EQ(Util::IsWifi(), row.wifi);
    }
}

// Outside the editor the result is 0 even with nothing on disk. In the editor the files are added
// step by step: -1 until files.txt exists, then -2 until the Generate folder has a file, then 0.
TEST_F(UtilTest, CheckRuntimeFileOnlyChecksInTheEditor) {
    on(RuntimePlatform::LinuxPlayer);
    EXPECT_EQ(Util::CheckRuntimeFile(), 0);
    on(RuntimePlatform::WindowsEditor);
    EXPECT_EQ(Util::CheckRuntimeFile(), -1);
    testsupport::writeFile(dir_ / "app" / "StreamingAssets" / "other.txt", "x");
    EXPECT_EQ(Util::CheckRuntimeFile(), -1) << "files but no files.txt";
    testsupport::writeFile(dir_ / "app" / "StreamingAssets" / "files.txt", "1|v|");
    EXPECT_EQ(Util::CheckRuntimeFile(), -2);
    testsupport::writeFile(dir_ / "app" / "norhaven" / "ToLua" / "Source" / "Generate" / "a.cs", "x");
    EXPECT_EQ(Util::CheckRuntimeFile(), 0);
}

TEST_F(UtilTest, GetTimeIsUtcWhateverTheTimeZone) {
    const int64_t before = Util::GetTime();
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::tzset();
    const int64_t shanghai = Util::GetTime();
    ::setenv("TZ", "America/Los_Angeles", 1);
    ::tzset();
    const int64_t la = Util::GetTime();
    ::unsetenv("TZ");
    ::tzset();
    // The values are milliseconds, so 1000 allows one second between calls. A local clock in
    // Shanghai would be ahead of UTC by 8 h, or 28800000.
    EXPECT_LT(shanghai - before, 1000);
    EXPECT_LT(la - shanghai, 1000);
    // The lower bound also fixes the unit, as a count in seconds would be about a thousand times
    // smaller.
    EXPECT_GT(before, int64_t{1700000000000});
}

TEST_F(UtilTest, GetFileTextHonoursAByteOrderMark) {
    testsupport::writeFile(dir_ / "utf8",
                           "\xEF\xBB\xBF"
                           "snow");
    testsupport::writeFile(dir_ / "utf16", std::string("\xFF\xFE"
                                                       "s\0n\0",
                                                       6));
    EXPECT_EQ(Util::GetFileText((dir_ / "utf8").string()), "snow");
    EXPECT_EQ(Util::GetFileText((dir_ / "utf16").string()), "sn");
}

// True selects portrait, which on the desktop becomes a 540 x 960 window; on Android, false turns
// the screen to landscape instead of sizing a window.
TEST_F(UtilTest, ScreenOrientationAtStart) {
    on(RuntimePlatform::WindowsPlayer);
    Util::SetScreenOrientation(true);
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 960);
    EXPECT_FALSE(Screen::fullScreen());
    on(RuntimePlatform::Android);
    Util::SetScreenOrientation(false);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
}

TEST_F(UtilTest, WebUrlFollowsTheSwitches) {
    AppConst::UpdateServerAddress = "http://updates.example:8080/";
    EXPECT_EQ(AppConst::WebUrl(), "http://updates.example:8080/norhavn/hotfix/toupdate/android/");
    AppConst::WebResState = 1;
    EXPECT_EQ(AppConst::WebUrl(), "http://updates.example:8080/norhavn/hotfix/iptest/android/");
    // WebResState is still 1 here, so the "test" folder shows that the debug switch takes
    // precedence over it.
    AppConst::OpenDebugTools = true;
    EXPECT_EQ(AppConst::WebUrl(), "http://updates.example:8080/norhavn/hotfix/test/android/");
    // The version file lies above the resource folders, so neither switch nor platform appears in
    // its address.
    EXPECT_EQ(AppConst::ServerVersionAddress(), "http://updates.example:8080/norhavn/hotfix/unity-app-force-update");
    on(RuntimePlatform::OSXEditor);
    EXPECT_EQ(AppConst::Platform(), "MacOSEditor");
    on(RuntimePlatform::LinuxPlayer);
    EXPECT_EQ(AppConst::Platform(), "Unknow");
    // The address is static and would otherwise carry over into whatever runs next in the same
    // process.
    AppConst::UpdateServerAddress = "http://127.0.0.1:8080/";
}

}  // namespace
