// Shared pieces of the renderer tests: a headless engine with the renderer
// attached at a small screen, sprite and texture makers, and golden-image
// comparison on decoded pixels (per-channel tolerance, bound on differing
// pixels). NH_UPDATE_GOLDENS=1 rewrites the goldens from the current output;
// a failed comparison leaves the actual picture beside the build for a look.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/ImageCodec.h"
#include "engine/assets/Sprite.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/EngineFixture.h"

namespace rendertest {

using namespace engine;

// The vertex stage of a pass that covers its target (Blit): "#vertex", the
// stage, "#fragment"; the fragment stage follows with its `in vec2 uv`. The
// shader declares nh_MatrixVP in its #common block.
inline const std::string kBlitVertex = R"(#vertex
layout(location = 0) in vec3 nh_Position;
layout(location = 2) in vec2 nh_UV0;
out vec2 uv;
void main() { gl_Position = nh_MatrixVP * vec4(nh_Position, 1.0); uv = nh_UV0; }
#fragment
)";

inline TexturePtr solidTexture(int w, int h, Color32 c) {
    auto t = std::make_shared<Texture>(w, h);
    t->raw().assign(size_t(w) * h, c);
    t->Apply();
    return t;
}

// A 4x4 texture whose left half is c1 and right half c2, point filtered.
inline TexturePtr splitTexture(Color32 c1, Color32 c2) {
    auto t = std::make_shared<Texture>(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) t->raw()[y * 4 + x] = x < 2 ? c1 : c2;
    t->filterMode = FilterMode::Point;
    t->Apply();
    return t;
}

inline std::vector<uint8_t> readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Tolerance {
    int channel = 6;           // largest per-channel difference that counts as equal
    double differing = 0.002;  // share of pixels allowed to differ beyond it
};

// Compares against tests/<folder>/golden/<name>.png.
inline ::testing::AssertionResult matchesGolden(const Image& actual, const std::string& name, Tolerance tol = {},
                                                const std::string& folder = "render") {
    const auto golden = std::filesystem::path(testsupport::sourceDir()) / "tests" / folder / "golden" / (name + ".png");
    const auto outDir = std::filesystem::path(testsupport::binaryDir()) / (folder + "-actual");
    const auto png = ImageCodec::EncodePng(actual.width, actual.height, actual.pixels);
    if (const char* u = std::getenv("NH_UPDATE_GOLDENS"); u && std::string(u) == "1") {
        writeBytes(golden, png);
        return ::testing::AssertionSuccess() << "golden rewritten";
    }
    writeBytes(outDir / (name + ".png"), png);
    auto expected = ImageCodec::Decode(readBytes(golden));
    if (!expected)
        return ::testing::AssertionFailure() << "no golden " << golden.filename() << " (NH_UPDATE_GOLDENS=1 makes it)";
    if (expected->width != actual.width || expected->height != actual.height)
        return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", golden "
                                             << expected->width << "x" << expected->height;
    size_t differing = 0;
    int worst = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
        const Color32 a = actual.pixels[i], e = expected->pixels[i];
        const int d = std::max({std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b), std::abs(a.a - e.a)});
        worst = std::max(worst, d);
        if (d > tol.channel) ++differing;
    }
    const double share = double(differing) / double(actual.pixels.size());
    if (share > tol.differing)
        return ::testing::AssertionFailure() << differing << " pixels differ (worst channel " << worst
                                             << "); actual picture in " << folder << "-actual/" << name << ".png";
    return ::testing::AssertionSuccess();
}

// A headless engine with the renderer at a small screen; skips when no GL
// can be had (the player's no-GL path is tested on its own).
class RenderTest : public testsupport::EngineTest {
protected:
    static constexpr int kW = 96, kH = 128;
    void SetUp() override {
        testsupport::EngineTest::SetUp();
        Renderer& r = Renderer::instance();
        r.open({RenderBackend::Headless, kW, kH});
        ASSERT_TRUE(r.available()) << r.lastError();
        r.setScreenSize(kW, kH);
        r.attach(engine());
    }
    Renderer& renderer() { return Renderer::instance(); }

    Camera* makeCamera(float size, Vector3 pos = {0, 0, -10}, Color bg = {0.1f, 0.1f, 0.2f, 1}) {
        GameObject* go = engine().createObject("Camera");
        go->setTag("MainCamera");
        go->transform()->setPosition(pos);
        auto* cam = go->AddComponent<Camera>();
        cam->orthographicSize = size;
        cam->backgroundColor = bg;
        return cam;
    }
    SpriteRenderer* makeSprite(const std::string& name, TexturePtr tex, Vector3 pos, Color tint = Color::white(),
                               float ppu = 4) {
        GameObject* go = engine().createObject(name);
        go->transform()->setPosition(pos);
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = Sprite::Create(tex, {0, 0, float(tex->width()), float(tex->height())}, {0.5f, 0.5f}, ppu);
        sr->color = tint;
        return sr;
    }
    Color32 screenPixel(int x, int y) {
        const Image img = renderer().ReadImage(nullptr);
        return img.pixels.at(size_t(y) * img.width + x);
    }
};

}  // namespace rendertest
