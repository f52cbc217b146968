#pragma once
// What the audio service needs of an audio source on its object. The engine's audio sources are
// driven through EngineSoundSource; any component implementing this works too (tests record).
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Handle.hpp"

namespace engine {
class Object;
}

// Clips are shared run-time assets (the engine's audio clips derive from HandleBase).
using SoundClip = std::shared_ptr<engine::HandleBase>;

class ISoundSource {
  public:
    virtual ~ISoundSource() = default;
    virtual void SetClip(SoundClip clip) = 0;
    virtual SoundClip Clip() const = 0;
    // The source's own clip from the start.
    virtual void Play() = 0;
    virtual void Pause() = 0;
    // Ends the clip and every one-shot.
    virtual void Stop() = 0;
    // An overlapping play of a clip.
    virtual void PlayOneShot(const SoundClip& clip) = 0;
    virtual bool IsPlaying() const = 0;
    virtual float Volume() const = 0;
    virtual void SetVolume(float v) = 0;
    virtual float Pitch() const = 0;
    virtual void SetPitch(float p) = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual void SetPlayOnAwake(bool on) = 0;
};

struct SoundSources {
    // Adds a new source component to an object; empty: the engine's audio source.
    static inline std::function<ISoundSource*(engine::Object&)> create;
};
