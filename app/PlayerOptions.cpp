/*
 * Turns the command line and a JSON settings file into the PlayerOptions that Player runs with.
 * parseCommandLine sets the defaults, lets CLI11 write plain texts and flags straight into the
 * options, and collects values with a range or a fixed set of names as raw text, which checkValues
 * then converts. loadConfig needs the configFile path found by that first step, so it has to run
 * second; it overwrites just the fields whose keys the file holds. Both stop at the first bad
 * value: parseCommandLine answers with an exit code and no options, loadConfig with false and an
 * error text.
 */
#include "app/PlayerOptions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/cli/CommandLine.h"
#include "engine/platform/Log.h"
#include "engine/web/ResourceSignature.h"

namespace player {

namespace {

// Every key loadConfig reads; anything else draws a warning.
const char* const kSettingsKeys[] = {"update_server",  "ip_echo_server",   "attribution_key", "resource_public_key",
                                     "ca_file",        "max_list_bytes",   "stall_seconds",   "socket_queue_limit_mb",
                                     "ui_font",        "ui_fallback_font", "DebugMode",       "UpdateMode",
                                     "OpenDebugTools", "max_asset_bytes"};

// Edit distance ignoring case, so "Debugmode" and "updateMode" find their key.
size_t distance(const std::string& a, const std::string& b) {
    // One row of the edit table is enough: row[j] is the cost of turning the part of a read so far
    // into the first j characters of b. At the start nothing of a is read, so that cost is j
    // insertions.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Keeps the previous row's value at j - 1, which the inner loop overwrites before the next
        // column needs it.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            // The cheapest of dropping a character of a, adding one of b, or pairing the two,
            // which is free when they match. "ca_fil" against "ca_file" ends at 1, for the one
            // added letter.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The comparison is strict, so on a tie the key listed earlier wins. There is no upper limit on
// the distance: a key unlike all the known ones still gets a suggestion.
std::string nearestKey(const std::string& key) {
    std::string best = kSettingsKeys[0];
    for (const char* known : kSettingsKeys)
        if (distance(key, known) < distance(key, best)) best = known;
    return best;
}

}  // namespace

namespace {

// The option's value as a decimal number in range (whole when asked); NaN,
// the infinities and hexadecimal are refused with everything else outside it.
bool number(const std::string& option, const std::string& text, OptionRange range, bool whole, double& out,
            std::string& error) {
    char* end = nullptr;
    // strtod leaves end at the first character it did not use, so "12x" stops at 'x' and fails the
    // '\0' test below.
    out = std::strtod(text.c_str(), &end);
    // strtod itself would accept "inf", "nan" and "0x10"; their letters are missing from this set.
    // "1e999" does pass here, but overflows to infinity and is stopped by isfinite.
    const bool decimal = text.find_first_not_of("0123456789+-.eE") == std::string::npos;
    // Whole is judged by value, not by spelling: "1e3" counts as 1000, while "2.5" differs from
    // its floor and is refused.
    const bool ok = !text.empty() && decimal && end && *end == '\0' && std::isfinite(out) && out >= range.min &&
                    out <= range.max && (!whole || out == std::floor(out));
    if (!ok) {
        char bounds[96];
        // %.15g prints a bound such as 4294967295 in full, where plain %g would shorten it to
        // 4.29497e+09.
        std::snprintf(bounds, sizeof bounds, "%s from %.15g to %.15g", whole ? "a whole number" : "a number", range.min,
                      range.max);
        error = option + " needs " + bounds + ", not '" + text + "'";
    }
    return ok;
}

// The values CLI11 collects as text, for checkValues to read.
struct RawOptions {
    // An empty text means the option was not given; checkValues then leaves the field of
    // PlayerOptions at its default.
    std::string platform, network, audio, fps, frames, timeout, screen, seed, snapshotEvery, logLevel, logFormat;
    std::vector<std::string> snapshotAt, snapshotOn;
};

// Reads the raw values into the typed options; false with the error.
bool checkValues(const RawOptions& raw, PlayerOptions& o, std::string& error) {
    // Scratch value for each number() call. It is also written when the check fails, so it is
    // copied into an option only after success.
    double n = 0;
    if (!raw.fps.empty()) {
        if (!number("--fps", raw.fps, kFpsRange, false, n, error)) return false;
        o.fps = n;
    }
    if (!raw.timeout.empty()) {
        if (!number("--timeout", raw.timeout, kTimeoutRange, false, n, error)) return false;
        o.timeout = n;
    }
    if (!raw.frames.empty()) {
        if (!number("--frames", raw.frames, kFrameRange, true, n, error)) return false;
        // number() has already made sure that n is whole and in range, so the cast loses nothing.
        o.frames = static_cast<long>(n);
    }
    if (!raw.seed.empty()) {
        if (!number("--seed", raw.seed, kSeedRange, true, n, error)) return false;
        // The range check has to come first: converting a negative or too large double to an
        // unsigned type is undefined.
        o.seed = static_cast<uint32_t>(n);
    }
    for (const std::string& at : raw.snapshotAt) {
        if (!number("--snapshot-at", at, kFrameRange, true, n, error)) return false;
        // A frame given twice still yields one numbered picture, as runFrames only asks whether
        // count() is non-zero.
        o.snapshotAt.insert(static_cast<long>(n));
    }
    if (!raw.snapshotEvery.empty()) {
        if (!number("--snapshot-every", raw.snapshotEvery, kFrameRange, true, n, error)) return false;
        o.snapshotEvery = static_cast<long>(n);
    }
    if (!raw.screen.empty()) {
        int w = 0, h = 0;
        char tail = 0;
        // The extra %c catches trailing text: "1080x1920" fills two fields and passes,
        // "1080x1920p" fills three and "1080" only one, so both are refused.
        if (std::sscanf(raw.screen.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 1 || h < 1 || w > kMaxScreenSide ||
            h > kMaxScreenSide) {
            error = "--screen needs WIDTHxHEIGHT, each from 1 to " + std::to_string(kMaxScreenSide) +
                    " (e.g. 1080x1920), not '" + raw.screen + "'";
            return false;
        }
        o.screenWidth = w;
        o.screenHeight = h;
    }
    for (const std::string& v : raw.snapshotOn) {
        // Splits at the last '=', so TEXT may hold one itself: "a=b=shot" waits for "a=b" and
        // writes shot.png.
        const size_t eq = v.rfind('=');
        // Without any '=' the name stays empty and fails the check below, so the substr at the end
        // of the loop never sees npos.
        const std::string name = eq == std::string::npos ? "" : v.substr(eq + 1);
        const bool plain = !name.empty() && name.size() <= 64 &&
                           name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_") ==
                               std::string::npos;
        // eq == 0 means an empty TEXT, which find() would match in the very first log line. The
        // name's character set has no dot or slash, so the picture stays directly in the snapshot
        // folder.
        if (eq == 0 || !plain) {
            error = "--snapshot-on needs TEXT=NAME (NAME: letters, digits, '-' and '_')";
            return false;
        }
        o.snapshotOn.emplace_back(v.substr(0, eq), name);
    }
    // A scene is a file name in the scene folder, never a path out of it.
    if (o.scene.empty() || o.scene.find('/') != std::string::npos || o.scene.find('\\') != std::string::npos ||
        o.scene == "." || o.scene == "..") {
        error = "--scene takes a scene name, not a path: '" + o.scene + "'";
        return false;
    }
    if (o.snapshotDir.empty()) {
        error = "--snapshot-dir needs a folder";
        return false;
    }
    if (!raw.platform.empty()) {
        auto profile = engine::PlatformProfile::byName(raw.platform);
        if (!profile) {
            error = "unknown platform '" + raw.platform + "'";
            return false;
        }
        o.profile = *profile;
    }
    if (!raw.network.empty()) {
        o.network = engine::reachabilityByName(raw.network);
        // Without this test an unknown mode would leave o.network empty, just as if --network had
        // not been given.
        if (!o.network) {
            error = "unknown network mode '" + raw.network + "' (wifi, mobile or none)";
            return false;
        }
    }
    if (!raw.logLevel.empty()) {
        auto level = engine::logLevelByName(raw.logLevel);
        if (!level) {
            error = "unknown log level '" + raw.logLevel + "' (info, warning or error)";
            return false;
        }
        o.logLevel = *level;
    }
    if (!raw.logFormat.empty()) {
        auto format = engine::logFormatByName(raw.logFormat);
        if (!format) {
            error = "unknown log format '" + raw.logFormat + "' (text or json)";
            return false;
        }
        o.logFormat = *format;
    }
    if (raw.audio == "headless") o.audio.mode = engine::AudioMode::Headless;
    else if (raw.audio == "device") o.audio.mode = engine::AudioMode::Device;
    else if (raw.audio == "off") o.audio.mode = engine::AudioMode::Off;
    else if (!raw.audio.empty()) {
        error = "unknown audio mode '" + raw.audio + "' (headless, device or off)";
        return false;
    }
    // makeEngineOptions looks at fast first, so with both set --steady would be dropped without a
    // word.
    if (o.fast && o.steady) {
        error = "--steady and --fast exclude each other";
        return false;
    }
    // Has to follow the audio mode chain above, because it tests the final mode, be it given or
    // the default.
    if (!o.audio.outFile.empty() && o.audio.mode != engine::AudioMode::Headless) {
        error = "--audio-out needs the headless mix (--audio headless)";
        return false;
    }
    return true;
}

}  // namespace

// Returns the options with code 0, or no options and the exit code when parsing or a check ends
// the run. The settings file is not opened here; only its path is stored.
ParseResult parseCommandLine(int argc, const char* const* argv) {
    PlayerOptions o;
    // Set before parsing so that --data-root can replace it. Without HOME the folder is relative
    // to the working directory.
    if (const char* home = std::getenv("HOME")) o.dataRoot = std::string(home) + "/.local/share/norhaven-player";
    else o.dataRoot = ".norhaven-player";
    for (int i = 0; i < argc; ++i) o.arguments.emplace_back(argv[i]);

    CLI::App app("", "norhaven");
    cli::setUp(app, "The norhaven player: updates its resources, then runs the gameplay assembly.");
    // A repeated option takes its last value, as it always did; the repeatable ones say so.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // CLI11 keeps references to the fields of raw and o and fills them during cli::parse, so both
    // must stay alive until that call is done.
    RawOptions raw;
    // An option copies the app's option defaults when it is added, so every add_option call has to
    // come after the TakeLast line above.
    auto option = [&app](const char* name, auto& target, const char* type, const std::string& help) {
        return app.add_option(name, target, help)->type_name(type);
    };
    // TakeAll overrides the TakeLast default; otherwise "--snapshot-at 10 --snapshot-at 20" would
    // keep only 20.
    auto repeatable = [&option](const char* name, auto& target, const char* type, const std::string& help) {
        // One value an occurrence, so a value never takes the argument after it.
        return option(name, target, type, help)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->allow_extra_args(false);
    };
    option("--app-dir", o.appDir, "DIR",
           "application data path (packaged assets in DIR/StreamingAssets, DIR/assets "
           "on android, DIR/Raw on ios)");
    option("--data-root", o.dataRoot, "DIR", "persistent data folder (default ~/.local/share/norhaven-player)");
    option("--config", o.configFile, "FILE",
           "settings file (JSON: update_server, ip_echo_server, attribution_key, "
           "resource_public_key, ca_file, max_list_bytes, max_asset_bytes, "
           "stall_seconds, "
           "socket_queue_limit_mb, ui_font, ui_fallback_font, DebugMode, "
           "UpdateMode, OpenDebugTools)");
    option("--platform", raw.platform, "NAME",
           "android|ios|windows|macos|windows-editor|macos-editor|linux (default "
           "linux)");
    option("--network", raw.network, "MODE", "wifi|mobile|none (default: detected from the interfaces)");
    option("--log", o.logFile, "FILE", "also write the log to FILE");
    option("--log-level", raw.logLevel, "LEVEL",
           "info|warning|error: the least level the console and the file show "
           "(default info)");
    option("--log-format", raw.logFormat, "F",
           "text|json (json: one object a line with time, level, subsystem, "
           "message)");
    option("--input", o.inputFile, "FILE",
           "scripted input: one event a line with its frame number (30 touch 0 began "
           "540 960 | 40 wheel -1 | 50 mouse down 0 100 200)");
    option("--scenes", o.scenesDir, "DIR", "scene data folder (default: the scenes shipped with the player)");
    // Numbers are bound as text rather than as double, so that number() decides which spellings
    // count and words the range error.
    option("--fps", raw.fps, "F", "frame step 1/F s, F from 1 to 1000 (default: the target frame rate)");
    app.add_flag("--fast", o.fast, "fixed steps without sleeping");
    app.add_flag("--steady", o.steady, "fixed steps, paced in real time (a late frame is not made up for)");
    option("--frames", raw.frames, "N", "stop after N frames (1 to 10^9)");
    option("--until", o.until, "TEXT", "stop after the frame that logged a line containing TEXT");
    option("--timeout", raw.timeout, "S", "stop after S seconds of wall time, 0.001 to 10^6 (exit code 3)");
    option("--scene", o.scene, "NAME", "start with scene NAME of the scene folder (default Main)");
    option("--screen", raw.screen, "WxH", "virtual screen size WxH in pixels, each 1 to 8192 (default 1080x1920)");
    app.add_flag("--window", o.window, "show the frames in a window (mouse, touch and wheel as input)");
    app.add_flag("--reload", o.reload, "with DebugMode, reload HotFix_Project.dll when a new build of it is written");
    option("--seed", raw.seed, "N", "seed of the random source, 0 to 4294967295 (default 1)");
    repeatable("--snapshot-at", raw.snapshotAt, "F", "write frame F of the screen as a PNG (repeatable)");
    option("--snapshot-every", raw.snapshotEvery, "N", "write every Nth frame as a PNG");
    repeatable("--snapshot-on", raw.snapshotOn, "TEXT=NAME",
               "TEXT=NAME: write the first frame that logs a line "
               "containing TEXT as NAME.png (NAME: letters, digits, '-' "
               "and '_'; repeatable)");
    option("--snapshot-dir", o.snapshotDir, "DIR", "folder of the snapshots, frame-000123.png (default .)");
    option("--audio", raw.audio, "MODE",
           "headless|device|off (default headless: mixed at a fixed rate as frames "
           "advance; device plays through the machine's output)");
    option("--audio-out", o.audio.outFile, "FILE", "write the headless mix to FILE as 16-bit stereo WAV");
    // These codes repeat the kExit constants and the literal 2 in Player.cpp; a change there needs
    // one here.
    app.footer(
        "Exit codes of headless runs (--frames, --until, --timeout): 0 the run reached its end with gameplay "
        "running, 2 bad option, settings file or first scene, 3 time-out, 4 start-up stopped before "
        "gameplay (the reason on the last line), 5 a gameplay exception escaped an entry call.");
    if (auto exit = cli::parse(app, argc, argv)) return {std::nullopt, *exit};
    std::string error;
    // raw is filled only once cli::parse has succeeded, so the values are checked after it.
    if (!checkValues(raw, o, error)) return {std::nullopt, cli::usageError(app, error)};
    return {o, 0};
}

// Without a settings file this succeeds and changes nothing. After a failure, o may already hold
// some of the file's values.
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
    // contains() is false for every key of an array or a number, so without this test such a file
    // would pass with none of its settings applied.
    if (!j.is_object()) {
        error = "settings file " + o.configFile + " must hold a JSON object";
        return false;
    }
    // The three helpers share one rule: a missing key returns true and leaves the field alone, a
    // wrong type sets error and returns false. A null value counts as a wrong type, not as
    // missing.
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
        // The range is compared as double before the value is converted to the field's type, so a
        // negative number cannot wrap round. 5.0 is refused, as JSON numbers with a fraction part
        // are not stored as integers.
        if (!j[key].is_number_integer() || j[key].get<double>() < 1 || j[key].get<double>() > max) {
            error = std::string("settings file: \"") + key + "\" must be a whole number from 1 to " +
                    std::to_string(static_cast<long long>(max));
            return false;
        }
        // decltype(out) is a reference here; stripping it gives the field's own type for get.
        out = j[key].get<std::remove_reference_t<decltype(out)>>();
        return true;
    };
    if (j.contains("socket_queue_limit_mb")) {
        const auto& v = j["socket_queue_limit_mb"];
        // get<double>() throws on a string, so any non-number is read as 0 and refused by the
        // check below.
        const double mb = v.is_number() ? v.get<double>() : 0;
        // Below one read's worth the socket would stop after every read.
        if (!v.is_number() || !std::isfinite(mb) || mb < 1 || mb > 1 << 20) {
            error = "settings file: \"socket_queue_limit_mb\" must be a number of MiB from 1 to 1048576";
            return false;
        }
        // Fractions are allowed: 1.5 becomes 1.5 * 1048576 = 1572864 bytes in applySettings.
        o.socketQueueLimitMb = mb;
    }
    if (j.contains("max_asset_bytes")) {
        const auto& v = j["max_asset_bytes"];
        constexpr uint64_t low = engine::AssetLimits::kSmallestMaxAssetBytes;
        constexpr uint64_t high = engine::AssetLimits::kLargestMaxAssetBytes;
        // Compared as double because -1 read directly as uint64_t would turn into
        // 18446744073709551615. count() does not fit here, since its lower bound is fixed at 1.
        if (!v.is_number_integer() || v.get<double>() < double(low) || v.get<double>() > double(high)) {
            error = "settings file: \"max_asset_bytes\" must be a whole number of bytes from " + std::to_string(low) +
                    " to " + std::to_string(high);
            return false;
        }
        o.maxAssetBytes = v.get<uint64_t>();
    }
    // The chain stops at the first failing key, so error describes that one; keys are tried in
    // this order, not in the file's.
    if (!text("update_server", o.updateServer) || !text("ip_echo_server", o.ipEchoServer) ||
        !text("attribution_key", o.attributionKey) || !text("resource_public_key", o.resourcePublicKey) ||
        !text("ca_file", o.caFile) || !count("max_list_bytes", 4294967296.0, o.maxListBytes) ||
        !count("stall_seconds", 3600.0, o.stallSeconds) || !text("ui_font", o.uiFont) ||
        !text("ui_fallback_font", o.uiFallbackFont) || !flag("DebugMode", o.debugMode) ||
        !flag("UpdateMode", o.updateMode) || !flag("OpenDebugTools", o.openDebugTools))
        return false;
    // "host/res" becomes "host/res/". An empty address stays empty, as applySettings takes that to
    // mean that the existing UpdateServerAddress is kept.
    if (!o.updateServer.empty() && o.updateServer.back() != '/') o.updateServer += '/';
    if (!o.resourcePublicKey.empty() && !engine::ResourceSignature::isPublicKey(o.resourcePublicKey)) {
        error =
            "settings file: \"resource_public_key\" is not an Ed25519 public key (64 hexadecimal digits or a "
            "PEM \"PUBLIC KEY\" block)";
        // Adds a hint for a PEM block of the wrong kind. The message does not quote the value, so
        // the private key is not repeated in it.
        if (o.resourcePublicKey.find("PRIVATE KEY") != std::string::npos)
            error +=
                "; this is a private key: give the player the .pub file of norhaven-pack keygen and keep the "
                "private key on the signing machine";
        return false;
    }
    for (auto& [key, value] : j.items()) {
        // A key newly read above must also be added to kSettingsKeys, or it takes effect and is
        // still reported as ignored.
        if (std::find(std::begin(kSettingsKeys), std::end(kSettingsKeys), key) != std::end(kSettingsKeys)) continue;
        // An unknown key is only a warning, so the run still starts. "updatemode", for instance,
        // is not found because the search minds case, and nearestKey then offers "UpdateMode" at
        // distance 0.
        engine::Log::warning("settings file: unknown key \"" + key + "\" is ignored; did you mean \"" +
                             nearestKey(key) + "\"?");
    }
    return true;
}

}  // namespace player
