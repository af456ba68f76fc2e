#include "app/PlayerOptions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "engine/web/ResourceSignature.h"

namespace player {

namespace {

// Every key loadConfig reads; anything else draws a warning.
const char* const kSettingsKeys[] = {"update_server",         "ip_echo_server", "attribution_key",
                                     "resource_public_key",   "socket_queue_limit_mb", "DebugMode",
                                     "UpdateMode",            "OpenDebugTools", "max_asset_bytes"};

// Edit distance ignoring case, so "Debugmode" and "updateMode" find their key.
size_t distance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string nearestKey(const std::string& key) {
    std::string best = kSettingsKeys[0];
    for (const char* known : kSettingsKeys)
        if (distance(key, known) < distance(key, best)) best = known;
    return best;
}

}  // namespace

const char* usage() {
    return "usage: norhaven [options]\n"
           "  --app-dir DIR      application data path (packaged assets in DIR/StreamingAssets,\n"
           "                     DIR/assets on android, DIR/Raw on ios)\n"
           "  --data-root DIR    persistent data folder (default ~/.local/share/norhaven-player)\n"
           "  --config FILE      settings file (JSON: update_server, ip_echo_server, attribution_key,\n"
           "                     resource_public_key, ca_file, max_list_bytes, max_asset_bytes, stall_seconds,\n"
           "                     socket_queue_limit_mb, ui_font, ui_fallback_font, DebugMode, UpdateMode,\n"
           "                     OpenDebugTools)\n"
           "  --platform NAME    android|ios|windows|macos|windows-editor|macos-editor|linux (default linux)\n"
           "  --network MODE     wifi|mobile|none (default: detected from the interfaces)\n"
           "  --log FILE         also write the log to FILE\n"
           "  --log-level LEVEL  info|warning|error: the least level the console and the file show (default info)\n"
           "  --log-format F     text|json (json: one object a line with time, level, subsystem, message)\n"
           "  --input FILE       scripted input: one event a line with its frame number\n"
           "                     (30 touch 0 began 540 960 | 40 wheel -1 | 50 mouse down 0 100 200)\n"
           "  --scenes DIR       scene data folder (default: scenes beside the executable)\n"
           "  --fps F            frame step 1/F s (default: the target frame rate)\n"
           "  --fast             fixed steps without sleeping\n"
           "  --steady           fixed steps, paced in real time (a late frame is not made up for)\n"
           "  --frames N         stop after N frames\n"
           "  --until TEXT       stop after the frame that logged a line containing TEXT\n"
           "  --timeout S        stop after S seconds of wall time (exit code 3)\n"
           "  --scene NAME       start with scene NAME of the scene folder (default Main)\n"
           "  --screen WxH       virtual screen size in pixels (default 1080x1920)\n"
           "  --window           show the frames in a window (mouse, touch and wheel as input)\n"
           "  --reload           with DebugMode, reload HotFix_Project.dll when a new build of it is written\n"
           "  --seed N           seed of the random source (default 1)\n"
           "  --snapshot-at F    write frame F of the screen as a PNG (repeatable)\n"
           "  --snapshot-every N write every Nth frame as a PNG\n"
           "  --snapshot-on TEXT=NAME  write the first frame that logs a line containing TEXT as NAME.png\n"
           "                     (NAME: letters, digits, '-' and '_'; repeatable)\n"
           "  --snapshot-dir DIR folder of the snapshots, frame-000123.png (default .)\n"
           "  --audio MODE       headless|device|off (default headless: mixed at a fixed rate as\n"
           "                     frames advance; device plays through the machine's output)\n"
           "  --audio-out FILE   write the headless mix to FILE as 16-bit stereo WAV\n"
           "  --help             this text\n";
}

namespace {
// NaN and infinities are refused: NaN passes every "<= 0" test.
bool parseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(out);
}
}  // namespace

