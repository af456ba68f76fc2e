// The current weather: eases the night overlay to the colour of the
// time-of-day state, hands the fog, ice and snow levels to ScreenEffect
// every frame, and cross-fades snow-flake layers (at most two at a time).
#pragma once

#include <array>

#include "city/FlakesEffect.h"
#include "city/ScreenEffect.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/ui/UIImage.h"

class WeatherState : public engine::Behaviour {
public:
    int DayState = 1;
    int FlakesLevel = 1;
    int FogLevel = 1;
    int ScreenIceLevel = 0;
    int SnowParticleLevel = 0;
    std::array<engine::Color, 8> imageNightColor{};
    float changeSpeed = 2.0f;
    engine::Handle<engine::UIImage> imageNight;
    engine::Handle<FlakesEffect> flakesShow;
    engine::Handle<FlakesEffect> flakesHide;
    engine::Handle<::ScreenEffect> ScreenEffect;

    void SetFlakes(int level, engine::GameObject* go);

    engine::StringList nightColorsText() const;
    void setNightColorsText(engine::StringList v);

    static void bindMembers(engine::ClassBinder<WeatherState>& b);

protected:
    void Update() override;

private:
    void setFlakesBound(int level, engine::Handle<engine::GameObject> go) { SetFlakes(level, go.get()); }
};
