// Shaders: GLSL ES 3.00 sources with passes, blend states and keywords that
// select compile variants, registered by name. The built-in shaders live in
// engine/render/shaders/*.shader and are compiled into the binary; later
// code (or a bundle) registers more with RegisterSource / Register.
//
// Source format: directive lines start with '#' followed by one of our
// words; every other line is GLSL.
//   #shader "Custom/Name"        name (required, first)
//   #queue 3000                  default render queue of its materials
//   #keywords WIPE FOG           keywords that make compile variants
//   #common                      GLSL shared by every pass and stage
//   #pass [NAME]                 starts a pass
//   #blend SrcAlpha OneMinusSrcAlpha [, One OneMinusSrcAlpha] | #blend off
//   #vertex / #fragment          the pass's stages
// Built-in uniforms: nh_MatrixVP, _MainTex (the draw's texture),
// _MainTex_TexelSize, _ScreenParams, _Time. Attributes: nh_Position (0),
// nh_Color (1), nh_UV0 (2). GL objects are made by the renderer on first use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

enum class BlendFactor {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstColor,
    OneMinusDstColor,
    DstAlpha,
    OneMinusDstAlpha
};

struct BlendState {
    bool enabled = false;
    BlendFactor src = BlendFactor::One, dst = BlendFactor::Zero;
    BlendFactor srcAlpha = BlendFactor::One, dstAlpha = BlendFactor::Zero;
};

struct ShaderPass {
    std::string name;
    BlendState blend;
    std::string vertex;
    std::string fragment;
};

// A linked program of one pass and keyword set; owned by the shader,
// filled by the renderer.
struct GpuProgram {
    uint32_t id = 0;
    bool failed = false;
    std::string log;
    struct Uniform {
        int location = -1;
        uint32_t glType = 0;
        int propertyId = -1;  // material property, or -1 for a built-in
        int builtin = -1;
        int unit = -1;  // texture unit of a sampler
    };
    std::vector<Uniform> uniforms;
};

class Shader : public Asset {
public:
    ~Shader() override;
    const char* assetType() const override { return "Shader"; }

    // Parses the source format above; none with a reason on a malformed source.
    static std::shared_ptr<Shader> Parse(std::string_view source, std::string* error = nullptr);
    // Registers under its name, replacing a shader of the same name.
    static void Register(std::shared_ptr<Shader> shader);
    static bool RegisterSource(std::string_view source, std::string* error = nullptr);
    // Called from generated code at static initialisation; parsed and
    // registered on the next Find.
    static void AddEmbeddedSource(const char* file, const char* source);
    // none when no shader of that name is registered.
    static std::shared_ptr<Shader> Find(const std::string& name);

    // Stable id of a property name for this process.
    static int PropertyToID(const std::string& name);
    static const std::string& PropertyName(int id);

    int renderQueue() const { return renderQueue_; }
    const std::vector<ShaderPass>& passes() const { return passes_; }
    int passCount() const { return static_cast<int>(passes_.size()); }
    const std::vector<std::string>& keywords() const { return keywords_; }
    int keywordIndex(std::string_view keyword) const;
    const std::string& common() const { return common_; }

    // True when every pass of the plain variant compiles and links on this
    // device; false without a GL context.
    bool isSupported() const;

    // Renderer side: compiled programs by (pass, keyword mask).
    GpuProgram& program(int pass, uint32_t keywordMask) const;
    static inline void (*releasePrograms)(Shader&) = nullptr;
    std::unordered_map<uint64_t, GpuProgram>& programs() const { return programs_; }

protected:
    void onDestroy() override;

private:
    int renderQueue_ = 2000;
    std::vector<ShaderPass> passes_;
    std::vector<std::string> keywords_;
    std::string common_;
    mutable std::unordered_map<uint64_t, GpuProgram> programs_;
};

using ShaderPtr = std::shared_ptr<Shader>;

// Render queues: below kTransparentQueue draws without blending first.
constexpr int kOpaqueQueue = 2000;
constexpr int kTransparentQueue = 3000;

}  // namespace engine
