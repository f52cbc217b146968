/*
 * Holds the screen values in one function-local static, created on first use, that the accessors
 * read and write.
 */
#include "engine/core/Screen.hpp"

#include <algorithm>

namespace engine {

namespace {
struct ScreenState {
    int w = 1920, h = 1080;
    float dpi = 160.f;
    bool hasSafe = false;
    Rect safe{};
    bool sleepNever = false;
};
ScreenState& st() {
    static ScreenState s;
    return s;
}
}  // namespace

int Screen::width() { return st().w; }
int Screen::height() { return st().h; }
void Screen::setSize(int w, int h) {
    // Each side is at least 1, so setSize(0, 720) stores 1 by 720.
    st().w = std::max(1, w);
    st().h = std::max(1, h);
}
float Screen::dpi() { return st().dpi; }
void Screen::setDpi(float d) { st().dpi = d; }
Rect Screen::safeArea() {
    // Without an override the area is computed from the current size, so it follows later setSize
    // calls.
    if (st().hasSafe) return st().safe;
    return {0, 0, static_cast<float>(st().w), static_cast<float>(st().h)};
}
void Screen::setSafeArea(Rect r) {
    st().hasSafe = true;
    st().safe = r;
}
void Screen::clearSafeAreaOverride() { st().hasSafe = false; }
bool Screen::sleepNever() { return st().sleepNever; }
void Screen::setSleepNever(bool on) { st().sleepNever = on; }

}  // namespace engine
