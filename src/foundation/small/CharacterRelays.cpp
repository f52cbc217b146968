/*
 * Finds components below a configured parent and forwards commands to them. An animation command
 * passes from the control to the holder it found, which translates the key into a state name for
 * its Animator. The lookup has to run before the first command and again after the character is
 * replaced. Commands sent with nothing found are dropped, with a warning for animations and
 * silently for eyes.
 */
#include "foundation/small/CharacterRelays.hpp"

#include <algorithm>

#include "engine/anim/Animator.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "minigames/2d/CharacterEyeFollow.hpp"

void AnimDataHolder::PlayAnimationWithKey(std::string key) {
    // The match is exact and runs from the front, so with duplicate keys the first entry wins.
    auto it =
        std::find_if(AnimationStates.begin(), AnimationStates.end(), [&](auto& e) { return e.key == key; });
    if (it == AnimationStates.end()) {
        engine::log::warning("AnimDataHolder on " + object().name() + ": no animation state for key \"" +
                             key + "\"");
        return;
    }
    // An unset animator is skipped without a log line, unlike an unknown key.
    if (engine::Animator* a = _targetAnimator.get()) a->play(it->state);
}

void ActiveAnimatorControl::GetActiveAnimator() {
    // Cleared first, so a missing parent leaves no link to the previous character.
    _activeAnimData.reset();
    if (engine::Transform* p = _parentTransform.get())
        _activeAnimData = p->object().getComponentInChildren<AnimDataHolder>();
}

void ActiveAnimatorControl::PlayAnimationWithKey(std::string key) {
    // Also empty when the last lookup ran but found no holder.
    AnimDataHolder* h = _activeAnimData.get();
    if (!h) {
        engine::log::warning("ActiveAnimatorControl: no character found yet; animation \"" + key +
                             "\" not played");
        return;
    }
    h->PlayAnimationWithKey(key);
}

void ActiveEyeControl::GetActiveEye() {
    _activeEye.reset();
    if (engine::Transform* p = _headParentTransform.get())
        _activeEye = p->object().getComponentInChildren<CharacterEyeFollow>();
}

// The target is passed on unchecked, null included.
void ActiveEyeControl::ForceLookAt(engine::Transform* target) {
    if (CharacterEyeFollow* e = _activeEye.get()) e->ForceLookAt(target);
}

ENGINE_RECORD(AnimationStateEntry, "AnimationStateEntry") {
    t.field("key", &AnimationStateEntry::key);
    t.field("state", &AnimationStateEntry::state);
}
ENGINE_COMPONENT(AnimDataHolder, "AnimDataHolder") {
    t.field("_targetAnimator", &AnimDataHolder::_targetAnimator);
    t.field("AnimationStates", &AnimDataHolder::AnimationStates);
    t.op("PlayAnimationWithKey", &AnimDataHolder::PlayAnimationWithKey);
}
ENGINE_COMPONENT(ActiveAnimatorControl, "ActiveAnimatorControl") {
    t.field("_parentTransform", &ActiveAnimatorControl::_parentTransform);
    t.op("GetActiveAnimator", &ActiveAnimatorControl::GetActiveAnimator);
    t.op("PlayAnimationWithKey", &ActiveAnimatorControl::PlayAnimationWithKey);
}
ENGINE_COMPONENT(ActiveEyeControl, "ActiveEyeControl") {
    t.field("_headParentTransform", &ActiveEyeControl::_headParentTransform);
    t.op("GetActiveEye", &ActiveEyeControl::GetActiveEye);
}
