/*
 * Stands in for the overlay's closing animation with a timer: Play lowers the shared static flag
 * at once and a delayed call raises it closeDuration seconds later. The registrations expose the
 * two event methods and the tunable fields by name.
 */
#include "foundation/SceneTransitionEventHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"

using namespace engine;

void TimedTransitionAnimation::Play(const std::string& stateName) {
    current_ = stateName;
    // Any new state drops a pending completion, so a reveal played before closeDuration has passed
    // can't be followed by a late "covered" flag.
    cancelInvoke("cover");
    if (stateName == closeState) {
        SceneTransitionEventHandler::OnLoadingAnimationStart();
        invoke([] { SceneTransitionEventHandler::OnLoadingAnimationComplete(); }, closeDuration, false,
               "cover");
    } else if (stateName != revealState) {
        log::warning(format("TimedTransitionAnimation on {0}: no state \"{1}\"", object().path(), stateName));
    }
}

ENGINE_COMPONENT(SceneTransitionEventHandler, "SceneTransitionEventHandler") {
    t.op("OnLoadingAnimationStart", &SceneTransitionEventHandler::LoadingAnimationStart);
    t.op("OnLoadingAnimationComplete", &SceneTransitionEventHandler::LoadingAnimationComplete);
}

ENGINE_COMPONENT(TimedTransitionAnimation, "TimedTransitionAnimation") {
    t.field("closeState", &TimedTransitionAnimation::closeState);
    t.field("revealState", &TimedTransitionAnimation::revealState);
    t.field("closeDuration", &TimedTransitionAnimation::closeDuration);
}

// The flag is static and outlives its components, hence the registered reset.
[[maybe_unused]] static const bool kTransitionReset =
    (registerStaticReset([] { SceneTransitionEventHandler::IsLoadAnimationComplete = false; }), true);
