#pragma once
// Relays from scene data to whichever character is shown: an animation command by key, and a
// forced look of its eyes. Each finds its character once, when asked to (GetActive...), and keeps
// using it until asked again.
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

namespace engine {
class Animator;
class Transform;
}  // namespace engine
class CharacterEyeFollow;

// One entry of the command-key to animation-state map.
struct AnimationStateEntry {
    std::string key;
    std::string state;
};

class AnimDataHolder : public engine::Component {
  public:
    engine::Ref<engine::Animator> _targetAnimator;
    // Command key -> animation state name.
    std::vector<AnimationStateEntry> AnimationStates;

    // A key missing from AnimationStates is logged and plays nothing.
    void PlayAnimationWithKey(std::string key);
};

class ActiveAnimatorControl : public engine::Component {
  public:
    engine::Ref<engine::Transform> _parentTransform;
    engine::Ref<AnimDataHolder> _activeAnimData;

    void GetActiveAnimator();
    // Before a character was found this is logged and plays nothing.
    void PlayAnimationWithKey(std::string key);
};

class ActiveEyeControl : public engine::Component {
  public:
    engine::Ref<CharacterEyeFollow> _activeEye;
    engine::Ref<engine::Transform> _headParentTransform;

    void GetActiveEye();
    void ForceLookAt(engine::Transform* target);
};
