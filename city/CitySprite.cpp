/*
 * Resolves a sprite name and an optional shader name, then hands the results to whichever sprite
 * renderer, particle emitter and UI image the same object carries.
 */
#include "city/CitySprite.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UIImage.h"
#include "ui/SceneSprites.h"

void CitySprite::Apply() {
    // A null sprite or material means "leave as it is": each component below is changed only for
    // the part that was found.
    engine::SpritePtr s = widgets::spriteFromName(sprite);
    engine::MaterialPtr m;
    if (!shader.empty()) {
        auto found = engine::Shader::Find(shader);
        // Every Apply with a usable shader makes a new material, shared by the components of this
        // object but not with other objects.
        if (found && found->isSupported()) m = std::make_shared<engine::Material>(found);
        else
            engine::Log::warning("CitySprite: shader \"" + shader +
                                 "\" is missing or unsupported; keeping the default");
    }
    engine::GameObject* go = gameObject();
    // The three checks are independent, so an object with several of these components has each of
    // them updated.
    if (auto* r = go->GetComponent<engine::SpriteRenderer>()) {
        if (s) r->sprite = s;
        if (m) r->setSharedMaterial(m);
    }
    if (auto* p = go->GetComponent<engine::ParticleEmitter>()) {
        if (s) p->sprite = s;
        if (m) p->setSharedMaterial(m);
    }
    if (auto* i = go->GetComponent<engine::UIImage>()) {
        if (s) i->setSprite(s);
        if (m) i->setMaterial(m);
    }
}

void CitySprite::bindMembers(engine::ClassBinder<CitySprite>& b) {
    b.field("sprite", &CitySprite::sprite)
        .doc("The sprite as \"bundle:asset\", loaded through the bundle manager.")
        .field("shader", &CitySprite::shader)
        .doc("The name of a shader for a new material; \"\" keeps the renderer's material.")
        .method("Apply", &CitySprite::Apply)
        .doc("Loads the sprite (and the shader's material) now and gives it to the renderer or image.");
}

NH_REGISTER_CLASS(CitySprite, "CitySprite", engine::Behaviour);
