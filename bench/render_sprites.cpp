// A 1080x1920 frame of 5,000 sprites of 96 px from one atlas at random
// depths, drawn by the renderer (sort, batch, vertex build and upload, draw)
// beside its floor: a minimal GL ES program of our own drawing the same
// quads, already sorted, from one pre-built buffer with one draw call into a
// target of the same size. Both wait for the GPU (glFinish) each frame.
// Frames alternate between the two; prints both medians and the ratio; the
// target is within 1.5x.
#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {

constexpr int kW = 1080, kH = 1920, kSprites = 5000, kCell = 96, kFrames = 15;

// 16 cells of 96 px: a shaded disc of its own colour on transparency.
TexturePtr makeAtlas() {
    auto t = std::make_shared<Texture>(4 * kCell, 4 * kCell);
    for (int y = 0; y < t->height(); ++y)
        for (int x = 0; x < t->width(); ++x) {
            const int cell = y / kCell * 4 + x / kCell;
            const int cx = x % kCell - kCell / 2, cy = y % kCell - kCell / 2;
            const float r2 = float(cx * cx + cy * cy) / float(kCell * kCell / 4);
            const float shade = 1.0f - 0.5f * r2;
            const Color base{0.3f + 0.045f * cell, 0.9f - 0.04f * cell, 0.5f + 0.03f * (cell % 5), 1};
            t->raw()[size_t(y) * t->width() + x] =
                r2 < 1 ? Color{base.r * shade, base.g * shade, base.b * shade, 1}.toColor32() : Color32{0, 0, 0, 0};
        }
    t->Apply();
    return t;
}

template <class F>
double timeMs(F frame) {
    const auto t0 = std::chrono::steady_clock::now();
    frame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const char* kVs = R"(#version 300 es
layout(location = 0) in vec3 p;
layout(location = 1) in vec4 c;
layout(location = 2) in vec2 t;
out vec4 vc; out vec2 vt;
void main() { gl_Position = vec4(p, 1.0); vc = c; vt = t; })";
const char* kFs = R"(#version 300 es
precision highp float;
uniform sampler2D tex;
in vec4 vc; in vec2 vt;
out vec4 o;
void main() { o = texture(tex, vt) * vc; })";

GLuint program() {
    auto stage = [](GLenum type, const char* src) {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        return s;
    };
    GLuint p = glCreateProgram();
    glAttachShader(p, stage(GL_VERTEX_SHADER, kVs));
    glAttachShader(p, stage(GL_FRAGMENT_SHADER, kFs));
    glLinkProgram(p);
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    // --png FILE also writes the renderer's frame, for a look.
    const char* pngPath = argc == 3 && std::string(argv[1]) == "--png" ? argv[2] : nullptr;
    Renderer& r = Renderer::instance();
    if (!r.open({RenderBackend::Headless, kW, kH})) {
        std::printf("render_sprites: no GL (%s)\n", r.lastError().c_str());
        return 1;
    }
    Engine engine;
    r.attach(engine);
    auto atlas = makeAtlas();
    std::vector<SpritePtr> cells;
    for (int i = 0; i < 16; ++i)
        cells.push_back(Sprite::Create(atlas, {float(i % 4 * kCell), float(i / 4 * kCell), kCell, kCell}, {0.5f, 0.5f},
                                       float(kCell)));
    GameObject* camGo = engine.createObject("cam");
    camGo->transform()->setPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->orthographicSize = kH / 2.0f / kCell;  // one unit = one cell
    RandomGenerator rng(12345);
    const float halfW = kW / 2.0f / kCell, halfH = kH / 2.0f / kCell;
    for (int i = 0; i < kSprites; ++i) {
        GameObject* go = engine.createObject("s");
        go->transform()->setPosition({rng.range(-halfW, halfW), rng.range(-halfH, halfH), rng.range(0.0f, 100.0f)});
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = cells[size_t(rng.range(0, 16))];
    }
    auto rendererFrame = [&] {
        engine.step();
        r.finish();
    };
    rendererFrame();  // warm-up: uploads, shader compiles
    const int calls = r.stats().drawCalls;
    if (pngPath) {
        const auto png = r.EncodeScreenPng();
        if (FILE* f = std::fopen(pngPath, "wb")) {
            std::fwrite(png.data(), 1, png.size(), f);
            std::fclose(f);
        }
    }

    // The floor: the same quads, sorted, in clip space, one buffer, one call.
    std::vector<SpriteRenderer*> sprites = engine.findObjectsOfType<SpriteRenderer>();
    std::stable_sort(sprites.begin(), sprites.end(), [](SpriteRenderer* a, SpriteRenderer* b) {
        return a->transform()->position().z > b->transform()->position().z;
    });
    std::vector<Vertex> verts;
    std::vector<uint32_t> idx;
    for (SpriteRenderer* s : sprites) s->appendGeometry(verts, idx);
    for (Vertex& v : verts) v.position = {v.position.x / halfW, v.position.y / halfH, 0};
    GLuint fbo, colour, vao, vbo, ibo, tex;
    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas->width(), atlas->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 atlas->raw().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(16));
    const GLuint prog = program();
    auto floorFrame = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, kW, kH);
        glClearColor(0.1f, 0.1f, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(prog);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        glUniform1i(glGetUniformLocation(prog, "tex"), 0);
        glBindVertexArray(vao);
        glDrawElements(GL_TRIANGLES, GLsizei(idx.size()), GL_UNSIGNED_INT, nullptr);
        glFinish();
    };
    floorFrame();
    // Interleaved, so load from other work on the machine falls on both alike.
    std::vector<double> rendererTimes, floorTimes;
    for (int i = 0; i < kFrames; ++i) {
        rendererTimes.push_back(timeMs(rendererFrame));
        floorTimes.push_back(timeMs(floorFrame));
    }
    const double rendererMs = median(rendererTimes), floorMs = median(floorTimes);
    std::printf("renderer: %d draw calls; floor: the same quads, one pre-built buffer, one draw call\n", calls);
    benchreport::row("frame of 5,000 sprites, 1080x1920, one atlas, by depth (median)", rendererMs, floorMs, "ms",
                     "ratio <= 1.5");
    return 0;
}
