#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <vector>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "engine/assets/ImageCodec.h"
#include "tests/support/EngineFixture.h"

namespace {

struct PlayerRun {
    int exitCode = -1;
    std::string output;
};

// Runs the real player binary with the given arguments (stdout and stderr together).
PlayerRun runPlayer(const std::string& args, const std::string& environment = "") {
    const std::string command = environment + " " + testsupport::binaryDir() + "/bin/norhaven " + args + " 2>&1";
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

class PlayerTest : public ::testing::Test {
protected:
    std::string common() const {
        return "--app-dir " + (dir_ / "app").string() + " --data-root " + (dir_ / "data").string() + " ";
    }
    std::string config(const std::string& json) {
        const auto path = dir_ / ("config" + std::to_string(++configs_) + ".json");
        testsupport::writeFile(path, json);
        return "--config " + path.string() + " ";
    }
    testsupport::TempDir dir_;
    int configs_ = 0;
};

// The app folder holds no gameplay assembly: the start-up stops at its load, and the status says so.
TEST_F(PlayerTest, DebugModeReachesTheHotFixHandOverInTenFrames) {
    const PlayerRun run = runPlayer(common() + config(R"({"DebugMode": true})") + "--frames 10 --fps 10");
    EXPECT_EQ(run.exitCode, 4) << run.output;
    EXPECT_NE(run.output.find("[info] Initialize OK!!!"), std::string::npos) << run.output;
}

// The app folder holds no gameplay assembly, so both runs end with 4 after a known set of lines.
TEST_F(PlayerTest, LogLinesCarryTimeAndSubsystemAndFilterByLevelAsTextOrJson) {
    const std::string debug = common() + config(R"({"DebugMode": true})") + "--frames 10 --fps 10 ";
    PlayerRun run = runPlayer(debug);
    ASSERT_EQ(run.exitCode, 4) << run.output;
    EXPECT_NE(run.output.find(" startup [info] Initialize OK!!!"), std::string::npos) << run.output;
    const std::regex text(R"( *\d+\.\d{3} [a-z/]+( \([a-z]+\))? \[(info|warning|error)\] .*)");
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) EXPECT_TRUE(std::regex_match(line, text)) << line;

    // Warnings and errors only, as JSON, on the console and in the file alike.
    const auto file = dir_ / "player.log";
    run = runPlayer(debug + "--log-level warning --log-format json --log " + file.string());
    ASSERT_EQ(run.exitCode, 4) << run.output;
    EXPECT_EQ(run.output, testsupport::readFile(file));
    std::istringstream json(run.output);
    int count = 0;
    for (std::string line; std::getline(json, line); ++count) {
        const auto j = nlohmann::json::parse(line);
        EXPECT_GE(j.at("time").get<double>(), 0.0);
        EXPECT_NE(j.at("level"), "info") << line;
        EXPECT_TRUE(j.at("subsystem").is_string()) << line;
        EXPECT_TRUE(j.at("message").is_string()) << line;
    }
    EXPECT_GT(count, 0);
    EXPECT_EQ(run.output.find("Initialize OK!!!"), std::string::npos);
}

TEST_F(PlayerTest, StopsAtATextOrAfterItsTimeOut) {
    PlayerRun run =
        runPlayer(common() + config(R"({"DebugMode": true})") + "--fast --until \"Initialize OK!!!\" --frames 100000");
    EXPECT_EQ(run.exitCode, 4);  // no gameplay assembly
    EXPECT_EQ(run.output.find("~GameManager was destroyed"), run.output.rfind("~GameManager was destroyed"));

    run = runPlayer(common() + "--scene tree --until \"never logged\" --timeout 0.5");
    EXPECT_EQ(run.exitCode, 3) << run.output;
}

TEST_F(PlayerTest, AudioOutWritesTheMixOfTheWholeRun) {
    const auto wav = dir_ / "run.wav";
    const PlayerRun run = runPlayer(common() + "--scene tree --fast --fps 10 --frames 20 --audio-out " + wav.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string bytes = testsupport::readFile(wav);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 4), "WAVE");
    // 2 s of 48 kHz 16-bit stereo: the scene plays no sound, so all of it is silence.
    EXPECT_EQ(bytes.size(), 44u + 2 * 48000 * 4);
    EXPECT_EQ(bytes.find_first_not_of('\0', 44), std::string::npos);
}

