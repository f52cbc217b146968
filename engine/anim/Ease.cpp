/*
 * Computes easing curves from closed formulas and converts ease values to and from the names used
 * in content. A single table of name and value pairs feeds both lookups and the enum registration,
 * which runs during static initialisation. Evaluation settles the two endpoints first, then swaps
 * Unset and Custom for a process-wide default, and only then picks a formula, with bounce and
 * elastic going through helpers. That default is the one piece of mutable state here, and a
 * registered static reset puts it back to OutQuad.
 */
#include "engine/anim/Ease.hpp"

#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/core/FieldCodec.hpp"
#include "engine/core/World.hpp"

namespace engine {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
Ease g_default = Ease::OutQuad;

// Four parabolas share the curvature 7.5625, which is 2.75 squared, so each one reaches exactly 1
// where it meets the next. The offset added is the height of each dip. For t = 0.5 the second
// applies: t becomes about -0.0455, giving 0.015625 + 0.75 = 0.765625.
float outBounce(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// A sine wave under an exponential envelope. The phase shift s makes the wave cancel the constant
// term at the resting end: OutElastic at t = 0 is a * (-1 / a) + 1 = 0. The period p must be
// non-zero and neither parameter may be NaN, which evaluateEase sees to before calling.
float elastic(Ease e, float t, float a, float p) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    float s;
    // An amplitude under 1 could not reach the target and would put 1 / a outside the domain of
    // asin. It is raised to 1, for which the general formula gives a quarter period.
    if (a < 1) {
        a = 1;
        s = p / 4;
    } else {
        s = p / (2 * kPi) * std::asin(1 / a);
    }
    switch (e) {
        case Ease::InElastic: {
            float u = t - 1;
            return -(a * std::pow(2.f, 10 * u) * std::sin((u - s) * (2 * kPi) / p));
        }
        case Ease::OutElastic:
            // With a = 1 and p = 0.3, s is 0.075; at t = 0.15 the sine peaks at 1 and the result
            // is 2^-1.5 + 1, about 1.354, so values above 1 are normal.
            return a * std::pow(2.f, -10 * t) * std::sin((t - s) * (2 * kPi) / p) + 1;
        default: {
            // InOutElastic: u runs from -1 to 1 and each half is scaled by 0.5, so both branches
            // give 0.5 at u = 0.
            float u = t * 2 - 1;
            if (u < 0) return -0.5f * (a * std::pow(2.f, 10 * u) * std::sin((u - s) * (2 * kPi) / p));
            return a * std::pow(2.f, -10 * u) * std::sin((u - s) * (2 * kPi) / p) * 0.5f + 1;
        }
    }
}

// A new ease must be added here too, or easeName reports it as "Unset" and content cannot name it.
const std::pair<const char*, Ease> kNames[] = {
    {"Unset", Ease::Unset},           {"Linear", Ease::Linear},
    {"InSine", Ease::InSine},         {"OutSine", Ease::OutSine},
    {"InOutSine", Ease::InOutSine},   {"InQuad", Ease::InQuad},
    {"OutQuad", Ease::OutQuad},       {"InOutQuad", Ease::InOutQuad},
    {"InCubic", Ease::InCubic},       {"OutCubic", Ease::OutCubic},
    {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},
    {"OutQuart", Ease::OutQuart},     {"InOutQuart", Ease::InOutQuart},
    {"InQuint", Ease::InQuint},       {"OutQuint", Ease::OutQuint},
    {"InOutQuint", Ease::InOutQuint}, {"InExpo", Ease::InExpo},
    {"OutExpo", Ease::OutExpo},       {"InOutExpo", Ease::InOutExpo},
    {"InCirc", Ease::InCirc},         {"OutCirc", Ease::OutCirc},
    {"InOutCirc", Ease::InOutCirc},   {"InElastic", Ease::InElastic},
    {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic},
    {"InBack", Ease::InBack},         {"OutBack", Ease::OutBack},
    {"InOutBack", Ease::InOutBack},   {"InBounce", Ease::InBounce},
    {"OutBounce", Ease::OutBounce},   {"InOutBounce", Ease::InOutBounce},
    {"Flash", Ease::Flash},           {"InFlash", Ease::InFlash},
    {"OutFlash", Ease::OutFlash},     {"InOutFlash", Ease::InOutFlash},
    {"Custom", Ease::Custom},
};

// The variable exists only so that its initialiser runs; it has to stay below kNames, which it
// reads.
[[maybe_unused]] const bool g_enumRegistered = [] {
    std::vector<std::pair<std::string, int>> m;
    for (auto& [n, e] : kNames) m.emplace_back(n, static_cast<int>(e));
    registerEnum<Ease>(std::move(m));
    registerStaticReset([] { g_default = Ease::OutQuad; });
    return true;
}();
}  // namespace

