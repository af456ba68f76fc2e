/*
 * Answers platform questions for the start-up (where data and packaged assets lie, which network
 * is up) and reads, hashes and logs for it. The path functions choose by debug mode, editor and
 * platform and build on one another, so a change in AppContentPath() or DataPath() reaches their
 * callers here. The last part registers these functions, together with the general helpers from
 * util/, as the gameplay class GameWork.Util. Some of those entries are only half in C++: their
 * generic or null-checking side is in util/managed/Util.cs.
 */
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
#include "startup/ResourceList.h"

namespace GameWork {

using engine::Application;
using engine::RuntimePlatform;
namespace fs = std::filesystem;

namespace {

std::string lowerName() {
    std::string name = AppConst::AppName;
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char outside ASCII can have.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

// Looks at the folder's own entries and does not descend, so a folder that holds nothing but
// subfolders counts as having no files. So does one that is missing.
bool hasFilesDirectly(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return false;
    // If the folder cannot be opened, ec is set and the iterator equals the end, so the loop does
    // not run.
    for (auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file()) return true;
    return false;
}

// UTF-16 (either byte order) to UTF-8, for files that open with a UTF-16 byte-order mark.
std::string utf16ToUtf8(const std::string& bytes, bool bigEndian) {
    std::string out;
    auto unit = [&](size_t i) -> uint32_t {
        // Without the unsigned casts a byte of 0x80 or more could turn negative, and its sign bits
        // would overwrite the other half of the unit.
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    // Both bytes of a unit must exist, so an odd last byte is left out.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        uint32_t cp = unit(i);
        // A high surrogate needs the two bytes at i + 2 and i + 3 as well, or reading its partner
        // would run past the end.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < bytes.size()) {
            const uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // Each half carries ten bits, counted from 0x10000. For D83D DE00: 0x3D << 10 is
                // 0xF400, the low half gives 0x200, and the sum is U+1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                // The partner is used up here; the loop's own step then passes the first unit.
                i += 2;
            }
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // Two bytes, with 5 and 6 bits of the code point: U+00E9 becomes C3 A9.
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // Three bytes, with 4, 6 and 6 bits: U+20AC becomes E2 82 AC. The shifts bind tighter
            // than & and |, so the expressions need no more brackets.
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // Four bytes, with 3, 6, 6 and 6 bits: U+1F600 becomes F0 9F 98 80. Only joined
            // surrogate pairs reach this branch.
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
    // Debug mode works straight on the asset folder, so it is decided before the platform's own
    // data folder is considered.
    if (AppConst::DebugMode) {
        if (mobile) return AppContentPath() + "/";
        return Application::dataPath() + "/" + AppConst::AssetDir + "/";
    }
    if (mobile) return Application::persistentDataPath() + "/" + game + "/";
    const RuntimePlatform platform = Application::platform();
    // The data folder lies beside the project's asset folder: with a data path of
    // "/work/demo/Assets" and the game name "abc" the result is "/work/demo/abc/".
    if (platform == RuntimePlatform::OSXEditor) {
        const std::string data = Application::dataPath();
        const auto slash = data.rfind('/');
        // slash + 1 keeps the separator. Without a slash in the path the result is the relative
        // folder named after the game.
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
        // On Android the assets sit inside the application package, so this is a URL into an
        // archive. Ordinary file calls such as GetFileText() cannot open it.
        case RuntimePlatform::Android: return "jar:file://" + data + "!/assets/";
        default: return data + "/" + AppConst::AssetDir + "/";
    }
}

std::string Util::GetRelativePath() {
    if (Application::isEditor()) {
        std::string cwd = fs::current_path().string();
        // The result is a URL, which needs forward slashes even where the system's paths use
        // backslashes.
        std::replace(cwd.begin(), cwd.end(), '\\', '/');
        return "file://" + cwd + "/Assets/" + AppConst::AssetDir + "/";
    }
    if (Application::isMobilePlatform()) return "file:///" + DataPath();
    return "file://" + Application::streamingAssetsPath() + "/";
}

std::string Util::md5(const std::string& source) { return engine::Md5::ofText(source); }

// Uses the digest of ResourceEntry, so a sum taken here can be compared with one taken there.
std::string Util::md5file(const std::string& file) { return ResourceEntry::DigestOfFile(file); }

int Util::CheckNetWork() {
    switch (Application::internetReachability()) {
        case engine::NetworkReachability::ReachableViaLocalAreaNetwork: return 2;
        case engine::NetworkReachability::ReachableViaCarrierDataNetwork: return 3;
        // A network that is not reachable ends here, and so would a state not named above.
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
    // The checks run in order and the first failure decides: -1 for an asset folder without files
    // of its own or without files.txt, and -2 for a Generate folder without files. A result of -1
    // therefore says nothing about the second folder.
    if (!hasFilesDirectly(assets) || !fs::exists(assets / "files.txt", ec)) return -1;
    if (!hasFilesDirectly(fs::path(AppConst::FrameworkRoot() + "/ToLua/Source/Generate/"))) return -2;
    return 0;
}

bool Util::CheckEnvironment() { return true; }

std::string Util::GetFileText(const std::string& path) {
    // Binary mode keeps the bytes as they are, so the byte-order mark arrives intact and line ends
    // are not converted. Callers that split lines must expect "\r\n", as UpdatePanel::GetVersion()
    // does.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::error("cannot read " + path);
        // An empty file gives the same result, so a caller cannot tell the two apart except by the
        // logged error.
        return "";
    }
    std::ostringstream s;
    s << in.rdbuf();
    std::string bytes = s.str();
    // rfind with position 0 can match at the very start only, which makes it a prefix test that
    // does not search the whole text. The mark itself is cut off: three bytes here, two for
    // UTF-16.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return bytes.substr(3);
    // FF FE is the little-endian mark and FE FF the big-endian one; the flag passes that on.
    if (bytes.rfind("\xFF\xFE", 0) == 0) return utf16ToUtf8(bytes.substr(2), false);
    if (bytes.rfind("\xFE\xFF", 0) == 0) return utf16ToUtf8(bytes.substr(2), true);
    // Without a mark the bytes are returned unchanged, which gives UTF-8 text only if the file was
    // UTF-8.
    return bytes;
}

int64_t Util::GetTime() {
    using namespace std::chrono;
    // This is the wall clock, which jumps when the system time is set, so a difference of two
    // results is no reliable measure of elapsed time.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// These three pass where on, so the entry carries the caller's value and not one made here.
void Util::Log(const std::string& str, engine::Log::Where where) { engine::Log::info(str, where); }
void Util::LogWarning(const std::string& str, engine::Log::Where where) { engine::Log::warning(str, where); }
void Util::LogError(const std::string& str, engine::Log::Where where) { engine::Log::error(str, where); }

void Util::SetScreenOrientation(bool isHeight) {
    // The Windows player gets its shape from the window, with the two sides swapped, and returns
    // before an orientation is set.
    if (Application::platform() == RuntimePlatform::WindowsPlayer) {
        engine::Screen::SetResolution(isHeight ? 540 : 960, isHeight ? 960 : 540, false);
        return;
    }
    engine::Screen::setOrientation(isHeight ? engine::ScreenOrientation::Portrait : engine::ScreenOrientation::LandscapeLeft);
}

namespace {
// A holder for the registration, never created as an object. It binds the functions of Util
// directly where their signatures suit gameplay code and adds small wrappers where they do not, as
// for the log calls, whose where argument gameplay cannot supply.
struct UtilBinding {
    static void gameplayLog(engine::LogLevel level, const std::string& str) {
        // Writes the entry directly, so that it is marked "gameplay" instead of carrying a place
        // in the C++ code.
        engine::Log::writeEntry({level, str, 0, "gameplay", ""});
    }
    static void Log(const std::string& str) { gameplayLog(engine::LogLevel::Info, str); }
    static void LogWarning(const std::string& str) { gameplayLog(engine::LogLevel::Warning, str); }
    static void LogError(const std::string& str) { gameplayLog(engine::LogLevel::Error, str); }

    static void bindMembers(engine::ClassBinder<UtilBinding>& b) {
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
        b.staticMethod("Log", &UtilBinding::Log).args("str").bind().doc("Writes str to the log at info level.");
        b.staticMethod("LogWarning", &UtilBinding::LogWarning)
            .args("str")
            .bind()
            .doc("Writes str to the log at warning level.");
        b.staticMethod("LogError", &UtilBinding::LogError).args("str").bind().doc("Writes str to the log at error level.");
        b.staticMethod("SetScreenOrientation", &Util::SetScreenOrientation)
            .args("isHeight")
            .bind()
            .doc("Portrait when isHeight, else landscape (a 540 x 960 or 960 x 540 window on the Windows desktop player).");

        // The general utilities (util/). Conversions take a value of any kind.
        b.staticMethod("Int", +[](const engine::Variant& o) { return Util::Int(o); })
            .args("o")
            .doc("o as a 32-bit integer: text parsed as a decimal integer, fractions rounded half to even, null 0.")
            .bind();
        b.staticMethod("Long", +[](const engine::Variant& o) { return Util::Long(o); })
            .args("o")
            .doc("o as a 64-bit integer, converted as Int converts.")
            .bind();
        b.staticMethod("Float", +[](const engine::Variant& o) { return Util::Float(o); })
            .args("o")
            .doc("o as a float rounded to 2 decimal places (half to even); text parsed as Int parses it.")
            .bind();
        // By name (found first), Random picks the integer form when both bounds are integers.
        b.staticVariantMethod("Random", 2, [](std::span<const engine::Variant> a) -> engine::Variant {
            // One fractional bound is enough to leave the integer form. Random(1, 3) gives 1 or 2,
            // since the upper bound is excluded, while Random(1, 2.5) gives a float that may reach
            // 2.5.
            if (std::holds_alternative<int64_t>(a[0]) && std::holds_alternative<int64_t>(a[1]))
                return int64_t(Util::Random(static_cast<int>(std::get<int64_t>(a[0])), static_cast<int>(std::get<int64_t>(a[1]))));
            auto lo = engine::fromVariant<float>(a[0]), hi = engine::fromVariant<float>(a[1]);
            // A bound that does not convert is logged and gives an empty value instead of a
            // number.
            if (!lo || !hi) {
                engine::Log::error("Util.Random: the bounds are not numbers");
                return {};
            }
            // Widened to double, as the integer result above is to int64_t, to match the number
            // types used for the returned Variant.
            return double(Util::Random(*lo, *hi));
        });
        // The two typed forms are registered next to the by-name one. The casts are needed because
        // the address of an overloaded function is ambiguous without a target type.
        b.staticMethod("Random", static_cast<int (*)(int, int)>(&Util::Random))
            .args("min", "max")
            .doc("A uniformly random integer with min <= result < max.")
            .bind();
        b.staticMethod("Random", static_cast<float (*)(float, float)>(&Util::Random))
            .args("min", "max")
            .doc("A uniformly random float with min <= result <= max.")
            .bind();
        b.staticMethod("Uid", &Util::Uid)
            .args("uid")
            .doc("The part of uid after its last underscore; all of uid without one.");
        using Find = engine::GameObject* (*)(engine::GameObject*, const std::string&);
        using FindFrom = engine::GameObject* (*)(engine::Transform*, const std::string&);
        // Child and Peer each exist for an object and for a transform; the two aliases select the
        // overload.
        b.staticMethod("Child", static_cast<Find>(&Util::Child))
            .args("go", "subnode")
            .doc("The object at the name or slash path subnode below go, or null.")
            .bind();
        b.staticMethod("Child", static_cast<FindFrom>(&Util::Child))
            .args("go", "subnode")
            .doc("The object at the name or slash path subnode below the transform go, or null.")
            .bind();
        b.staticMethod("Peer", static_cast<Find>(&Util::Peer))
            .args("go", "subnode")
            .doc("The object at the name or slash path subnode below go's parent, or null.")
            .bind();
        b.staticMethod("Peer", static_cast<FindFrom>(&Util::Peer))
            .args("go", "subnode")
            .doc("The object at the name or slash path subnode below the parent of the transform go, or null.")
            .bind();
        // Generic lookups and plain-object tests: util/managed/Util.cs.
        const engine::ManagedType T{"T"}, object{"object"}, string{"string"}, boolean{"bool"};
        // These types are identified by their C++ typeid and have an empty name; the ones above
        // are given by their managed name, with T as the generic parameter.
        const engine::ManagedType gameObject{"", typeid(engine::GameObject)}, transform{"", typeid(engine::Transform)},
            component{"", typeid(engine::Component)};
        // A declared entry has a signature and a description but no C++ function. A change to the
        // signature has to be made in util/managed/Util.cs as well.
        b.declared("Get", true, T, {gameObject, string}).args("go", "subnode")
            .doc("The first T component of the object at the path subnode below go, or null.");
        b.declared("Get", true, T, {transform, string}).args("go", "subnode")
            .doc("The first T component of the object at the path subnode below the transform go, or null.");
        b.declared("Get", true, T, {component, string}).args("go", "subnode")
            .doc("The first T component of the object at the path subnode below the object of go, or null.");
        b.declared("Add", true, T, {gameObject}).args("go")
            .doc("Destroys every T component of go (at the end of the frame) and adds a new one; null for a null go.");
        b.declared("Add", true, T, {transform}).args("go").doc("Add on the object of the transform go.");
        // Shell classes for Add<T>.
        b.staticMethod("__Add", +[](engine::GameObject* go, const std::string& className) -> engine::Component* {
            return Util::AddByName(go, className);
        }).args("go", "className").bind();
        b.staticMethod("TsFind", &Util::TsFind)
            .args("ts", "str")
            .doc("The transform at the name or path str below ts, or null.");
        // Takes engine objects; the declared IsNull further down is the form for plain ones. The
        // same split applies to IsType.
        b.staticMethod("IsNull", +[](engine::Object* o) { return Util::IsNull(o); })
            .args("obj")
            .doc("Whether obj is null or destroyed.");
        b.staticMethod("IsType", +[](engine::Object* o, const std::string& type) { return Util::IsType(o, type); })
            .args("obj", "type")
            .doc("Whether obj is present and its class's simple name is type.");
        b.declared("IsNull", true, boolean, {object}).args("obj")
            .doc("Whether obj is null or a destroyed engine object.");
        b.declared("IsType", true, boolean, {object, string}).args("obj", "type")
            .doc("Whether obj is present and its run-time type's simple name is type.");
        b.staticMethod("ClearChild", &Util::ClearChild).args("go").doc("Destroys every child of go, last first.");
        b.staticMethod("ClearMemory", &Util::ClearMemory)
            .doc("A full garbage collection, then unused assets are freed.");
        b.staticMethod("CheckIPWhiteList", &Util::CheckIPWhiteList)
            .args("str")
            .doc("Whether this device's public address is on the list after the first ':' of str.");
        b.staticMethod("ClickOnUI", &Util::ClickOnUI).doc("Whether the pointer is over an interface element.");
        // Null text is refused on the managed side (util/managed/Util.cs), which calls these by name.
        b.staticMethod("Base64Encode", &Util::Base64Encode)
            .args("str")
            .doc("The Base64 form of the UTF-8 bytes of str; \"\" (logged) for null.")
            .handWritten();
        b.staticMethod("Base64Decode", &Util::Base64Decode)
            .args("str")
            .doc("The UTF-8 text of the Base64 str (white space skipped, U+FFFD for bytes that are not UTF-8); \"\" (logged) when str is null or not Base64.")
            .handWritten();
        b.staticMethod("Screenshot", static_cast<engine::Bytes (*)()>(&Util::Screenshot))
            .doc("The capture camera's view as PNG bytes.");
        b.staticMethod("Screenshot", static_cast<engine::Bytes (*)(engine::Sprite*)>(&Util::Screenshot))
            .args("sprite")
            .doc("The sprite's whole texture with the current view stacked above it, as JPEG bytes.");
        b.staticMethod("GetUserId", &Util::GetUserId)
            .doc("The first command-line argument after the program name, or \"\".");
        b.staticMethod("OnVibrate", &Util::OnVibrate).doc("One vibration of the device.");
        b.staticMethod("OpenOtherApp", &Util::OpenOtherApp).args("url").doc("Asks the platform to open url.");
        b.staticMethod("ResetShader", &Util::ResetShader)
            .args("obj")
            .doc("Re-attaches the shaders of a material or of an object's renderers by name.");
        b.staticMethod("SetMaterialTexture", &Util::SetMaterialTexture)
            .args("m", "name", "texure")
            .doc("Sets the texture property name of material m.");
        b.staticMethod("UpdateDropDownItem", &Util::UpdateDropDownItem)
            .args("dropdown", "showNames")
            .doc("Replaces the options of a drop-down with showNames; the caption shows the first.");

        // Pieces of GetTexts and GetRaycastHit for their C# halves (util/managed/Util.cs).
        b.staticMethod("__TextAt", +[](engine::GameObject* go, int index) -> engine::Text* {
            // The texts are collected anew on each call, so index refers to the hierarchy as it is
            // now. An index that is negative or past the end gives null and not an error.
            const std::vector<engine::Text*> texts = Util::GetTexts(go);
            return index >= 0 && index < static_cast<int>(texts.size()) ? texts[size_t(index)] : nullptr;
        }).args("go", "index");
        b.staticMethod("__RaycastHit", +[](float ox, float oy, float oz, float dx, float dy, float dz, float distance,
                                           int layerMask) {
            // The result travels as strings in a fixed order that the C# half relies on: "0" alone
            // for a miss, or "1" followed by the point, the normal and the distance, eight strings
            // in all.
            const HitInfo info = Util::GetRaycastHit(rayOf(ox, oy, oz, dx, dy, dz), distance, layerMask);
            engine::StringList parts{info.flag ? "1" : "0"};
            if (!info.flag) return parts;
            const engine::RaycastHit& h = info.hit;
            for (float v : {h.point.x, h.point.y, h.point.z, h.normal.x, h.normal.y, h.normal.z, h.distance}) {
                char buf[32];
                // Nine significant digits are enough to get the same float back when the text is
                // parsed: 0.1f is written as "0.100000001". The longest such text fits well within
                // the 32 characters.
                std::snprintf(buf, sizeof buf, "%.9g", v);
                parts.push_back(buf);
            }
            return parts;
        }).args("ox", "oy", "oz", "dx", "dy", "dz", "distance", "layerMask");
        b.staticMethod("__RaycastCollider", +[](float ox, float oy, float oz, float dx, float dy, float dz,
                                                float distance, int layerMask) -> engine::Collider* {
            // The collider is an object and does not fit into the string list, so the ray is cast
            // a second time. The arguments must equal those given to __RaycastHit for the two
            // results to belong together.
            const HitInfo info = Util::GetRaycastHit(rayOf(ox, oy, oz, dx, dy, dz), distance, layerMask);
            return info.flag ? info.hit.collider : nullptr;
        }).args("ox", "oy", "oz", "dx", "dy", "dz", "distance", "layerMask");
    }
    // Builds the ray for both entries above from the origin (the first three numbers) and the
    // direction (the last three).
    static engine::Ray rayOf(float ox, float oy, float oz, float dx, float dy, float dz) {
        engine::Ray ray{{ox, oy, oz}, {dx, dy, dz}};
        return ray;
    }
};
}  // namespace

// Registered as GameWork.Util, so gameplay code never sees the name UtilBinding; the void stands
// where UpdatePanel names its base class.
NH_REGISTER_CLASS(UtilBinding, "GameWork.Util", void);

}  // namespace GameWork
