#include "city/ScreenRain.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

using engine::Renderer;
using engine::RenderTexture;
using engine::RenderTexturePtr;
using engine::Shader;

void ScreenRain::Awake() {
    // If the shader is not found mtrl stays empty, and the first OnRenderImage switches the effect
    // off.
    if (auto shader = Shader::Find("Custom/ScreenRain")) mtrl = std::make_shared<engine::Material>(shader);
    srcTexPropId = Shader::PropertyToID("_SrcTex");
    blendPropId = Shader::PropertyToID("_Blend");
    wipeRTPropId = Shader::PropertyToID("_WipeTex");
    wipeRTCanvasPropId = Shader::PropertyToID("_WipeCanvasTex");
    wipeRTCanvas2PropId = Shader::PropertyToID("_WipeCanvas2Tex");
    wipeScreenPosPropId = Shader::PropertyToID("_WipeScreenPos");
    wipeScreenSizePropId = Shader::PropertyToID("_WipeScreenSize");
    wipeSizePropId = Shader::PropertyToID("_WipeSize");
    moreRainAmountPropId = Shader::PropertyToID("_MoreRainAmount");
    wipeScreenPos = {-9000, -9000};
}

// With nothing pressed, the position is parked far off the screen, which OnRenderImage takes as no
// stroke.
void ScreenRain::Update() {
    if (!wipe) return;
    if (engine::Input::GetMouseButton(0) || engine::Input::touchCount() > 0) {
        const auto p = engine::Input::mousePosition();
        wipeScreenPos = {p.x, p.y};
    } else {
        wipeScreenPos = {-9000, -9000};
    }
}

RenderTexturePtr ScreenRain::makeTarget(int w, int h, bool clear) {
    auto rt = std::make_shared<RenderTexture>(w, h, 0);
    rt->Create();
    if (clear) Renderer::instance().Clear(rt.get(), engine::Color::black());
    return rt;
}

void ScreenRain::destroyWipeTextures() {
    // Walks over pointers to the members so that reset empties the members themselves. A second
    // call then finds nothing to destroy, and the next wiping frame builds new textures.
    for (auto* rt : {&wipeRT, &wipeRTCanvas, &wipeRTCanvas2}) {
        if (*rt) (*rt)->Destroy();
        rt->reset();
    }
}