Ease defaultEase() { return g_default; }
// Unset is never stored, because evaluateEase resolves the default just once and would otherwise
// be left with no formula to use.
void setDefaultEase(Ease e) { g_default = e == Ease::Unset ? Ease::OutQuad : e; }

// The match is exact and case-sensitive, so "outquad" gives Unset. The name must not be null,
// since strcmp reads it.
Ease easeFromName(const char* name) {
    for (auto& [n, e] : kNames)
        if (std::strcmp(n, name) == 0) return e;
    return Ease::Unset;
}

const char* easeName(Ease e) {
    for (auto& [n, x] : kNames)
        if (x == e) return n;
    return "Unset";
}

float evaluateEase(Ease ease, float t, float param, float period) {
    // Exact endpoints are returned before any formula runs. InExpo, for one, would give 2^-10 at t
    // = 0 instead of 0.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // Custom falls back to the default because no curve or function is passed in here.
    if (ease == Ease::Unset || ease == Ease::Custom) ease = g_default;
    switch (ease) {
        case Ease::Linear:
        case Ease::Flash:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * t) - 1);
        case Ease::InQuad:
        case Ease::InFlash:
            return t * t;
        case Ease::OutQuad:
        case Ease::OutFlash:
            return -t * (t - 2);
        case Ease::InOutQuad:
        case Ease::InOutFlash:
            // Both halves give 0.5 at the midpoint; t = 0.75 gives -1 + 2.5 * 0.75 = 0.875.
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            float u = 2 * t - 2;
            return 0.5f * u * u * u + 1;
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            float u = t - 1;
            return 1 - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8 * t * t * t * t;
            float u = t - 1;
            return 1 - 8 * u * u * u * u;
        }
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint: {
            float u = t - 1;
            return u * u * u * u * u + 1;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16 * t * t * t * t * t;
            float u = 2 * t - 2;
            return 0.5f * u * u * u * u * u + 1;
        }
        case Ease::InExpo:
            return std::pow(2.f, 10 * (t - 1));
        case Ease::OutExpo:
            return 1 - std::pow(2.f, -10 * t);
        case Ease::InOutExpo:
            if (t < 0.5f) return 0.5f * std::pow(2.f, 20 * t - 10);
            return 1 - 0.5f * std::pow(2.f, -20 * t + 10);
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: {
            float u = t - 1;
            return std::sqrt(1 - u * u);
        }
        case Ease::InOutCirc: {
            float u = 2 * t;
            if (u < 1) return -0.5f * (std::sqrt(1 - u * u) - 1);
            // Moves the second half into [-1, 0] so that the square root's argument stays
            // non-negative.
            u -= 2;
            return 0.5f * (std::sqrt(1 - u * u) + 1);
        }
        case Ease::InElastic:
        case Ease::OutElastic:
        case Ease::InOutElastic: {
            float a = std::isnan(param) ? 1.f : param;
            float p = std::isnan(period) ? (ease == Ease::InOutElastic ? 0.45f : 0.3f) : period;
            // The period is a divisor in elastic, so zero and negative values are replaced, with
            // 0.3 for InOutElastic as well.
            if (p <= 0) p = 0.3f;
            return elastic(ease, t, a, p);
        }
        case Ease::InBack: {
            float s = std::isnan(param) ? 1.70158f : param;
            // Dips below 0 before rising: with the default overshoot, t = 0.5 gives about -0.088.
            return t * t * ((s + 1) * t - s);
        }
        case Ease::OutBack: {
            float s = std::isnan(param) ? 1.70158f : param;
            float u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Ease::InOutBack: {
            // The extra factor applies to a caller's overshoot as well as to the default one.
            float s = (std::isnan(param) ? 1.70158f : param) * 1.525f;
            float u = t * 2;
            if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
            u -= 2;
            return 0.5f * (u * u * ((s + 1) * u + s) + 2);
        }
        case Ease::InBounce:
            // In is Out mirrored in both axes, so t = 0.5 gives 1 - 0.765625 = 0.234375.
            return 1 - outBounce(1 - t);
        case Ease::OutBounce:
            return outBounce(t);
        case Ease::InOutBounce:
            if (t < 0.5f) return (1 - outBounce(1 - 2 * t)) * 0.5f;
            return outBounce(2 * t - 1) * 0.5f + 0.5f;
        // Also reached when the default itself is Custom, which setDefaultEase accepts; progress
        // is then linear.
        default:
            return t;
    }
}

}  // namespace engine
