#pragma once
// Internal to the GL backend: the programs compiled from the program table, and the bloom passes'.
#include <GLES3/gl3.h>

#include <array>
#include <string>

#include "engine/render/ShaderPrograms.hpp"

namespace engine::render::gl {

struct GlProgram {
    GLuint id = 0;
    GLint mvp = -1, mainST = -1, color = -1, cutoff = -1, params = -1, auxColor = -1, time = -1;
    GLint normalMatrix = -1, lightDir = -1, lightColor = -1, ambient = -1;
};

// Full-screen passes of the bloom chain: mode 0 threshold + downsample, 1 downsample, 2 upsample,
// 3 composite.
struct GlPostProgram {
    GLuint id = 0, vao = 0;
    GLint texel = -1, mode = -1, threshold = -1, intensity = -1;
};

class GlShaders {
  public:
    GlShaders() = default;
    GlShaders(const GlShaders&) = delete;
    GlShaders& operator=(const GlShaders&) = delete;
    ~GlShaders();

    // Compiles every row of the table; false (logged) when one fails to link.
    bool init();
    const GlProgram& program(ShaderProgram p) const { return programs_[static_cast<size_t>(p)]; }
    const GlPostProgram& post() const { return post_; }

  private:
    std::array<GlProgram, kProgramCount> programs_{};
    GlPostProgram post_;
};

// Compiles and links; 0 (logged with `what`) on failure.
GLuint linkProgram(const std::string& vertex, const std::string& fragment, const char* what);

}  // namespace engine::render::gl
