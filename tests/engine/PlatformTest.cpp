/*
 * Exercises the platform services against a real engine run: settings files, work handed to the
 * main thread, platform profiles, device calls, shared libraries and web requests. The fixture
 * supplies a working folder, a captured log and a running engine, which a test can replace by
 * calling startEngine again. Frames advance only when a test calls frames, so a test can look at
 * the state before and after one. Web requests go through the load helper, which blocks until the
 * request has finished.
 */
#include <thread>

#include <zip.h>

#include "engine/platform/Application.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/SharedLibrary.h"
#include "engine/tasks/MainThread.h"
#include "engine/web/WebRequest.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class PlatformTest : public testsupport::EngineTest {};

TEST_F(PlatformTest, SettingsPersistAcrossRunsWithTypedDefaults) {
    const std::string path = (dir_ / "prefs" / "settings.json").string();
    {
        // The first store is gone before the second one opens, so the values checked below can
        // only have come from the file.
        SettingsStore s(path);
        EXPECT_EQ(s.GetInt("missing", 7), 7);
        s.SetInt("AppVersion", 20200711);
        s.SetFloat("Volume", 1.0f);
        s.SetString("Name", "雪原");
        ASSERT_TRUE(s.Save());
    }
    SettingsStore again(path);
    EXPECT_EQ(again.GetInt("AppVersion"), 20200711);
    EXPECT_FLOAT_EQ(again.GetFloat("Volume"), 1.0f);
    EXPECT_EQ(again.GetString("Name"), "雪原");
    // The key exists but holds a number, so asking for text gives the fallback and no conversion.
    EXPECT_EQ(again.GetString("AppVersion", "none"), "none") << "types stay apart";
    again.DeleteKey("Name");
    EXPECT_FALSE(again.HasKey("Name"));
}

TEST_F(PlatformTest, DamagedSettingsFileReadsAsEmptyWithAWarning) {
    // Broken JSON, valid JSON that is not an object, and an empty file each give one warning,
    // hence the count of 3.
    for (const char* content : {"{not json", "[1, 2]", ""}) {
        testsupport::writeFile(dir_ / "bad.json", content);
        SettingsStore s((dir_ / "bad.json").string());
        EXPECT_FALSE(s.HasKey("AppVersion"));
    }
    EXPECT_EQ(log_.count(LogLevel::Warning, "is damaged and reads as empty"), 3u);
}

TEST_F(PlatformTest, TheEngineSavesItsSettingsAtExit) {
    engine().settings().SetInt("TestMode", 1);
    // Destroying the engine is what triggers the save, so engine() must not be used after this
    // line.
    engine_.reset();
    EXPECT_EQ(SettingsStore((dir_ / "settings.json").string()).GetInt("TestMode"), 1);
}

