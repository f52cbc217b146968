#pragma once
// The visible half-width and half-height of the screen in world units. The camera size is read once, at
// first use (5.76 without a main camera), and never refreshed; Reset forgets it (tests, app resets).
namespace ScreenBoundsManager {
float CameraOrthographicSize();
float GetScreenHalfWidth();
float GetScreenHalfHeight();
void Reset();
}  // namespace ScreenBoundsManager
