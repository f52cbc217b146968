#pragma once
// The renderer's entry points: choosing a backend, feeding draw items from other modules, reading
// pixels back. Frame rendering runs as a World system in Phase::Render: cameras in depth order (each
// followed by the post-render hooks of its object's components), then overlay items, then present.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Types.hpp"
#include "engine/image/Picture.hpp"
#include "engine/render/DrawList.hpp"

namespace engine {

class Camera;
class RenderTexture;

namespace render {

enum class BackendKind { Null, OffscreenGL, WindowGL };

// The null backend (the default): nothing is drawn; read-backs are clear-colour pictures.
void useNullBackend();
// OpenGL ES 3.0 without a window (EGL surfaceless). False, with a log line, when it cannot be created;
// the null backend then stays in use.
bool useOffscreenGL();
// OpenGL ES 3.0 on a context the desktop window made current (see DesktopWindow.hpp).
bool useWindowGL();
BackendKind backendKind();
// True when read-backs give real pixels.
bool hasPixels();
// Whether offscreen GL can be created here (probed once; for tests that must skip without GL).
bool offscreenGLAvailable();
// Releases GPU resources and returns to the null backend.
void shutdown();

// --- Adding draw items ---
// Called once per camera per frame; add items in world space. Items are culled by their layer.
using DrawSource = std::function<void(const Camera&, DrawList&)>;
int addDrawSource(DrawSource source);
void removeDrawSource(int id);

// Screen-overlay items (overlay canvases): vertices in screen pixels (origin bottom-left, z ignored),
// drawn after every camera, sorted by their sort levels (depth ignored). Not culled.
using OverlaySource = std::function<void(DrawList&, Vec2 screenSize)>;
int addOverlaySource(OverlaySource source);
void removeOverlaySource(int id);

// --- Rendering ---
// One whole frame (what the Render phase does).
void renderFrame();
// One camera into its target now (Camera::render uses this).
void renderCamera(Camera& camera);

// --- Read-back ---
struct Capture {
    Picture picture;         // RGBA8, rows bottom-up
    bool hasPixels = false;  // false on the null backend: picture is the clear colour
    bool ok() const { return !picture.empty(); }
};
// The screen as composed this frame (all cameras and overlays). Call at the end of the frame.
Capture captureScreen();
// captureScreen written as a PNG (top row = top of the screen); false with a log line on failure. With
// the null backend this writes the clear-colour picture.
bool captureScreenToPng(const std::string& path);
// A rect (whole when empty) of a render target, or of the screen for null.
Capture readPixels(RenderTexture* target, RectInt rect = {});
// The active target for read-back (null: the screen).
RenderTexture* activeTarget();
void setActiveTarget(RenderTexture* target);
Capture readActive(RectInt rect = {});

// --- Diagnostics (draw-order tests on the null backend) ---
struct CameraPass {
    const Camera* camera = nullptr;
    bool bloom = false;                // the bloom effect was applied
    std::vector<const Object*> drawn;  // owners of drawn items, in draw order (mask writers included)
};
struct FrameRecord {
    std::vector<CameraPass> cameras;
    std::vector<const Object*> overlay;
    int drawCalls = 0;
};
const FrameRecord& lastFrame();

}  // namespace render
}  // namespace engine
