/*
 * Adapts one engine audio source to ISoundSource, so code that drives sounds through the interface
 * needs no engine audio type.
 */
#pragma once
// The engine's audio source seen through the audio service's source interface.
#include "engine/core/Handle.hpp"
#include "foundation/SoundSource.hpp"

namespace engine {
// A forward declaration is enough here; the .cpp includes the full type.
class AudioSource;
}

class EngineSoundSource : public ISoundSource {
  public:
    explicit EngineSoundSource(engine::AudioSource* source);
    // Can be null, so check it before use.
    engine::AudioSource* Source() const { return source_.get(); }

    void SetClip(SoundClip clip) override;
    SoundClip Clip() const override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void PlayOneShot(const SoundClip& clip) override;
    bool IsPlaying() const override;
    float Volume() const override;
    void SetVolume(float v) override;
    float Pitch() const override;
    void SetPitch(float p) override;
    void SetLoop(bool loop) override;
    void SetPlayOnAwake(bool on) override;

  private:
    // Read through get() on every call rather than kept as a raw pointer.
    engine::Ref<engine::AudioSource> source_;
};