TEST_F(PlatformTest, WorkPostedFromOtherThreadsRunsInTheNextFrame) {
    std::vector<int> seen;
    std::thread worker([&] {
        // Each posted function takes i by value but seen by reference. Only the frame on the
        // test's thread runs them, after the join, so the vector needs no lock.
        for (int i = 0; i < 3; ++i) MainThread::post([&seen, i] { seen.push_back(i); });
    });
    worker.join();
    EXPECT_TRUE(seen.empty());
    frames(1);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

TEST_F(PlatformTest, ProfilesGivePathsAndFlags) {
    struct Row {
        RuntimePlatform platform;
        bool mobile, editor;
        std::string assets;
    };
    const std::string app = (dir_ / "app").string();
    for (const Row& row : {Row{RuntimePlatform::Android, true, false, "jar:file://" + app + "!/assets"},
                           Row{RuntimePlatform::IPhonePlayer, true, false, app + "/Raw"},
                           Row{RuntimePlatform::WindowsEditor, false, true, app + "/StreamingAssets"},
                           Row{RuntimePlatform::LinuxPlayer, false, false, app + "/StreamingAssets"}}) {
        testsupport::EngineConfig config;
        config.platform = row.platform;
        // Restarts the engine for each row, because the platform is part of the start
        // configuration.
        startEngine(config);
        EXPECT_EQ(Application::isMobilePlatform(), row.mobile);
        EXPECT_EQ(Application::isEditor(), row.editor);
        EXPECT_EQ(Application::streamingAssetsPath(), row.assets);
    }
    EXPECT_TRUE(PlatformProfile::byName("macos-editor"));
    EXPECT_FALSE(PlatformProfile::byName("amiga"));
}

TEST_F(PlatformTest, QuitAndOpenUrlAreRecordedAndLogged) {
    Application::OpenURL("https://store.example/app");
    Application::Quit();
    EXPECT_TRUE(engine().quitRequested());
    EXPECT_EQ(engine().openedUrls(), (std::vector<std::string>{"https://store.example/app"}));
    EXPECT_TRUE(log_.contains("Application.OpenURL: https://store.example/app"));
}

TEST_F(PlatformTest, VibrateIsCountedPerRunAndScreenTurnsWithOrientation) {
    Handheld::Vibrate();
    Handheld::Vibrate();
    EXPECT_EQ(Handheld::vibrationCount(), 2);
    EXPECT_EQ(log_.count(LogLevel::Info, "Handheld.Vibrate"), 2u);
    EXPECT_TRUE(Application::commandLineArgs().empty());
    // The vibration count belongs to a run, so the restart clears the 2 counted above.
    startEngine({});
    EXPECT_EQ(Handheld::vibrationCount(), 0) << "a new run starts at 0";

    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
    Screen::setOrientation(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::height(), 1080);
    EXPECT_FALSE(Application::isMobilePlatform());
    startEngine({.platform = RuntimePlatform::Android});
    EXPECT_TRUE(Application::isMobilePlatform());
}

// Fetches a URL and returns its text. When error is given it is overwritten on every call, so one
// string can serve several requests in a row.
std::string load(const std::string& url, std::string* error = nullptr) {
    auto request = WebRequest::Get(url);
    request->wait();
    EXPECT_TRUE(request->isDone());
    if (error) *error = request->error();
    return request->text();
}

// A library opened at run time says which library or which functions it lacks.
TEST_F(PlatformTest, ASharedLibraryNamesWhatCannotBeHad) {
    std::string error;
    engine::SharedLibrary missing;
    EXPECT_FALSE(missing.open("libnh-no-such-library.so.7", error));
    EXPECT_NE(error.find("libnh-no-such-library.so.7 could not be loaded"), std::string::npos) << error;

    engine::SharedLibrary libm;
    // Asserts because the bindings below need an open library. The name is that of the C maths
    // library on Linux with glibc.
    ASSERT_TRUE(libm.open("libm.so.6", error)) << error;
    double (*cosine)(double) = nullptr;
    void (*absent)() = nullptr;
    libm.bind(cosine, "cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_TRUE(libm.complete(error));
    // A failed bind leaves the pointer null and reports nothing itself; complete turns false
    // afterwards and names the function.
    libm.bind(absent, "nh_not_in_libm");
    EXPECT_EQ(absent, nullptr);
    EXPECT_FALSE(libm.complete(error));
    EXPECT_EQ(error, "libm.so.6 lacks nh_not_in_libm");
}

TEST_F(PlatformTest, WebLoaderReadsFilesArchivesAndFoldersStandingForThem) {
    testsupport::writeFile(dir_ / "pkg" / "assets" / "files.txt", "folder");
    const std::string root = dir_.str();
    EXPECT_EQ(load("file://" + root + "/pkg/assets/files.txt"), "folder");
    EXPECT_EQ(load("file:///" + root + "//pkg/assets//files.txt"), "folder") << "doubled slashes";
    // Here a plain folder stands where the archive would be: the part before the exclamation mark
    // names it, the rest is the path inside.
    EXPECT_EQ(load("jar:file://" + root + "/pkg!/assets/files.txt"), "folder");

    const std::string apk = root + "/game.apk";
    int code = 0;
    zip_t* zip = zip_open(apk.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr);
    static const char content[] = "zipped";
    // The final 0 tells libzip not to free the buffer, which must stay valid until zip_close reads
    // it; a static array does. The size leaves out the terminating NUL.
    zip_source_t* src = zip_source_buffer(zip, content, sizeof content - 1, 0);
    ASSERT_GE(zip_file_add(zip, "assets/files.txt", src, ZIP_FL_OVERWRITE), 0);
    // The archive is written to disk on close, so it cannot be loaded before this.
    ASSERT_EQ(zip_close(zip), 0);
    EXPECT_EQ(load("jar:file://" + apk + "!/assets/files.txt"), "zipped");

    std::string error;
    EXPECT_EQ(load("jar:file://" + apk + "!/assets/missing.txt", &error), "");
    EXPECT_NE(error.find("Couldn't find assets/missing.txt"), std::string::npos);
    load("file://" + root + "/nothing-here", &error);
    EXPECT_NE(error.find("Couldn't open file"), std::string::npos);
    load("gopher://x", &error);
    EXPECT_NE(error.find("unsupported URL"), std::string::npos);
    // Nothing is expected to listen on this loopback port, so the request fails without a network.
    // Only the presence of an error is checked, not its wording.
    load("http://127.0.0.1:1/refused", &error);
    EXPECT_FALSE(error.empty());
}

}  // namespace