TEST_F(PlayerTest, BadOptionsAndSettingsFilesExitWithTwo) {
    const std::string badFeed = (dir_ / "feed.txt").string();
    testsupport::writeFile(badFeed, "1 mouse move 3 4\n2 touch 0 moved 1 2\n");
    struct Row {
        std::string args, message;
    };
    for (
        const Row& row :
        {Row{"--frames", "--frames: 1 required N missing"},
         Row{"--frames abc", "--frames needs a whole number from 1 to 1000000000, not 'abc'"},
         Row{"--timeout nan", "--timeout needs a number from 0.001 to 1000000, not 'nan'"},
         Row{"--fps nan", "--fps needs a number from 1 to 1000"},
         Row{"--fps 1e-5", "--fps needs a number from 1 to 1000, not '1e-5'"},
         Row{config(R"({"max_list_bytes": 0})"), "\"max_list_bytes\" must be a whole number"},
         Row{config(R"({"stall_seconds": "soon"})"), "\"stall_seconds\" must be a whole number"},
         Row{config(R"({"ca_file": 1})"), "\"ca_file\" must be a string"},
         Row{"--platform amiga", "unknown platform 'amiga'"},
         Row{"--network lte", "unknown network mode 'lte'"},
         Row{"--bogus", "norhaven: unknown option '--bogus' (see norhaven --help)"},
         Row{"--input", "--input: 1 required FILE missing"},
         Row{"--input /nonexistent/feed.txt", "cannot read input file /nonexistent/feed.txt"},
         Row{"--input " + badFeed, "feed.txt:2: finger 0 moved before it began"},
         Row{"--audio loud", "unknown audio mode 'loud'"},
         Row{"--log-level debug", "unknown log level 'debug'"},
         Row{"--log-format xml", "unknown log format 'xml'"},
         Row{"--audio-out", "--audio-out: 1 required FILE missing"},
         Row{"--audio device --audio-out x.wav", "--audio-out needs the headless mix"},
         Row{"--screen 1080", "--screen needs WIDTHxHEIGHT"},
         Row{"--screen 0x100", "--screen needs WIDTHxHEIGHT"},
         Row{"--screen 10x10x", "--screen needs WIDTHxHEIGHT"},
         Row{"--snapshot-at 0", "--snapshot-at needs a whole number from 1 to 1000000000"},
         Row{"--snapshot-on city-day", "--snapshot-on needs TEXT=NAME"},
         Row{"--snapshot-on =day", "--snapshot-on needs TEXT=NAME"},
         Row{"--snapshot-on \"moment=../../x\"", "--snapshot-on needs TEXT=NAME"},
         Row{"--snapshot-on moment=", "--snapshot-on needs TEXT=NAME"},
         Row{"--fast --steady", "--steady and --fast exclude each other"},
         Row{"--seed -3", "--seed needs a whole number from 0 to 4294967295, not '-3'"},
         Row{"--scene ../etc", "--scene takes a scene name, not a path"},
         Row{"--config /nonexistent/settings.json", "cannot read settings file"},
         Row{config("{broken"), "is not valid JSON"},
         Row{config(R"({"DebugMode": "yes"})"), "\"DebugMode\" must be true or false"},
         Row{config(R"({"socket_queue_limit_mb": 0})"), "\"socket_queue_limit_mb\" must be a number"},
         Row{config(R"({"socket_queue_limit_mb": "64"})"), "\"socket_queue_limit_mb\" must be a number"},
         Row{config(R"({"ui_font": 3})"), "\"ui_font\" must be a string"},
         Row{config(R"({"resource_public_key": "abcd"})"), "is not an Ed25519 public key"},
         Row{config(
                 R"({"resource_public_key": "-----BEGIN PRIVATE KEY-----\nMC4CAQAwBQYDK2VwBCIEIA==\n-----END PRIVATE KEY-----\n"})"),
             "this is a private key"}}) {
        const PlayerRun run = runPlayer(common() + row.args);
        EXPECT_EQ(run.exitCode, 2) << row.args;
        EXPECT_NE(run.output.find(row.message), std::string::npos) << row.args << "\n" << run.output;
    }
    EXPECT_EQ(runPlayer("--help").exitCode, 0);
}

