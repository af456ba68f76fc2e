// Answers the engine's requests for late-bound sprite atlases: the atlas of
// tag T is the asset T of the bundle "_main_spriteatlas_" + lower-case T.
// A scene component without fields; it subscribes before its first frame and
// never unsubscribes.
#pragma once

#include <string>

#include "engine/assets/SpriteAtlasManager.h"
#include "engine/core/Component.h"
#include "engine/reflect/ClassDB.h"

namespace GameWork {

class AtlasLoad : public engine::Behaviour {
public:
    void Start() override;
    static void bindMembers(engine::ClassBinder<AtlasLoad>& b);

private:
    static void OnAtlasRequested(const std::string& tag, const engine::SpriteAtlasManager::Deliver& deliver);
};

}  // namespace GameWork
