#pragma once
// Internal to the GL backend: framebuffers (the screen, render textures, the bloom chain) and the
// bloom passes drawn through them.
#include <GLES3/gl3.h>

#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderBackend.hpp"
#include "engine/render/gl/GlShaders.hpp"

namespace engine::render::gl {

struct GlTarget {
    GLuint fbo = 0, color = 0, depthStencil = 0;
    int width = 0, height = 0;
    uint32_t revision = 0;
    bool floatColor = false;
    bool singleChannel = false;
};

class GlTargets {
  public:
    GlTargets() = default;
    GlTargets(const GlTargets&) = delete;
    GlTargets& operator=(const GlTargets&) = delete;
    ~GlTargets();

    void init(bool floatTargets) { floatTargets_ = floatTargets; }
    // (Re)creates a target of that size, format and revision, cleared transparent; false (logged) when
    // the framebuffer is incomplete.
    bool ensure(GlTarget& t, int w, int h, bool wantFloat, bool single, uint32_t revision);
    void destroy(GlTarget& t);
    // The screen for null, else the render texture's target (made on first use).
    GlTarget* forTexture(RenderTexture* rt);
    void release(RenderTexture& rt);
    GlTarget& screen() { return screen_; }

  private:
    bool floatTargets_ = false;
    GlTarget screen_;
    std::unordered_map<uint32_t, GlTarget> targets_;
    uint32_t nextTargetId_ = 0;
};

// A camera with bloom draws into a scene buffer of its viewport (half-float where possible), composited
// into the real target at the end of the pass.
class GlBloom {
  public:
    GlBloom() = default;
    GlBloom(const GlBloom&) = delete;
    GlBloom& operator=(const GlBloom&) = delete;
    ~GlBloom();

    // The target to draw into instead of `target` (the viewport becomes the buffer's whole area), or
    // null when the buffer cannot be made and the camera draws without bloom.
    GlTarget* begin(GlTargets& targets, GlTarget& target, RectInt& viewport, CameraClearFlags clear,
                    const BloomSettings& settings);
    bool active() const { return settings_.has_value(); }
    // Composites into the target given to begin(); `restoreVao` is bound again afterwards.
    void end(GlTargets& targets, const GlPostProgram& post, GLuint restoreVao);

  private:
    void pass(const GlPostProgram& post, GLuint src, int srcW, int srcH, const GlTarget& dst, int mode);

    GlTarget scene_;
    std::vector<GlTarget> chain_;
    std::optional<BloomSettings> settings_;
    GlTarget* finalTarget_ = nullptr;
    RectInt finalViewport_{};
    GlTargets* owner_ = nullptr;
};

}  // namespace engine::render::gl
