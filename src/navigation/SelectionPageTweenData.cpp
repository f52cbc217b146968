/*
 * Plays the row animation on a scroll view and its buttons by queuing delayed tweens and returning
 * at once. Each call settles the rest scale, optionally queues the scroll run, then resets every
 * set button and queues its grow, shrink and optional shake. The rest scale and start delay are
 * kept in the object between calls, so screens sharing an instance influence each other.
 */
#include "navigation/SelectionPageTweenData.hpp"

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "foundation/PluginManager.hpp"

using namespace engine;

namespace {
// Keeps the instance in a function-local static, so it exists by the time the reset hook or
// SharedDefault first touches it.
std::shared_ptr<SelectionPageTweenData>& sharedDefault() {
    static std::shared_ptr<SelectionPageTweenData> d;
    return d;
}

// The tween outlives this call, so both callbacks hold a Ref and test it; a destroyed scroll view
// reads as 0 and is not written.
ValueTween<float>& scrollTo(ScrollRect& s, float end, float duration) {
    Ref<ScrollRect> r = &s;
    auto& t = tween::toFloat([r] { return r ? r->horizontalNormalizedPosition() : 0.f; },
                             [r](const float& v) {
                                 if (r) r->setHorizontalNormalizedPosition(v);
                             },
                             end, duration);
    t.setTarget(AnyRef(static_cast<HandleBase*>(&s)));
    return t;
}
}  // namespace

std::shared_ptr<SelectionPageTweenData> SelectionPageTweenData::SharedDefault() {
    if (!sharedDefault()) sharedDefault() = std::make_shared<SelectionPageTweenData>();
    return sharedDefault();
}

void SelectionPageTweenData::PlayButtonAnimation(ScrollRect* scroll, const std::vector<Ref<Button>>& buttons,
                                                 float delay) {
    Button* first = buttons.empty() ? nullptr : buttons.front().get();
    if (first) {
        const float x = first->transform().localScale().x;
        // A button still grown from an earlier call does not become the new rest scale.
        if (startScale == 0.f || startScale == x) startScale = x;
        // With a recorded rest of 1, a first button caught at 1.05 leaves startScale at 1, so all
        // buttons return to 1. An empty list or unset first button keeps the previous actualScale.
        actualScale = startScale;
    }
    if (delay != 0.f) startDelay = delay;
    // With the default delays the row jumps back to the left within 0.1 s, runs right from 2.5 s
    // to 4.5 s, waits 0.1 s and is back at the left at 5.6 s. This happens even when the button
    // list is empty.
    if (useScroll && scroll) {
        scrollTo(*scroll, 0.f, 0.1f);
        Ref<ScrollRect> r = scroll;
        const float back = scrollDelay;
        scrollTo(*scroll, 1.f, 2.f).setDelay(startDelay).onComplete([r, back] {
            if (r) scrollTo(*r, 0.f, 1.f).setDelay(back);
        });
    }
    if (buttons.empty()) return;
    // Shared by all the grow tweens of this call, so the first one to start plays the sound and
    // the rest stay silent.
    auto soundPlayed = std::make_shared<bool>(false);
    for (size_t i = 0; i < buttons.size(); ++i) {
        Button* b = buttons[i].get();
        if (!b) {
            log::warning("SelectionPageTweenData: an empty button in the animated list is skipped");
            continue;
        }
        Transform& t = b->transform();
        const AnyRef key(static_cast<HandleBase*>(&t));
        // Earlier tweens on this transform are ended before the scale and rotation are reset;
        // otherwise they would keep writing over the new start values.
        tween::kill(key, true);
        tween::complete(key);
        t.setLocalScale(Vec3(actualScale));
        t.setLocalRotation(Quat(1, 0, 0, 0));
        // With the defaults, buttons start at 2.5 s, 2.6 s, 2.7 s and so on. A skipped empty entry
        // still uses up its index, leaving a gap in the rhythm.
        const float wait = startDelay + delayMultiplier * static_cast<float>(i);
        // Copied by value because the completion callback runs later, when the asset's fields may
        // have changed.
        const float rest = actualScale, shrink = shrinkDuration;
        Ref<Transform> tr = &t;
        // growScale is a target scale, not a factor on the rest scale: a button resting at 0.8
        // also grows to 1.1 by default.
        tween::scale(t, growScale, growDuration)
            .setDelay(wait)
            .onStart([soundPlayed] {
                if (*soundPlayed) return;
                *soundPlayed = true;
                if (PluginManager* pm = PluginManager::Instance())
                    pm->PlaySoundWithVariation(CommonSound::ItemPick);
            })
            .onComplete([tr, rest, shrink] {
                if (tr) tween::scale(*tr, rest, shrink);
            });
        if (useShake) {
            ShakeOptions o;
            o.vibrato = vibrato;
            o.randomness = 90;
            o.fadeOut = true;
            o.mode = ShakeMode::Harmonic;
            // Shares the grow tween's delay, so both begin together. Killing the shake puts the
            // rotation back to identity, so a button cannot stay tilted.
            tween::shakeRotation(t, shakeDuration, Vec3(0, 0, shakeStrength), o).setDelay(wait).onKill([tr] {
                if (tr) tr->setLocalRotation(Quat(1, 0, 0, 0));
            });
        }
    }
}

ENGINE_RECORD(SelectionPageTweenData, "SelectionPageTweenData") {
    t.field("useShake", &SelectionPageTweenData::useShake);
    t.field("useScroll", &SelectionPageTweenData::useScroll);
    t.field("startDelay", &SelectionPageTweenData::startDelay);
    t.field("scrollRightDuration", &SelectionPageTweenData::scrollRightDuration);
    t.field("scrollLeftDuration", &SelectionPageTweenData::scrollLeftDuration);
    t.field("scrollDelay", &SelectionPageTweenData::scrollDelay);
    t.field("delayMultiplier", &SelectionPageTweenData::delayMultiplier);
    // A loaded value lasts until the first call with a set first button, which overwrites it with
    // startScale.
    t.field("actualScale", &SelectionPageTweenData::actualScale);
    t.field("growScale", &SelectionPageTweenData::growScale);
    t.field("growDuration", &SelectionPageTweenData::growDuration);
    t.field("shrinkDuration", &SelectionPageTweenData::shrinkDuration);
    t.field("shakeDuration", &SelectionPageTweenData::shakeDuration);
    t.field("shakeDelay", &SelectionPageTweenData::shakeDelay);
    t.field("vibrato", &SelectionPageTweenData::vibrato);
    t.field("shakeStrength", &SelectionPageTweenData::shakeStrength);
}

// Drops the shared instance on a static reset, so the next SharedDefault starts from the default
// values again. Screens still holding the old pointer keep the old object.
[[maybe_unused]] static const bool kTweenDefaultReset =
    (registerStaticReset([] { sharedDefault().reset(); }), true);
