/*
 * Forwards each call to the engine audio source behind source_. The pointer is fetched anew in
 * every method; when it is null, commands do nothing and getters return a neutral value.
 */
#include "foundation/EngineSoundSource.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/Log.hpp"

using namespace engine;

namespace {
// Null passes through silently; only a non-null clip of another type is logged, and it becomes
// null too.
std::shared_ptr<AudioClip> asAudioClip(const SoundClip& clip) {
    auto c = std::dynamic_pointer_cast<AudioClip>(clip);
    if (clip && !c) log::warning("Audio service: a clip that is not an audio clip is ignored");
    return c;
}
}  // namespace

EngineSoundSource::EngineSoundSource(AudioSource* source) : source_(source) {}

// A null or foreign clip still reaches setClip, as null.
void EngineSoundSource::SetClip(SoundClip clip) {
    if (auto* s = source_.get()) s->setClip(asAudioClip(clip));
}
SoundClip EngineSoundSource::Clip() const {
    auto* s = source_.get();
    return s ? s->clip() : nullptr;
}
void EngineSoundSource::Play() {
    if (auto* s = source_.get()) s->play();
}
void EngineSoundSource::Pause() {
    if (auto* s = source_.get()) s->pause();
}
void EngineSoundSource::Stop() {
    if (auto* s = source_.get()) s->stop();
}
// Unlike SetClip, a null or foreign clip stops here and the source is not called.
void EngineSoundSource::PlayOneShot(const SoundClip& clip) {
    if (auto* s = source_.get())
        if (auto c = asAudioClip(clip)) s->playOneShot(c);
}
bool EngineSoundSource::IsPlaying() const {
    auto* s = source_.get();
    return s && s->isPlaying();
}
// Without a source the volume reads as 0, that is, silent.
float EngineSoundSource::Volume() const {
    auto* s = source_.get();
    return s ? s->volume : 0.f;
}
void EngineSoundSource::SetVolume(float v) {
    if (auto* s = source_.get()) s->setVolume(v);
}
// The neutral pitch is 1, normal speed, not 0.
float EngineSoundSource::Pitch() const {
    auto* s = source_.get();
    return s ? s->pitch : 1.f;
}
void EngineSoundSource::SetPitch(float p) {
    if (auto* s = source_.get()) s->setPitch(p);
}
void EngineSoundSource::SetLoop(bool loop) {
    if (auto* s = source_.get()) s->setLoop(loop);
}
void EngineSoundSource::SetPlayOnAwake(bool on) {
    if (auto* s = source_.get()) s->playOnAwake = on;
}
