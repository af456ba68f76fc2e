// Static helpers of the start-up pipeline: where the application's files
// live, MD5 of texts and files, network state, the cache-busting time
// stamp, logging and the start-up screen orientation; and the generic
// component lookups the hot-fix code uses on scene objects.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace GameWork {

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
    static void Log(const std::string& str);
    static void LogWarning(const std::string& str);
    static void LogError(const std::string& str);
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
};

}  // namespace GameWork
