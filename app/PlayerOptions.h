// The player's command line and settings file.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/AssetLimits.h"
#include "engine/audio/AudioOptions.h"
#include "engine/platform/Log.h"
#include "engine/platform/Platform.h"

namespace player {

struct PlayerOptions {
    std::string appDir = ".";
    std::string dataRoot;  // persistent data folder; default under $HOME
    std::string configFile;
    std::string scenesDir;  // default: "scenes" beside the executable
    std::string logFile;
    engine::LogLevel logLevel = engine::LogLevel::Info;  // console and file show this level and above
    engine::LogFormat logFormat = engine::LogFormat::Text;
    std::string inputFile;  // scripted input (one event per line with its frame)
    engine::PlatformProfile profile = engine::PlatformProfile::of(engine::RuntimePlatform::LinuxPlayer);
    std::optional<engine::NetworkReachability> network;
    std::optional<double> fps;
    bool fast = false;
    bool steady = false;  // fixed steps, paced in real time
    std::optional<long> frames;
    std::optional<std::string> until;
    std::optional<double> timeout;
    engine::AudioOptions audio;          // --audio MODE, --audio-out FILE
    std::vector<std::string> arguments;  // the whole command line, program name first

    // Presentation.
    std::string scene = "Main";
    int screenWidth = 1080;
    int screenHeight = 1920;
    bool window = false;
    bool reload = false;  // development only: takes effect with DebugMode
    std::optional<uint32_t> seed;
    std::set<long> snapshotAt;
    long snapshotEvery = 0;
    // (TEXT, NAME): the first frame that logs a line containing TEXT is written as NAME.png.
    std::vector<std::pair<std::string, std::string>> snapshotOn;
    std::string snapshotDir = ".";

    // Settings file values.
    std::string updateServer;
    std::string ipEchoServer;
    std::string attributionKey;
    std::string resourcePublicKey;
    std::string caFile;                   // extra CA bundle for every https transfer
    uint64_t maxListBytes = 64ull << 20;  // lists, signatures and the version file
    long stallSeconds = 30;               // a transfer below 1 byte/s for this long is aborted
    uint64_t maxAssetBytes = engine::AssetLimits::kDefaultMaxAssetBytes;  // one decoded asset of a bundle
    std::optional<double> socketQueueLimitMb;
    std::string uiFont;          // UI text font file ("" the Debian DejaVu Sans)
    std::string uiFallbackFont;  // for characters the UI font lacks ("" WenQuanYi Zen Hei)
    bool debugMode = false;
    bool updateMode = false;
    bool openDebugTools = false;
};

// The ranges every numeric option is checked against (the error names them).
struct OptionRange {
    double min, max;
};
inline constexpr OptionRange kFpsRange{1, 1000};         // frames a second
inline constexpr OptionRange kTimeoutRange{0.001, 1e6};  // seconds of wall time
inline constexpr OptionRange kFrameRange{1, 1e9};        // --frames, --snapshot-at, --snapshot-every
inline constexpr OptionRange kSeedRange{0, 4294967295.0};
inline constexpr int kMaxScreenSide = 8192;

struct ParseResult {
    std::optional<PlayerOptions> options;
    int exitCode = 0;  // when options is empty: 0 after --help or --version, 2 after a bad command line
};

// Parses the command line; help, version and errors are printed here.
ParseResult parseCommandLine(int argc, const char* const* argv);
// Reads the settings file named in options.configFile into options; false with a message on failure.
bool loadConfig(PlayerOptions& options, std::string& error);

}  // namespace player
