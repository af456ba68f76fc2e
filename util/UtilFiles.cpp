/*
 * Works out where the application's data and packaged assets live on each platform, wraps engine
 * services for hashing, network state, time, logging and orientation, and binds the lot to the
 * managed class GameWork.Util. Nothing is cached here: paths and network state are worked out
 * again on each call from the engine and AppConst. The path functions build on one another:
 * DataPath falls back on AppContentPath for phones in debug mode, and GetRelativePath puts a URL
 * scheme before DataPath on phones, so a change to one moves the others. The paths they return end
 * in "/", which lets callers append a file name directly.
 */
#include "util/Util.h"

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/codec/Utf8.h"
#include "engine/hash/Md5.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/reflect/ClassDB.h"
#include "util/AppConst.h"

namespace GameWork {

using engine::Application;
using engine::RuntimePlatform;
namespace fs = std::filesystem;

namespace {

std::string lowerName() {
    std::string name = AppConst::AppName;
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

// True only when dir itself holds a regular file; files in subfolders do not count. A missing
// directory gives false through ec instead of an exception.
bool hasFilesDirectly(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return false;
    for (auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file()) return true;
    return false;
}

// UTF-16 (either byte order) to UTF-8, for files that open with a UTF-16 byte-order mark.
std::string utf16BytesToUtf8(const std::string& bytes, bool bigEndian) {
    // The caller must have removed the byte-order mark already. The division drops an odd trailing
    // byte, so the reads at 2 * i + 1 stay in range.
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        // Without the unsigned casts, a byte of 0x80 or more could be sign-extended and overwrite
        // the other half of the unit. The bytes 41 00 in little-endian order give 0x00 << 8 |
        // 0x41, the letter A.
        const auto a = static_cast<unsigned char>(bytes[2 * i]), b = static_cast<unsigned char>(bytes[2 * i + 1]);
        units[i] = static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    }
    return engine::utf16ToUtf8(units);
}

}  // namespace

std::string Util::DataPath() {
    const std::string game = lowerName();
    const bool mobile = Application::isMobilePlatform();
    // Debug mode is tested before the platform, so it reads the packaged assets in place and the
    // per-platform folders below apply only when it is off.
    if (AppConst::DebugMode) {
        if (mobile) return AppContentPath() + "/";
        return Application::dataPath() + "/" + AppConst::AssetDir + "/";
    }
    if (mobile) return Application::persistentDataPath() + "/" + game + "/";
    const RuntimePlatform platform = Application::platform();
    if (platform == RuntimePlatform::OSXEditor) {
        const std::string data = Application::dataPath();
        const auto slash = data.rfind('/');
        // Keeps the slash, so the game folder becomes a sibling of the data folder: "/work/Assets"
        // with the game name "demo" gives "/work/demo/". A path without a slash gives the relative
        // "demo/".
        return (slash == std::string::npos ? std::string() : data.substr(0, slash + 1)) + game + "/";
    }
    // "c:/" is a Windows drive; this desktop player keeps its data in the
    // persistent data folder instead.
    if (platform == RuntimePlatform::LinuxPlayer) return Application::persistentDataPath() + "/" + game + "/";
    // Also the fallback for every platform not handled above, not just the Windows player.
    return "c:/" + game + "/";
}

std::string Util::AppContentPath() {
    const std::string data = Application::dataPath();
    switch (Application::platform()) {
        case RuntimePlatform::IPhonePlayer:
            return data + "/Raw/";
        case RuntimePlatform::Android:
            // Assets stay inside the application package here, so this is a URL into an archive,
            // with "!" separating the archive from the entry. Ordinary file streams such as the
            // one in GetFileText cannot open it.
            return "jar:file://" + data + "!/assets/";
        default:
            return data + "/" + AppConst::AssetDir + "/";
    }
}

std::string Util::GetRelativePath() {
    if (Application::isEditor()) {
        // Based on the process's working directory, not on Application::dataPath(), so the result
        // is right only while the editor runs from the folder that contains Assets. Backslashes
        // are turned round because URLs use forward slashes.
        std::string cwd = fs::current_path().string();
        std::replace(cwd.begin(), cwd.end(), '\\', '/');
        return "file://" + cwd + "/Assets/" + AppConst::AssetDir + "/";
    }
    if (Application::isMobilePlatform()) return "file:///" + DataPath();
    return "file://" + Application::streamingAssetsPath() + "/";
}

std::string Util::md5(const std::string& source) { return engine::Md5::ofText(source); }

std::string Util::md5file(const std::string& file) {
    std::string error;
    std::string digest = engine::Md5::ofFile(file, &error);
    // An empty digest can only mean failure, since even an empty file has a 32-digit MD5.
    if (digest.empty()) engine::Log::error("error:md5file() fail," + error + ": " + file);
    return digest;
}

// No network gives 1, not 0, so the result must be compared with a number and not used as a truth
// value; NetAvailable answers the yes-or-no question.
int Util::CheckNetWork() {
    switch (Application::internetReachability()) {
        case engine::NetworkReachability::ReachableViaLocalAreaNetwork:
            return 2;
        case engine::NetworkReachability::ReachableViaCarrierDataNetwork:
            return 3;
        default:
            return 1;
    }
}

bool Util::NetAvailable() { return Application::internetReachability() != engine::NetworkReachability::NotReachable; }

bool Util::IsWifi() {
    return Application::internetReachability() == engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

// Reports the first problem found: -1 when the asset folder has no direct files or lacks
// files.txt, and only then -2 when the generated sources are absent. Outside the editor it returns
// before touching the disk.
int Util::CheckRuntimeFile() {
    if (!Application::isEditor()) return 0;
    const fs::path assets = fs::path(Application::dataPath() + "/" + AppConst::AssetDir + "/");
    std::error_code ec;
    if (!hasFilesDirectly(assets) || !fs::exists(assets / "files.txt", ec)) return -1;
    if (!hasFilesDirectly(fs::path(AppConst::FrameworkRoot() + "/ToLua/Source/Generate/"))) return -2;
    return 0;
}

bool Util::CheckEnvironment() { return true; }

std::string Util::GetFileText(const std::string& path) {
    // Binary mode keeps line endings and UTF-16 bytes exactly as stored; text mode could translate
    // them on some platforms.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::error("cannot read " + path);
        // An empty file gives the same result, so only the log entry tells the two cases apart.
        return "";
    }
    std::ostringstream s;
    s << in.rdbuf();
    std::string bytes = s.str();
    // rfind with position 0 tests the prefix alone, without searching the rest of the text. Each
    // branch strips its own mark; bytes without a mark are returned unchanged and are not checked
    // for being valid UTF-8.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return bytes.substr(3);
    if (bytes.rfind("\xFF\xFE", 0) == 0) return utf16BytesToUtf8(bytes.substr(2), false);
    if (bytes.rfind("\xFE\xFF", 0) == 0) return utf16BytesToUtf8(bytes.substr(2), true);
    return bytes;
}

int64_t Util::GetTime() {
    using namespace std::chrono;
    // This is the wall clock, which can jump when the system time is changed, so differences
    // between two calls are not reliable durations.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The default for where is evaluated at the call site, so it has to be passed on for the entry to
// carry the caller's place and not this one.
void Util::Log(const std::string& str, engine::Log::Where where) { engine::Log::info(str, where); }
void Util::LogWarning(const std::string& str, engine::Log::Where where) { engine::Log::warning(str, where); }
void Util::LogError(const std::string& str, engine::Log::Where where) { engine::Log::error(str, where); }

void Util::SetScreenOrientation(bool isHeight) {
    if (Application::platform() == RuntimePlatform::WindowsPlayer) {
        // A desktop window has no orientation to turn, so its size is swapped instead, and the
        // return skips the orientation call.
        engine::Screen::SetResolution(isHeight ? 540 : 960, isHeight ? 960 : 540, false);
        return;
    }
    engine::Screen::setOrientation(isHeight ? engine::ScreenOrientation::Portrait
                                            : engine::ScreenOrientation::LandscapeLeft);
}

namespace {
// The bindings of the members above; the general utilities bind theirs in
// Util.cpp, into the same managed class.
struct UtilFilesBinding {
    // Writes the entry directly with the fixed folder "gameplay", since a call arriving through
    // the binding has no C++ call site for Where to describe.
    static void gameplayLog(engine::LogLevel level, const std::string& str) {
        engine::Log::writeEntry({level, str, 0, "gameplay", ""});
    }
    // These one-argument forms are bound in place of Util's own, because a function pointer does
    // not carry default arguments and &Util::Log would still require where.
    static void Log(const std::string& str) { gameplayLog(engine::LogLevel::Info, str); }
    static void LogWarning(const std::string& str) { gameplayLog(engine::LogLevel::Warning, str); }
    static void LogError(const std::string& str) { gameplayLog(engine::LogLevel::Error, str); }

    static void bindMembers(engine::ClassBinder<UtilFilesBinding>& b) {
        // The string is the name callers see, so a C++ member can be renamed freely while the
        // string has to stay.
        b.staticMethod("get_DataPath", &Util::DataPath).bind().doc("The data folder, ending in \"/\".");
        b.staticMethod("AppContentPath", &Util::AppContentPath)
            .bind()
            .doc("The packaged assets folder as a path or URL.");
        b.staticMethod("GetRelativePath", &Util::GetRelativePath).bind().doc("A URL form of the asset location.");
        b.staticMethod("md5", &Util::md5)
            .args("source")
            .bind()
            .doc("The lower-case hex MD5 of the UTF-8 bytes of source.");
        b.staticMethod("md5file", &Util::md5file)
            .args("file")
            .bind()
            .doc("The lower-case hex MD5 of a file; \"\" when it cannot be read.");
        b.staticMethod("CheckNetWork", &Util::CheckNetWork)
            .bind()
            .doc("The network state: 1 none, 2 local area (Wi-Fi or wired), 3 mobile data.");
        b.staticMethod("get_NetAvailable", &Util::NetAvailable).bind().doc("Whether any network is reachable.");
        b.staticMethod("get_IsWifi", &Util::IsWifi)
            .bind()
            .doc("Whether the network is reached through a local area network (Wi-Fi or wired).");
        b.staticMethod("CheckRuntimeFile", &Util::CheckRuntimeFile)
            .bind()
            .doc("A development check of the packaged files: 0, -1 or -2 (always 0 outside the editor).");
        b.staticMethod("CheckEnvironment", &Util::CheckEnvironment).bind().doc("Always true.");
        b.staticMethod("GetFileText", &Util::GetFileText)
            .args("path")
            .bind()
            .doc("The whole file at path as UTF-8 text (a byte-order mark selects its encoding).");
        b.staticMethod("GetTime", &Util::GetTime).bind().doc("Milliseconds since 1970-01-01 UTC.");
        b.staticMethod("Log", &UtilFilesBinding::Log).args("str").bind().doc("Writes str to the log at info level.");
        b.staticMethod("LogWarning", &UtilFilesBinding::LogWarning)
            .args("str")
            .bind()
            .doc("Writes str to the log at warning level.");
        b.staticMethod("LogError", &UtilFilesBinding::LogError)
            .args("str")
            .bind()
            .doc("Writes str to the log at error level.");
        b.staticMethod("SetScreenOrientation", &Util::SetScreenOrientation)
            .args("isHeight")
            .bind()
            .doc(
                "Portrait when isHeight, else landscape (a 540 x 960 or 960 x 540 window on the Windows desktop "
                "player).");
    }
};
}  // namespace

// The registered name comes from the string, not from the struct, and must stay identical to the
// one used for the general utilities for both sets of members to land in one class.
NH_REGISTER_CLASS(UtilFilesBinding, "GameWork.Util", void);

}  // namespace GameWork
