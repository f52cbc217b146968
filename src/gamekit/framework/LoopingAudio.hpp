#pragma once
// A looping sound on its own audio source, faded in on play and out on stop. Plays only while the
// sound switch is on; its stop always fades.
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/RefCodec.hpp"

class LoopingAudio : public engine::Component {
  public:
    engine::Ref<engine::AudioSource> audioSource;
    engine::AssetRef<engine::AudioClip> audioClip;
    static constexpr float AudioVariationMultiplier = 0.35f;
    static constexpr float FADE_SECONDS = 0.5f;
    static constexpr float PLAY_VOLUME = 0.8f;

    // The set source, or on first use a new one: looping, not playing on creation, audioClip's clip.
    engine::AudioSource* AudioSource();
    void PlaySound();
    void PlaySoundWithVariation();
    void StopSound();
    void ChangeClip(std::shared_ptr<engine::AudioClip> clip);
};
