#pragma once
// The painting sound that loops while a finger paints: one source on its own object, made at the first
// frame or at the first use, whichever comes first (a screen may start painting before this component's
// first frame). Starting the clip that already loops never restarts it.
#include <memory>

#include "engine/audio/AudioClip.hpp"
#include "engine/core/RefCodec.hpp"
#include "foundation/SingletonComponent.hpp"
#include "foundation/SoundSource.hpp"

class EngineSoundSource;

class LoopingSound : public SingletonComponent<LoopingSound> {
  public:
    engine::AssetRef<engine::AudioClip> loopingClip;

    LoopingSound();
    ~LoopingSound() override;
    void start() override;
    // None: the looping clip.
    void StartLoopingSound(SoundClip clip = nullptr);
    void StopLoopingSound();
    ISoundSource* audioSource() const { return source_; }

  private:
    ISoundSource* ensureSource();
    ISoundSource* source_ = nullptr;
    std::unique_ptr<EngineSoundSource> adapter_;
};
