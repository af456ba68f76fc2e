#include "city/WeatherState.h"

#include <algorithm>

#include "city/CityFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"

void WeatherState::Update() {
    if (imageNight) {
        if (DayState >= 1 && DayState <= 8) {
            const float t = std::clamp(engine::Time::deltaTime() * changeSpeed, 0.0f, 1.0f);
            imageNight->setColor(engine::Color::Lerp(imageNight->color(), imageNightColor[size_t(DayState - 1)], t));
        }
    }
    if (ScreenEffect) {
        ScreenEffect->fogLevel = FogLevel;
        ScreenEffect->iceLevel = ScreenIceLevel;
        ScreenEffect->snowLevel = SnowParticleLevel;
    }
}

void WeatherState::SetFlakes(int level, engine::GameObject* go) {
    FlakesLevel = level;
    if (flakesHide) engine::DestroyImmediate(flakesHide->gameObject());
    flakesHide.reset();
    if (flakesShow) flakesHide = flakesShow;
    flakesShow = go ? go->GetComponent<FlakesEffect>() : nullptr;
    if (go) {
        go->transform()->SetParent(transform(), true);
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
    if (!CityFields::colorsFromHex(v, colors, "imageNightColor")) return;
    for (size_t i = 0; i < colors.size() && i < imageNightColor.size(); ++i) imageNightColor[i] = colors[i];
}

void WeatherState::bindMembers(engine::ClassBinder<WeatherState>& b) {
    b.field("DayState", &WeatherState::DayState).doc("Day or night.")
        .field("FlakesLevel", &WeatherState::FlakesLevel).doc("The snowflake level.")
        .field("FogLevel", &WeatherState::FogLevel).doc("The fog level.")
        .field("ScreenIceLevel", &WeatherState::ScreenIceLevel).doc("The screen-ice level.")
        .field("SnowParticleLevel", &WeatherState::SnowParticleLevel).doc("The snow-particle level.")
        .field("changeSpeed", &WeatherState::changeSpeed).doc("Rate of the day/night colour change.")
        .field("imageNight", &WeatherState::imageNight).doc("The night overlay image.")
        .field("ScreenEffect", &WeatherState::ScreenEffect).doc("The full-screen effects this state drives.")
        .property("imageNightColor", &WeatherState::nightColorsText, &WeatherState::setNightColorsText)
        .doc("The night overlay's colours (scene data's text form).")
        .method("SetFlakes", &WeatherState::setFlakesBound)
        .args("level", "go")
        .doc("Sets the snowflake level on the flakes object go.");
}

NH_REGISTER_CLASS(WeatherState, "WeatherState", engine::Behaviour);
