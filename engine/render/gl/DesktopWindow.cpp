/*
 * Runs one SDL window with its OpenGL context and turns SDL events into engine events with
 * positions in logical pixels. The methods share a single WindowState: open() fills it, close()
 * clears its handles, and a null window makes the others do nothing or return defaults. The
 * logical size comes from the options or the drawable, letterbox() fits it into the drawable, and
 * applyScreenSize() passes changes on to Screen. paceFrame() sleeps to the frame cap and returns
 * the elapsed time; it also works in builds without GL, where the window methods are stubs.
 */
#include "engine/render/DesktopWindow.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/Log.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/RenderBackend.hpp"

#if ENGINE_RENDER_GL
#include <SDL2/SDL.h>
#endif

namespace engine {

// Takes the smaller axis ratio so the whole logical image fits, then centres it. Logical 1280x720
// in a 1920x1200 drawable gives scale min(1.5, 1.667) = 1.5, an image of 1920x1080 and offset (0,
// 60).
Letterbox letterbox(Vec2i logical, Vec2i drawable) {
    Letterbox l;
    // An empty size on either side returns the default Letterbox and avoids a division by zero.
    if (logical.x <= 0 || logical.y <= 0 || drawable.x <= 0 || drawable.y <= 0) return l;
    l.scale = std::min(static_cast<float>(drawable.x) / static_cast<float>(logical.x),
                       static_cast<float>(drawable.y) / static_cast<float>(logical.y));
    float w = std::round(static_cast<float>(logical.x) * l.scale);
    float h = std::round(static_cast<float>(logical.y) * l.scale);
    // Floor keeps the image on whole pixels: 5 spare pixels give an offset of 2, and the odd one
    // goes to the far side.
    l.offset = {std::floor((static_cast<float>(drawable.x) - w) / 2.f),
                std::floor((static_cast<float>(drawable.y) - h) / 2.f)};
    return l;
}

#if ENGINE_RENDER_GL

namespace {
// Once open() has returned, window and context are either both set or both null.
struct WindowState {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Takes precedence over referenceHeight, but only when both components are positive.
    Vec2i logicalOverride{0, 0};
    // When positive, it fixes the logical height and the width follows the drawable's aspect
    // ratio.
    int referenceHeight = 0;
    // Remembers the last minimise event, so pause is raised once per change rather than once per
    // event.
    bool minimized = false;
    WindowGeometry windowed;  // last size and place while not full screen
    // Time recorded by the previous paceFrame() call; meaningless until hasLast is set.
    std::chrono::steady_clock::time_point last{};
    bool hasLast = false;
};
WindowState& ws() {
    static WindowState s;
    return s;
}

// Order of choice: a complete override, then referenceHeight with a matching width, then the
// drawable itself. With referenceHeight 720 and a 1920x1200 drawable the width is 720 x 1920 /
// 1200 = 1152. A very narrow drawable could round to 0, so the width is held at 1 or more.
Vec2i logicalSize() {
    WindowState& s = ws();
    if (s.logicalOverride.x > 0 && s.logicalOverride.y > 0) return s.logicalOverride;
    Vec2i d = DesktopWindow::drawableSize();
    if (s.referenceHeight > 0 && d.x > 0 && d.y > 0) {
        int w = static_cast<int>(std::lround(static_cast<double>(s.referenceHeight) * d.x / d.y));
        return {std::max(w, 1), s.referenceHeight};
    }
    return d;
}

// Window coordinates (top-left origin, screen units) to logical pixels (bottom-left origin).
Vec2 toLogical(float wx, float wy) {
    WindowState& s = ws();
    int ww = 1, wh = 1;
    SDL_GetWindowSize(s.window, &ww, &wh);
    Vec2i d = DesktopWindow::drawableSize();
    // Window units differ from drawable pixels on a high-DPI display, so scale first and undo the
    // letterbox afterwards. With a 960x600 window, a 1920x1200 drawable and logical 1280x720, the
    // point (480, 300) becomes (960, 600) in the drawable, then (960 / 1.5, (600 - 60) / 1.5) =
    // (640, 360).
    float dx = wx * static_cast<float>(d.x) / static_cast<float>(std::max(ww, 1));
    float dy = (static_cast<float>(wh) - wy) * static_cast<float>(d.y) / static_cast<float>(std::max(wh, 1));
    Letterbox l = letterbox(logicalSize(), d);
    // Points on the bars are not clamped: they come out negative or beyond the logical size.
    return {(dx - l.offset.x) / l.scale, (dy - l.offset.y) / l.scale};
}

// Updates Screen and reports only a real change, so several SDL events for one resize give a
// single Resized event. open() and setFullscreen() pass null and update Screen without an event.
void applyScreenSize(const std::function<void(const WindowEvent&)>* onEvent) {
    Vec2i size = logicalSize();
    // An empty size, as with an empty drawable and no override, leaves Screen at its previous
    // size.
    if (size.x <= 0 || size.y <= 0) return;
    if (size.x == Screen::width() && size.y == Screen::height()) return;
    Screen::setSize(size.x, size.y);
    if (onEvent && *onEvent) {
        WindowEvent e;
        e.type = WindowEvent::Type::Resized;
        e.size = size;
        (*onEvent)(e);
    }
}
}  // namespace

// Creates the window with the first kind of context that works, connects it to the renderer and
// sets Screen. A failure undoes what was started and returns false. With a window already open it
// returns true and ignores the options.
bool DesktopWindow::open(const WindowOptions& o) {
    WindowState& s = ws();
    if (s.window) return true;
    // On X11 this selects EGL instead of GLX, so it has to be set before the window is created.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Touches and the mouse arrive separately; the input module maps the mouse to touch 0 itself.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log::error(format("Window: SDL video did not start: {0}", SDL_GetError()));
        return false;
    }
    // With high DPI allowed, the drawable can have more pixels than the window has screen units;
    // code that mixes the two must convert, as toLogical() does.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = o.width, height = o.height;
    if (o.position) {
        // Only a place that shows the window's middle on some display is kept.
        SDL_Point mid{o.position->x + width / 2, o.position->y + height / 2};
        bool visible = false;
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect b;
            // The size test also rejects a window over twice as wide or tall as the display. With
            // a single 1920x1080 display at the origin, a 1280x720 window at (-700, 100) has its
            // middle at (-60, 460) and is rejected; at (-600, 100) the middle is (40, 460) and the
            // place is kept.
            if (SDL_GetDisplayBounds(i, &b) == 0 && SDL_PointInRect(&mid, &b) && width <= b.w * 2 &&
                height <= b.h * 2)
                visible = true;
        }
        if (visible) {
            x = o.position->x;
            y = o.position->y;
        } else {
            log::info("Window: the remembered place is off every display; opening centred");
            // The remembered size goes together with the place, since it may not suit the displays
            // present now.
            width = WindowOptions{}.width;
            height = WindowOptions{}.height;
        }
    }
    struct Attempt {
        int profile, major, minor;
        const char* what;
    };
    // Tried in order: ES 3.0 first, desktop 3.3 core when no ES context can be made.
    const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, "OpenGL ES 3.0"},
                                {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, "OpenGL 3.3 core"}};
    for (const Attempt& a : attempts) {
        // SDL applies these attributes to windows and contexts created afterwards, so each attempt
        // sets them before making its own window.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        s.window = SDL_CreateWindow(o.title.c_str(), x, y, width, height, flags);
        if (!s.window) continue;
        s.context = SDL_GL_CreateContext(s.window);
        if (s.context) {
            if (a.profile != SDL_GL_CONTEXT_PROFILE_ES) log::warning(format("Window: using {0}", a.what));
            break;
        }
        SDL_DestroyWindow(s.window);
        // Cleared so that the check after the loop does not take a destroyed window for a usable
        // one.
        s.window = nullptr;
    }
    if (!s.window || !s.context) {
        log::error(format("Window: no OpenGL context: {0}", SDL_GetError()));
        // SDL counts subsystem starts, so each successful SDL_InitSubSystem needs one matching
        // quit.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_GL_MakeCurrent(s.window, s.context);
    // A refused swap interval is not fatal, because paceFrame() limits the rate by sleeping.
    if (o.vsync && SDL_GL_SetSwapInterval(1) != 0)
        log::warning("Window: vsync unavailable; frames are paced by time");
    s.logicalOverride = o.logicalSize;
    s.referenceHeight = o.referenceHeight;
    s.windowed = {{0, 0}, {width, height}, false};
    // A centred window was requested with a special value, not coordinates, so the real position
    // is read back.
    SDL_GetWindowPosition(s.window, &s.windowed.position.x, &s.windowed.position.y);
    // Comes after the logical size settings, because setFullscreen() already computes the Screen
    // size from them.
    if (o.fullscreen) DesktopWindow::setFullscreen(true);
    // Both callbacks look up the window when they are called, so a resize needs no new
    // registration.
    render::setPresentTarget(
        {[] { return DesktopWindow::drawableSize(); }, [] { SDL_GL_SwapWindow(ws().window); }});
    if (!render::useWindowGL()) {
        // Window and context both exist here, so close() can undo the whole opening.
        close();
        return false;
    }
    applyScreenSize(nullptr);
    return true;
}

