// The OpenGL ES 3.0 backend. The screen is an offscreen framebuffer of the logical screen size in every
// mode, so the window and headless runs compose identical pixels; the window blits it on present.
// Programs live in GlShaders, framebuffers and bloom in GlTargets, mesh buffers in GlMeshes, the item
// loop in GlDrawPass.
#include "engine/render/RenderBackend.hpp"

#if ENGINE_RENDER_GL
#include <GLES3/gl3.h>

#include <cmath>
#include <cstring>

#include "engine/core/Log.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/RenderTexture.hpp"
#include "engine/render/Texture.hpp"
#include "engine/render/gl/GlDrawPass.hpp"
#include "engine/render/gl/GlShaders.hpp"
#include "engine/render/gl/GlTargets.hpp"

namespace engine::render {

namespace {

using gl::GlTarget;

// beginFrame() prepares the screen target, each beginPass(), draw(), endPass() sequence renders
// into one target, and present() copies the screen to the window. GL state persists between these
// calls, so each step sets what it depends on.
class GlBackend final : public RenderBackend {
  public:
    explicit GlBackend(BackendKind kind) : kind_(kind) {}

    // glGetString returns null without a current context, which is how a missing one is noticed.
    // After a false result the object is not usable, and makeGlBackend() discards it.
    bool init() {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (!version) {
            log::error("GL backend: no current context");
            return false;
        }
        const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        // Rendering to float colour is an extension in ES 3.0; a null extension list counts as
        // unsupported.
        targets_.init(ext && std::strstr(ext, "GL_EXT_color_buffer_float"));
        if (!shaders_.init()) return false;
        drawPass_.init();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);  // sprites show from both sides
        // With GL's default alignment of 4, a row of five one-byte pixels would be taken as 8
        // bytes; 1 means rows without padding.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        return true;
    }

    BackendKind kind() const override { return kind_; }
    bool hasPixels() const override { return true; }

