/*
 * Static front for the Clock held by the World: each call fetches it through World::get(), so
 * nothing is cached here. Time is kept in double, and the float getters narrow it on the way out.
 */
#include "engine/core/Time.hpp"

#include <algorithm>

#include "engine/core/World.hpp"

namespace engine {

bool Time::wallClockBudgets() { return clock().wallClockBudgets; }
void Time::setWallClockBudgets(bool on) { clock().wallClockBudgets = on; }
Clock& Time::clock() { return World::get().clock(); }
float Time::time() { return static_cast<float>(clock().time); }
double Time::timeAsDouble() { return clock().time; }
// Code shared by frame and fixed updates can call this in both: with the default step it returns
// 0.02 inside a fixed step.
float Time::deltaTime() { return clock().inFixedStep ? clock().fixedDeltaTime : clock().deltaTime; }
float Time::unscaledDeltaTime() { return clock().unscaledDeltaTime; }
float Time::realtimeSinceStartup() { return static_cast<float>(clock().realTime); }
double Time::realtimeAsDouble() { return clock().realTime; }
float Time::fixedDeltaTime() { return clock().fixedDeltaTime; }
// The floor keeps the step positive: 0 or a negative value becomes 0.0001.
void Time::setFixedDeltaTime(float dt) { clock().fixedDeltaTime = std::max(dt, 0.0001f); }
float Time::fixedTime() { return static_cast<float>(clock().fixedTime); }
float Time::timeScale() { return clock().timeScale; }
void Time::setTimeScale(float s) { clock().timeScale = std::max(0.f, s); }
int64_t Time::frameCount() { return clock().frameCount; }
float Time::maximumDeltaTime() { return clock().maximumDeltaTime; }
int Time::targetFrameRate() { return clock().targetFrameRate; }
void Time::setTargetFrameRate(int fps) { clock().targetFrameRate = fps; }
float Time::refreshRate() { return clock().refreshRate; }
std::chrono::system_clock::time_point Time::now() {
    auto& c = clock();
    // An injected clock wins; the system clock is read only when none is set.
    return c.wallClock ? c.wallClock() : std::chrono::system_clock::now();
}

}  // namespace engine
