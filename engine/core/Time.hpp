#pragma once
// Scaled and real clocks, frame count and the fixed step, advanced once per frame by the world.
#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

struct Clock {
    double time = 0;      // scaled seconds since start
    double realTime = 0;  // real seconds since start
    double fixedTime = 0;
    float deltaTime = 0;  // scaled
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.f;
    float maximumDeltaTime = 1.f / 3.f;
    int targetFrameRate = 300;
    float refreshRate = 60.f;
    int64_t frameCount = 0;
    bool inFixedStep = false;
    // Work sliced over frames by a time budget measures the wall clock only in the desktop app; on the
    // virtual clock (headless runs, tests) a slice runs to its end, so runs repeat exactly.
    bool wallClockBudgets = false;
    double fixedAccumulator = 0;
    // Injected wall clock for headless runs; empty means the system clock.
    std::function<std::chrono::system_clock::time_point()> wallClock;
};

class Time {
  public:
    static float time();
    static double timeAsDouble();
    // Inside fixed updates this is the fixed delta.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float realtimeSinceStartup();
    static double realtimeAsDouble();
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float dt);
    static float fixedTime();
    static float timeScale();
    static void setTimeScale(float s);  // at least 0
    static int64_t frameCount();
    static float maximumDeltaTime();
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);
    static float refreshRate();
    static std::chrono::system_clock::time_point now();
    static bool wallClockBudgets();
    static void setWallClockBudgets(bool on);
    static Clock& clock();
};

}  // namespace engine
