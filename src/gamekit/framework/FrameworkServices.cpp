/*
 * Wraps app services for the mini-game components, so that callers need not deal with an absent
 * service themselves. The functions keep no state of their own: the service or scene component is
 * looked up at call time, and a missing one leads to a log line, a local fallback or a null
 * result. Confetti placement works on template data the caller has already loaded and returns the
 * animator that the caller triggers later.
 */
#include "gamekit/framework/FrameworkServices.hpp"

#include "engine/audio/AudioClip.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "foundation/GameLoader.hpp"
#include "foundation/TemplateSpawner.hpp"
#include "gamekit/framework/MiniGame.hpp"

using namespace engine;

namespace gamekit {

void LogAnalyticsEvent(const std::string& event, const AnalyticsParameters& params) {
    for (auto& [name, value] : params)
        log::debug("EV_EventName::" + event + "::Parameter::" + name + "::Value::" + value);
    if (ServiceLocator::analytics)
        ServiceLocator::analytics->LogEvent(event, params);
    else
        log::warning("AnalyticsHandler missing");
}

std::string AnalyticsTimeGroups(float seconds) {
    if (ServiceLocator::analytics) return ServiceLocator::analytics->GetTimeGroups(seconds);
    // The cast drops the fraction, so 12.9 seconds becomes "12s".
    return format("{0}s", static_cast<int>(seconds));
}

std::string AnalyticsCleanName(const std::string& name) {
    if (ServiceLocator::analytics) return ServiceLocator::analytics->CleanObjectName(name);
    return MiniGame::CleanObjectName(name);
}

IAdsHandler* FindAds() { return World::get().findFirst<IAdsHandler>(true); }

void GoBackThroughLoader(bool playSound, const std::string& who) {
    // A loader made on first use would start loading an activity, so only a live one is used.
    GameLoader* loader = World::get().findFirst<GameLoader>(true);
    if (!loader) {
        log::warning(who + ": no GameLoader in the scene; going back is skipped");
        return;
    }
    loader->OnBackButtonPressed(playSound);
}

void StopEveryMiniGameAudio() {
    for (IMiniGameAudioHandler* a : World::get().findAll<IMiniGameAudioHandler>()) a->StopSound();
}

SoundClip ClipArgument(const OpArg& arg) {
    // The static cast does no type check, so the operation must have been registered with
    // AudioClip as its asset type (see SetLastOpAssetType).
    if (arg.asset) return std::static_pointer_cast<AudioClip>(arg.asset);
    // The pointer form of any_cast gives null on another type instead of throwing, so such an
    // argument ends as an empty clip.
    if (auto* p = std::any_cast<SoundClip>(&arg.dynamic)) return *p;
    return {};
}

void SetLastOpAssetType(std::type_index owner, std::type_index assetType) {
    // Only the last entry of ops is changed, so the call must come right after the registration it
    // is meant for.
    for (const auto& t : TypeRegistry::get().all())
        if (t->type == owner && !t->ops.empty()) t->ops.back().argType = assetType;
}

Ref<Animator> PlaceConfetti(const TemplateData* data, const std::string& address, const std::string& who) {
    if (!data) {
        log::warning(who + ": the confetti \"" + address + "\" did not load; advances go on without it");
        return {};
    }
    Camera* cam = Camera::main();
    // Without a main camera the confetti is spawned with no parent.
    Ref<Object> confetti = TemplateSpawner::Spawn(*data, address, cam ? &cam->transform() : nullptr, true);
    if (!confetti) {
        log::warning(who + ": the confetti \"" + address + "\" could not be built");
        return {};
    }
    Animator* animator = confetti->getComponentInChildren<Animator>(true);
    if (!animator) {
        log::warning(who + ": the confetti \"" + address + "\" has no animator");
        return {};
    }
    const auto& controller = animator->controller();
    const int trigger = controller ? controller->findParameter(stateNameHash("victory")) : -1;
    // The test for a negative index comes first, so it never reaches the array access. A missing
    // trigger only warns; the animator is still returned.
    if (trigger < 0 ||
        controller->parameters[static_cast<size_t>(trigger)].type != AnimatorParameterType::Trigger)
        log::warning(who + ": the confetti \"" + address + "\" has no \"victory\" trigger");
    return animator;
}

}  // namespace gamekit