ParseResult parseCommandLine(int argc, const char* const* argv) {
    PlayerOptions o;
    if (const char* home = std::getenv("HOME")) o.dataRoot = std::string(home) + "/.local/share/norhaven-player";
    else o.dataRoot = ".norhaven-player";
    for (int i = 0; i < argc; ++i) o.arguments.emplace_back(argv[i]);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        double number = 0;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--fast") {
            o.fast = true;
            if (o.steady) return {std::nullopt, "--steady and --fast exclude each other"};
        } else if (arg == "--steady") {
            o.steady = true;
            if (o.fast) return {std::nullopt, "--steady and --fast exclude each other"};
        } else if (arg == "--app-dir" || arg == "--data-root" || arg == "--config" || arg == "--log" ||
                   arg == "--scenes" || arg == "--until" || arg == "--input") {
            if (!value(v)) return {std::nullopt, arg + " needs a value"};
            if (arg == "--app-dir") o.appDir = v;
            else if (arg == "--data-root") o.dataRoot = v;
            else if (arg == "--config") o.configFile = v;
            else if (arg == "--log") o.logFile = v;
            else if (arg == "--scenes") o.scenesDir = v;
            else if (arg == "--input") o.inputFile = v;
            else o.until = v;
        } else if (arg == "--log-level" || arg == "--log-format") {
            if (!value(v)) return {std::nullopt, arg + " needs a value"};
            if (arg == "--log-level") {
                auto level = engine::logLevelByName(v);
                if (!level) return {std::nullopt, "unknown log level '" + v + "' (info, warning or error)"};
                o.logLevel = *level;
            } else {
                auto format = engine::logFormatByName(v);
                if (!format) return {std::nullopt, "unknown log format '" + v + "' (text or json)"};
                o.logFormat = *format;
            }
        } else if (arg == "--window") {
            o.window = true;
        } else if (arg == "--reload") {
            o.reload = true;
        } else if (arg == "--scene" || arg == "--snapshot-dir") {
            if (!value(v) || v.empty()) return {std::nullopt, arg + " needs a value"};
            if (arg == "--scene") {
                // A scene is a file name in the scene folder, never a path out of it.
                if (v.find('/') != std::string::npos || v.find('\\') != std::string::npos || v == "." || v == "..")
                    return {std::nullopt, "--scene takes a scene name, not a path: '" + v + "'"};
                o.scene = v;
            } else {
                o.snapshotDir = v;
            }
        } else if (arg == "--snapshot-on") {
            const size_t eq = value(v) ? v.rfind('=') : std::string::npos;
            const std::string name = eq == std::string::npos ? "" : v.substr(eq + 1);
            const bool plain = !name.empty() && name.size() <= 64 &&
                               name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_") ==
                                   std::string::npos;
            if (eq == 0 || !plain)
                return {std::nullopt, "--snapshot-on needs TEXT=NAME (NAME: letters, digits, '-' and '_')"};
            o.snapshotOn.emplace_back(v.substr(0, eq), name);
        } else if (arg == "--screen") {
            int w = 0, h = 0;
            char tail = 0;
            if (!value(v) || std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 1 || h < 1 || w > 8192 ||
                h > 8192)
                return {std::nullopt, "--screen needs WIDTHxHEIGHT, each 1 to 8192 (e.g. 1080x1920)"};
            o.screenWidth = w;
            o.screenHeight = h;
        } else if (arg == "--seed" || arg == "--snapshot-at" || arg == "--snapshot-every") {
            if (!value(v) || !parseNumber(v, number) || number < 0 || number != static_cast<long>(number) ||
                number > 4294967295.0)
                return {std::nullopt, arg + " needs a whole number"};
            if (arg == "--seed") o.seed = static_cast<uint32_t>(number);
            else if (number < 1) return {std::nullopt, arg + " needs a frame number of 1 or more"};
            else if (arg == "--snapshot-at") o.snapshotAt.insert(static_cast<long>(number));
            else o.snapshotEvery = static_cast<long>(number);
        } else if (arg == "--platform") {
            if (!value(v)) return {std::nullopt, "--platform needs a value"};
            auto profile = engine::PlatformProfile::byName(v);
            if (!profile) return {std::nullopt, "unknown platform '" + v + "'"};
            o.profile = *profile;
        } else if (arg == "--network") {
            if (!value(v)) return {std::nullopt, "--network needs a value"};
            o.network = engine::reachabilityByName(v);
            if (!o.network) return {std::nullopt, "unknown network mode '" + v + "' (wifi, mobile or none)"};
        } else if (arg == "--audio") {
            if (!value(v)) return {std::nullopt, "--audio needs a value"};
            if (v == "headless") o.audio.mode = engine::AudioMode::Headless;
            else if (v == "device") o.audio.mode = engine::AudioMode::Device;
            else if (v == "off") o.audio.mode = engine::AudioMode::Off;
            else return {std::nullopt, "unknown audio mode '" + v + "' (headless, device or off)"};
        } else if (arg == "--audio-out") {
            if (!value(o.audio.outFile) || o.audio.outFile.empty()) return {std::nullopt, "--audio-out needs a file"};
        } else if (arg == "--fps" || arg == "--frames" || arg == "--timeout") {
            if (!value(v) || !parseNumber(v, number) || number <= 0)
                return {std::nullopt, arg + " needs a positive number"};
            if (arg == "--fps") o.fps = number;
            else if (arg == "--timeout") o.timeout = number;
            else if (number != static_cast<long>(number)) return {std::nullopt, "--frames needs a whole number"};
            else o.frames = static_cast<long>(number);
        } else {
            return {std::nullopt, "unknown option '" + arg + "'"};
        }
    }
    if (!o.audio.outFile.empty() && o.audio.mode != engine::AudioMode::Headless)
        return {std::nullopt, "--audio-out needs the headless mix (--audio headless)"};
    return {o, ""};
}