void ScreenRain::OnRenderImage(const RenderTexturePtr& src, const RenderTexturePtr& dest) {
    auto& renderer = Renderer::instance();
    if (!mtrl || !mtrl->shader() || mtrl->shader()->isDestroyed() || !mtrl->shader()->isSupported()) {
        engine::Log::warning("ScreenRain: shader \"Custom/ScreenRain\" is missing or unsupported, effect turned off");
        setEnabled(false);
        if (src) renderer.Blit(src, dest.get());  // the frame still reaches the screen
        return;
    }
    if (!src) return;
    const int w = src->width(), h = src->height();
    const int wipeW = quickChain ? smallSize(w) : w, wipeH = quickChain ? smallSize(h) : h;
    if (wipe) {
        auto lost = [](const RenderTexturePtr& rt) { return !rt || rt->isDestroyed() || rt->contentsLost(); };
        if (lost(wipeRT)) {
            if (wipeRT) wipeRT->Destroy();
            wipeRT = makeTarget(wipeW, wipeH, true);
        }
        if (lost(wipeRTCanvas)) {
            if (wipeRTCanvas) wipeRTCanvas->Destroy();
            if (wipeRTCanvas2) wipeRTCanvas2->Destroy();
            wipeRTCanvas = makeTarget(wipeW, wipeH, true);
            wipeRTCanvas2 = makeTarget(wipeW, wipeH, false);
            canvasBlack_ = quickChain;
        } else if (reuseWipeTextures_) {
            // Kept over a disable: start as freshly made ones would.
            renderer.Clear(wipeRT.get(), engine::Color::black());
            renderer.Clear(wipeRTCanvas.get(), engine::Color::black());
            renderer.Clear(wipeRTCanvas2.get(), engine::Color::clear());
            canvasBlack_ = quickChain;
        }
        reuseWipeTextures_ = false;
        mtrl->SetTexture(wipeRTPropId, wipeRT);
        mtrl->SetTexture(wipeRTCanvasPropId, wipeRTCanvas);
        mtrl->SetTexture(wipeRTCanvas2PropId, wipeRTCanvas2);
        mtrl->SetVector(wipeScreenPosPropId, {wipeScreenPos.x, wipeScreenPos.y, 0, 0});
        mtrl->SetVector(wipeScreenSizePropId, {float(renderer.screenWidth()), float(renderer.screenHeight()), 0, 0});
        mtrl->SetVector(wipeSizePropId, {wipeSizeX, wipeSizeY, 0, 0});
        // The stroke is empty when the finger is off the screen by more than
        // its radius (pass 2); the mist takes every value down by at least
        // one 8-bit step a frame (pass 4), so the canvas is black again after
        // that many quiet frames.
        const float radius =
            std::max(wipeSizeX, 0.0f) * 0.1f * float(std::min(renderer.screenWidth(), renderer.screenHeight()));
        const float reach = std::hypot(std::max(0.0f, -wipeScreenPos.x), std::max(0.0f, -wipeScreenPos.y));
        const bool stroke = !(radius < reach);
        const float mist = std::max(1.0f / (std::max(wipeSizeY, 0.01f) * 30.0f), 1.0f / 255.0f);
        if (stroke) canvasBlack_ = false, quietFrames_ = 0;
        if (!canvasBlack_) {
            renderer.Blit({}, wipeRT.get(), mtrl.get(), 2);
            renderer.Blit({}, wipeRTCanvas.get(), mtrl.get(), 3);
            renderer.Blit({}, wipeRTCanvas2.get(), mtrl.get(), 4);
            renderer.Blit(wipeRTCanvas2, wipeRTCanvas.get());
            if (quickChain && !stroke && ++quietFrames_ > int(std::ceil(1.0f / mist)) + 1) canvasBlack_ = true;
        }
        mtrl->EnableKeyword("WIPE");
    } else {
        destroyWipeTextures();
        mtrl->SetTexture(wipeRTPropId, {});
        mtrl->SetTexture(wipeRTCanvasPropId, {});
        mtrl->SetTexture(wipeRTCanvas2PropId, {});
        mtrl->DisableKeyword("WIPE");
    }
    mtrl->SetFloat(moreRainAmountPropId, moreRainAmount);
    mtrl->SetTexture(srcTexPropId, src);
    mtrl->SetFloat(blendPropId, blend);
    // The camera image shrunk to a third, blurred across then down, then the
    // composite. Pass 0 reads the camera image as the third-size copy would,
    // so the quick chain skips the copy: the renderer waited for it before
    // the blur could read it.
    auto small = RenderTexture::GetTemporary(smallSize(w), smallSize(h), 0, src->format());
    auto small2 = RenderTexture::GetTemporary(smallSize(w), smallSize(h), 0, src->format());
    if (quickChain) {
        renderer.Blit(src, small.get(), mtrl.get(), 0);
        renderer.Blit(small, small2.get(), mtrl.get(), 5);
        std::swap(small, small2);
    } else {
        renderer.Blit(src, small.get());
        renderer.Blit(small, small2.get(), mtrl.get(), 0);
        renderer.Blit(small2, small.get(), mtrl.get(), 5);
    }
    // Black glass wipes nothing: the composite skips the canvas read.
    const bool readCanvas = wipe && !canvasBlack_;
    if (wipe && !readCanvas) mtrl->DisableKeyword("WIPE");
    renderer.Blit(small, dest.get(), mtrl.get(), 1);
    if (wipe && !readCanvas) mtrl->EnableKeyword("WIPE");
    RenderTexture::ReleaseTemporary(small);
    RenderTexture::ReleaseTemporary(small2);
}

// The wipe targets outlive a rain spell: making and freeing them each time
// it starts held that frame up many times over.
void ScreenRain::OnDisable() { reuseWipeTextures_ = hasWipeTextures(); }

void ScreenRain::OnDestroy() {
    // Awake created this material for the component, so it is destroyed along with it.
    if (mtrl) mtrl->Destroy();
    mtrl.reset();
    destroyWipeTextures();
}

void ScreenRain::bindMembers(engine::ClassBinder<ScreenRain>& b) {
    b.field("blend", &ScreenRain::blend)
        .doc("Passed to the shader as \"_Blend\".")
        .field("moreRainAmount", &ScreenRain::moreRainAmount)
        .doc("Passed to the shader as \"_MoreRainAmount\".")
        .field("wipe", &ScreenRain::wipe)
        .doc("Wiping by touch is on.")
        .field("wipeSizeX", &ScreenRain::wipeSizeX)
        .doc("The wipe size along X, passed to the shader with wipeSizeY as \"_WipeSize\".")
        .field("wipeSizeY", &ScreenRain::wipeSizeY)
        .doc("The wipe size along Y, passed to the shader with wipeSizeX as \"_WipeSize\".");
}

NH_REGISTER_CLASS(ScreenRain, "ScreenRain", engine::Behaviour);
