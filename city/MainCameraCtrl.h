// Drives the city view's orthographic camera: drag pans with a glide after
// release, wheel or pinch zooms in fixed steps, the camera stays inside a
// rectangle of the city plane, and in story mode the gameplay code animates
// the zoom while input is ignored. Publishes the world point and grid cell
// under the pointer every frame.
#pragma once

#include <string>

#include "city/CameraState.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"

namespace GameWork {

class MainCameraCtrl : public engine::Behaviour {
public:
    CameraState State = CameraState::None;
    float speedPram = 1.0f;
    float decelerationRate = 0.2f;
    float sacleCameraSize = 13.0f;
    float scaleSpeed = 0.5f;
    int scaleLerpMode = 0;
    engine::Vector2 logicPos;
    engine::Vector3 worldPos;
    int camPosX_Max = 126;
    int camPosX_Min = 0;
    int camPosY_max = 42;
    int camPosY_min = -34;

    void Move(engine::Vector3 speed);
    // Edge scroll while placing a building. The per-frame update does not
    // run it; the gameplay code calls it each frame when it wants it.
    void CameraMoveOnBuild();

    engine::Vector3 speed() const { return Speed; }
    bool pinching() const { return isMobileScale; }

    static void bindMembers(engine::ClassBinder<MainCameraCtrl>& b);

protected:
    void Start() override;
    void Update() override;

private:
    void UpdateScale();
    void UpdateCameraMove();
    void UpdateScaleWihtStory();
    void SetCameraPos(engine::Vector3 camPos);
    static bool isEnlarge(engine::Vector3 oP1, engine::Vector3 oP2, engine::Vector3 nP1, engine::Vector3 nP2);
    engine::Vector3 screenToWorld(engine::Vector2 screen) const;
    bool pointerOverUI() const;

    engine::Vector3 oldPosition1;
    engine::Vector3 oldPosition2;
    bool clickOnUI = false;
    engine::Vector2 prevMousePos;
    engine::Vector3 Speed;
    engine::Vector3 offSet;
    bool isMobileScale = false;
    engine::Handle<engine::Camera> mainCamera;
    float moveDis = 2.0f;
    float moveTempTime = 0;
};

}  // namespace GameWork
