#pragma once
// Internal: what the frame renderer asks of a backend. Not for use outside engine/render.
#include <functional>
#include <memory>
#include <span>

#include "engine/render/Camera.hpp"
#include "engine/render/DrawList.hpp"
#include "engine/render/Graphics.hpp"

namespace engine {
class Texture;
class Mesh;
namespace render {

struct BloomSettings {
    float threshold = 1.f, thresholdLdr = 0.8f, intensity = 1.f;
    int iterations = 4;
};

// The scene's light for lit programs: albedo x (ambient + colour x intensity x max(0, n . -direction)).
struct PassLighting {
    bool hasLight = false;
    Vec3 direction{0, -1, 0};  // where the light travels, world space
    Color color{1, 1, 1, 1};   // times intensity
    Color ambient{0.4f, 0.4f, 0.4f, 1};
};

struct PassSetup {
    RenderTexture* target = nullptr;  // null: the screen
    RectInt viewport{};               // pixels of the target
    CameraClearFlags clear = CameraClearFlags::SolidColor;
    Color clearColor{0, 0, 0, 1};
    Mat4 viewProjection{1.f};
    bool bloom = false;  // draw into a scene buffer, then composite with bloom at endPass
    BloomSettings bloomSettings{};
    PassLighting lighting{};
};

// What a drawn item needs beyond the DrawItem: stencil bits chosen by the frame renderer.
struct DrawCommand {
    const DrawItem* item = nullptr;
    uint8_t stencilBits = 0;  // writer: bits to set; reader: bits to test
};

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    virtual BackendKind kind() const = 0;
    virtual bool hasPixels() const = 0;
    virtual void beginFrame(int screenWidth, int screenHeight) = 0;
    virtual void beginPass(const PassSetup& pass) = 0;
    virtual void draw(const DrawList& list, std::span<const DrawCommand> commands) = 0;
    virtual void endPass() = 0;
    virtual void present() = 0;
    virtual Capture read(RenderTexture* target, RectInt rect) = 0;
    virtual void releaseTexture(Texture& texture) = 0;
    virtual void releaseTarget(RenderTexture& target) = 0;
    virtual void releaseMesh(Mesh& mesh) = 0;
};

std::unique_ptr<RenderBackend> makeNullBackend();
std::unique_ptr<RenderBackend> makeGlBackend(BackendKind kind);  // null when GL is not built in
// Offscreen context creation (EGL surfaceless); false when not possible.
bool createOffscreenContext();
void destroyOffscreenContext();

// The window's present step: the drawable size and the buffer swap.
struct PresentTarget {
    std::function<Vec2i()> drawableSize;
    std::function<void()> swap;
};
void setPresentTarget(PresentTarget target);
const PresentTarget& presentTarget();

}  // namespace render
}  // namespace engine