// Every numeric option and setting is checked against its range when it is
// read; the error names the range, and the run ends with 2 before it starts.
TEST_F(PlayerTest, NumericOptionsAndSettingsRefuseEveryValueOutsideTheirRange) {
    struct Option {
        std::string name, range;
    };
    const Option options[] = {{"--fps", "a number from 1 to 1000"},
                              {"--timeout", "a number from 0.001 to 1000000"},
                              {"--frames", "a whole number from 1 to 1000000000"},
                              {"--seed", "a whole number from 0 to 4294967295"},
                              {"--snapshot-at", "a whole number from 1 to 1000000000"},
                              {"--snapshot-every", "a whole number from 1 to 1000000000"}};
    for (const Option& option : options)
        for (const std::string value : {"0", "1e-300", "1e300", "inf", "nan", "-1", "2.5e10", "0x10"}) {
            if (option.name == "--seed" && value == "0") continue;  // in range
            // A repeated option takes its last value, so --frames 1 comes first.
            const PlayerRun run = runPlayer(common() + "--frames 1 " + option.name + " " + value);
            EXPECT_EQ(run.exitCode, 2) << option.name << " " << value << "\n" << run.output;
            EXPECT_NE(run.output.find(option.name + " needs " + option.range + ", not '" + value + "'"),
                      std::string::npos)
                << run.output;
        }
    for (const std::string value : {"0x0", "1x1e300", "99999x10", "-5x10", "nanxnan", "8193x1"}) {
        const PlayerRun run = runPlayer(common() + "--screen " + value + " --frames 1");
        EXPECT_EQ(run.exitCode, 2) << value;
        EXPECT_NE(run.output.find("--screen needs WIDTHxHEIGHT, each from 1 to 8192"), std::string::npos) << run.output;
    }
    struct Setting {
        std::string key, range;
    };
    const Setting settings[] = {{"stall_seconds", "a whole number from 1 to 3600"},
                                {"max_list_bytes", "a whole number from 1 to 4294967296"},
                                {"socket_queue_limit_mb", "a number of MiB from 1 to 1048576"}};
    for (const Setting& setting : settings)
        for (const std::string value : {"0", "1e-300", "1e300", "-1", "\"nan\"", "0.5"}) {
            const PlayerRun run =
                runPlayer(common() + config("{\"" + setting.key + "\": " + value + "}") + "--frames 1");
            EXPECT_EQ(run.exitCode, 2) << setting.key << " " << value;
            EXPECT_NE(run.output.find("\"" + setting.key + "\" must be " + setting.range), std::string::npos)
                << run.output;
        }
    // The edges themselves are legal.
    const PlayerRun run =
        runPlayer(common() + "--scene tree --fast --fps 1000 --frames 1 --seed 4294967295 --timeout 1000000 " +
                  config(R"({"stall_seconds": 3600, "max_list_bytes": 4294967296, "socket_queue_limit_mb": 1})"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(PlayerTest, UnknownSettingsKeysWarnOnceNamingTheNearestKey) {
    const PlayerRun run =
        runPlayer(common() + config(R"({"Debugmode": true, "updateMode": false, "DebugMode": true})") + "--frames 2");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* line : {"unknown key \"Debugmode\" is ignored; did you mean \"DebugMode\"?",
                             "unknown key \"updateMode\" is ignored; did you mean \"UpdateMode\"?"}) {
        const auto at = run.output.find(line);
        EXPECT_NE(at, std::string::npos) << line << "\n" << run.output;
        EXPECT_EQ(at, run.output.rfind(line)) << "once: " << line;
    }
}

// A scene file of the right syntax but the wrong shape: the player stops
// with exit code 2 and an error naming the file and the JSON path.
TEST_F(PlayerTest, AFirstSceneOfTheWrongShapeExitsWithTwo) {
    struct Row {
        const char* scene;
        const char* path;
    };
    for (const Row& row : {Row{R"({"objects": [1]})", "objects[0]: expected an object"},
                           Row{R"({"objects": [{"name": []}]})", "objects[0].name: expected a string"},
                           Row{R"({"objects": [{"position": ["a", 1]}]})", "objects[0].position[0]: expected a number"},
                           Row{R"({"objects": [{"children": [{"components": [{"fields": {"t": {"ref": 3}}}]}]}]})",
                               "objects[0].children[0].components[0].fields.t.ref: expected a string"}}) {
        const auto scenes = dir_ / ("scenes" + std::to_string(++configs_));
        testsupport::writeFile(scenes / "Main.json", row.scene);
        const PlayerRun run = runPlayer(common() + "--scenes " + scenes.string() + " --frames 2");
        EXPECT_EQ(run.exitCode, 2) << row.scene << "\n" << run.output;
        EXPECT_NE(
            run.output.find("Scene 'Main' couldn't be loaded: " + (scenes / "Main.json").string() + ": " + row.path),
            std::string::npos)
            << run.output;
    }
}

TEST_F(PlayerTest, SnapshotOnALogTextWritesThatFrameOnceUnderItsName) {
    const auto snaps = dir_ / "snaps";
    const PlayerRun run = runPlayer(common() + config(R"({"DebugMode": true})") +
                                    "--fast --fps 10 --frames 12 --screen 90x160 --snapshot-dir " + snaps.string() +
                                    " --snapshot-on \"Initialize OK=hand-over\" --snapshot-on \"never logged=never\"");
    ASSERT_EQ(run.exitCode, 4) << run.output;  // no gameplay assembly
    EXPECT_TRUE(std::filesystem::exists(snaps / "hand-over.png"));
    EXPECT_FALSE(std::filesystem::exists(snaps / "never.png"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(snaps), std::filesystem::directory_iterator()), 1);
}

TEST_F(PlayerTest, SteadyRunsTakeFixedStepsPacedByTheWallClock) {
    const auto wav = dir_ / "steady.wav";
    const auto started = std::chrono::steady_clock::now();
    const PlayerRun run =
        runPlayer(common() + "--scene tree --steady --fps 20 --frames 10 --audio-out " + wav.string());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_GE(seconds, 0.45);  // ten frames of 50 ms, never faster
    // Fixed steps: the mix holds exactly ten frames' worth of sound.
    EXPECT_EQ(testsupport::readFile(wav).size(), 44u + 10 * 2400 * 4);
}

TEST_F(PlayerTest, SnapshotsShowTheFirstSceneAtTheScreenSize) {
    const auto snaps = dir_ / "snaps";
    const PlayerRun run = runPlayer(common() +
                                    "--fast --frames 6 --screen 90x160 --snapshot-at 5 --snapshot-at 2 "
                                    "--snapshot-every 4 --snapshot-dir " +
                                    snaps.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"frame-000002.png", "frame-000004.png", "frame-000005.png"})
        EXPECT_TRUE(std::filesystem::exists(snaps / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(snaps / "frame-000003.png"));
    std::ifstream in(snaps / "frame-000005.png", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto img = engine::ImageCodec::Decode(bytes);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 90);
    EXPECT_EQ(img->height, 160);
    // The first scene's camera clears to its background colour.
    EXPECT_EQ(img->pixels[80 * 90 + 45], (engine::Color32{0x16, 0x20, 0x2c, 255}));
}

// Linked programs are kept in the machine's cache folder between runs: a run
// that finds them draws what the run that compiled them drew, and one whose
// kept binaries are damaged compiles them again, replaces them and draws the
// same, with no GL error.
TEST_F(PlayerTest, ProgramsKeptBetweenRunsDrawTheSameFrames) {
    const auto cache = dir_ / "cache";
    auto snapshot = [&](const std::string& name) {
        const auto snaps = dir_ / name;
        const PlayerRun run =
            runPlayer(common() + "--fast --frames 3 --screen 90x160 --snapshot-at 3 --snapshot-dir " + snaps.string(),
                      "XDG_CACHE_HOME=" + cache.string());
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("GL reported error"), std::string::npos) << run.output;
        std::ifstream in(snaps / "frame-000003.png", std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto img = engine::ImageCodec::Decode(bytes);
        return img ? img->pixels : decltype(img->pixels){};
    };
    const auto compiled = snapshot("compiled");
    ASSERT_FALSE(compiled.empty());
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(cache / "norhaven" / "gl-programs"))
        kept.push_back(entry.path());
    ASSERT_FALSE(kept.empty());

    EXPECT_EQ(snapshot("loaded"), compiled);

    std::vector<std::string> garbled;
    for (const auto& file : kept) {
        std::string bytes = testsupport::readFile(file);
        for (size_t i = 16; i < bytes.size(); ++i) bytes[i] = char(bytes[i] ^ 0x5a);  // the driver's part
        testsupport::writeFile(file, bytes);
        garbled.push_back(bytes);
    }
    EXPECT_EQ(snapshot("recompiled"), compiled);
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_NE(testsupport::readFile(kept[i]), garbled[i]) << kept[i];
}

TEST_F(PlayerTest, WindowRunPresentsAndSnapshotsTheSameFrames) {
    const auto snaps = dir_ / "win";
    const PlayerRun run = runPlayer(
        common() + "--window --fast --frames 3 --screen 90x160 --snapshot-at 3 --snapshot-dir " + snaps.string(),
        "xvfb-run -a -s '-screen 0 640x480x24'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("(window)"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::exists(snaps / "frame-000003.png"));
}

// libcurl, SDL2 and OpenAL are opened where they are first used (the window
// run above opens SDL2, the update tests libcurl, --audio-out OpenAL): a
// headless run that has neither gone online nor made a sound has loaded none.
TEST_F(PlayerTest, AHeadlessRunLoadsLibcurlSdlAndOpenAlOnlyWhenItUsesThem) {
    const PlayerRun quiet = runPlayer(common() + "--fast --frames 3", "LD_DEBUG=files");
    ASSERT_EQ(quiet.exitCode, 0) << quiet.output;
    ASSERT_NE(quiet.output.find("file=libEGL"), std::string::npos) << "no loader trace: " << quiet.output;
    for (const char* library : {"libcurl", "libSDL2", "libopenal"})
        EXPECT_EQ(quiet.output.find(library), std::string::npos) << library << " loaded: " << quiet.output;

    const PlayerRun mixed =
        runPlayer(common() + "--fast --frames 3 --audio-out " + (dir_ / "mix.wav").string(), "LD_DEBUG=files");
    ASSERT_EQ(mixed.exitCode, 0) << mixed.output;
    EXPECT_NE(mixed.output.find("file=libopenal"), std::string::npos) << mixed.output;
    EXPECT_GT(std::filesystem::file_size(dir_ / "mix.wav"), 44u);
}

TEST_F(PlayerTest, UnknownSceneExitsWithTwo) {
    const PlayerRun run = runPlayer(common() + "--fast --frames 2 --scene NoSuchScene");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("no scene 'NoSuchScene'"), std::string::npos) << run.output;
}

TEST_F(PlayerTest, WithoutGlThePlayerSaysSoAndRunsWithoutDrawing) {
    // No EGL vendor library: what a machine without GL drivers looks like.
    const PlayerRun run =
        runPlayer(common() + "--fast --frames 3 --snapshot-at 2 --snapshot-dir " + (dir_ / "s").string(),
                  "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json");
    const std::string& output = run.output;
    EXPECT_EQ(run.exitCode, 0) << output;
    EXPECT_NE(output.find("Rendering is off: no GL ES 3.0 context could be made"), std::string::npos) << output;
    EXPECT_NE(output.find("Snapshot of frame 2 skipped: rendering is off"), std::string::npos) << output;
}

}  // namespace

namespace {

// A tap from the input feed on the drawn OK button of the tip box retries the
// failed first-run extraction: the feed, the event system, the button and the
// scene wiring of the update screen, end to end.
TEST_F(PlayerTest, AScriptedTapOnTheTipsOkButtonRetries) {
    const std::string feed = (dir_ / "tap.txt").string();
    // 540x960: the OK button is centred at (270, 398), the tip is up by frame 170.
    testsupport::writeFile(feed, "# tap OK\n170 touch 0 began 270 398\n171 touch 0 ended 270 398\n");
    auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    PlayerRun run = runPlayer(common() + "--fast --frames 260 --screen 540x960 --input " + feed);
    EXPECT_EQ(run.exitCode, 4) << run.output;  // the retry fails again: the start-up stands on its tip
    EXPECT_EQ(count(run.output, "tip: Unpacking the game resources failed"), 2u) << run.output;
    // The same run without the tap raises the tip once.
    run = runPlayer(common() + "--fast --frames 260 --screen 540x960");
    EXPECT_EQ(count(run.output, "tip: Unpacking the game resources failed"), 1u) << run.output;
}

}  // namespace
