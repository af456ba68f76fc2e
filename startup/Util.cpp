#include "startup/Util.h"

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/hash/Md5.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/ClassDB.h"
#include "engine/render/Material.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Text.h"
#include "startup/AppConst.h"

namespace GameWork {

using engine::Application;
using engine::RuntimePlatform;
namespace fs = std::filesystem;

namespace {

std::string lowerName() {
    std::string name = AppConst::AppName;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

bool hasFilesDirectly(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return false;
    for (auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file()) return true;
    return false;
}

// UTF-16 (either byte order) to UTF-8, for files that open with a UTF-16 byte-order mark.
std::string utf16ToUtf8(const std::string& bytes, bool bigEndian) {
    std::string out;
    auto unit = [&](size_t i) -> uint32_t {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        uint32_t cp = unit(i);
        if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < bytes.size()) {
            const uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace

std::string Util::DataPath() {
    const std::string game = lowerName();
    const bool mobile = Application::isMobilePlatform();
    if (AppConst::DebugMode) {
        if (mobile) return AppContentPath() + "/";
        return Application::dataPath() + "/" + AppConst::AssetDir + "/";
    }
    if (mobile) return Application::persistentDataPath() + "/" + game + "/";
    const RuntimePlatform platform = Application::platform();
    if (platform == RuntimePlatform::OSXEditor) {
        const std::string data = Application::dataPath();
        const auto slash = data.rfind('/');
        return (slash == std::string::npos ? std::string() : data.substr(0, slash + 1)) + game + "/";
    }
    // "c:/" is a Windows drive; this desktop player keeps its data in the
    // persistent data folder instead.
    if (platform == RuntimePlatform::LinuxPlayer) return Application::persistentDataPath() + "/" + game + "/";
    return "c:/" + game + "/";
}

std::string Util::AppContentPath() {
    const std::string data = Application::dataPath();
    switch (Application::platform()) {
        case RuntimePlatform::IPhonePlayer: return data + "/Raw/";
        case RuntimePlatform::Android: return "jar:file://" + data + "!/assets/";
        default: return data + "/" + AppConst::AssetDir + "/";
    }
}

std::string Util::GetRelativePath() {
    if (Application::isEditor()) {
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
    if (digest.empty()) engine::Log::error("error:md5file() fail," + error + ": " + file);
    return digest;
}

int Util::CheckNetWork() {
    switch (Application::internetReachability()) {
        case engine::NetworkReachability::ReachableViaLocalAreaNetwork: return 2;
        case engine::NetworkReachability::ReachableViaCarrierDataNetwork: return 3;
        default: return 1;
    }
}

bool Util::NetAvailable() { return Application::internetReachability() != engine::NetworkReachability::NotReachable; }

bool Util::IsWifi() {
    return Application::internetReachability() == engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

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
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::error("cannot read " + path);
        return "";
    }
    std::ostringstream s;
    s << in.rdbuf();
    std::string bytes = s.str();
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return bytes.substr(3);
    if (bytes.rfind("\xFF\xFE", 0) == 0) return utf16ToUtf8(bytes.substr(2), false);
    if (bytes.rfind("\xFE\xFF", 0) == 0) return utf16ToUtf8(bytes.substr(2), true);
    return bytes;
}

int64_t Util::GetTime() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Util::Log(const std::string& str, engine::Log::Where where) { engine::Log::info(str, where); }
void Util::LogWarning(const std::string& str, engine::Log::Where where) { engine::Log::warning(str, where); }
void Util::LogError(const std::string& str, engine::Log::Where where) { engine::Log::error(str, where); }

void Util::SetScreenOrientation(bool isHeight) {
    if (Application::platform() == RuntimePlatform::WindowsPlayer) {
        engine::Screen::SetResolution(isHeight ? 540 : 960, isHeight ? 960 : 540, false);
        return;
    }
    engine::Screen::setOrientation(isHeight ? engine::ScreenOrientation::Portrait : engine::ScreenOrientation::LandscapeLeft);
}

namespace {
struct UtilBinding {
    static void gameplayLog(engine::LogLevel level, const std::string& str) {
        engine::Log::writeEntry({level, str, 0, "gameplay", ""});
    }
    static void Log(const std::string& str) { gameplayLog(engine::LogLevel::Info, str); }
    static void LogWarning(const std::string& str) { gameplayLog(engine::LogLevel::Warning, str); }
    static void LogError(const std::string& str) { gameplayLog(engine::LogLevel::Error, str); }

    static void bindMembers(engine::ClassBinder<UtilBinding>& b) {
        b.staticMethod("get_DataPath", &Util::DataPath).bind();
        b.staticMethod("AppContentPath", &Util::AppContentPath).bind();
        b.staticMethod("GetRelativePath", &Util::GetRelativePath).bind();
        b.staticMethod("md5", &Util::md5).bind();
        b.staticMethod("md5file", &Util::md5file).bind();
        b.staticMethod("CheckNetWork", &Util::CheckNetWork).bind();
        b.staticMethod("get_NetAvailable", &Util::NetAvailable).bind();
        b.staticMethod("get_IsWifi", &Util::IsWifi).bind();
        b.staticMethod("CheckRuntimeFile", &Util::CheckRuntimeFile).bind();
        b.staticMethod("CheckEnvironment", &Util::CheckEnvironment).bind();
        b.staticMethod("GetFileText", &Util::GetFileText).bind();
        b.staticMethod("GetTime", &Util::GetTime).bind();
        b.staticMethod("Log", &UtilBinding::Log).bind();
        b.staticMethod("LogWarning", &UtilBinding::LogWarning).bind();
        b.staticMethod("LogError", &UtilBinding::LogError).bind();
        b.staticMethod("SetScreenOrientation", &Util::SetScreenOrientation).bind();

        // The general utilities (util/). Conversions take a value of any kind;
        // Random picks the integer form when both bounds are integers.
        b.staticVariantMethod("Int", 1, [](std::span<const engine::Variant> a) { return engine::Variant(int64_t(Util::Int(a[0]))); });
        b.staticVariantMethod("Long", 1, [](std::span<const engine::Variant> a) { return engine::Variant(Util::Long(a[0])); });
        b.staticVariantMethod("Float", 1, [](std::span<const engine::Variant> a) { return engine::Variant(double(Util::Float(a[0]))); });
        b.staticVariantMethod("Random", 2, [](std::span<const engine::Variant> a) -> engine::Variant {
            if (std::holds_alternative<int64_t>(a[0]) && std::holds_alternative<int64_t>(a[1]))
                return int64_t(Util::Random(static_cast<int>(std::get<int64_t>(a[0])), static_cast<int>(std::get<int64_t>(a[1]))));
            auto lo = engine::fromVariant<float>(a[0]), hi = engine::fromVariant<float>(a[1]);
            if (!lo || !hi) {
                engine::Log::error("Util.Random: the bounds are not numbers");
                return {};
            }
            return double(Util::Random(*lo, *hi));
        });
        b.staticMethod("Uid", &Util::Uid);
        // A component stands for its scene object on the way in, so one form serves both.
        b.staticMethod("Child", static_cast<engine::GameObject* (*)(engine::GameObject*, const std::string&)>(&Util::Child));
        b.staticMethod("Peer", static_cast<engine::GameObject* (*)(engine::GameObject*, const std::string&)>(&Util::Peer));
        b.staticMethod("TsFind", &Util::TsFind);
        b.staticMethod("IsNull", +[](engine::Object* o) { return Util::IsNull(o); });
        b.staticMethod("IsType", +[](engine::Object* o, const std::string& type) { return Util::IsType(o, type); });
        b.staticMethod("ClearChild", &Util::ClearChild);
        b.staticMethod("ClearMemory", &Util::ClearMemory);
        b.staticMethod("CheckIPWhiteList", &Util::CheckIPWhiteList);
        b.staticMethod("ClickOnUI", &Util::ClickOnUI);
        b.staticMethod("Base64Encode", &Util::Base64Encode);
        b.staticMethod("Base64Decode", &Util::Base64Decode);
        b.staticMethod("Screenshot", static_cast<engine::Bytes (*)()>(&Util::Screenshot));
        b.staticMethod("Screenshot", static_cast<engine::Bytes (*)(engine::Sprite*)>(&Util::Screenshot));
        b.staticMethod("GetUserId", &Util::GetUserId);
        b.staticMethod("OnVibrate", &Util::OnVibrate);
        b.staticMethod("OpenOtherApp", &Util::OpenOtherApp);
        b.staticMethod("ResetShader", &Util::ResetShader);
        b.staticMethod("SetMaterialTexture", &Util::SetMaterialTexture);
        b.staticMethod("UpdateDropDownItem", &Util::UpdateDropDownItem);

        // Pieces of GetTexts and GetRaycastHit for their C# halves (util/managed/Util.cs).
        b.staticMethod("__TextAt", +[](engine::GameObject* go, int index) -> engine::Text* {
            const std::vector<engine::Text*> texts = Util::GetTexts(go);
            return index >= 0 && index < static_cast<int>(texts.size()) ? texts[size_t(index)] : nullptr;
        });
        b.staticMethod("__RaycastHit", +[](float ox, float oy, float oz, float dx, float dy, float dz, float distance,
                                           int layerMask) {
            const HitInfo info = Util::GetRaycastHit(rayOf(ox, oy, oz, dx, dy, dz), distance, layerMask);
            engine::StringList parts{info.flag ? "1" : "0"};
            if (!info.flag) return parts;
            const engine::RaycastHit& h = info.hit;
            for (float v : {h.point.x, h.point.y, h.point.z, h.normal.x, h.normal.y, h.normal.z, h.distance}) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.9g", v);
                parts.push_back(buf);
            }
            return parts;
        });
        b.staticMethod("__RaycastCollider", +[](float ox, float oy, float oz, float dx, float dy, float dz,
                                                float distance, int layerMask) -> engine::Collider* {
            const HitInfo info = Util::GetRaycastHit(rayOf(ox, oy, oz, dx, dy, dz), distance, layerMask);
            return info.flag ? info.hit.collider : nullptr;
        });
    }
    static engine::Ray rayOf(float ox, float oy, float oz, float dx, float dy, float dz) {
        engine::Ray ray{{ox, oy, oz}, {dx, dy, dz}};
        return ray;
    }
};
}  // namespace

NH_REGISTER_CLASS(UtilBinding, "GameWork.Util", void);

}  // namespace GameWork
