#pragma once
// The logical screen: its size in pixels, density and safe area; the window or the headless driver sets it.
#include "engine/core/Types.hpp"

namespace engine {

class Screen {
  public:
    static int width();
    static int height();
    static void setSize(int w, int h);
    static float dpi();
    static void setDpi(float dpi);
    // In pixels, origin bottom-left; defaults to the whole screen.
    static Rect safeArea();
    static void setSafeArea(Rect r);
    static void clearSafeAreaOverride();
    static bool sleepNever();
    static void setSleepNever(bool on);
};

}  // namespace engine
