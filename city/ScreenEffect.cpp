/*
 * Eases the ice and fog overlays towards the targets of their current levels and switches two snow
 * emitters by a third level. The level setters only store a number; Update reads the numbers and
 * the target tables each frame, so a change to either takes effect on the next update. The tables
 * can be filled from flat text lists or value by value through the bound accessors. The ice fade
 * also needs the material that Start takes from the image.
 */
#include "city/ScreenEffect.h"

#include <algorithm>
#include <charconv>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"

// The material is taken only here, so an ice image assigned after Start gets no fade.
void ScreenEffect::Start() {
    if (iceImage) iceMaterial = iceImage->material();
}

// A full-screen overlay blended at an opacity below half an 8-bit step moves
// no pixel to another value, so it is not drawn at all.
static bool invisible(float opacity) { return !(opacity >= 0.5f / 255.0f); }

void ScreenEffect::Update() {
    const float dt = engine::Time::deltaTime();
    // The level indexes a table of four, so one outside 0 to 3 leaves the overlay as it is.
    if (iceMaterial && iceImage && iceImage->enabled() && iceLevel >= 0 && iceLevel <= 3) {
        // The speed sets the share of the remaining gap closed per second, not a fixed change:
        // from alpha 0 to 0.5 at speed 1, frames of 0.1 s give 0.05, then 0.095. The clamp keeps a
        // long frame from overshooting.
        const float t = std::clamp(dt * iceChangeSpeed, 0.0f, 1.0f);
        const auto& target = IceLevelPrarms[iceLevel];
        // The material itself holds the fade's progress, so a level changed halfway continues from
        // the values on screen.
        const float r = iceMaterial->GetFloat("_RefractionIntensity");
        const float a = iceMaterial->GetFloat("_Aplha");
        iceMaterial->SetFloat("_RefractionIntensity", r + (target.refraction - r) * t);
        iceMaterial->SetFloat("_Aplha", a + (target.alpha - a) * t);
        iceImage->SetMaterialDirty();
        // Tested after the write, so it judges the new opacity. Culling does not stop the easing
        // above, which lets a later level bring the ice back. An opacity that is not a number
        // counts as invisible.
        iceImage->cull = invisible(iceMaterial->GetFloat("_Aplha"));
    }
    if (fogImage && fogLevel >= 0 && fogLevel <= 3) {
        const float t = std::clamp(dt * fogChangeSpeed, 0.0f, 1.0f);
        const float a = fogImage->color().a;
        // Only alpha is eased; the colour is set to white each frame, so a tint given elsewhere
        // does not last.
        fogImage->setColor({1, 1, 1, a + (FogLevelPrarms[fogLevel].alpha - a) * t});
        fogImage->cull = invisible(fogImage->color().a);
    }
    // Both emitters must be present for either to switch. Levels other than 0, 1 and 2 leave them
    // as they are, while those three are applied again each frame and override outside changes.
    if (snowBig && snowLittle) {
        if (snowLevel == 0) {
            snowBig->SetActive(false);
            snowLittle->SetActive(false);
        } else if (snowLevel == 1) {
            snowLittle->SetActive(true);
            snowBig->SetActive(false);
        } else if (snowLevel == 2) {
            snowBig->SetActive(true);
            snowLittle->SetActive(false);
        }
    }
}