// Takes down in dependency order: GL resources, the callbacks that use the window, the context,
// the window, then SDL. A second call finds no window and does nothing.
void DesktopWindow::close() {
    WindowState& s = ws();
    if (!s.window) return;
    render::useNullBackend();  // releases GL resources while the context is current
    render::setPresentTarget({});
    SDL_GL_DeleteContext(s.context);
    SDL_DestroyWindow(s.window);
    s.context = nullptr;
    // The other methods test this pointer, so it must be null once the window is destroyed.
    s.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool DesktopWindow::isOpen() { return ws().window != nullptr; }

Vec2i DesktopWindow::drawableSize() {
    WindowState& s = ws();
    if (!s.window) return {0, 0};
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(s.window, &w, &h);
    return {w, h};
}

void DesktopWindow::setTitle(const std::string& title) {
    if (ws().window) SDL_SetWindowTitle(ws().window, title.c_str());
}

void DesktopWindow::setFullscreen(bool on) {
    WindowState& s = ws();
    if (!s.window || on == isFullscreen()) return;
    // Must be saved before the switch: once full screen, geometry() answers from s.windowed and
    // the window's own size is that of the display.
    if (on) s.windowed = geometry();
    // The desktop variant covers the screen at its current video mode instead of changing the
    // mode.
    if (SDL_SetWindowFullscreen(s.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log::warning(
            format("Window: full screen could not be {0}: {1}", on ? "entered" : "left", SDL_GetError()));
    applyScreenSize(nullptr);
}

// SDL_WINDOW_FULLSCREEN_DESKTOP contains the plain full-screen bit, so either kind of full screen
// counts.
bool DesktopWindow::isFullscreen() {
    WindowState& s = ws();
    return s.window && (SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// No window counts as hidden. Either the state tracked from events or SDL's current flags is
// enough, so the result does not depend on events having been polled.
bool DesktopWindow::isHidden() {
    WindowState& s = ws();
    if (!s.window) return true;
    Uint32 f = SDL_GetWindowFlags(s.window);
    return s.minimized || (f & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

// While full screen it returns the last windowed place and size with fullscreen set, so a stored
// result still describes the window to go back to.
WindowGeometry DesktopWindow::geometry() {
    WindowState& s = ws();
    if (!s.window) return {};
    if (isFullscreen()) {
        WindowGeometry g = s.windowed;
        g.fullscreen = true;
        return g;
    }
    WindowGeometry g;
    SDL_GetWindowPosition(s.window, &g.position.x, &g.position.y);
    SDL_GetWindowSize(s.window, &g.size.x, &g.size.y);
    return g;
}

// Falls back to 60 without a window, on a failed query, or for a rate of 0, which SDL uses for
// unknown. The result is therefore positive, as the division in paceFrame() needs.
int DesktopWindow::refreshRate() {
    WindowState& s = ws();
    SDL_DisplayMode mode;
    if (s.window && SDL_GetWindowDisplayMode(s.window, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

// Returns at the first event or after ms milliseconds. The null pointer leaves the event in the
// queue, so the next pollEvents() still receives it.
void DesktopWindow::waitForEvent(int ms) {
    if (ws().window) SDL_WaitEventTimeout(nullptr, ms);
}

// Empties the SDL queue, passing translated events on in order. Focus and pause reach World before
// the callback runs, and also when there is no callback. Event types without a case are dropped.
void DesktopWindow::pollEvents(const std::function<void(const WindowEvent&)>& onEvent) {
    WindowState& s = ws();
    if (!s.window) return;
    auto emit = [&](const WindowEvent& e) {
        // Calling an empty std::function would throw.
        if (onEvent) onEvent(e);
    };
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        WindowEvent e;
        switch (ev.type) {
            case SDL_QUIT:
                e.type = WindowEvent::Type::Quit;
                emit(e);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Mouse events that SDL makes up from touches are dropped, since the finger events
                // already report the same contact.
                if (ev.button.which == SDL_TOUCH_MOUSEID) break;
                e.type = ev.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Type::MouseDown
                                                        : WindowEvent::Type::MouseUp;
                // Left is 1 and middle is 2; the right button and any side buttons all become 3.
                e.button = ev.button.button == SDL_BUTTON_LEFT     ? 1
                           : ev.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                   : 3;
                e.position = toLogical(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
                emit(e);
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                e.type = WindowEvent::Type::MouseMove;
                e.position = toLogical(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
                emit(e);
                break;
            case SDL_MOUSEWHEEL:
                e.type = WindowEvent::Type::MouseWheel;
                e.wheel = {static_cast<float>(ev.wheel.x), static_cast<float>(ev.wheel.y)};
                // A flipped wheel reports inverted values, so negating them gives one sign
                // convention whatever the system's scroll setting.
                if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) e.wheel = -e.wheel;
                {
                    int mx = 0, my = 0;
                    // The position is that of the cursor as SDL knows it when the event is
                    // handled.
                    SDL_GetMouseState(&mx, &my);
                    e.position = toLogical(static_cast<float>(mx), static_cast<float>(my));
                }
                emit(e);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // F11 and Alt+Enter toggle full screen, and that first press is not passed on.
                // Repeats are excluded, otherwise holding the key would switch back and forth;
                // they and the key-up are emitted as normal keys.
                if (ev.type == SDL_KEYDOWN && !ev.key.repeat &&
                    (ev.key.keysym.sym == SDLK_F11 ||
                     (ev.key.keysym.sym == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT)))) {
                    setFullscreen(!isFullscreen());
                    break;
                }
                e.type = ev.type == SDL_KEYDOWN ? WindowEvent::Type::KeyDown : WindowEvent::Type::KeyUp;
                e.key = SDL_GetKeyName(ev.key.keysym.sym);
                // Escape counts as back too, so desktop keyboards can trigger the same action as a
                // device's back key.
                e.isBack = ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK;
                e.repeat = ev.key.repeat != 0;
                emit(e);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                e.type = ev.type == SDL_FINGERDOWN ? WindowEvent::Type::TouchDown
                         : ev.type == SDL_FINGERUP ? WindowEvent::Type::TouchUp
                                                   : WindowEvent::Type::TouchMove;
                e.touchId = static_cast<int64_t>(ev.tfinger.fingerId);
                // SDL gives finger positions as 0 to 1 across the window. Scaling by the window
                // size turns them into the units toLogical() expects: 0.5 in a window 960 wide is
                // 480.
                int ww = 1, wh = 1;
                SDL_GetWindowSize(s.window, &ww, &wh);
                e.position =
                    toLogical(ev.tfinger.x * static_cast<float>(ww), ev.tfinger.y * static_cast<float>(wh));
                emit(e);
                break;
            }
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        e.type = WindowEvent::Type::FocusGained;
                        World::get().raiseFocus(true);
                        emit(e);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        e.type = WindowEvent::Type::FocusLost;
                        World::get().raiseFocus(false);
                        emit(e);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        if (!s.minimized) {
                            s.minimized = true;
                            e.type = WindowEvent::Type::Minimized;
                            World::get().raisePause(true);
                            emit(e);
                        }
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        // These events also arrive when a window is maximised or un-maximised, so
                        // pause is lifted only if a minimise came before.
                        if (s.minimized) {
                            s.minimized = false;
                            e.type = WindowEvent::Type::Restored;
                            World::get().raisePause(false);
                            emit(e);
                        }
                        // Needed even without a preceding minimise, because maximising changes the
                        // size.
                        applyScreenSize(&onEvent);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        // SDL can send both events for one resize; the second then finds Screen up
                        // to date and reports nothing.
                        applyScreenSize(&onEvent);
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
}

#else

// Without GL, open() fails and the rest behave as if no window were open. refreshRate() still
// returns 60, which paceFrame() uses as its upper limit.
bool DesktopWindow::open(const WindowOptions&) {
    log::error("Window: this build has no window support");
    return false;
}
void DesktopWindow::close() {}
bool DesktopWindow::isOpen() { return false; }
Vec2i DesktopWindow::drawableSize() { return {0, 0}; }
void DesktopWindow::setTitle(const std::string&) {}
void DesktopWindow::setFullscreen(bool) {}
bool DesktopWindow::isFullscreen() { return false; }
bool DesktopWindow::isHidden() { return true; }
WindowGeometry DesktopWindow::geometry() { return {}; }
int DesktopWindow::refreshRate() { return 60; }
void DesktopWindow::waitForEvent(int) {}
void DesktopWindow::pollEvents(const std::function<void(const WindowEvent&)>&) {}

#endif

// Sleeps until the next frame is due and returns the seconds since the previous call. The rate is
// the lower of the target (60 if not positive) and the refresh rate: target 120 on a 60 Hz display
// gives 60, a frame of 16.67 ms and a wake-up 16.17 ms after the last call. A frame that is
// already late is not delayed, and its full duration is returned without an upper limit.
double DesktopWindow::paceFrame(int targetFrameRate) {
    using clock = std::chrono::steady_clock;
#if ENGINE_RENDER_GL
    WindowState& s = ws();
#else
    // Uses the same field names as WindowState, so the code below works with either.
    static struct {
        clock::time_point last{};
        bool hasLast = false;
    } s;
#endif
    clock::time_point now = clock::now();
    // The first call has nothing to measure from, so it returns 0 without sleeping.
    if (!s.hasLast) {
        s.last = now;
        s.hasLast = true;
        return 0.0;
    }
    int cap = std::min(targetFrameRate > 0 ? targetFrameRate : 60, refreshRate());
    if (cap > 0) {
        // From here to the end of the block the name means the capped rate, not the parameter.
        const int targetFrameRate = cap;
        auto frame =
            std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / targetFrameRate));
        // A little slack below the frame time so vsync-paced frames are not pushed to the next interval.
        auto due = s.last + frame - std::chrono::microseconds(500);
        if (now < due) {
            std::this_thread::sleep_until(due);
            // Read again because a sleep can overshoot; the returned time must be the real one.
            now = clock::now();
        }
    }
    double dt = std::chrono::duration<double>(now - s.last).count();
    // Counts from the actual time, not from due, so a late frame does not shorten the ones after
    // it.
    s.last = now;
    return dt;
}

}  // namespace engine
