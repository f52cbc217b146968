#pragma once
// Internal: one row per program, read by the shader library (which properties a shader reads) and by
// the backends (what to compile and how material properties reach the program). Not for use outside
// engine/render.
#include <array>
#include <cstdint>
#include <span>

#include "engine/render/Shader.hpp"

namespace engine::render {

enum class ParamKind : uint8_t {
    None,
    Float,     // the property's x into uParams[slot], else the fallback
    Tiling,    // the property's (x, y) into uParams[slot], uParams[slot + 1]; y of 0 reads 1; absent (1, 1)
    TintColor  // the property's value into uAuxColor, else the item's tint
};

struct ParamBinding {
    const char* property = nullptr;
    ParamKind kind = ParamKind::None;
    int slot = 0;
    float fallback = 0.f;
};

struct ProgramDesc {
    ShaderProgram program;
    const char* name;          // for logs
    const char* fragmentBody;  // GLSL after the shared fragment head
    const char* auxTexture;    // property bound to the second texture unit, or null
    std::array<ParamBinding, 3> params;
    bool usesTime = false;  // uTime is the scene time in seconds
    // Lit programs read vertex normals and the pass's light (uNormalMatrix, uLightDir, uLightColor,
    // uAmbient).
    bool lit = false;
};

constexpr int kProgramCount = static_cast<int>(ShaderProgram::Count);

const ProgramDesc& programDesc(ShaderProgram program);
std::span<const ProgramDesc> programDescs();

}  // namespace engine::render