// The whole text must be one number: "0.5" passes, while "0.5f" or a leading space fails. The
// parser ignores the locale, so the decimal sign is always a point.
static bool parseFloatText(const std::string& s, float& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Refraction and alpha alternate, in the order setIceLevelsText reads them. std::to_string writes
// six decimals, so finer digits are lost in a round trip.
engine::StringList ScreenEffect::iceLevelsText() const {
    engine::StringList out;
    for (const auto& l : IceLevelPrarms) {
        out.push_back(std::to_string(l.refraction));
        out.push_back(std::to_string(l.alpha));
    }
    return out;
}

// Even positions are refraction and odd ones alpha, so entry 5 is the alpha of level 2. Entries
// past the eighth are ignored, and a short list leaves the remaining targets unchanged. A bad
// entry stops the reading, but the values before it stay applied.
void ScreenEffect::setIceLevelsText(engine::StringList v) {
    for (size_t i = 0; i < v.size() && i < 8; ++i) {
        float f = 0;
        if (!parseFloatText(v[i], f)) {
            engine::Log::error("ScreenEffect.IceLevelPrarms: \"" + v[i] + "\" is not a number");
            return;
        }
        (i % 2 == 0 ? IceLevelPrarms[i / 2].refraction : IceLevelPrarms[i / 2].alpha) = f;
    }
}

engine::StringList ScreenEffect::fogLevelsText() const {
    engine::StringList out;
    for (const auto& l : FogLevelPrarms) out.push_back(std::to_string(l.alpha));
    return out;
}

// One entry per level, with the same handling of short, long and bad lists as for the ice.
void ScreenEffect::setFogLevelsText(engine::StringList v) {
    for (size_t i = 0; i < v.size() && i < 4; ++i) {
        float f = 0;
        if (!parseFloatText(v[i], f)) {
            engine::Log::error("ScreenEffect.FogLevelPrarms: \"" + v[i] + "\" is not a number");
            return;
        }
        FogLevelPrarms[i].alpha = f;
    }
}

void ScreenEffect::bindMembers(engine::ClassBinder<ScreenEffect>& b) {
    b.field("iceImage", &ScreenEffect::iceImage)
        .doc("The full-screen ice image.")
        .field("fogImage", &ScreenEffect::fogImage)
        .doc("The full-screen fog image.")
        .field("snowBig", &ScreenEffect::snowBig)
        .doc("The particle system of large flakes.")
        .field("snowLittle", &ScreenEffect::snowLittle)
        .doc("The particle system of small flakes.")
        .field("iceChangeSpeed", &ScreenEffect::iceChangeSpeed)
        .doc("Opacity change per second of the ice.")
        .field("fogChangeSpeed", &ScreenEffect::fogChangeSpeed)
        .doc("Opacity change per second of the fog.")
        .field("iceLevel", &ScreenEffect::iceLevel)
        .doc("The current ice level.")
        .field("fogLevel", &ScreenEffect::fogLevel)
        .doc("The current fog level.")
        .field("snowLevel", &ScreenEffect::snowLevel)
        .doc("The current snow-particle level.")
        // Scene data gives the levels as texts; gameplay code sees records (city/managed/ScreenEffect.cs).
        .property("IceLevelPrarms", &ScreenEffect::iceLevelsText, &ScreenEffect::setIceLevelsText)
        .doc("The targets of the ice overlay per ice level 0..3.")
        .handWritten()
        .property("FogLevelPrarms", &ScreenEffect::fogLevelsText, &ScreenEffect::setFogLevelsText)
        .doc("The target opacity of the fog overlay per fog level 0..3.")
        .handWritten()
        .declared("get_IceLevelPrarms", false, {"IceEffectLevelData[]"}, {})
        .doc("The targets of the ice overlay per ice level 0..3; each record reads and writes the effect's own.")
        .declared("set_IceLevelPrarms", false, {"void"}, {{"IceEffectLevelData[]"}})
        .doc("Copies the values of the first four records into the levels.")
        .args("value")
        .declared("get_FogLevelPrarms", false, {"FogEffectLevelData[]"}, {})
        .doc("The target opacity of the fog overlay per fog level 0..3; each record reads and writes the effect's own.")
        .declared("set_FogLevelPrarms", false, {"void"}, {{"FogEffectLevelData[]"}})
        .doc("Copies the values of the first four records into the levels.")
        .args("value")
        // The pieces of the records: value 0 is the refraction, 1 the opacity; other levels read 0 and take nothing.
        .method(
            "__Level",
            +[](ScreenEffect* e, int fog, int level, int value) {
                if (level < 0 || level >= 4) return 0.0f;
                // A nonzero fog selects the fog table, where value plays no part because its
                // records carry only alpha.
                if (fog) return e->FogLevelPrarms[level].alpha;
                return value == 0 ? e->IceLevelPrarms[level].refraction : e->IceLevelPrarms[level].alpha;
            })
        .args("fog", "level", "value")
        .bind()
        .method(
            "__SetLevel",
            +[](ScreenEffect* e, int fog, int level, int value, float v) {
                // The check comes before either table is indexed, so a bad level writes nothing.
                if (level < 0 || level >= 4) return;
                if (fog) e->FogLevelPrarms[level].alpha = v;
                else (value == 0 ? e->IceLevelPrarms[level].refraction : e->IceLevelPrarms[level].alpha) = v;
            })
        .args("fog", "level", "value", "v")
        .bind()
        .method("SetIceLevel", &ScreenEffect::SetIceLevel)
        .args("_level")
        .doc("Fades the screen ice to level _level.")
        .method("SetFogLevel", &ScreenEffect::SetFogLevel)
        .args("_level")
        .doc("Fades the fog to level _level.")
        .method("SetSnowParticleLevel", &ScreenEffect::SetSnowParticleLevel)
        .args("_level")
        .doc("Sets the snowfall to level _level.");
}

NH_REGISTER_CLASS(ScreenEffect, "ScreenEffect", engine::Behaviour);
