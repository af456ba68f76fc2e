// Camera post-effect: rain running down the screen glass, wiped away where
// the player's finger passes. Runs the six passes of "Custom/ScreenRain":
// the camera image shrunk to a third and blurred, across then down, then the
// full-size composite; the wiped area lives in two third-size canvases that
// feed back frame to frame. A test shows these pictures match the chain
// without its shortcuts (quickChain off). Turns itself off when the shader is
// missing or unsupported.
#pragma once

#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"

class ScreenRain : public engine::CameraEffect {
public:
    float blend = 1.0f;
    float moreRainAmount = 1.0f;
    bool wipe = true;
    float wipeSizeX = 0.8f;
    float wipeSizeY = 8.5f;
    // Off: the chain without its shortcuts: a plain copy to a third before
    // the blur, wipe canvases of the camera image's size and every wipe pass
    // every frame (the blur is the same two passes). Tests draw both and
    // compare; not scene data.
    bool quickChain = true;

    void OnRenderImage(const engine::RenderTexturePtr& src, const engine::RenderTexturePtr& dest) override;
    // The composite (or the plain copy when the shader is missing) is opaque.
    bool coversDestination() const override { return true; }

    // The size of the temporary images for a camera image of w x h.
    static int smallSize(int size) { return size / 3 > 0 ? size / 3 : 1; }
    engine::Vector2 wipeScreenPosition() const { return wipeScreenPos; }
    const engine::MaterialPtr& material() const { return mtrl; }
    const engine::RenderTexturePtr& wipeCanvas() const { return wipeRTCanvas; }
    const engine::RenderTexturePtr& wipeStroke() const { return wipeRT; }
    bool hasWipeTextures() const { return wipeRT || wipeRTCanvas || wipeRTCanvas2; }

    static void bindMembers(engine::ClassBinder<ScreenRain>& b);

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void destroyWipeTextures();
    static engine::RenderTexturePtr makeTarget(int w, int h, bool clear);

    engine::MaterialPtr mtrl;
    int srcTexPropId = 0, blendPropId = 0, wipeRTPropId = 0, wipeRTCanvasPropId = 0, wipeRTCanvas2PropId = 0,
        wipeScreenPosPropId = 0, wipeScreenSizePropId = 0, wipeSizePropId = 0, moreRainAmountPropId = 0;
    engine::RenderTexturePtr wipeRT;
    engine::RenderTexturePtr wipeRTCanvas;
    engine::RenderTexturePtr wipeRTCanvas2;
    engine::Vector2 wipeScreenPos{-9000, -9000};
    // The wiped-area canvas is known to be black (made so, or misted over
    // completely since the last stroke): while no stroke comes, the wipe
    // passes would write the same black again and are skipped.
    bool canvasBlack_ = false;
    int quietFrames_ = 0;
    // Disabled since the wipe targets were last drawn: they are cleared, not remade.
    bool reuseWipeTextures_ = false;
};
