/*
 * Gathers raw mouse, key and touch events and turns them into the per-frame state that the rest of
 * the engine polls. Window callbacks append to one list and scripted input to a queue of frames;
 * each sample takes the whole list plus one queued frame, applies the events in order and carries
 * over those that must wait. From the result it builds the touch list and the mouse state,
 * deriving touches from the mouse on the desktop and the mouse from touches on a device. The event
 * system runs on that state afterwards, so sampling has to come first in the frame.
 */
#include "engine/input/Input.hpp"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <set>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/render/Camera.hpp"

namespace engine {

namespace {

enum class EvKind { MouseMove, MouseButton, Wheel, Key, TouchDown, TouchMove, TouchUp, TouchCancel };

// One undigested event. The fields depend on the kind: a wheel event carries its delta in pos, and
// a key event carries a name already passed through normalizeKeyName, because apply() compares
// names as they are.
struct RawEvent {
    EvKind kind;
    Vec2 pos{0, 0};
    int id = 0;  // finger or button
    bool down = false;
    std::string key;
};

// A finger from going down until the sample after its end. The entry outlives the end by one frame
// so that Ended or Canceled can be reported once.
struct Finger {
    int id = 0;
    Vec2 pos{0, 0};
    Vec2 prev{0, 0};
    Vec2 start{0, 0};
    TouchPhase phase = TouchPhase::Began;
    bool ignored = false;  // multitouch off and another finger was first
    uint64_t order = 0;
};

// All input state in one place, so reset() can replace it whole. The raw mouse fields follow
// events as they are applied, while mousePos and held are the snapshot that sample() publishes.
struct State {
    InputProfile profile = InputProfile::Device;
    bool isMobile = true;
    bool multiTouch = true;
    bool simulateMouse = true;

    // Queue of frames; the front is applied by the next sample.
    std::deque<std::vector<RawEvent>> frames;
    // Events pushed from the window between samples go to the front frame.
    std::vector<RawEvent> platform;

    std::vector<Finger> fingers;  // in order of going down
    uint64_t fingerOrder = 0;
    std::vector<Touch> touches;

    Vec2 mousePos{0, 0};
    Vec2 rawMouse{0, 0};
    bool rawButtons[3] = {false, false, false};
    bool held[3] = {false, false, false};
    bool down[3] = {false, false, false};
    bool up[3] = {false, false, false};
    Vec2 wheel{0, 0};

    std::set<std::string> keysHeld, keysDown, keysUp;

