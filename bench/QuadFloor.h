// The renderer benchmarks' floor: the same quads a frame draws, already in
// clip space and order, from one pre-built buffer with one draw call into an
// offscreen target of the screen's size, through a minimal GL ES program of
// its own. Also the frame timer and median both benchmarks use.
#pragma once

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/render/Mesh.h"

namespace benchfloor {

// Wall time of one frame in milliseconds.
template <class F>
double timeMs(F frame) {
    // The clock covers just what the callable does before it returns, so a frame that draws has to
    // wait for the GPU itself; otherwise the time of handing over the commands is all that gets
    // measured.
    const auto t0 = std::chrono::steady_clock::now();
    frame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Sorts its own copy, so the caller's samples keep their order. The list must not be empty. 15
// samples give index 7, the middle one; an even count gives the upper of the two middle values.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Needs a current GL context from construction on. The constructor does all uploads and compiling,
// which leaves draw() with state binding and a single call.
class QuadFloor {
public:
    // verts in clip space; one texture for all of them.
    QuadFloor(const std::vector<engine::Vertex>& verts, const std::vector<uint32_t>& idx,
              const engine::Texture& texture, int width, int height, const engine::Color& clear)
        : width_(width), height_(height), count_(GLsizei(idx.size())), clear_(clear) {
        glGenFramebuffers(1, &fbo_);
        glGenTextures(1, &colour_);
        glBindTexture(GL_TEXTURE_2D, colour_);
        // Storage without pixels: draw() clears the whole target before it draws.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
        glGenTextures(1, &tex_);
        glBindTexture(GL_TEXTURE_2D, tex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture.raw().data());
        // The default minifying filter reads mipmaps, and level 0 is the one level uploaded;
        // without this line the texture would be incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenVertexArrays(1, &vao_);
        // Bound before the buffers because it records the index buffer binding and the attribute
        // layout, which draw() then restores with one bind.
        glBindVertexArray(vao_);
        glGenBuffers(1, &vbo_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(engine::Vertex)), verts.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &ibo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
        for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
        // These offsets must follow engine::Vertex: three position floats in bytes 0 to 11, four
        // colour bytes from 12, two texture floats from 16. The colour is normalised, so byte 255
        // reaches the shader as 1.0.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(engine::Vertex), nullptr);
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(engine::Vertex), reinterpret_cast<void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(engine::Vertex), reinterpret_cast<void*>(16));
        program_ = program();
    }

    // One frame, waited for (glFinish), like the renderer's frames.
    void draw() {
        // All state is set again each time, since another renderer's frames may run between two
        // calls in the same context.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, width_, height_);
        glClearColor(clear_.r, clear_.g, clear_.b, clear_.a);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program_);
        glEnable(GL_BLEND);
        // Alpha has its own source factor of one, so coverage adds up: 0.5 over 0.5 gives 0.5 +
        // 0.5 * 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex_);
        glUniform1i(glGetUniformLocation(program_, "tex"), 0);
        glBindVertexArray(vao_);
        glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
        glFinish();
    }

private:
    static GLuint program() {
        // The version directive has to open the source, so the text starts right after the raw
        // string's bracket.
        static const char* kVs = R"(#version 300 es
layout(location = 0) in vec3 p;
layout(location = 1) in vec4 c;
layout(location = 2) in vec2 t;
out vec4 vc; out vec2 vt;
void main() { gl_Position = vec4(p, 1.0); vc = c; vt = t; })";
        static const char* kFs = R"(#version 300 es
precision highp float;
uniform sampler2D tex;
in vec4 vc; in vec2 vt;
out vec4 o;
void main() { o = texture(tex, vt) * vc; })";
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

    int width_, height_;
    // Counts indices, not quads: a quad of two triangles takes six.
    GLsizei count_;
    engine::Color clear_;
    GLuint fbo_ = 0, colour_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, tex_ = 0, program_ = 0;
};

}  // namespace benchfloor
