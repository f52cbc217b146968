#pragma once
// A mini-game's own front over the shared audio service. The sequencers and the way out of an
// activity stop every such handler; while CanPlaySound is off the three plays do nothing (stopping
// and music changes still work).
#include "engine/core/Component.hpp"
#include "foundation/ServiceHandlers.hpp"
#include "foundation/SoundSource.hpp"

class MiniGameAudioHandler : public engine::Component, public IMiniGameAudioHandler {
  public:
    bool CanPlaySound = true;

    void PlaySound(const SoundClip& clip);
    void PlaySoundWithFading(const SoundClip& clip, float fadeInDuration);
    void PlaySoundWithFading(const SoundClip& clip) { PlaySoundWithFading(clip, 0.5f); }
    void PlaySoundWithVariation(const SoundClip& clip);
    void PlayBgSound(const SoundClip& clip);
    void StopSound() override;
    void StopSoundWithFading(float fadeDuration);
};
