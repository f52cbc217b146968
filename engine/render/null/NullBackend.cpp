// The null backend: draws nothing; read-backs are pictures of the last clear colour of the target.
#include <cmath>
#include <unordered_map>

#include "engine/core/Screen.hpp"
#include "engine/render/RenderBackend.hpp"
#include "engine/render/RenderTexture.hpp"

namespace engine::render {

namespace {
uint8_t toByte(float v) {
    float x = std::nearbyint(std::fmin(std::fmax(v, 0.f), 1.f) * 255.f);  // half to even
    return static_cast<uint8_t>(x);
}

class NullBackend final : public RenderBackend {
  public:
    BackendKind kind() const override { return BackendKind::Null; }
    bool hasPixels() const override { return false; }
    // The null key stands for the screen, which starts each frame opaque black. Render textures
    // keep their last clear colour from frame to frame.
    void beginFrame(int, int) override { clears_[nullptr] = Color{0, 0, 0, 1}; }
    void beginPass(const PassSetup& pass) override {
        // A pass with another clear mode leaves the remembered colour as it was.
        if (pass.clear == CameraClearFlags::SolidColor) clears_[pass.target] = pass.clearColor;
    }
    void draw(const DrawList&, std::span<const DrawCommand>) override {}
    void endPass() override {}
    void present() override {}
    Capture read(RenderTexture* target, RectInt rect) override {
        int w = target ? target->width() : Screen::width();
        int h = target ? target->height() : Screen::height();
        if (rect.empty()) rect = {0, 0, w, h};
        auto it = clears_.find(target);
        // A target with no recorded clear reads as transparent black, the screen as opaque black.
        Color c = it != clears_.end() ? it->second : Color{0, 0, 0, target ? 0.f : 1.f};
        Capture cap;
        cap.picture = Picture(rect.width, rect.height, PixelFormat::RGBA8,
                              Color32{toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)});
        cap.hasPixels = false;
        return cap;
    }
    void releaseTexture(Texture&) override {}
    // Entries are keyed by address, so a texture created later at the same address would inherit
    // this colour if it stayed.
    void releaseTarget(RenderTexture& t) override { clears_.erase(&t); }
    void releaseMesh(Mesh&) override {}

  private:
    std::unordered_map<const RenderTexture*, Color> clears_;
};
}  // namespace

std::unique_ptr<RenderBackend> makeNullBackend() { return std::make_unique<NullBackend>(); }

}  // namespace engine::render
