/*
 * Plays one clip in a loop through a sound source that ensureSource makes once and both start and
 * stop go through, so either may be called before the first frame.
 */
#include "coloring/screens/LoopingSound.hpp"

#include "engine/audio/AudioSource.hpp"
#include "foundation/EngineSoundSource.hpp"

using namespace engine;

// Defaulted here, where EngineSoundSource is complete; the header only declares it, and the
// unique_ptr needs the full type to delete it.
LoopingSound::LoopingSound() = default;
LoopingSound::~LoopingSound() = default;

void LoopingSound::start() { ensureSource(); }

ISoundSource* LoopingSound::ensureSource() {
    if (source_) return source_;
    // An installed factory wins; otherwise adapter_ owns the wrapper and source_ merely points at
    // it.
    if (SoundSources::create) {
        source_ = SoundSources::create(object());
    } else {
        adapter_ = std::make_unique<EngineSoundSource>(object().addComponent<AudioSource>());
        source_ = adapter_.get();
    }
    if (!source_) return nullptr;
    source_->SetPlayOnAwake(false);
    source_->SetClip(loopingClip.asset);
    return source_;
}

void LoopingSound::StartLoopingSound(SoundClip clip) {
    ISoundSource* s = ensureSource();
    if (!s) return;
    if (!clip) clip = loopingClip.asset;
    if (!clip) return;  // nothing to loop (no clip in scene data, or the audio service has none)
    if (s->Clip() != clip) s->SetClip(clip);
    s->SetLoop(true);
    if (!s->IsPlaying()) s->Play();
}

void LoopingSound::StopLoopingSound() {
    ISoundSource* s = ensureSource();
    if (!s) return;
    s->SetLoop(false);
    if (s->IsPlaying()) s->Stop();
}

ENGINE_COMPONENT(LoopingSound, "LoopingSound") { t.field("loopingClip", &LoopingSound::loopingClip); }
