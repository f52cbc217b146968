#pragma once
// What the mini-game components share of the app's services: analytics with its debug lines, the
// ads service, the way out through the activity loader, stopping every game's audio, clip
// arguments bound in scene data, and placing the confetti object.
#include <memory>
#include <string>
#include <typeindex>

#include "engine/anim/Animator.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/scene/TemplateLibrary.hpp"
#include "foundation/ServiceHandlers.hpp"
#include "foundation/SoundSource.hpp"

namespace gamekit {

// One debug line per parameter ("EV_EventName::<event>::Parameter::<name>::Value::<value>"), then
// the event; a missing analytics service is a warning.
void LogAnalyticsEvent(const std::string& event, const AnalyticsParameters& params);
// The analytics service's duration labels and name cleaning (local stand-ins while it is missing).
std::string AnalyticsTimeGroups(float seconds);
std::string AnalyticsCleanName(const std::string& name);

// The ads service in the loaded scenes, or null.
IAdsHandler* FindAds();
// Leaves the game scene through the activity loader; logged and skipped when there is none.
void GoBackThroughLoader(bool playSound, const std::string& who);
// StopSound on every mini-game audio handler in the loaded scenes.
void StopEveryMiniGameAudio();

// A clip passed as an asset argument of a bound operation.
SoundClip ClipArgument(const engine::OpArg& arg);
// Makes the most recently registered operation of a type read its asset argument as T, so content
// can bind a clip constant to it.
void SetLastOpAssetType(std::type_index owner, std::type_index assetType);

// Places the confetti object under the main camera (world placement kept) and returns its first
// animator; warns once, naming the address, when it is missing or has no "victory" trigger.
engine::Ref<engine::Animator> PlaceConfetti(const engine::TemplateData* data, const std::string& address,
                                            const std::string& who);

}  // namespace gamekit
