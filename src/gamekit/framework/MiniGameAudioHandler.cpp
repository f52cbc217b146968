/*
 * Puts a per-game switch in front of the shared sound service. Each method looks up PluginManager
 * at the moment of the call and does nothing when there is no instance, so no pointer is held
 * between calls. The play methods test CanPlaySound first, and the switch affects only new plays:
 * turning it off does not stop a sound already started.
 */
#include "gamekit/framework/MiniGameAudioHandler.hpp"

#include "engine/audio/AudioClip.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "foundation/PluginManager.hpp"
#include "gamekit/framework/FrameworkServices.hpp"

using namespace engine;

void MiniGameAudioHandler::PlaySound(const SoundClip& clip) {
    if (!CanPlaySound) return;
    if (PluginManager* pm = PluginManager::Instance()) pm->PlaySound(clip);
}

void MiniGameAudioHandler::PlaySoundWithFading(const SoundClip& clip, float fadeInDuration) {
    if (!CanPlaySound) return;
    // The fade length is handed on as given; the overload with only a clip comes through here with
    // 0.5 seconds.
    if (PluginManager* pm = PluginManager::Instance()) pm->PlaySound(clip, fadeInDuration);
}

void MiniGameAudioHandler::PlaySoundWithVariation(const SoundClip& clip) {
    if (!CanPlaySound) return;
    if (PluginManager* pm = PluginManager::Instance()) pm->PlaySoundWithVariation(clip);
}

void MiniGameAudioHandler::PlayBgSound(const SoundClip& clip) {
    // Replaces the background sound without testing CanPlaySound, so music can change while
    // effects are muted.
    if (PluginManager* pm = PluginManager::Instance()) pm->ChangeBgSound(clip);
}

void MiniGameAudioHandler::StopSound() {
    // Passes neither a clip nor this handler, so the service alone decides which sounds the stop
    // covers.
    if (PluginManager* pm = PluginManager::Instance()) pm->StopSound();
}

void MiniGameAudioHandler::StopSoundWithFading(float fadeDuration) {
    if (PluginManager* pm = PluginManager::Instance()) pm->StopSound(fadeDuration);
}

ENGINE_COMPONENT(MiniGameAudioHandler, "MiniGameAudioHandler") {
    t.field("CanPlaySound", &MiniGameAudioHandler::CanPlaySound);
    t.opFn("PlaySound", ArgKind::Dynamic,
           [](MiniGameAudioHandler& h, const OpArg& a) { h.PlaySound(gamekit::ClipArgument(a)); });
    gamekit::SetLastOpAssetType(typeid(MiniGameAudioHandler), typeid(AudioClip));
    // The scene operation carries only a clip, so it picks the one-argument overload and its fade
    // of 0.5 seconds.
    t.opFn("PlaySoundWithFading", ArgKind::Dynamic,
           [](MiniGameAudioHandler& h, const OpArg& a) { h.PlaySoundWithFading(gamekit::ClipArgument(a)); });
    // Must directly follow its opFn, as the call does not say which operation it describes.
    gamekit::SetLastOpAssetType(typeid(MiniGameAudioHandler), typeid(AudioClip));
    t.opFn("PlaySoundWithVariation", ArgKind::Dynamic, [](MiniGameAudioHandler& h, const OpArg& a) {
        h.PlaySoundWithVariation(gamekit::ClipArgument(a));
    });
    gamekit::SetLastOpAssetType(typeid(MiniGameAudioHandler), typeid(AudioClip));
    t.opFn("PlayBgSound", ArgKind::Dynamic,
           [](MiniGameAudioHandler& h, const OpArg& a) { h.PlayBgSound(gamekit::ClipArgument(a)); });
    gamekit::SetLastOpAssetType(typeid(MiniGameAudioHandler), typeid(AudioClip));
    t.op("StopSound", &MiniGameAudioHandler::StopSound);
    t.op("StopSoundWithFading", &MiniGameAudioHandler::StopSoundWithFading);
}
