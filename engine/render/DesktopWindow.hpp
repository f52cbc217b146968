#pragma once
// The desktop window: an SDL2 resizable window with an OpenGL ES 3.0 context (desktop GL 3.3 core as a
// fallback) and vsync. Opening it selects the window GL backend; the logical screen is drawn into an
// offscreen buffer and letterboxed into the window on present. Platform events come out as plain
// structs; focus and minimise also reach World::raiseFocus / raisePause.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Types.hpp"

namespace engine {

struct WindowEvent {
    enum class Type {
        MouseDown,
        MouseUp,
        MouseMove,
        MouseWheel,
        KeyDown,
        KeyUp,
        TouchDown,
        TouchUp,
        TouchMove,
        Quit,  // the window was closed
        FocusGained,
        FocusLost,
        Minimized,
        Restored,
        Resized,  // the logical screen size changed (size)
    };
    Type type = Type::MouseMove;
    Vec2 position{0, 0};  // logical screen pixels, origin bottom-left (mouse and touch)
    int button = 0;       // mouse: 1 left, 2 middle, 3 right
    int64_t touchId = 0;  // finger id for touch events
    Vec2 wheel{0, 0};     // scroll amount (positive y: away from the user)
    std::string key;      // key name, e.g. "Escape", "Space", "A", "Left"
    bool isBack = false;  // Escape or the system back key
    bool repeat = false;  // key auto-repeat
    Vec2i size{0, 0};     // Resized: the new logical screen size
};

struct WindowOptions {
    std::string title = "Coloring";
    int width = 1280, height = 720;  // initial window size in screen coordinates
    bool resizable = true;
    bool vsync = true;
    bool hidden = false;
    // Logical screen size; {0, 0} follows the window's drawable size (the usual case).
    Vec2i logicalSize{0, 0};
    // With no fixed logical size: the logical height stays this and the width follows the window's
    // aspect, as on a phone of another shape (0: the drawable size itself).
    int referenceHeight = 0;
    bool fullscreen = false;  // desktop full screen
    // Where the window was last time (screen coordinates); off every display opens it centred.
    std::optional<Vec2i> position;
};

// The window's place and state, to remember between runs.
struct WindowGeometry {
    Vec2i position{0, 0};
    Vec2i size{0, 0};
    bool fullscreen = false;
};

// Where the logical screen lands in the drawable: drawable = offset + logical * scale.
struct Letterbox {
    Vec2 offset{0, 0};
    float scale = 1.f;
};
Letterbox letterbox(Vec2i logical, Vec2i drawable);

class DesktopWindow {
  public:
    // Creates the window and context and switches rendering to it; false (with a log line) on failure.
    static bool open(const WindowOptions& options);
    static void close();
    static bool isOpen();
    // Drains platform events into the callback (logical coordinates). Sets the screen size on resize.
    static void pollEvents(const std::function<void(const WindowEvent&)>& onEvent);
    // Sleeps so frames come no faster than the target rate nor the display's refresh rate (vsync may
    // already pace them); returns the real seconds since the previous call (0 on the first).
    static double paceFrame(int targetFrameRate);
    static Vec2i drawableSize();
    static void setTitle(const std::string& title);
    // F11 and Alt+Enter toggle it inside pollEvents.
    static void setFullscreen(bool on);
    static bool isFullscreen();
    // Minimised or hidden: nothing is shown, so nothing need be drawn.
    static bool isHidden();
    // The size and place of the window when not full screen, and whether it is.
    static WindowGeometry geometry();
    // The display's refresh rate, 60 when unknown.
    static int refreshRate();
    // Waits up to ms for a platform event (used while hidden, so the app sleeps).
    static void waitForEvent(int ms);
};

}  // namespace engine
