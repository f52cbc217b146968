#pragma once
// Creating and controlling tweens: generic getter/setter tweens, transform shortcuts, punch, shake,
// jump, sequences, delayed calls, and kills by target or id.
//
// Other modules add their shortcuts in one line on tween::property, for example:
//   Tween& fade(CanvasGroup& g, float a, float d) {
//       return tween::property(g, &CanvasGroup::alpha, &CanvasGroup::setAlpha, a, d); }
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>

#include "engine/anim/Sequence.hpp"
#include "engine/anim/Tween.hpp"
#include "engine/anim/TweenManager.hpp"
#include "engine/core/Transform.hpp"

namespace engine {

enum class RotateMode {
    Fast,           // the shortest way to the target orientation
    FastBeyond360,  // Euler angles interpolated as given, so -360 spins a full turn
    LocalAxisAdd,   // adds the angles on the local axes (relative to the start orientation)
};

enum class ShakeMode {
    Random,    // each direction within ±randomness degrees of the opposite of the previous one
    Harmonic,  // alternating sides, with half the deviation
};

struct ShakeOptions {
    int vibrato = 10;
    float randomness = 90;  // degrees
    bool fadeOut = true;
    bool snapping = false;
    ShakeMode mode = ShakeMode::Random;
};

namespace tween {

// --- Generic ---
template <class T>
ValueTween<T>& to(std::function<T()> getter, std::function<void(const T&)> setter, T end, float duration) {
    return TweenManager::get().adopt(
        std::make_shared<ValueTween<T>>(std::move(getter), std::move(setter), end, duration));
}
inline ValueTween<float>& toFloat(std::function<float()> g, std::function<void(const float&)> s, float end,
                                  float d) {
    return to<float>(std::move(g), std::move(s), end, d);
}
inline ValueTween<Vec2>& toVec2(std::function<Vec2()> g, std::function<void(const Vec2&)> s, Vec2 end,
                                float d) {
    return to<Vec2>(std::move(g), std::move(s), end, d);
}
inline ValueTween<Vec3>& toVec3(std::function<Vec3()> g, std::function<void(const Vec3&)> s, Vec3 end,
                                float d) {
    return to<Vec3>(std::move(g), std::move(s), end, d);
}
inline ValueTween<Color>& toColor(std::function<Color()> g, std::function<void(const Color&)> s, Color end,
                                  float d) {
    return to<Color>(std::move(g), std::move(s), end, d);
}
// Only the alpha of a colour.
ValueTween<float>& toAlpha(std::function<Color()> g, std::function<void(const Color&)> s, float alpha,
                           float d);

// A property of a component (or any HandleBase) through a getter and setter member (or any callables
// taking the component): the tween targets the component and dies with it.
template <class C, class G, class S, class V>
auto& property(C& target, G getter, S setter, V end, float duration) {
    using T = std::remove_cvref_t<std::invoke_result_t<G, C&>>;
    Ref<C> ref(&target);
    auto& t = to<T>(
        [ref, getter]() -> T {
            C* p = ref.get();
            return p ? static_cast<T>(std::invoke(getter, *p)) : T{};
        },
        [ref, setter](const T& v) {
            if (C* p = ref.get()) std::invoke(setter, *p, v);
        },
        static_cast<T>(end), duration);
    t.setTarget(AnyRef(static_cast<HandleBase*>(&target)));
    return t;
}

// --- Transform ---
ValueTween<Vec3>& move(Transform& t, Vec3 end, float duration);
ValueTween<float>& moveX(Transform& t, float end, float duration);
ValueTween<float>& moveY(Transform& t, float end, float duration);
ValueTween<float>& moveZ(Transform& t, float end, float duration);
ValueTween<Vec3>& localMove(Transform& t, Vec3 end, float duration);
ValueTween<float>& localMoveX(Transform& t, float end, float duration);
ValueTween<float>& localMoveY(Transform& t, float end, float duration);
ValueTween<float>& localMoveZ(Transform& t, float end, float duration);
// Euler degrees (world or local).
Tween& rotate(Transform& t, Vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
Tween& localRotate(Transform& t, Vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
ValueTween<Quat>& rotateQuaternion(Transform& t, Quat end, float duration);
ValueTween<Vec3>& scale(Transform& t, Vec3 end, float duration);
ValueTween<Vec3>& scale(Transform& t, float uniform, float duration);
ValueTween<float>& scaleX(Transform& t, float end, float duration);
ValueTween<float>& scaleY(Transform& t, float end, float duration);
ValueTween<float>& scaleZ(Transform& t, float end, float duration);

// Punch: offset(u) = P (1 - u) w(u), w = sin(pi (vibrato + 1) u), negative half-waves scaled by the
// elasticity clamped to [0, 1]; ends on the start value.
ValueTween<Vec3>& punchPosition(Transform& t, Vec3 punch, float duration, int vibrato = 10,
                                float elasticity = 1);
ValueTween<Vec3>& punchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10,
                             float elasticity = 1);
ValueTween<Vec3>& punchRotation(Transform& t, Vec3 punch, float duration, int vibrato = 10,
                                float elasticity = 1);
// Generic punch of any Vec3 value.
ValueTween<Vec3>& punch(std::function<Vec3()> g, std::function<void(const Vec3&)> s, Vec3 punch,
                        float duration, int vibrato = 10, float elasticity = 1);

// Shake: round(vibrato × duration) linear segments (at least one); ends on the start value.
ValueTween<Vec3>& shakePosition(Transform& t, float duration, Vec3 strength, ShakeOptions o = {});
ValueTween<Vec3>& shakeRotation(Transform& t, float duration, Vec3 strength, ShakeOptions o = {});
ValueTween<Vec3>& shakeScale(Transform& t, float duration, Vec3 strength, ShakeOptions o = {});
ValueTween<Vec3>& shake(std::function<Vec3()> g, std::function<void(const Vec3&)> s, float duration,
                        Vec3 strength, ShakeOptions o = {});

// Jump: x and z move eased to the end; y adds height × 4f(1 - f), f the fraction of jumps × time.
ValueTween<Vec3>& jump(Transform& t, Vec3 end, float height, int jumps, float duration);
ValueTween<Vec3>& localJump(Transform& t, Vec3 end, float height, int jumps, float duration);

// --- Sequences and calls ---
Sequence& sequence(bool paused = false);
// Calls fn after the delay (scaled, or real time).
Tween& delayedCall(float delay, std::function<void()> fn, bool realTime = false);

// --- Group operations (top-level tweens); each returns how many tweens it touched ---
// By target: tweens whose target is that object or component, or a component of that object.
int kill(const AnyRef& target, bool complete = false);
int kill(std::string_view id, bool complete = false);
int kill(int id, bool complete = false);
int killAll(bool complete = false);
int complete(const AnyRef& target);
int complete(std::string_view id);
int pause(const AnyRef& target);
int pause(std::string_view id);
int play(const AnyRef& target);
int play(std::string_view id);
int restart(std::string_view id);
int rewind(std::string_view id);
bool isTweening(const AnyRef& target);
std::vector<TweenHandle> tweensById(std::string_view id);
std::vector<TweenHandle> tweensOf(const AnyRef& target);
size_t activeCount();
// Seeds the random source of shakes.
void setRandomSeed(uint32_t seed);

}  // namespace tween
}  // namespace engine
