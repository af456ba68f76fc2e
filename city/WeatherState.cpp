/*
 * Each frame pulls the overlay colour toward the entry for the current day state and pushes three
 * levels into the screen effect. Snow-flake layers change only through SetFlakes, which moves them
 * through two slots, one showing and one hiding. The rest carries the colour table in and out, as
 * hex texts for scene data and as raw floats for gameplay code.
 */
#include "city/WeatherState.h"

#include <algorithm>
#include <cstring>

#include "city/CityFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"

void WeatherState::Update() {
    if (imageNight) {
        // States count from 1 and the table from 0. Any other state leaves the overlay as it is
        // and keeps the index in range.
        if (DayState >= 1 && DayState <= 8) {
            // A share of the remaining distance, so the change slows as it nears the target. At
            // speed 2 a 0.02 s frame covers 4 percent of it; the clamp stops a long frame from
            // overshooting.
            const float t = std::clamp(engine::Time::deltaTime() * changeSpeed, 0.0f, 1.0f);
            imageNight->setColor(engine::Color::Lerp(imageNight->color(), imageNightColor[size_t(DayState - 1)], t));
        }
    }
    if (ScreenEffect) {
        // Written every frame, so a value set directly on these three fields of the effect lasts
        // only until the next update. Change the levels here instead.
        ScreenEffect->fogLevel = FogLevel;
        ScreenEffect->iceLevel = ScreenIceLevel;
        ScreenEffect->snowLevel = SnowParticleLevel;
    }
}

// Shifts the layers along by one. With A showing, passing B sets A hiding; passing C then destroys
// A at once, even if it is still fading, hides B and shows C. A null go only sends the current
// layer into hiding.
void WeatherState::SetFlakes(int level, engine::GameObject* go) {
    FlakesLevel = level;
    if (flakesHide) engine::DestroyImmediate(flakesHide->gameObject());
    flakesHide.reset();
    if (flakesShow) flakesHide = flakesShow;
    flakesShow = go ? go->GetComponent<FlakesEffect>() : nullptr;
    if (go) {
        go->transform()->SetParent(transform(), true);
        // Follows the parenting because it is relative to the new parent; the layer ends up at
        // this object's origin.
        go->transform()->setLocalPosition({0, 0, 0});
    }
    if (flakesShow) flakesShow->IsShow = true;
    else if (go) engine::Log::error("WeatherState.SetFlakes: '" + go->name() + "' has no FlakesEffect");
    if (flakesHide) flakesHide->IsShow = false;
}

engine::StringList WeatherState::nightColorsText() const {
    return CityFields::colorsToHex({imageNightColor.begin(), imageNightColor.end()});
}

void WeatherState::setNightColorsText(engine::StringList v) {
    std::vector<engine::Color> colors;
    // Texts that fail to parse leave the whole table untouched, since they are read into a
    // separate list first.
    if (!CityFields::colorsFromHex(v, colors, "imageNightColor")) return;
    // A shorter list replaces only the leading colours; entries past the eighth are ignored.
    for (size_t i = 0; i < colors.size() && i < imageNightColor.size(); ++i) imageNightColor[i] = colors[i];
}

void WeatherState::bindMembers(engine::ClassBinder<WeatherState>& b) {
    b.field("DayState", &WeatherState::DayState)
        .doc("Day or night.")
        .field("FlakesLevel", &WeatherState::FlakesLevel)
        .doc("The snowflake level.")
        .field("FogLevel", &WeatherState::FogLevel)
        .doc("The fog level.")
        .field("ScreenIceLevel", &WeatherState::ScreenIceLevel)
        .doc("The screen-ice level.")
        .field("SnowParticleLevel", &WeatherState::SnowParticleLevel)
        .doc("The snow-particle level.")
        .field("changeSpeed", &WeatherState::changeSpeed)
        .doc("Rate of the day/night colour change.")
        .field("imageNight", &WeatherState::imageNight)
        .doc("The night overlay image.")
        .field("ScreenEffect", &WeatherState::ScreenEffect)
        .doc("The full-screen effects this state drives.")
        // Scene data gives the colours as hex texts; gameplay code sees Color[] (city/managed/WeatherState.cs).
        .property("imageNightColor", &WeatherState::nightColorsText, &WeatherState::setNightColorsText)
        .doc("The overlay colour of each time-of-day state (entry DayState - 1).")
        .handWritten()
        .declared("get_imageNightColor", false, {"Engine.Color[]"}, {})
        .doc("The overlay colour of each time-of-day state (entry DayState - 1), eight (a copy).")
        .declared("set_imageNightColor", false, {"void"}, {{"Engine.Color[]"}})
        .doc("Replaces the first entries, at most eight; the others stay.")
        .args("value")
        // Four floats (r, g, b, a) per colour.
        .method(
            "__NightColors",
            +[](WeatherState* w) {
                // Eight colours of four floats make 128 bytes, in table order and in the machine's
                // own byte order. __SetNightColors reads the same layout.
                engine::Bytes out(w->imageNightColor.size() * 4 * sizeof(float));
                for (size_t i = 0; i < w->imageNightColor.size(); ++i) {
                    const engine::Color& c = w->imageNightColor[i];
                    const float f[4] = {c.r, c.g, c.b, c.a};
                    std::memcpy(out.data() + i * sizeof f, f, sizeof f);
                }
                return out;
            })
        .bind()
        .method(
            "__SetNightColors",
            +[](WeatherState* w, const engine::Bytes& values) {
                // Counts whole colours only: 40 bytes hold two, and the 8 left over are ignored.
                const size_t n = std::min(values.size() / (4 * sizeof(float)), w->imageNightColor.size());
                for (size_t i = 0; i < n; ++i) {
                    float c[4];
                    // Copied out rather than cast, because a byte buffer need not be aligned for
                    // floats.
                    std::memcpy(c, values.data() + i * sizeof c, sizeof c);
                    w->imageNightColor[i] = {c[0], c[1], c[2], c[3]};
                }
            })
        .args("values")
        .bind()
        .method("SetFlakes", &WeatherState::setFlakesBound)
        .args("level", "go")
        .doc("Sets the snowflake level on the flakes object go.");
}

NH_REGISTER_CLASS(WeatherState, "WeatherState", engine::Behaviour);
