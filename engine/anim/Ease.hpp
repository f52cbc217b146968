#pragma once
// Easing functions: map a time fraction in [0, 1] to a progress fraction (0 at 0, 1 at 1).
#include <functional>
#include <limits>

namespace engine {

struct AnimationCurve;

enum class Ease {
    Unset,  // the tween's default (OutQuad unless changed)
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
    Custom,  // a curve or a function set on the tween
};

// Not-a-number parameters mean "the ease's default": overshoot 1.70158 for Back (InOut ×1.525),
// amplitude 1 and period 0.3 for Elastic (InOut 0.45). Flash eases ignore their parameters.
inline constexpr float kEaseDefault = std::numeric_limits<float>::quiet_NaN();

float evaluateEase(Ease ease, float t, float overshootOrAmplitude = kEaseDefault,
                   float period = kEaseDefault);

// Name as written in content ("OutQuad"); unknown names give Unset.
Ease easeFromName(const char* name);
const char* easeName(Ease e);

// The process-wide default ease for tweens that set none.
Ease defaultEase();
void setDefaultEase(Ease e);

}  // namespace engine
