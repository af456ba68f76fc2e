/*
 * Registers TextAsset for reflection as Engine.TextAsset, with its content readable as text or as
 * bytes; both properties have a null setter and so are read-only.
 */
#include "engine/assets/TextAsset.h"

#include "engine/reflect/ClassDB.h"

namespace engine {

namespace {
struct TextAssetMembers {
    static void bindMembers(ClassBinder<TextAsset>& b) {
        b.property("text", &TextAsset::text, nullptr).doc("The asset's content as text.").bind();
        b.property(
             "bytes", +[](TextAsset* t) { return t->bytes(); }, nullptr)
            .doc("The asset's content as bytes.")
            .bind();
    }
};
}  // namespace

NH_REGISTER_CLASS_WITH(TextAsset, "Engine.TextAsset", Asset, TextAssetMembers);

}  // namespace engine
