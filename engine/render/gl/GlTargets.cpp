/*
 * Manages offscreen framebuffers and runs the bloom effect on top of them. GlTargets creates and
 * rebuilds targets on demand through ensure(), finding those of render textures by backendId.
 * GlBloom redirects a camera into its own scene target in begin(); end() then shrinks the bright
 * parts through a chain of targets, adds them back up and writes scene plus glow into the real
 * target. begin() must come before end(), and the GlTargets passed to it has to outlive the
 * GlBloom, whose destructor calls back into it.
 */
#if ENGINE_RENDER_GL
#include "engine/render/gl/GlTargets.hpp"

#include <algorithm>

#include "engine/core/Log.hpp"
#include "engine/render/RenderTexture.hpp"

namespace engine::render::gl {

GlTargets::~GlTargets() {
    for (auto& [id, t] : targets_) destroy(t);
    destroy(screen_);
}

void GlTargets::destroy(GlTarget& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depthStencil) glDeleteRenderbuffers(1, &t.depthStencil);
    // Clearing the names makes a second destroy() harmless and tells ensure() to build anew.
    t = GlTarget{};
}

// Reuses the target when size and revision match. The format is not compared, so a change of
// format needs a new revision. Building one leaves its framebuffer bound and replaces the active
// unit's texture, so callers have to rebind their own.
bool GlTargets::ensure(GlTarget& t, int w, int h, bool wantFloat, bool single, uint32_t revision) {
    if (t.fbo && t.width == w && t.height == h && t.revision == revision) return true;
    destroy(t);
    t.width = w;
    t.height = h;
    t.revision = revision;
    // Without float support the colour falls back to 8 bits; floatColor records what was really
    // made.
    t.floatColor = wantFloat && floatTargets_;
    t.singleChannel = single;
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    if (t.floatColor)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    else if (single)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // There are no mipmaps, so the default minification filter would leave the texture incomplete.
    // Linear filtering also smooths the bloom upsampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &t.depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depthStencil);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log::error(format("GL render target {0}x{1} incomplete (0x{2})", w, h, status));
        destroy(t);
        return false;
    }
    // A new target starts transparent, whatever masks and clips the current item left set.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 0, 0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return true;
}

GlTarget* GlTargets::forTexture(RenderTexture* rt) {
    // Null means the screen target, which may not exist yet.
    if (!rt) return screen_.fbo ? &screen_ : nullptr;
    if (!rt->backendId) rt->backendId = ++nextTargetId_;
    GlTarget& t = targets_[rt->backendId];
    if (!ensure(t, rt->width(), rt->height(), rt->format() == RenderTextureFormat::RGBAHalf,
                rt->format() == RenderTextureFormat::R8, rt->revision)) {
        // Forget the entry after a failure, so that the next call starts over with a new id.
        targets_.erase(rt->backendId);
        rt->backendId = 0;
        return nullptr;
    }
    return &t;
}

void GlTargets::release(RenderTexture& rt) {
    auto it = targets_.find(rt.backendId);
    if (it != targets_.end()) {
        destroy(it->second);
        targets_.erase(it);
    }
    rt.backendId = 0;
}

GlBloom::~GlBloom() {
    // owner_ is set by begin(), so without it there are no targets to free.
    if (!owner_) return;
    owner_->destroy(scene_);
    for (GlTarget& t : chain_) owner_->destroy(t);
}

GlTarget* GlBloom::begin(GlTargets& targets, GlTarget& target, RectInt& viewport, CameraClearFlags clear,
                         const BloomSettings& settings) {
    owner_ = &targets;
    // Set again only at the very end, so after a failed begin() the matching end() does nothing.
    settings_.reset();
    finalTarget_ = &target;
    finalViewport_ = viewport;
    if (!targets.ensure(scene_, viewport.width, viewport.height, true, false, 0)) return nullptr;
    // Unless the camera clears to a solid colour, what is already in the target has to show behind
    // it, so it is copied in first.
    if (clear != CameraClearFlags::SolidColor) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene_.fbo);
        glBlitFramebuffer(viewport.x, viewport.y, viewport.x + viewport.width, viewport.y + viewport.height,
                          0, 0, viewport.width, viewport.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // The scene target is only as large as the viewport, so drawing moves to its origin: (100, 50,
    // 640, 360) becomes (0, 0, 640, 360). end() uses the saved original.
    viewport = {0, 0, viewport.width, viewport.height};
    settings_ = settings;
    return &scene_;
}

// Expects the bloom program and its vertex array to be current. The texel size is that of the
// source, because box() steps in source texels.
void GlBloom::pass(const GlPostProgram& post, GLuint src, int srcW, int srcH, const GlTarget& dst, int mode) {
    glBindFramebuffer(GL_FRAMEBUFFER, dst.fbo);
    glViewport(0, 0, dst.width, dst.height);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, src);
    glUniform2f(post.texel, 1.f / static_cast<float>(srcW), 1.f / static_cast<float>(srcH));
    glUniform1i(post.mode, mode);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GlBloom::end(GlTargets& targets, const GlPostProgram& post, GLuint restoreVao) {
    if (!settings_) return;
    // Copied, because the reset on the next line destroys the stored value.
    const BloomSettings b = *settings_;
    settings_.reset();
    int levels = std::clamp(b.iterations, 1, 8);
    // The chain grows but does not shrink, so lowering the iterations keeps the spare targets for
    // later.
    if (static_cast<int>(chain_.size()) < levels) chain_.resize(static_cast<size_t>(levels));
    int w = scene_.width, h = scene_.height;
    for (int i = 0; i < levels; ++i) {
        // Each level halves the one before and stops at 1: a 640x360 scene gives 320x180, 160x90,
        // 80x45, 40x22.
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        if (!targets.ensure(chain_[static_cast<size_t>(i)], w, h, true, false, 0)) return;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(post.id);
    glBindVertexArray(post.vao);
    // An 8-bit scene cannot hold values above 1, so it has its own threshold.
    glUniform1f(post.threshold, scene_.floatColor ? b.threshold : b.thresholdLdr);
    glUniform1f(post.intensity, b.intensity);
    pass(post, scene_.color, scene_.width, scene_.height, chain_[0], 0);
    for (int i = 1; i < levels; ++i) {
        const GlTarget& src = chain_[static_cast<size_t>(i - 1)];
        pass(post, src.color, src.width, src.height, chain_[static_cast<size_t>(i)], 1);
    }
    // Going back up, each level is added onto the next larger one. With three levels, 2 is added
    // to 1 and then 1 to 0, so chain_[0] ends up with the glow of all three widths.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    for (int i = levels - 1; i > 0; --i) {
        const GlTarget& src = chain_[static_cast<size_t>(i)];
        pass(post, src.color, src.width, src.height, chain_[static_cast<size_t>(i - 1)], 2);
    }
    // The composite shader does the addition itself, so its output has to replace the target's
    // pixels.
    glDisable(GL_BLEND);
    // Composite into the camera's real viewport.
    glBindFramebuffer(GL_FRAMEBUFFER, finalTarget_->fbo);
    glViewport(finalViewport_.x, finalViewport_.y, finalViewport_.width, finalViewport_.height);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, chain_[0].color);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene_.color);
    glUniform1i(post.mode, 3);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Callers go on drawing with their own vertex array, so it must not stay on the bloom one.
    glBindVertexArray(restoreVao);
}

}  // namespace engine::render::gl

#endif