bool loadConfig(PlayerOptions& o, std::string& error) {
    if (o.configFile.empty()) return true;
    std::ifstream in(o.configFile);
    if (!in) {
        error = "cannot read settings file " + o.configFile;
        return false;
    }
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        error = "settings file " + o.configFile + " is not valid JSON: " + e.what();
        return false;
    }
    if (!j.is_object()) {
        error = "settings file " + o.configFile + " must hold a JSON object";
        return false;
    }
    auto text = [&](const char* key, std::string& out) {
        if (!j.contains(key)) return true;
        if (!j[key].is_string()) {
            error = std::string("settings file: \"") + key + "\" must be a string";
            return false;
        }
        out = j[key].get<std::string>();
        return true;
    };
    auto flag = [&](const char* key, bool& out) {
        if (!j.contains(key)) return true;
        if (!j[key].is_boolean()) {
            error = std::string("settings file: \"") + key + "\" must be true or false";
            return false;
        }
        out = j[key].get<bool>();
        return true;
    };
    // A whole number in [1, max].
    auto count = [&](const char* key, double max, auto& out) {
        if (!j.contains(key)) return true;
        if (!j[key].is_number_integer() || j[key].get<double>() < 1 || j[key].get<double>() > max) {
            error = std::string("settings file: \"") + key + "\" must be a whole number from 1 to " +
                    std::to_string(static_cast<long long>(max));
            return false;
        }
        out = j[key].get<std::remove_reference_t<decltype(out)>>();
        return true;
    };
    if (j.contains("socket_queue_limit_mb")) {
        const auto& v = j["socket_queue_limit_mb"];
        const double mb = v.is_number() ? v.get<double>() : 0;
        // Below one read's worth the socket would stop after every read.
        if (!v.is_number() || !std::isfinite(mb) || mb < 1 || mb > 1 << 20) {
            error = "settings file: \"socket_queue_limit_mb\" must be a number of MiB from 1 to 1048576";
            return false;
        }
        o.socketQueueLimitMb = mb;
    }
    if (j.contains("max_asset_bytes")) {
        const auto& v = j["max_asset_bytes"];
        constexpr uint64_t low = engine::AssetLimits::kSmallestMaxAssetBytes;
        constexpr uint64_t high = engine::AssetLimits::kLargestMaxAssetBytes;
        if (!v.is_number_integer() || v.get<double>() < double(low) || v.get<double>() > double(high)) {
            error = "settings file: \"max_asset_bytes\" must be a whole number of bytes from " + std::to_string(low) +
                    " to " + std::to_string(high);
            return false;
        }
        o.maxAssetBytes = v.get<uint64_t>();
    }
    if (!text("update_server", o.updateServer) || !text("ip_echo_server", o.ipEchoServer) ||
        !text("attribution_key", o.attributionKey) || !text("resource_public_key", o.resourcePublicKey) ||
        !text("ca_file", o.caFile) || !count("max_list_bytes", 4294967296.0, o.maxListBytes) ||
        !count("stall_seconds", 3600.0, o.stallSeconds) ||
        !text("ui_font", o.uiFont) || !text("ui_fallback_font", o.uiFallbackFont) ||
        !flag("DebugMode", o.debugMode) || !flag("UpdateMode", o.updateMode) ||
        !flag("OpenDebugTools", o.openDebugTools))
        return false;
    if (!o.updateServer.empty() && o.updateServer.back() != '/') o.updateServer += '/';
    if (!o.resourcePublicKey.empty() && !engine::ResourceSignature::isPublicKey(o.resourcePublicKey)) {
        error = "settings file: \"resource_public_key\" is not an Ed25519 public key (64 hexadecimal digits or a "
                "PEM \"PUBLIC KEY\" block)";
        if (o.resourcePublicKey.find("PRIVATE KEY") != std::string::npos)
            error += "; this is a private key: give the player the .pub file of norhaven-pack keygen and keep the "
                     "private key on the signing machine";
        return false;
    }
    for (auto& [key, value] : j.items()) {
        if (std::find(std::begin(kSettingsKeys), std::end(kSettingsKeys), key) != std::end(kSettingsKeys)) continue;
        engine::Log::warning("settings file: unknown key \"" + key + "\" is ignored; did you mean \"" +
                             nearestKey(key) + "\"?");
    }
    return true;
}

}  // namespace player
