// Orthographic camera: size is half the visible height in world units, the
// view looks along +Z from the object's position (rotation is not applied),
// screen points are pixels of the target with the origin bottom-left, y up.
// Cameras draw by depth (lower first) into the screen or a render texture;
// effects on the camera's object (CameraEffect) and post-render hooks get
// the camera image as source and write the destination.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderTexture.h"

namespace engine {

enum class CameraClearFlags { SolidColor, DepthOnly, Nothing };

class Camera : public Behaviour {
public:
    Camera();
    ~Camera() override;

    bool orthographic = true;  // only orthographic projection is drawn
    float orthographicSize = 5;
    float depth = 0;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    // Layers drawn, bit per layer.
    uint32_t cullingMask = 0xffffffffu;
    RenderTexturePtr targetTexture;

    // Size of the target in pixels.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const { return float(pixelWidth()) / float(pixelHeight()); }

    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Ray ScreenPointToRay(Vector3 screen) const;
    // Column-major world-to-clip matrix.
    void viewProjection(float out[16]) const;

    // Renders this camera now into its target.
    void Render();

    // Post-render hook (source, destination); destination none is the screen.
    using PostRenderHook = std::function<void(const RenderTexturePtr& source, const RenderTexturePtr& destination)>;
    int addPostRenderHook(PostRenderHook hook);
    void removePostRenderHook(int id);
    const std::vector<std::pair<int, PostRenderHook>>& postRenderHooks() const { return hooks_; }

    uint64_t serial() const { return serial_; }

    // The first enabled camera tagged "MainCamera".
    static Camera* main();

    // backgroundColor as "#rrggbb" or "#rrggbbaa", for scene data.
    std::string backgroundColorHex() const;
    void setBackgroundColorHex(std::string hex);

    static void bindMembers(ClassBinder<Camera>& b);

private:
    std::vector<std::pair<int, PostRenderHook>> hooks_;
    int nextHook_ = 1;
    uint64_t serial_;
};

// A component on a camera's object that processes the camera image.
class CameraEffect : public Behaviour {
public:
    // destination none is the screen.
    virtual void OnRenderImage(const RenderTexturePtr& source, const RenderTexturePtr& destination) = 0;
    // True when every call writes each pixel of its destination without
    // blending, so what the destination held before does not matter.
    virtual bool coversDestination() const { return false; }
};

}  // namespace engine
