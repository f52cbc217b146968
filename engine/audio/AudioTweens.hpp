#pragma once
// Fades: tweens of an audio source's volume. Several fades on one source run alongside each other
// (the one created last writes last each frame).
#include "engine/anim/Tweens.hpp"
#include "engine/audio/AudioSource.hpp"

namespace engine::tween {

inline ValueTween<float>& fade(AudioSource& s, float volume, float duration) {
    return property(
        s, [](AudioSource& a) { return a.volume; }, &AudioSource::setVolume, volume, duration);
}
inline ValueTween<float>& pitch(AudioSource& s, float pitch, float duration) {
    return property(
        s, [](AudioSource& a) { return a.pitch; }, &AudioSource::setPitch, pitch, duration);
}

}  // namespace engine::tween
