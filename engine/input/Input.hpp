#pragma once
// Polling input: touches, mouse, keys and the primary pointer, sampled once per frame in the input phase.
// Positions are screen pixels with the origin at the bottom left.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Types.hpp"
#include "engine/input/Touch.hpp"

namespace engine {

class Object;

// Desktop: the mouse is the mouse and also touch 0; not mobile. Device (headless default): scripted touches,
// the mouse simulated from the first touch; mobile.
enum class InputProfile { Desktop, Device };

class Input {
  public:
    // --- Touches ---
    static int touchCount();
    static Touch getTouch(int index);
    static const std::vector<Touch>& touches();
    // Off: only the first finger down is reported (here and to the event system) until it lifts.
    static bool multiTouchEnabled();
    static void setMultiTouchEnabled(bool on);
    static bool touchSupported();

    // --- Mouse (buttons 0 left, 1 right, 2 middle) ---
    static Vec2 mousePosition();
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    static Vec2 mouseScrollDelta();
    static bool mousePresent();
    // On by default: the first touch drives button 0 and the mouse position.
    static bool simulateMouseWithTouches();
    static void setSimulateMouseWithTouches(bool on);

    // --- Keys, by name: "space", "escape", "a", "return", "left", "f1"... (lower case; SDL names work too)
    // ---
    static bool getKey(std::string_view name);
    static bool getKeyDown(std::string_view name);
    static bool getKeyUp(std::string_view name);
    static bool anyKey();
    static bool anyKeyDown();
    // The back key (Escape on the desktop) went down / came up this frame, or is held.
    static bool backDown();
    static bool backUp();
    static bool backHeld();

    // --- Primary pointer: mouse button 0 (which follows the first touch when simulation is on) ---
    static bool pointerHeld() { return getMouseButton(0); }
    static bool pointerDown() { return getMouseButtonDown(0); }
    static bool pointerUp() { return getMouseButtonUp(0); }
    static Vec2 pointerPosition() { return mousePosition(); }

    // --- Profile ---
    static InputProfile profile();
    static void setProfile(InputProfile p);
    // Components that read "touches on a device, the mouse elsewhere" choose by this.
    static bool isMobile();
    static void setIsMobile(bool on);

    // Samples queued platform events into the polling state (the input phase calls this).
    static void sample();
    // Clears every state and queue and restores the headless device profile.
    static void reset();
};

// Normalises a key name: lower case, "esc" -> "escape", "enter" -> "return", " " -> "space".
std::string normalizeKeyName(std::string_view name);

namespace input {

// --- Entry points for the desktop window (pixels, origin bottom-left; queued, applied next input phase) ---
void onMouseMove(float x, float y);
void onMouseButton(float x, float y, int button, bool down);
void onMouseWheel(float dx, float dy);
void onKey(std::string_view name, bool down);
// Real touch screens (the window turns its own touch-to-mouse synthesis off).
void onTouch(int fingerId, float x, float y, bool down);
void onTouchMove(int fingerId, float x, float y);
void onTouchCancel(int fingerId);

// --- Injection for tests and the headless driver: takes effect in the next frame's input phase, in order ---
// A finger (or, on the desktop profile, the mouse for finger 0) goes down, moves, lifts.
void touchDown(Vec2 screen, int fingerId = 0);
void touchMove(Vec2 screen, int fingerId = 0);
void touchUp(Vec2 screen, int fingerId = 0);
void touchUp(int fingerId = 0);  // at its last position
// Mouse events independent of the profile.
void mouseMove(Vec2 screen);
void mouseButton(Vec2 screen, int button, bool down);
void mouseWheel(Vec2 delta);
void keyDown(std::string_view name);
void keyUp(std::string_view name);
// The back key, pressed and released (released one frame later).
void backKey();
// A press, then a release one frame later, at the same point.
void tap(Vec2 screen, int fingerId = 0);
// Press at from, move over `frames` frames to to, release one frame after the last move.
void drag(Vec2 from, Vec2 to, int frames = 10, int fingerId = 0);
// Press at the first point, move along the polyline over `frames` frames, release one frame later.
void dragPath(const std::vector<Vec2>& points, int frames = 10, int fingerId = 0);

// The screen point of a named object: the centre of its UI rect when it has one, else its world
// position through the main camera. False (and a log line) when the object or a camera is missing.
bool screenPointOf(const Object& o, Vec2& out);
bool screenPointOf(std::string_view objectNameOrPath, Vec2& out);
bool tapObject(std::string_view objectNameOrPath, int fingerId = 0);
bool dragObject(std::string_view objectNameOrPath, Vec2 to, int frames = 10, int fingerId = 0);

// Resolves the screen point of objects with a UI rect (installed by the UI module; returns false when not
// UI).
using UIScreenPointFn = bool (*)(const Object&, Vec2&);
void setUIScreenPointResolver(UIScreenPointFn fn);
UIScreenPointFn uiScreenPointResolver();

// Events still queued for coming frames (the headless driver waits for them to drain).
bool injectionPending();

}  // namespace input

}  // namespace engine
