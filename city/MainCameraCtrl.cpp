/*
 * Each frame turns the pointer into a world point and a grid cell, then lets State choose between
 * the story zoom, the player's zoom and pan, or neither. Both zoom paths work towards
 * sacleCameraSize, each with its own limits. Panning keeps a velocity in Speed, measured while the
 * button is held and decaying after release, and Move turns it into a displacement. Camera moves
 * end in SetCameraPos, which applies the bounds. Start has to find the camera first; without one
 * the pointer is still published but nothing moves.
 */
#include "city/MainCameraCtrl.h"

#include <algorithm>
#include <cmath>

#include "city/CityFields.h"
#include "city/GameFuncs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

using engine::Input;
using engine::Vector2;
using engine::Vector3;

namespace GameWork {

namespace {
float distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
Vector3 v3(Vector2 v) { return {v.x, v.y, 0}; }
}  // namespace

void MainCameraCtrl::Start() {
    if (auto* go = engine::GameObject::FindWithTag("MainCamera")) mainCamera = go->GetComponent<engine::Camera>();
}

// Without a camera the screen point passes through unchanged, so worldPos is then in pixels.
Vector3 MainCameraCtrl::screenToWorld(Vector2 screen) const {
    return mainCamera ? mainCamera->ScreenToWorldPoint(v3(screen)) : v3(screen);
}

// A finger has its own pointer id, so the first touch is asked about separately from the default
// pointer.
bool MainCameraCtrl::pointerOverUI() const {
    auto& es = engine::EventSystem::current();
    if (es.IsPointerOverGameObject()) return true;
    return Input::touchCount() > 0 && es.IsPointerOverGameObject(Input::GetTouch(0).fingerId);
}

void MainCameraCtrl::Update() {
    worldPos = screenToWorld(Input::mousePosition());
    logicPos = GameFuncs::GetLogicPos(worldPos);
    if (State == CameraState::PlayStory) {
        UpdateScaleWihtStory();
        return;
    }
    if (State != CameraState::None) return;
    // Once two fingers are down, panning stays off until all are lifted. Otherwise the finger left
    // after a pinch would start dragging the city.
    if (isMobileScale && Input::touchCount() == 0) isMobileScale = false;
    if (Input::touchCount() > 1) isMobileScale = true;
    UpdateScale();
    if (!isMobileScale) UpdateCameraMove();
}

bool MainCameraCtrl::isEnlarge(Vector3 oP1, Vector3 oP2, Vector3 nP1, Vector3 nP2) {
    return distance(oP1, oP2) < distance(nP1, nP2);
}

void MainCameraCtrl::UpdateScale() {
    if (!Input::isMobile()) {
        if (Input::GetAxis("Mouse ScrollWheel") > 0) sacleCameraSize -= 0.2f;
        if (Input::GetAxis("Mouse ScrollWheel") < 0) sacleCameraSize += 0.2f;
    } else if (Input::touchCount() >= 2) {
        const auto t0 = Input::GetTouch(0), t1 = Input::GetTouch(1);
        using engine::TouchPhase;
        // A new finger resets both reference points, so the first move is compared with the spread
        // at touch-down and not with that of an earlier pinch.
        if (t0.phase == TouchPhase::Began || t1.phase == TouchPhase::Began) {
            oldPosition1 = v3(t0.position);
            oldPosition2 = v3(t1.position);
        }
        if (t0.phase == TouchPhase::Moved || t1.phase == TouchPhase::Moved) {
            const Vector3 nP1 = v3(t0.position), nP2 = v3(t1.position);
            // The step is fixed however far the fingers travel: going from 100 to 120 pixels apart
            // takes 0.2 off the size, which zooms in.
            sacleCameraSize += isEnlarge(oldPosition1, oldPosition2, nP1, nP2) ? -0.2f : 0.2f;
            oldPosition1 = nP1;
            oldPosition2 = nP2;
        }
    }
    // Story mode allows a wider range than this, so a target of 20 left by a story becomes 13 on
    // the first frame back in player control.
    sacleCameraSize = std::clamp(sacleCameraSize, 5.0f, 13.0f);
    if (mainCamera) mainCamera->orthographicSize = sacleCameraSize;
}

void MainCameraCtrl::UpdateCameraMove() {
    // A press that begins on the interface belongs to the interface: the
    // city does not pan under a button or a slider.
    if (Input::GetMouseButtonDown(0)) clickOnUI = pointerOverUI();
    // The flag holds until release, even if the pointer leaves the interface meanwhile. The
    // release frame returns too, so that press never reaches the pan code.
    if (clickOnUI) {
        if (!Input::GetMouseButton(0)) clickOnUI = false;
        return;
    }
    const float dt = engine::Time::deltaTime();
    if (Input::GetMouseButtonDown(0)) {
        // Starting from the press point makes the first offset zero, and clearing Speed stops a
        // glide still running.
        prevMousePos = Input::mousePosition();
        Speed = {};
    }
    if (Input::GetMouseButton(0)) {
        const Vector2 now = Input::mousePosition();
        // Both points go through the camera as it stands now, so the difference holds only the
        // pointer's motion and not the camera's move since the last frame.
        const Vector3 a = screenToWorld(now);
        const Vector3 b = screenToWorld(prevMousePos);
        offSet = a - b;
        prevMousePos = now;
        // Move multiplies by the frame time again: 0.5 units in 0.02 s gives 25 units per second,
        // then 0.5 units of movement when speedPram is 1. A zero frame time yields no velocity.
        Speed = dt > 0 ? offSet * (1.0f / dt) : Vector3{};
    } else {
        // The power makes the glide independent of the frame rate: at rate 0.2, 10 units per
        // second become 2 after one second. The cut below 1 ends the long tail of the decay.
        Speed = Speed * std::pow(decelerationRate, dt);
        if (Speed.magnitude() < 1.0f) Speed = {};
    }
    Move(Speed);
}

void MainCameraCtrl::UpdateScaleWihtStory() {
    if (!mainCamera) return;
    sacleCameraSize = std::clamp(sacleCameraSize, 0.1f, 30.0f);
    // A speed of zero or less puts the camera exactly on the target. A finished animation leaves
    // it at 0, so a new one needs scaleSpeed set again.
    if (!(scaleSpeed > 0)) {
        mainCamera->orthographicSize = sacleCameraSize;
        return;
    }
    const float dt = engine::Time::deltaTime();
    const float current = mainCamera->orthographicSize;
    float size;
    if (scaleLerpMode == 1) {
        const float t = std::clamp(dt * scaleSpeed, 0.0f, 1.0f);
        size = current + (sacleCameraSize - current) * t;
    } else {
        const float s = sacleCameraSize > current ? 1.0f : -1.0f;
        // From size 10 towards 5 at speed 2, a frame of 0.1 s gives 9.8.
        size = current + s * dt * scaleSpeed;
    }
    mainCamera->orthographicSize = size;
    // Ends the animation once the rest is smaller than one step, so the size does not swing around
    // the target; the next frame's snap closes the gap.
    if (std::fabs(sacleCameraSize - size) < dt * scaleSpeed) scaleSpeed = 0;
}

void MainCameraCtrl::Move(Vector3 speed) {
    if (Speed.magnitude() == 0 || !mainCamera) return;
    const Vector3 d = speed * (engine::Time::deltaTime() * speedPram);
    const Vector3 p = mainCamera->transform()->localPosition();
    // Subtracting moves the camera against the drag, so the city follows the pointer. The depth is
    // set to -500 on each pan step.
    SetCameraPos({p.x - d.x, p.y - d.y, -500});
}

// The lower bounds are tested last, so they win if a minimum is set above its maximum. Depth
// passes through unbounded.
void MainCameraCtrl::SetCameraPos(Vector3 camPos) {
    if (!mainCamera) return;
    float x = camPos.x, y = camPos.y;
    if (x > float(camPosX_Max)) x = float(camPosX_Max);
    if (x < float(camPosX_Min)) x = float(camPosX_Min);
    if (y > float(camPosY_max)) y = float(camPosY_max);
    if (y < float(camPosY_min)) y = float(camPosY_min);
    mainCamera->transform()->setLocalPosition({x, y, camPos.z});
}

void MainCameraCtrl::CameraMoveOnBuild() {
    if (!mainCamera) return;
    const Vector2 p = Input::mousePosition();
    const Vector3 c = mainCamera->transform()->localPosition();
    // The timer advances only through calls to this method and restarts even when the pointer is
    // away from the edges, so a step can come at any moment within the half second after reaching
    // one.
    if (moveTempTime > 0.5f) {
        const float w = float(mainCamera->pixelWidth()), h = float(mainCamera->pixelHeight());
        if (p.x < 20) SetCameraPos({c.x - moveDis, c.y, c.z});
        if (p.x > w - 20) SetCameraPos({c.x + moveDis, c.y, c.z});
        if (p.y < 40) SetCameraPos({c.x, c.y - moveDis, c.z});
        if (p.y > h - 40) SetCameraPos({c.x, c.y + moveDis, c.z});
        moveTempTime = 0;
    }
    moveTempTime += engine::Time::deltaTime();
}

void MainCameraCtrl::bindMembers(engine::ClassBinder<MainCameraCtrl>& b) {
    b.field("State", &MainCameraCtrl::State)
        .doc("The camera mode: None pans and zooms, PlayStory animates the zoom, OnBuilding holds the camera.")
        .field("speedPram", &MainCameraCtrl::speedPram)
        .doc("Factor on the pan displacement.")
        .field("decelerationRate", &MainCameraCtrl::decelerationRate)
        .doc("Fraction of the pan velocity that survives one second after release.")
        .field("sacleCameraSize", &MainCameraCtrl::sacleCameraSize)
        .doc("The target orthographic size (half the visible height in world units).")
        .field("scaleSpeed", &MainCameraCtrl::scaleSpeed)
        .doc("Rate of the story-mode zoom; 0 once the target is reached.")
        .field("scaleLerpMode", &MainCameraCtrl::scaleLerpMode)
        .doc("Story-mode zoom law: 1 approaches proportionally, any other value at a constant rate.")
        .field("camPosX_Max", &MainCameraCtrl::camPosX_Max)
        .doc("Upper bound of the camera's X.")
        .field("camPosX_Min", &MainCameraCtrl::camPosX_Min)
        .doc("Lower bound of the camera's X.")
        .field("camPosY_max", &MainCameraCtrl::camPosY_max)
        .doc("Upper bound of the camera's Y.")
        .field("camPosY_min", &MainCameraCtrl::camPosY_min)
        .doc("Lower bound of the camera's Y.")
        .field("logicPos", &MainCameraCtrl::logicPos)
        .doc("The grid cell under the pointer, refreshed every frame.")
        .bind()
        .field("worldPos", &MainCameraCtrl::worldPos)
        .doc("The world point under the pointer, refreshed every frame.")
        .bind()
        .method("Move", &MainCameraCtrl::Move)
        .args("speed")
        .doc("One pan step at speed (world units per second); nothing while the camera's own pan velocity is zero.")
        .bind()
        .method("CameraMoveOnBuild", &MainCameraCtrl::CameraMoveOnBuild)
        .doc("One edge-scroll step: moves the view by 2 units every half second near a screen edge.");
}

NH_REGISTER_CLASS(MainCameraCtrl, "GameWork.MainCameraCtrl", engine::Behaviour);

}  // namespace GameWork
