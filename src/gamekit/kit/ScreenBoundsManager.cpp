/*
 * Turns a camera size, cached on first use, into half extents of the view in world units, and
 * drops the cache on Reset or on the engine's static reset.
 */
#include "gamekit/kit/ScreenBoundsManager.hpp"

#include <optional>

#include "engine/core/Screen.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"

namespace ScreenBoundsManager {
namespace {
std::optional<float>& cached() {
    static std::optional<float> size;
    return size;
}
[[maybe_unused]] const bool registered = (engine::registerStaticReset([] { cached().reset(); }), true);
}  // namespace

float CameraOrthographicSize() {
    if (!cached()) {
        engine::Camera* cam = engine::Camera::main();
        cached() = cam ? cam->orthographicSize : 5.76f;
    }
    return *cached();
}
float GetScreenHalfWidth() {
    const float h = static_cast<float>(engine::Screen::height());
    if (h <= 0.f) return 0.f;
    // Half-height times width / height: a 1920 x 1080 screen at size 5 gives about 8.89.
    return static_cast<float>(engine::Screen::width()) / h * CameraOrthographicSize();
}
float GetScreenHalfHeight() { return CameraOrthographicSize(); }
void Reset() { cached().reset(); }
}  // namespace ScreenBoundsManager
