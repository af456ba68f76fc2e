// Singleton scene components. Per closed type T: the registered instance,
// the quitting flag and the lock that serialises find-or-create. Instance
// may be read from download completion threads; once an instance is
// registered such reads create nothing, so only the main thread ever
// creates scene objects. The statics reset when an engine run ends.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"
#include "util/SingletonRoot.h"

namespace GameWork {

template <class T>
class SingletonBehaviour : public engine::Behaviour {
public:
    static T* Instance() {
        hookRunReset();
        if (mApplicationIsQuitting) return nullptr;
        std::lock_guard lock(mLock);
        if (!mInstance) {
            auto found = engine::Engine::current().findObjectsOfType<T>();
            mInstance = found.empty() ? nullptr : found.front();
            if (found.size() > 1) return mInstance.get();
            if (!mInstance) {
                engine::GameObject* go = engine::GameObject::Create("(Singleton)_" + typeName());
                T* created = go->AddComponent<T>();
                // The creation hook has registered it unless it was refused.
                if (!mInstance && !created->isDestroyed()) mInstance = created;
            }
        }
        return mInstance.get();
    }

    static T* CreateInstane() {
        if (!Instance()) engine::Log::error("Create Instance Failed!");
        return Instance();
    }

    static const std::string& typeName() { return engine::ClassDB::nameOf<T>(); }

protected:
    // Creation hook.
    void Awake() override {
        hookRunReset();
        {
            std::lock_guard lock(mLock);
            if (mInstance && mInstance.get() != this) {
                engine::Log::error("Already exist a instance of singleton type " + typeName() +
                                   ", you should not create it again.");
            } else {
                mInstance = static_cast<T*>(this);
            }
        }
        transform()->SetParent(SingletonRoot::GetSingletonRootObj()->transform());
    }

    // Destruction hook. Only the registered instance ends the type's run:
    // a refused duplicate going away leaves the live manager registered.
    void OnDestroy() override {
        std::lock_guard lock(mLock);
        if (mInstance && mInstance.get() != this) return;
        mApplicationIsQuitting = true;
        mInstance = nullptr;
    }

private:
    static void hookRunReset() {
        static const bool hooked = [] {
            engine::Engine::addRunResetHook([] {
                std::lock_guard lock(mLock);
                mInstance = nullptr;
                mApplicationIsQuitting = false;
            });
            return true;
        }();
        (void)hooked;
    }

    static inline engine::Handle<T> mInstance;
    static inline std::atomic<bool> mApplicationIsQuitting{false};
    static inline std::recursive_mutex mLock;
};

// Plain singleton, created with its default constructor on first read.
template <class T>
class Singleton {
public:
    static T* Instance() {
        std::lock_guard lock(mLock);
        if (!mInstance) mInstance = new T();
        return mInstance;
    }

private:
    static inline T* mInstance = nullptr;
    static inline std::mutex mLock;
};

}  // namespace GameWork
