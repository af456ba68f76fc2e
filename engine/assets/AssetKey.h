// The key of an asset inside a bundle: its name and its type, since a sprite
// and its texture usually share a name.
#pragma once

#include <compare>
#include <string>

namespace engine {

struct AssetKey {
    std::string name;
    std::string type;  // an asset class's kAssetType ("Texture2D", "Sprite", ...)

    friend auto operator<=>(const AssetKey&, const AssetKey&) = default;
    friend bool operator==(const AssetKey&, const AssetKey&) = default;
    std::string toString() const { return name + " (" + type + ")"; }
};

}  // namespace engine