    void beginFrame(int w, int h) override {
        // A framebuffer with a zero side would be incomplete.
        w = std::max(w, 1);
        h = std::max(h, 1);
        GlTarget& screen = targets_.screen();
        if (!targets_.ensure(screen, w, h, false, false, 0)) return;
        glBindFramebuffer(GL_FRAMEBUFFER, screen.fbo);
        glViewport(0, 0, w, h);
        // glClear obeys the scissor and the write masks, so leftovers from an earlier pass would
        // keep parts of the old frame.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0xFF);
        glClearColor(0, 0, 0, 1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    void beginPass(const PassSetup& pass) override {
        GlTarget* t = targets_.forTexture(pass.target);
        // passTarget_ stays null here, so the draws of this pass are skipped.
        if (!t) return;
        passTarget_ = t;
        viewport_ = pass.viewport;
        // With bloom the scene goes into a separate target, which endPass() hands back; if begin()
        // returns null the pass draws straight into t.
        if (pass.bloom)
            if (GlTarget* scene = bloom_.begin(targets_, *t, viewport_, pass.clear, pass.bloomSettings))
                passTarget_ = scene;
        glBindFramebuffer(GL_FRAMEBUFFER, passTarget_->fbo);
        glViewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
        viewProjection_ = pass.viewProjection;
        lighting_ = pass.lighting;
        // Clears are limited to the camera's viewport.
        glEnable(GL_SCISSOR_TEST);
        glScissor(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0xFF);
        glClearStencil(0);
        // Stencil is cleared in each pass whatever the flags, so values from an earlier pass
        // cannot affect this one. SolidColor adds colour and depth, Depth adds depth alone, and
        // other flags keep both, so the pass draws over the existing picture.
        GLbitfield bits = GL_STENCIL_BUFFER_BIT;
        if (pass.clear == CameraClearFlags::SolidColor) {
            const Color& c = pass.clearColor;
            glClearColor(c.r, c.g, c.b, c.a);
            bits |= GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
        } else if (pass.clear == CameraClearFlags::Depth) {
            bits |= GL_DEPTH_BUFFER_BIT;
        }
        glClear(bits);
        glDisable(GL_SCISSOR_TEST);
    }

    void draw(const DrawList& list, std::span<const DrawCommand> commands) override {
        if (!passTarget_) return;
        drawPass_.draw(list, commands, *passTarget_, viewProjection_, lighting_);
    }

    // Bloom's end() also runs for passes that never began bloom, so it must accept that case.
    void endPass() override {
        bloom_.end(targets_, shaders_.post(), drawPass_.vao());
        passTarget_ = nullptr;
    }

    // Only the window backend presents, and only with a swap callback and an existing screen
    // target; otherwise this does nothing.
    void present() override {
        const PresentTarget& p = presentTarget();
        const GlTarget& screen = targets_.screen();
        if (kind_ != BackendKind::WindowGL || !p.swap || !screen.fbo) return;
        Vec2i size = p.drawableSize ? p.drawableSize() : Vec2i{screen.width, screen.height};
        // Letterbox the logical screen into the drawable.
        float scale = std::min(static_cast<float>(size.x) / static_cast<float>(screen.width),
                               static_cast<float>(size.y) / static_cast<float>(screen.height));
        // A 1280x720 screen in a 1600x1200 drawable has scale min(1.25, 1.667) = 1.25, so the
        // image is 1600x900 with bars of 150 pixels below and above.
        int w = static_cast<int>(std::lround(static_cast<float>(screen.width) * scale));
        int h = static_cast<int>(std::lround(static_cast<float>(screen.height) * scale));
        int x = (size.x - w) / 2, y = (size.y - h) / 2;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The whole drawable is cleared, not just the image area, because back buffer contents are
        // undefined after a swap and the bars would show them.
        glViewport(0, 0, size.x, size.y);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screen.fbo);
        // At equal size nearest copies pixels unchanged; any other scale is smoothed.
        glBlitFramebuffer(0, 0, screen.width, screen.height, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                          (w == screen.width && h == screen.height) ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        p.swap();
    }

    // A null target means the screen and an empty rect the whole target. The picture has the
    // requested size even when rect reaches outside, and only the overlap is copied: rect {-10, 0,
    // 20, 5} on a 100x100 target is clipped to {0, 0, 10, 5} and written from column 10.
    Capture read(RenderTexture* target, RectInt rect) override {
        Capture cap;
        GlTarget* t = target ? targets_.forTexture(target) : &targets_.screen();
        if (!t || !t->fbo) {
            if (!target) log::error("Screen read-back before any frame was rendered");
            return cap;
        }
        if (rect.empty()) rect = {0, 0, t->width, t->height};
        RectInt clipped = intersect(rect, {0, 0, t->width, t->height});
        cap.picture = Picture(rect.width, rect.height, PixelFormat::RGBA8);
        cap.hasPixels = true;
        if (clipped.empty()) return cap;
        glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
        std::vector<uint8_t> buf(static_cast<size_t>(clipped.width) * static_cast<size_t>(clipped.height) *
                                 4);
        // Float colour can lie outside 0 to 1, so it is clamped before scaling: 1.7 becomes 255
        // and 0.2 becomes 51. fmax also turns NaN into 0.
        if (t->floatColor) {
            std::vector<float> f(buf.size());
            glReadPixels(clipped.x, clipped.y, clipped.width, clipped.height, GL_RGBA, GL_FLOAT, f.data());
            for (size_t i = 0; i < f.size(); ++i)
                buf[i] = static_cast<uint8_t>(std::nearbyint(std::fmin(std::fmax(f[i], 0.f), 1.f) * 255.f));
        } else {
            glReadPixels(clipped.x, clipped.y, clipped.width, clipped.height, GL_RGBA, GL_UNSIGNED_BYTE,
                         buf.data());
        }
        // GL rows come bottom-up, as pictures store them.
        for (int y = 0; y < clipped.height; ++y)
            std::memcpy(cap.picture.row(clipped.y - rect.y + y) + static_cast<size_t>(clipped.x - rect.x) * 4,
                        buf.data() + static_cast<size_t>(y) * static_cast<size_t>(clipped.width) * 4,
                        static_cast<size_t>(clipped.width) * 4);
        // A read in the middle of a pass must bind the pass's framebuffer again, or later draws
        // would land in the target just read.
        if (passTarget_) glBindFramebuffer(GL_FRAMEBUFFER, passTarget_->fbo);
        return cap;
    }

    void releaseTexture(Texture& t) override { drawPass_.releaseTexture(t); }

    void releaseTarget(RenderTexture& rt) override { targets_.release(rt); }

    void releaseMesh(Mesh& m) override { meshes_.release(m); }

  private:
    BackendKind kind_;
    // Declared in dependency order: the draw pass and bloom use the targets and the programs.
    gl::GlTargets targets_;
    gl::GlShaders shaders_;
    gl::GlMeshes meshes_;
    gl::GlDrawPass drawPass_{shaders_, targets_, meshes_};
    gl::GlBloom bloom_;
    // Not owned; null outside a pass, which draw() and read() test.
    GlTarget* passTarget_ = nullptr;
    RectInt viewport_{};
    Mat4 viewProjection_{1.f};
    PassLighting lighting_{};
};

}  // namespace

// The context must already be current. Null means there was none or the shaders failed to
// initialise.
std::unique_ptr<RenderBackend> makeGlBackend(BackendKind kind) {
    auto b = std::make_unique<GlBackend>(kind);
    if (!b->init()) return nullptr;
    return b;
}

}  // namespace engine::render

#else

namespace engine::render {
// Null tells the caller that this build has no GL backend.
std::unique_ptr<RenderBackend> makeGlBackend(BackendKind) { return nullptr; }
}  // namespace engine::render

#endif