    input::UIScreenPointFn uiResolver = nullptr;
};

// A function-local static is built on first use, so it is ready even for calls made during static
// initialisation.
State& st() {
    static State s;
    return s;
}

// Scripted events join the last frame until pushNewFrame() opens another. Two calls in a row
// therefore share a frame: after tap(), the next touchDown() lands in the frame of the tap's
// release.
std::vector<RawEvent>& tailFrame() {
    auto& s = st();
    if (s.frames.empty()) s.frames.emplace_back();
    return s.frames.back();
}
void pushNewFrame() { st().frames.emplace_back(); }
void queue(RawEvent e) { tailFrame().push_back(std::move(e)); }

// Skips fingers that have ended, so an id can go down again in the same frame in which it was
// lifted.
Finger* findFinger(int id) {
    for (auto& f : st().fingers)
        if (f.id == id && f.phase != TouchPhase::Ended && f.phase != TouchPhase::Canceled) return &f;
    return nullptr;
}

bool anyLiveUnignored(int exceptId) {
    for (auto& f : st().fingers)
        if (f.id != exceptId && !f.ignored && f.phase != TouchPhase::Ended && f.phase != TouchPhase::Canceled)
            return true;
    return false;
}

// Applies one raw event; returns false when it must wait for the next frame (an end in the frame it began).
bool apply(const RawEvent& e) {
    auto& s = st();
    switch (e.kind) {
        case EvKind::MouseMove:
            s.rawMouse = e.pos;
            return true;
        case EvKind::MouseButton: {
            if (e.id < 0 || e.id > 2) return true;
            // A release right after its press waits a frame; otherwise code polling the held state
            // would never see a quick click.
            if (!e.down && s.down[e.id]) return false;
            s.rawMouse = e.pos;
            // Only a change of state sets the flag, so a repeated press of a held button gives no
            // second down.
            if (e.down && !s.rawButtons[e.id]) s.down[e.id] = true;
            if (!e.down && s.rawButtons[e.id]) s.up[e.id] = true;
            s.rawButtons[e.id] = e.down;
            return true;
        }
        case EvKind::Wheel:
            s.wheel += e.pos;
            return true;
        case EvKind::Key: {
            if (e.down) {
                // Key repeat from the window sends more downs for a held key; they must not count
                // as new presses.
                if (!s.keysHeld.count(e.key)) s.keysDown.insert(e.key);
                s.keysHeld.insert(e.key);
            } else {
                if (s.keysDown.count(e.key)) return false;
                // A release of a key that was not held is dropped without an up.
                if (s.keysHeld.erase(e.key)) s.keysUp.insert(e.key);
            }
            return true;
        }
        case EvKind::TouchDown: {
            if (findFinger(e.id)) return true;  // already down
            Finger f;
            f.id = e.id;
            f.pos = f.prev = f.start = e.pos;
            f.phase = TouchPhase::Began;
            f.order = ++s.fingerOrder;
            // Decided once, when the finger goes down. With multitouch off, a second finger stays
            // unreported for its whole life, even after the first one lifts.
            f.ignored = !s.multiTouch && anyLiveUnignored(e.id);
            s.fingers.push_back(f);
            return true;
        }
        case EvKind::TouchMove: {
            if (Finger* f = findFinger(e.id)) {
                f->pos = e.pos;
                // A finger that moves in its first frame still reports Began, so no reader misses
                // the start.
                if (f->phase != TouchPhase::Began) f->phase = TouchPhase::Moved;
            }
            return true;
        }
        case EvKind::TouchUp:
        case EvKind::TouchCancel: {
            Finger* f = findFinger(e.id);
            if (!f) return true;
            // Began must last a full frame, so the end waits for the next sample.
            if (f->phase == TouchPhase::Began) return false;
            // A cancel event has no real position, so the finger keeps its last one.
            if (e.kind == EvKind::TouchUp) f->pos = e.pos;
            f->phase = e.kind == EvKind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
            return true;
        }
    }
    return true;
}

// Touches the desktop profile derives from the mouse: button 0 held is finger 0.
struct MouseTouch {
    bool live = false;
    Vec2 start{0, 0};
    Vec2 prev{0, 0};
} g_mouseTouch;

}  // namespace

std::string normalizeKeyName(std::string_view name) {
    std::string k;
    // The cast to unsigned char matters because std::tolower is undefined for negative values,
    // which plain char can hold.
    for (char c : name) k.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (k == "esc") return "escape";
    if (k == "enter" || k == "return") return "return";
    if (k == " ") return "space";
    // The back button shares a name with escape, so backDown() and its siblings answer to both.
    if (k == "back") return "escape";
    return k;
}

// Order matters here: last frame's ends and flags are cleared first, then events are applied, and
// the touch and mouse views are built last from the outcome.
void Input::sample() {
    auto& s = st();
    // Retire ends from last frame, age began/moved to stationary, clear per-frame flags.
    std::erase_if(s.fingers, [](const Finger& f) {
        return f.phase == TouchPhase::Ended || f.phase == TouchPhase::Canceled;
    });
    for (auto& f : s.fingers) {
        f.prev = f.pos;
        f.phase = TouchPhase::Stationary;
    }
    for (int b = 0; b < 3; ++b) s.down[b] = s.up[b] = false;
    s.wheel = {0, 0};
    s.keysDown.clear();
    s.keysUp.clear();

    // Window events go ahead of scripted ones. Just one queued frame is used per sample, which is
    // what spreads a scripted drag over time.
    std::vector<RawEvent> events = std::move(s.platform);
    s.platform.clear();
    if (!s.frames.empty()) {
        for (auto& e : s.frames.front()) events.push_back(std::move(e));
        s.frames.pop_front();
    }
    // After the first event that must wait, nothing later is applied in this sample, whichever
    // device it came from.
    std::vector<RawEvent> carry;
    for (auto& e : events) {
        // Once one event waits, later ones of the same source wait too, keeping their order.
        if (!carry.empty() || !apply(e)) carry.push_back(e);
    }
    // Waiting events go before those already queued for the next frame. If finger 3 goes down and
    // up in one sample, the down gives Began now and the up is carried; the next sample ages the
    // finger to Stationary, then accepts the up as Ended.
    if (!carry.empty()) {
        if (s.frames.empty()) s.frames.emplace_back();
        auto& next = s.frames.front();
        next.insert(next.begin(), carry.begin(), carry.end());
    }

    // Build the touch list.
    s.touches.clear();
    if (s.profile == InputProfile::Desktop) {
        s.mousePos = s.rawMouse;
        for (int b = 0; b < 3; ++b) s.held[b] = s.rawButtons[b];
        // The mouse is also touch 0 while the left button is held.
        auto& mt = g_mouseTouch;
        // The second condition covers a button that was already held when the profile changed to
        // desktop, where no fresh down arrives.
        if (s.down[0] || (s.held[0] && !mt.live)) {
            mt.live = true;
            mt.start = mt.prev = s.mousePos;
            s.touches.push_back({0, TouchPhase::Began, s.mousePos, {0, 0}, s.mousePos, 1});
        } else if (mt.live && (s.up[0] || !s.held[0])) {
            mt.live = false;
            s.touches.push_back({0, TouchPhase::Ended, s.mousePos, s.mousePos - mt.prev, mt.start, 1});
        } else if (mt.live) {
            Vec2 d = s.mousePos - mt.prev;
            s.touches.push_back({0, d == Vec2(0, 0) ? TouchPhase::Stationary : TouchPhase::Moved, s.mousePos,
                                 d, mt.start, 1});
            mt.prev = s.mousePos;
        }
        // Real touches on a desktop follow the mouse touch in the list.
        for (auto& f : s.fingers) {
            if (f.ignored) continue;
            s.touches.push_back({f.id, f.phase, f.pos, f.pos - f.prev, f.start, 1});
        }
        return;
    }
    for (auto& f : s.fingers) {
        if (f.ignored) continue;
        // A new finger reports no delta even if it moved within its first frame: down at (10, 10)
        // and moved to (14, 10) gives position (14, 10) and delta (0, 0).
        s.touches.push_back(
            {f.id, f.phase, f.pos, f.phase == TouchPhase::Began ? Vec2(0, 0) : f.pos - f.prev, f.start, 1});
    }
    // Device: the first reported touch drives the mouse when simulation is on; real mouse events still count.
    bool tDown = false, tUp = false, tHeld = false;
    if (s.simulateMouse && !s.touches.empty()) {
        const Touch& t = s.touches.front();
        // Writing the raw position leaves the mouse where the finger lifted once no touch remains.
        s.rawMouse = t.position;
        tDown = t.phase == TouchPhase::Began;
        tUp = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        tHeld = !tUp;
    }
    s.mousePos = s.rawMouse;
    for (int b = 0; b < 3; ++b) s.held[b] = s.rawButtons[b];
    // These lines only add to the flags, so a real button held at the same time is not released by
    // a lifted finger.
    if (tDown) s.down[0] = true;
    if (tUp) s.up[0] = true;
    if (tHeld) s.held[0] = true;
}

// Returns to the default device profile and drops queued events. The resolver survives because it
// is a hook installed from outside, not input state.
void Input::reset() {
    auto& s = st();
    auto resolver = s.uiResolver;
    s = State{};
    s.uiResolver = resolver;
    g_mouseTouch = {};
}

int Input::touchCount() { return static_cast<int>(st().touches.size()); }
// A bad index is logged and yields a default Touch, so callers need not catch anything.
Touch Input::getTouch(int i) {
    auto& t = st().touches;
    if (i < 0 || i >= static_cast<int>(t.size())) {
        log::error(format("Input.getTouch: index {0} out of range ({1} touches)", i, t.size()));
        return {};
    }
    return t[static_cast<size_t>(i)];
}
// The list is rebuilt by each sample; copy a touch to keep it longer than the frame.
const std::vector<Touch>& Input::touches() { return st().touches; }
bool Input::multiTouchEnabled() { return st().multiTouch; }
// Affects only fingers that go down later; those already down keep their ignored flag.
void Input::setMultiTouchEnabled(bool on) { st().multiTouch = on; }
bool Input::touchSupported() { return st().profile == InputProfile::Device; }

Vec2 Input::mousePosition() { return st().mousePos; }
static bool validButton(int b) { return b >= 0 && b < 3; }
bool Input::getMouseButton(int b) { return validButton(b) && st().held[b]; }
bool Input::getMouseButtonDown(int b) { return validButton(b) && st().down[b]; }
bool Input::getMouseButtonUp(int b) { return validButton(b) && st().up[b]; }
Vec2 Input::mouseScrollDelta() { return st().wheel; }
bool Input::mousePresent() { return st().profile == InputProfile::Desktop; }
bool Input::simulateMouseWithTouches() { return st().simulateMouse; }
void Input::setSimulateMouseWithTouches(bool on) { st().simulateMouse = on; }

bool Input::getKey(std::string_view n) { return st().keysHeld.count(normalizeKeyName(n)) > 0; }
bool Input::getKeyDown(std::string_view n) { return st().keysDown.count(normalizeKeyName(n)) > 0; }
bool Input::getKeyUp(std::string_view n) { return st().keysUp.count(normalizeKeyName(n)) > 0; }
// Counts mouse buttons too, and so a finger on a device while mouse simulation is on.
bool Input::anyKey() { return !st().keysHeld.empty() || st().held[0] || st().held[1] || st().held[2]; }
bool Input::anyKeyDown() { return !st().keysDown.empty() || st().down[0] || st().down[1] || st().down[2]; }
bool Input::backDown() { return getKeyDown("escape"); }
bool Input::backUp() { return getKeyUp("escape"); }
bool Input::backHeld() { return getKey("escape"); }

InputProfile Input::profile() { return st().profile; }
// Also overwrites the mobile flag, so a different value must be set with setIsMobile() afterwards.
void Input::setProfile(InputProfile p) {
    auto& s = st();
    s.profile = p;
    s.isMobile = p == InputProfile::Device;
}
bool Input::isMobile() { return st().isMobile; }
void Input::setIsMobile(bool on) { st().isMobile = on; }

namespace input {

// The window callbacks only record; nothing is visible to polling until the next sample.
void onMouseMove(float x, float y) { st().platform.push_back({EvKind::MouseMove, {x, y}}); }
void onMouseButton(float x, float y, int button, bool down) {
    st().platform.push_back({EvKind::MouseButton, {x, y}, button, down});
}
void onMouseWheel(float dx, float dy) { st().platform.push_back({EvKind::Wheel, {dx, dy}}); }
void onKey(std::string_view name, bool down) {
    st().platform.push_back({EvKind::Key, {0, 0}, 0, down, normalizeKeyName(name)});
}
void onTouch(int id, float x, float y, bool down) {
    st().platform.push_back({down ? EvKind::TouchDown : EvKind::TouchUp, {x, y}, id, down});
}
void onTouchMove(int id, float x, float y) { st().platform.push_back({EvKind::TouchMove, {x, y}, id}); }
void onTouchCancel(int id) { st().platform.push_back({EvKind::TouchCancel, {0, 0}, id}); }

// Lets one script drive both profiles: on the desktop, finger 0 is played as the left mouse
// button. The profile is read when the event is queued, so set it before scripting input.
static bool mouseIsFinger(int fingerId) { return st().profile == InputProfile::Desktop && fingerId == 0; }

static Vec2 g_lastFingerPos[16];
// Keeps the low four bits, so ids 1 and 17 share a slot, and the unsigned cast brings -1 to slot
// 15 rather than outside the array.
static Vec2& lastPos(int id) { return g_lastFingerPos[static_cast<unsigned>(id) & 15u]; }

void touchDown(Vec2 p, int id) {
    lastPos(id) = p;
    if (mouseIsFinger(id)) {
        queue({EvKind::MouseMove, p});
        queue({EvKind::MouseButton, p, 0, true});
    } else {
        queue({EvKind::TouchDown, p, id, true});
    }
}
void touchMove(Vec2 p, int id) {
    lastPos(id) = p;
    if (mouseIsFinger(id))
        queue({EvKind::MouseMove, p});
    else
        queue({EvKind::TouchMove, p, id});
}
void touchUp(Vec2 p, int id) {
    lastPos(id) = p;
    if (mouseIsFinger(id)) {
        queue({EvKind::MouseMove, p});
        queue({EvKind::MouseButton, p, 0, false});
    } else {
        queue({EvKind::TouchUp, p, id, false});
    }
}
// Lifts the finger where scripted input last put it.
void touchUp(int id) { touchUp(lastPos(id), id); }
void mouseMove(Vec2 p) { queue({EvKind::MouseMove, p}); }
// The move is queued separately, so the position counts even for a button outside 0 to 2, whose
// press is ignored.
void mouseButton(Vec2 p, int button, bool down) {
    queue({EvKind::MouseMove, p});
    queue({EvKind::MouseButton, p, button, down});
}
void mouseWheel(Vec2 d) { queue({EvKind::Wheel, d}); }
void keyDown(std::string_view name) { queue({EvKind::Key, {0, 0}, 0, true, normalizeKeyName(name)}); }
void keyUp(std::string_view name) { queue({EvKind::Key, {0, 0}, 0, false, normalizeKeyName(name)}); }
// The new frame between the two lets the key be seen as held before it goes up.
void backKey() {
    keyDown("escape");
    pushNewFrame();
    keyUp("escape");
}
void tap(Vec2 p, int id) {
    touchDown(p, id);
    pushNewFrame();
    touchUp(p, id);
}
// Takes frames + 2 queued frames: the press, the moves, then the release. From (0, 0) to (10, 0)
// in 2 frames, the moves go to x = 5 and x = 10. A count below 1 is raised to 1, which also avoids
// dividing by zero.
void drag(Vec2 from, Vec2 to, int frames, int id) {
    frames = std::max(frames, 1);
    touchDown(from, id);
    for (int i = 1; i <= frames; ++i) {
        pushNewFrame();
        float t = static_cast<float>(i) / static_cast<float>(frames);
        touchMove(from + (to - from) * t, id);
    }
    pushNewFrame();
    touchUp(to, id);
}

// Moves at an even speed along the whole path, however uneven its segments. Points (0, 0), (3, 0),
// (3, 4) give running lengths 0, 3, 7; with 7 frames, frame 4 is at distance 4, a quarter into the
// second segment, so the finger is at (3, 1). No points queue nothing, and a single point becomes
// a tap.
void dragPath(const std::vector<Vec2>& pts, int frames, int id) {
    if (pts.empty()) return;
    if (pts.size() == 1) {
        tap(pts[0], id);
        return;
    }
    frames = std::max(frames, 1);
    std::vector<float> acc{0.f};
    for (size_t i = 1; i < pts.size(); ++i) acc.push_back(acc.back() + glm::length(pts[i] - pts[i - 1]));
    float total = acc.back();
    touchDown(pts[0], id);
    size_t seg = 1;
    for (int f = 1; f <= frames; ++f) {
        pushNewFrame();
        float d = total * static_cast<float>(f) / static_cast<float>(frames);
        while (seg + 1 < pts.size() && acc[seg] < d) ++seg;
        float len = acc[seg] - acc[seg - 1];
        // Repeated points make a segment of zero length; going straight to its end avoids the
        // division.
        float t = len > 0 ? (d - acc[seg - 1]) / len : 1.f;
        touchMove(pts[seg - 1] + (pts[seg] - pts[seg - 1]) * std::clamp(t, 0.f, 1.f), id);
    }
    pushNewFrame();
    touchUp(pts.back(), id);
}

void setUIScreenPointResolver(UIScreenPointFn fn) { st().uiResolver = fn; }
UIScreenPointFn uiScreenPointResolver() { return st().uiResolver; }

// The resolver is asked first, and the main camera's projection is used when there is none or it
// returns false. On failure the error is logged and out should not be used.
bool screenPointOf(const Object& o, Vec2& out) {
    if (st().uiResolver && st().uiResolver(o, out)) return true;
    Camera* cam = Camera::main();
    if (!cam) {
        log::error(format("Input: no main camera to find the screen point of {0}", o.path()));
        return false;
    }
    Vec3 sp = cam->worldToScreenPoint(o.transform().position());
    out = {sp.x, sp.y};
    return true;
}

// A name with a slash is compared with the full path, otherwise with the object's own name. The
// first match ends the search, so duplicates resolve to whichever is visited first.
static Object* findByNameOrPath(std::string_view name) {
    Object* found = nullptr;
    bool isPath = name.find('/') != std::string_view::npos;
    World::get().forEachObject(false, [&](const Object& o) {
        if (isPath ? o.path() == name : o.name() == name) {
            found = const_cast<Object*>(&o);
            return false;
        }
        return true;
    });
    if (!found && isPath) {
        // A path relative to some ancestor ("Panel/Button") also matches its tail.
        World::get().forEachObject(false, [&](const Object& o) {
            std::string p = o.path();
            // The slash check keeps the match on whole names: "Panel/Button" finds
            // "Canvas/Panel/Button" but not "Canvas/SidePanel/Button".
            if (p.size() > name.size() && p.compare(p.size() - name.size(), name.size(), name) == 0 &&
                p[p.size() - name.size() - 1] == '/') {
                found = const_cast<Object*>(&o);
                return false;
            }
            return true;
        });
    }
    return found;
}

bool screenPointOf(std::string_view name, Vec2& out) {
    Object* o = findByNameOrPath(name);
    if (!o) {
        log::error(format("Input: no active object named {0}", name));
        return false;
    }
    return screenPointOf(*o, out);
}
// The point is worked out now, not when the queued frames play, so an object that moves in between
// may be missed. Nothing is queued when it can't be found.
bool tapObject(std::string_view name, int id) {
    Vec2 p;
    if (!screenPointOf(name, p)) return false;
    tap(p, id);
    return true;
}
bool dragObject(std::string_view name, Vec2 to, int frames, int id) {
    Vec2 p;
    if (!screenPointOf(name, p)) return false;
    drag(p, to, frames, id);
    return true;
}

// Empty frames don't count, but events carried over by sample() do, since they go back into the
// queue.
bool injectionPending() {
    for (auto& f : st().frames)
        if (!f.empty()) return true;
    return !st().platform.empty();
}

}  // namespace input

namespace {
const bool g_registered = [] {
    World::get().addSystem(Phase::Input, SystemOrder::InputSample, "input.sample", [] { Input::sample(); });
    World::get().addSystem(Phase::Input, SystemOrder::InputEvents, "input.events",
                           [] { EventSystem::get().process(); });
    // Both are reset together, so the event system keeps no pointer whose finger no longer exists.
    registerStaticReset([] {
        Input::reset();
        EventSystem::get().reset();
    });
    return true;
}();
}  // namespace

}  // namespace engine
