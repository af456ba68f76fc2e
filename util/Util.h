// Static helpers for the shell and the gameplay code. The start-up pipeline's
// share (util/UtilFiles.cpp): where the application's files live, MD5 of texts
// and files, network state, the cache-busting time stamp, logging and the
// start-up screen orientation. The general utilities (util/Util.cpp): value
// conversions, random numbers, names and scene-graph lookups, clean-up,
// Base64, the public-address white list, pointer and ray-cast queries,
// screen capture and image merging, and small device and rendering
// operations. The generic component lookups (Get, Add) are templates here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "util/HitInfo.h"
#include "engine/math/Ray.h"
#include "engine/platform/Log.h"
#include "engine/reflect/Variant.h"

namespace engine {
class Camera;
class Dropdown;
class GameObject;
class Material;
class Sprite;
class Text;
class Texture;
class Transform;
}  // namespace engine

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace GameWork {

// Names: the members are the design's, except the shell's own SetRandomSeed and AddByName.
class Util {
public:
    static std::string DataPath();
    static std::string AppContentPath();
    static std::string GetRelativePath();
    static std::string md5(const std::string& source);
    // "" (with an error log) when the file cannot be read.
    static std::string md5file(const std::string& file);
    static int CheckNetWork();
    static bool NetAvailable();
    static bool IsWifi();
    static int CheckRuntimeFile();
    static bool CheckEnvironment();
    static std::string GetFileText(const std::string& path);
    static int64_t GetTime();
    // Logged under the caller's folder; gameplay code's calls log as "gameplay".
    static void Log(const std::string& str, engine::Log::Where where = engine::Log::Where::current());
    static void LogWarning(const std::string& str, engine::Log::Where where = engine::Log::Where::current());
    static void LogError(const std::string& str, engine::Log::Where where = engine::Log::Where::current());
    static void SetScreenOrientation(bool isHeight);

    // Replaces every T on go (the old ones go at the end of the frame) with a new one.
    template <class T>
    static T* Add(engine::GameObject* go) {
        if (!go) return nullptr;
        for (T* old : go->GetComponents<T>()) engine::Destroy(old);
        return go->AddComponent<T>();
    }
    template <class T>
    static T* Add(engine::Transform* go) {
        return go ? Add<T>(go->gameObject()) : nullptr;
    }
    // The first T on the descendant at the slash path subnode, or none.
    template <class T>
    static T* Get(engine::GameObject* go, const std::string& subnode) {
        return go ? Get<T>(go->transform(), subnode) : nullptr;
    }
    template <class T>
    static T* Get(engine::Transform* go, const std::string& subnode) {
        if (!go) return nullptr;
        engine::Transform* sub = go->Find(subnode);
        return sub ? sub->gameObject()->GetComponent<T>() : nullptr;
    }
    template <class T>
    static T* Get(engine::Component* go, const std::string& subnode) {
        return go ? Get<T>(go->gameObject(), subnode) : nullptr;
    }

    // Standard value conversions; absent or unconvertible values give 0.
    static int32_t Int(const engine::Variant& o);
    static int64_t Long(const engine::Variant& o);
    // To float, then rounded to 2 decimals (ties to even, in double precision).
    static float Float(const engine::Variant& o);
    // min <= result < max.
    static int Random(int min, int max);
    // min <= result <= max.
    static float Random(float min, float max);
    // Seeds the random source (runs seed it from --seed; tests use it).
    static void SetRandomSeed(uint32_t seed);

    static std::string Uid(const std::string& uid);
    static engine::GameObject* Child(engine::GameObject* go, const std::string& subnode);
    static engine::GameObject* Child(engine::Transform* go, const std::string& subnode);
    static engine::GameObject* Peer(engine::GameObject* go, const std::string& subnode);
    static engine::GameObject* Peer(engine::Transform* go, const std::string& subnode);
    static engine::Transform* TsFind(engine::Transform* ts, const std::string& str);
    static bool IsNull(const engine::Object* obj);
    static bool IsType(const engine::Object* obj, const std::string& type);
    static void ClearChild(engine::GameObject* go);
    // Add for a registered class by name: destroys every component of that
    // class on go (at the end of the frame) and adds a new one; none when
    // go is none or the class is unknown.
    static engine::Component* AddByName(engine::GameObject* go, const std::string& className);

    static std::string Base64Encode(const std::string& str);
    static std::string Base64Decode(const std::string& str);

    // Every UI text on go and its active descendants.
    static std::vector<engine::Text*> GetTexts(engine::GameObject* go);
    // A full collection of the script domain, then the engine's idle caches.
    static void ClearMemory();

    // Whether this device's public address is on the list after the first ':'
    // of str ("name:10.0.0.1, 10.0.0.2:..."). Wi-Fi only, never on iOS or
    // while the version check holds the app (AppState 1). Blocks for the
    // address fetch, at most kIpEchoTimeoutMs.
    static bool CheckIPWhiteList(const std::string& str);
    static constexpr int kIpEchoTimeoutMs = 2000;

    // Whether the pointer (the mouse, or on phones the first touch while it
    // begins or moves) is over a UI element.
    static bool ClickOnUI();
    static HitInfo GetRaycastHit(const engine::Ray& ray, float distance, int layerMask);

    // The capture camera's view as PNG.
    static engine::Bytes Screenshot();
    // The sprite's whole texture with the view stacked above it, as JPEG 75.
    static engine::Bytes Screenshot(engine::Sprite* sprite);

    // The first command-line argument after the program name, or "".
    static std::string GetUserId();
    static void OnVibrate();
    // Hands url to the platform's URL opener, only as an absolute URL of a
    // scheme that opens another application or a web page (never local
    // files, scripts or inline data); anything else is refused with an error.
    static void OpenOtherApp(const std::string& url);
    // Re-attaches the shaders by name: a material, or every shared material
    // of the renderers on a scene object and its active descendants.
    static void ResetShader(engine::Object* obj);
    static void SetMaterialTexture(engine::Material* m, const std::string& name, engine::Texture* texure);
    // One text option per name; the caption shows the first name ("" for
    // none) and the selected index stays as it was.
    static void UpdateDropDownItem(engine::Dropdown* dropdown, const engine::StringList& showNames);

private:
    friend struct UtilInternals;  // tests reach the private steps through it
    // The public address from the IP-echo service; "" on any failure.
    static std::string GetIP();
    static std::shared_ptr<engine::Texture> CaptureScreen();
    static engine::Bytes MergeImage(const std::vector<std::shared_ptr<engine::Texture>>& tex);

    static inline engine::Handle<engine::Camera> camera;
    static inline std::vector<std::shared_ptr<engine::Texture>> texture2Ds;
};

}  // namespace GameWork
