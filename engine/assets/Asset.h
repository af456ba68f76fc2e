// Base of every asset (textures, sprites, clips, materials, ...). Assets are
// shared (std::shared_ptr) by whoever keeps them alive, and referenced weakly
// through Handle<T> elsewhere: Destroy() makes every handle read as none at
// once, even while an owner still holds the memory. Assets are keyed by
// (name, type), since a sprite and its texture usually share a name.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace engine {

// Raised by asset operations the asset does not allow (reading an unreadable
// texture, ...). Callers at a boundary catch it and log its message.
class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Asset : public Object {
public:
    // The type part of the asset key ("Texture2D", "Sprite", "AudioClip", ...).
    virtual const char* assetType() const = 0;
    void Destroy() {
        if (!isDestroyed()) {
            onDestroy();
            markDestroyed();
        }
    }

protected:
    // Release what the asset holds outside its own memory (GPU objects, ...).
    virtual void onDestroy() {}
};

using AssetPtr = std::shared_ptr<Asset>;

}  // namespace engine
