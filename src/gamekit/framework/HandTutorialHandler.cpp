/*
 * Moves a hand through a list of tap and drag hints, one per PlayNextTutorial call, with counter
 * choosing the hint. A tap places the hand and fires a trigger, while a drag starts a routine that
 * repeats until it is stopped. The hand can be moved both by dragRoutine and by a tween on its
 * transform, so both must be stopped to bring it to rest. showing_ tells awake whether a hint has
 * already activated the object.
 */
#include "gamekit/framework/HandTutorialHandler.hpp"

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"

using namespace engine;

void HandTutorialHandler::awake() {
    handTransform = &transform();
    // Each level is checked for children before child(0) is read, so an incomplete hierarchy ends
    // in a null animator and the warning below.
    Transform* first = transform().children().empty() ? nullptr : transform().child(0);
    Transform* picture = first && !first->children().empty() ? first->child(0) : nullptr;
    handAnimator = picture ? picture->object().getComponent<Animator>() : nullptr;
    if (!handAnimator)
        log::warning(
            "HandTutorialHandler on \"" + object().name() +
            "\": handAnimator: no animator on the first child's first child; the hand does not animate");
    // This pass only warns; PlayTutorial repeats the same test and does the skipping.
    for (size_t i = 0; i < handAnimations.size(); ++i) {
        const HandAnimation& h = handAnimations[i];
        if (!h.fromPositionTransform ||
            (h.handTutorialType == HandTutorialType::Drag && !h.toPositionTransform))
            log::warning(format(
                "HandTutorialHandler on \"{0}\": handAnimations[{1}] lacks its transforms; it is skipped",
                object().name(), i));
    }
    counter = 0;
    // A hand first activated by a hint stays shown.
    if (!showing_) ShowHand(false);
}

void HandTutorialHandler::ShowHand(bool show) {
    showing_ = show;
    object().setActive(show);
    if (Object* panel = touchPanel.get()) panel->setActive(show);
}

void HandTutorialHandler::KillHandTweens() {
    if (Transform* t = handTransform.get()) tween::kill(AnyRef(t));
}

void HandTutorialHandler::PlayNextTutorial() {
    KillHandTweens();
    if (counter >= static_cast<int>(handAnimations.size())) {
        // Past the last hint the hand stays hidden; the counter is not reset.
        dragRoutine.stop();
        ShowHand(false);
        return;
    }
    PlayTutorial(handAnimations[static_cast<size_t>(counter)]);
    // Raised even when PlayTutorial returned early, so an incomplete hint uses up a call: if entry
    // 1 lacks its transforms, the second call starts no hint and the third plays entry 2.
    ++counter;
}

void HandTutorialHandler::PlayTutorial(const HandAnimation& hint) {
    if (!hint.fromPositionTransform ||
        (hint.handTutorialType == HandTutorialType::Drag && !hint.toPositionTransform))
        return;
    // Set before the activation, which can run awake for the first time; awake would otherwise
    // hide the hand again.
    showing_ = true;
    object().setActive(true);
    // Ends an earlier drag loop, since two loops would move the same hand.
    dragRoutine.stop();
    if (hint.handTutorialType == HandTutorialType::Tap)
        TapAt(hint.fromPositionTransform->position());
    else
        dragRoutine = startRoutine(DragLoop(hint));
}

void HandTutorialHandler::TapAt(Vec3 position) {
    if (Transform* t = handTransform.get()) t->setPosition(position);
    if (Animator* a = handAnimator.get()) a->setTrigger(TapTrigger);
}

// The hint is taken by value because the routine outlives the call that started it and must not
// depend on the caller's reference.
Routine HandTutorialHandler::DragLoop(HandAnimation hint) {
    // Waits are polled by hand: capturing awaiters in co_await temporaries are released twice by
    // this compiler once the routine suspends.
    const WaitForSeconds press{PRESS_SECONDS}, travel{hint.duration}, pause{PAUSE_SECONDS};
    for (;;) {
        // Resolved anew in each round, as the objects may be destroyed during the waits; the loop
        // then ends.
        Transform* from = hint.fromPositionTransform.get();
        Transform* to = hint.toPositionTransform.get();
        Transform* hand = handTransform.get();
        if (!from || !to || !hand) co_return;
        hand->setPosition(from->position());
        if (Animator* a = handAnimator.get()) a->setTrigger(DownTrigger);
        co_await press;
        // The tween runs beside the routine, and the travel wait has the same length. With a
        // duration of 1, a round takes 0.3 + 1 + 1 = 2.3 seconds.
        tween::move(*hand, to->position(), hint.duration).setEase(Ease::InOutQuad);
        co_await travel;
        co_await pause;
    }
}

void HandTutorialHandler::HideTutorial() {
    dragRoutine.stop();
    KillHandTweens();
    // Without an animator only the touch panel is switched off; the hand object stays active.
    if (handAnimator)
        ShowHand(false);
    else if (Object* panel = touchPanel.get())
        panel->setActive(false);
}

// The constant exists so that the enum's names are registered during static initialization.
[[maybe_unused]] static const bool kHandTypeEnum = registerEnum<HandTutorialType>({{"Tap", 0}, {"Drag", 1}});

ENGINE_RECORD(HandAnimation, "HandAnimation") {
    t.field("handTutorialType", &HandAnimation::handTutorialType);
    t.field("fromPositionTransform", &HandAnimation::fromPositionTransform);
    t.field("toPositionTransform", &HandAnimation::toPositionTransform);
    t.field("duration", &HandAnimation::duration);
}

ENGINE_COMPONENT(HandTutorialHandler, "HandTutorialHandler") {
    t.field("handAnimations", &HandTutorialHandler::handAnimations);
    t.field("touchPanel", &HandTutorialHandler::touchPanel);
    t.op("PlayNextTutorial", &HandTutorialHandler::PlayNextTutorial);
    t.op("HideTutorial", &HandTutorialHandler::HideTutorial);
}
