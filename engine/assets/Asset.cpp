/*
 * Registers Asset with the class database as Engine.Asset, derived from Object, and exposes its
 * type name as a property, copied into a string.
 */
#include "engine/assets/Asset.h"

#include "engine/reflect/ClassDB.h"

namespace engine {

namespace {
struct AssetMembers {
    static void bindMembers(ClassBinder<Asset>& b) {
        b.property(
             "assetType", +[](Asset* a) { return std::string(a->assetType()); }, nullptr)
            .doc("The kind of asset (\"Sprite\", \"AudioClip\", \"TextAsset\", ...).")
            .bind();
    }
};
}  // namespace

NH_REGISTER_CLASS_WITH(Asset, "Engine.Asset", Object, AssetMembers);

}  // namespace engine
