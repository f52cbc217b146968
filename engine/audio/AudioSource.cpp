/*
 * Plays clips for a component through one mixer bus, which is allocated on first need and given
 * back in onDestroy. Volume, pitch and mute live as plain fields; setters push them to the bus at
 * once, and a system in the PostLate phase pushes values written straight into the fields. Each
 * play or one-shot adds a voice id to voices_, which prune() thins as voices end, while clipVoice_
 * singles out the one that play() restarts and that time() and setTime() address.
 */
#include "engine/audio/AudioSource.hpp"

#include <algorithm>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"

namespace engine {

namespace {
// Holds the sources that own a bus, as non-owning pointers; a source must leave the list before
// its memory goes.
std::vector<AudioSource*>& liveSources() {
    static std::vector<AudioSource*> v;
    return v;
}

// Runs during static initialisation. The system walks the list directly, so syncFields() must not
// allocate a bus or otherwise add or remove sources.
[[maybe_unused]] const bool g_registered = [] {
    World::get().addSystem(Phase::PostLate, SystemOrder::AudioSources, "audio sources", [] {
        for (AudioSource* s : liveSources()) s->syncFields();
    });
    return true;
}();
}  // namespace

ENGINE_COMPONENT(AudioSource, "AudioSource") {
    t.field("clip", &AudioSource::clipPath);
    t.field("volume", &AudioSource::volume);
    t.field("pitch", &AudioSource::pitch);
    t.field("loop", &AudioSource::loop);
    t.field("playOnAwake", &AudioSource::playOnAwake);
    t.field("mute", &AudioSource::mute);
    t.field("spatialBlend", &AudioSource::spatialBlend);
    t.op("Play", &AudioSource::play);
    t.op("Stop", &AudioSource::stop);
    t.op("Pause", &AudioSource::pause);
    t.op("UnPause", &AudioSource::unpause);
    t.op("PlayOneShot", &AudioSource::playOneShotPath);
    t.op("set_volume", &AudioSource::setVolume);
    t.op("set_pitch", &AudioSource::setPitch);
    t.op("set_mute", &AudioSource::setMute);
}

ENGINE_COMPONENT(AudioListener, "AudioListener") {}

float AudioListener::volume() { return audio::Mixer::get().masterVolume(); }
void AudioListener::setVolume(float v) { audio::Mixer::get().setMasterVolume(v); }

// Erasing is harmless when onDestroy already did it, and keeps a dangling pointer out of the
// per-frame walk when it did not.
AudioSource::~AudioSource() { std::erase(liveSources(), this); }

// Does nothing once a bus is held. When no bus is free bus_ stays 0 and the source is not listed,
// so a later play() tries again.
void AudioSource::ensureBus() {
    if (bus_) return;
    bus_ = audio::Mixer::get().allocBus();
    if (!bus_) return;
    liveSources().push_back(this);
    audio::Mixer::get().setBusVolume(bus_, std::clamp(volume, 0.f, 1.f));
    audio::Mixer::get().setBusPitch(bus_, pitch);
    audio::Mixer::get().setBusMuted(bus_, mute);
}

void AudioSource::awake() {
    ensureBus();
    // A clip set before awake is kept; only a source that has just a path loads here.
    if (!clip_ && !clipPath.empty()) setClipPath(clipPath);
}

void AudioSource::onEnable() {
    // This runs on every enable, not just the first.
    if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() {
    // Stopping comes first because stop() returns early once bus_ is 0.
    stop();
    std::erase(liveSources(), this);
    audio::Mixer::get().freeBus(bus_);
    bus_ = 0;
}

void AudioSource::setClip(std::shared_ptr<AudioClip> c) {
    clip_ = std::move(c);
    clipPath = clip_ ? clip_->name() : std::string();
    // Marking the name as already loaded keeps syncFields() from seeing a changed path and
    // replacing this clip with one loaded by name.
    loadedPath_ = clipPath;
}

void AudioSource::setClipPath(const std::string& reference) {
    clipPath = reference;
    // Recorded even when the load gives null, so a bad path is not loaded again every frame.
    loadedPath_ = reference;
    clip_ = reference.empty() ? nullptr : AudioClip::load(reference);
}

void AudioSource::setVolume(float v) {
    volume = std::clamp(v, 0.f, 1.f);
    if (bus_) audio::Mixer::get().setBusVolume(bus_, volume);
}

void AudioSource::setPitch(float p) {
    pitch = p;
    if (bus_) audio::Mixer::get().setBusPitch(bus_, p);
}

void AudioSource::setMute(bool m) {
    mute = m;
    if (bus_) audio::Mixer::get().setBusMuted(bus_, m);
}

void AudioSource::syncFields() {
    if (!bus_) return;
    auto& mx = audio::Mixer::get();
    // Only the pushed value is clamped: a volume of 1.5 written directly stays 1.5 in the field
    // while the bus gets 1. setVolume() clamps the field too.
    float v = std::clamp(volume, 0.f, 1.f);
    if (mx.busVolume(bus_) != v) mx.setBusVolume(bus_, v);
    if (mx.busPitch(bus_) != pitch) mx.setBusPitch(bus_, pitch);
    mx.setBusMuted(bus_, mute);
    if (clipPath != loadedPath_) setClipPath(clipPath);
}

void AudioSource::prune() {
    auto& mx = audio::Mixer::get();
    std::erase_if(voices_, [&](const audio::VoiceId& v) { return !mx.isPlaying(v); });
}

void AudioSource::play() {
    if (isMarkedDestroyed()) return;
    if (!isActiveAndEnabled()) {
        // A disabled or inactive source stays silent (it would otherwise outlive its own stop).
        log::warning("AudioSource on " + object().path() + " is disabled or inactive and cannot play");
        return;
    }
    ensureBus();
    // Picks up a path written into the field since the last frame's sync, before the clip is
    // tested below.
    if (clipPath != loadedPath_) setClipPath(clipPath);
    if (!clip_) {
        log::warning("AudioSource on " + object().path() + " has no clip to play");
        return;
    }
    auto& mx = audio::Mixer::get();
    // Fields changed this frame must reach the bus before the voice starts, not at the next
    // PostLate pass.
    syncFields();
    // Only the previous clip voice ends; one-shots keep going.
    mx.stop(clipVoice_);
    if (paused_) {
        paused_ = false;
        // The pause belongs to the bus, so lifting it also resumes one-shots that were paused with
        // the clip.
        mx.setBusPaused(bus_, false);
    }
    // The loop flag is passed by value here, so changing the field later affects the next play()
    // only.
    clipVoice_ = mx.play(bus_, clip_, 1, loop, false);
    prune();
    if (clipVoice_) voices_.push_back(clipVoice_);
}

void AudioSource::stop() {
    if (!bus_) return;
    auto& mx = audio::Mixer::get();
    for (auto& v : voices_) mx.stop(v);
    voices_.clear();
    clipVoice_ = {};
    if (paused_) {
        paused_ = false;
        mx.setBusPaused(bus_, false);
    }
}

void AudioSource::pause() {
    if (!bus_ || paused_) return;
    paused_ = true;
    audio::Mixer::get().setBusPaused(bus_, true);
}

void AudioSource::unpause() {
    if (!bus_ || !paused_) return;
    paused_ = false;
    audio::Mixer::get().setBusPaused(bus_, false);
}

void AudioSource::playOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (isMarkedDestroyed()) return;
    if (!c) {
        log::warning("AudioSource on " + object().path() + ": playOneShot without a clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        log::warning("AudioSource on " + object().path() + " is disabled; one-shot " + c->name() +
                     " not played");
        return;
    }
    ensureBus();
    syncFields();
    prune();
    // Negative scales become 0, with no upper limit. Unlike play(), a one-shot leaves a paused
    // source paused.
    auto v = audio::Mixer::get().play(bus_, c, std::max(0.f, volumeScale), false, true);
    if (v) voices_.push_back(v);
}

void AudioSource::playOneShotPath(const std::string& reference) {
    playOneShot(AudioClip::load(reference), 1);
}

bool AudioSource::isPlaying() {
    if (paused_) return false;
    prune();
    return !voices_.empty();
}

float AudioSource::time() const { return static_cast<float>(audio::Mixer::get().position(clipVoice_)); }

void AudioSource::setTime(float seconds) { audio::Mixer::get().seek(clipVoice_, seconds); }

}  // namespace engine
