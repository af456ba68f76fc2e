// The demo pipeline in a reduced form: content built by the tools, a signed
// update from the dev update server, the city driven by the dev game server's
// timeline, and the pictures and WAV in the folder it names. Both servers run
// on loopback and are gone when the script ends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/ImageCodec.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/EngineFixture.h"

namespace fs = std::filesystem;

namespace {

bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

double meanBrightness(const engine::Image& image) {
    double sum = 0;
    for (const auto& p : image.pixels) sum += p.r + p.g + p.b;
    return sum / (3.0 * double(image.pixels.size()));
}

}  // namespace

TEST(DemoTest, ReducedRunUpdatesThenShowsTheCityAndLeavesPicturesAndSound) {
    testsupport::TempDir dir;
    const fs::path out = dir.path() / "out", timeline = dir.path() / "timeline.json";
    // A short day, heat map, snowy night and rain for two buildings of the city's centre.
    testsupport::writeFile(timeline, R"([
        {"at": 0, "day": true}, {"at": 0, "weather": 1},
        {"at": 0, "heat": {"128": 1, "131": 3}},
        {"at": 0, "progress": {"building": 131, "res": 0, "value": 40, "max": 100}},
        {"at": 0, "construction": {"building": 133, "on": true}},
        {"at": 0.5, "mark": "city-day"},
        {"at": 0.6, "heatmap": true}, {"at": 0.6, "boiler": {"building": 171, "working": false}},
        {"at": 1.0, "mark": "heat-map"},
        {"at": 1.1, "heatmap": false}, {"at": 1.1, "day": false}, {"at": 1.1, "weather": 2},
        {"at": 2.0, "mark": "night-snow"},
        {"at": 2.1, "day": true}, {"at": 2.1, "weather": 3},
        {"at": 2.6, "mark": "rain"}, {"at": 2.7, "mark": "end"}
    ])");
    const std::string command =
        "cd " + testsupport::sourceDir() + " && NORHAVEN_DEMO_OUT=" + out.string() +
        " NORHAVEN_DEMO_SCREEN=180x320 NORHAVEN_DEMO_DELAY_MS=20 NORHAVEN_DEMO_TIMELINE=" + timeline.string() +
        " bash app/demo.sh " + testsupport::binaryDir() + " 2>&1";
    std::string log;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::array<char, 4096> buffer{};
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) log.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;

    EXPECT_NE(log.find("demo finished: pictures and sound in " + out.string()), std::string::npos) << log;
    EXPECT_NE(log.find("the data folder holds the server's signed resource list (version 2)"), std::string::npos);
    EXPECT_NE(log.find("文件效验失败"), std::string::npos) << "a corrupted answer is downloaded again";
    // The city knows its buildings as soon as the template is made.
    const size_t opened = log.find("HotFix_Project: city opened (");
    ASSERT_NE(opened, std::string::npos) << log;
    const std::string what = log.substr(opened, log.find(')', opened) - opened);
    EXPECT_NE(what.find(" buildings"), std::string::npos) << what;
    EXPECT_GT(std::atoi(what.c_str() + what.find('(') + 1), 0) << what;
    EXPECT_NE(log.find("HotFix_Project: boiler 171 out"), std::string::npos) << log;
    EXPECT_EQ(log.find("no city prefab"), std::string::npos) << log;

    // The servers went with the script.
    std::smatch ports;
    ASSERT_TRUE(
        std::regex_search(log, ports, std::regex(R"(http://127\.0\.0\.1:(\d+)/   game server 127\.0\.0\.1:(\d+))")));
    EXPECT_FALSE(accepts(std::stoi(ports[1])));
    EXPECT_FALSE(accepts(std::stoi(ports[2])));

    std::map<std::string, engine::Image> pictures;
    for (const char* name : {"update", "city-day", "heat-map", "night-snow", "rain"}) {
        const std::string png = testsupport::readFile(out / (std::string(name) + ".png"));
        auto image = engine::ImageCodec::Decode(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->width, 180);
        EXPECT_EQ(image->height, 320);
        pictures[name] = std::move(*image);
    }
    // The city by day is bright snow and streets; its night is far darker.
    EXPECT_GT(meanBrightness(pictures["city-day"]), 150);
    EXPECT_LT(meanBrightness(pictures["night-snow"]), 0.75 * meanBrightness(pictures["city-day"]));

    const audiotest::Mix mix = audiotest::readWav((out / "sound.wav").string());
    ASSERT_GT(mix.seconds(), 3.0);
    EXPECT_LT(mix.rms(0, 0.2), 1e-4);                                    // the update plays nothing
    EXPECT_GT(mix.rms(mix.seconds() - 1.5, mix.seconds() - 0.1), 0.05);  // the city's music
}
