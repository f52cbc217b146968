#pragma once
// The app's audio service: music on the first audio source of its object, every sound effect on the
// second, both under the music and sound switches (read on every play).
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Routine.hpp"
#include "foundation/CommonSound.hpp"
#include "foundation/SingletonComponent.hpp"
#include "foundation/SoundSource.hpp"

namespace Plovik::Modules::AudioHandler {

class AudioHandler : public SingletonComponent<AudioHandler> {
  public:
    struct AudioPairs {
        CommonSound name = CommonSound::MainAppBgMusic;
        engine::AssetRef<engine::AudioClip> audioClip;  // from scene data (catalogue address or path)
        SoundClip clip;                                 // the clip played; audioClip's unless code sets it
    };

    static constexpr float AUDIO_VARIATION_MULTIPLIER = 0.35f;
    static constexpr float MUSIC_VOLUME = 0.85f;
    std::vector<AudioPairs> commonSounds;

    void start() override;
    bool needsSceneData() const override { return true; }
    // False (logged once per call) before the first frame or with fewer than two sources.
    bool IsReady() const;

    void PlayBgMusic();
    void PauseBgMusic();
    void ChangeBgMusic(const SoundClip& bgAudioClip);
    void PlayDefaultBgMusic();
    void PlayInGameBgMusic();
    void PlaySound(const SoundClip& soundAudioClip);
    void PlaySound(const SoundClip& soundAudioClip, float fadeInDuration);
    void PlaySoundWithVariation(const SoundClip& soundAudioClip);
    void PlaySoundOneShotOnLoop(const SoundClip& soundAudioClip);
    void StopSound();
    void StopSound(float fadeDuration);
    SoundClip GetCommonAudioClip(CommonSound soundName) const;
    void PlayWrongSound();
    void PlayRightSound();
    void PlayButtonClickSound();
    void ButtonClickSound();
    void PlayItemTapSound();

    ISoundSource* MusicSource() const { return _bgAudioSource ? music_ : nullptr; }
    ISoundSource* SoundsSource() const { return _soundsAudioSource ? sounds_ : nullptr; }

  private:
    bool ready(const char* operation) const;
    // Drives the source's volume from its current value to target over duration (scaled time).
    engine::Routine Fade(float target, float duration, bool stopAtEnd);
    // The source components (for liveness) and how they are driven.
    engine::Ref<engine::Component> _bgAudioSource;
    engine::Ref<engine::Component> _soundsAudioSource;
    ISoundSource* music_ = nullptr;
    ISoundSource* sounds_ = nullptr;
    std::vector<std::unique_ptr<ISoundSource>> adapters_;
    bool set_ = false;
};

}  // namespace Plovik::Modules::AudioHandler

// Plays one named shared sound when a button or animation of a scene calls it.
class PlayCommonAudio : public engine::Component {
  public:
    CommonSound commonSound = CommonSound::ButtonClick;
    bool createNewSource = false;

    void awake() override;
    void PlaySound();

    ISoundSource* OwnSource() const { return _audioSource ? own_ : nullptr; }

  private:
    engine::Ref<engine::Component> _audioSource;
    ISoundSource* own_ = nullptr;
    std::unique_ptr<ISoundSource> adapter_;
};
