#pragma once
// The shared intro animation of the selection row and of every list: the buttons grow one after
// another, optionally shaking, after an optional run of the row to the right and back. A data asset:
// every screen that refers to it shares one instance for the run, and run-time changes stay in it.
#include <memory>
#include <vector>

#include "engine/core/Handle.hpp"

namespace engine {
class ScrollRect;
class Button;
}  // namespace engine

struct SelectionPageTweenData {
    bool useShake = false;
    bool useScroll = false;
    float startDelay = 2.5f;
    // The buttons' rest scale, recorded on the first call; not saved with the asset.
    float startScale = 0.f;
    float scrollRightDuration = 2.f;  // not read
    float scrollLeftDuration = 1.f;   // not read
    float scrollDelay = 0.1f;
    float delayMultiplier = 0.1f;
    float actualScale = 1.f;
    float growScale = 1.1f;
    float growDuration = 0.5f;
    float shrinkDuration = 0.1f;
    float shakeDuration = 0.6f;
    float shakeDelay = 0.1f;  // not read
    int vibrato = 20;
    float shakeStrength = 10.f;

    // A non-zero delay replaces startDelay in the asset for every later call in this run.
    void PlayButtonAnimation(engine::ScrollRect* scroll,
                             const std::vector<engine::Ref<engine::Button>>& buttons, float delay);

    // The run's one instance with a new asset's values, for screens whose asset is not set.
    static std::shared_ptr<SelectionPageTweenData> SharedDefault();
};
