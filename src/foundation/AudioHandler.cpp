/*
 * Plays background music and sound effects through two sources on one object and gives buttons a
 * component that plays a sound from the shared table. start() gathers the sources in component
 * order, the first for music and the second for sounds, and the playback methods check ready()
 * before touching them. Sound calls also ask the sounds preference each time. The sound source is
 * shared, so a volume or pitch set by one call stays until another changes it. PlayCommonAudio
 * takes its clip from the handler, even when it plays through a source of its own.
 */
#include "foundation/AudioHandler.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/FieldCodec.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "foundation/EngineSoundSource.hpp"
#include "foundation/PreferencesHandler.hpp"

using namespace engine;
using Plovik::PreferencesHandler;
using Plovik::PrefsAttribute;

namespace Plovik::Modules::AudioHandler {

namespace {
bool soundsOn() { return PreferencesHandler::GetStatus(PrefsAttribute::SoundsStatus); }
bool musicOn() { return PreferencesHandler::GetStatus(PrefsAttribute::MusicStatus); }
}  // namespace

void AudioHandler::start() {
    // The audio sources on this object in component order: the engine's, or any other source.
    std::vector<std::pair<Component*, ISoundSource*>> sources;
    for (Component* c : object().components()) {
        // A component awaiting destruction may still be in the list and would otherwise take the
        // music or sounds slot.
        if (c->isMarkedDestroyed()) continue;
        // Tested first, so a component that implements the interface itself is used directly and
        // only a plain AudioSource gets an adapter.
        if (auto* s = dynamic_cast<ISoundSource*>(c)) {
            sources.emplace_back(c, s);
        } else if (auto* a = dynamic_cast<AudioSource*>(c)) {
            // adapters_ owns the wrapper. The raw pointer taken from it stays good when the vector
            // grows, because only the unique_ptr moves.
            adapters_.push_back(std::make_unique<EngineSoundSource>(a));
            sources.emplace_back(c, adapters_.back().get());
        }
    }
    // Set before the count is checked, so that ready() can tell a handler without enough sources
    // from one that has not started.
    set_ = true;
    // With fewer than two sources none is assigned, not even for music. Sources after the second
    // are ignored.
    if (sources.size() < 2) {
        log::error(format("AudioHandler on {0} needs two audio sources (music, sounds) and has {1}",
                          object().path(), sources.size()));
        return;
    }
    _bgAudioSource = sources[0].first;
    music_ = sources[0].second;
    _soundsAudioSource = sources[1].first;
    sounds_ = sources[1].second;
    MusicSource()->SetVolume(MUSIC_VOLUME);
    for (auto& pair : commonSounds)
        if (!pair.clip) pair.clip = pair.audioClip.asset;
}

bool AudioHandler::IsReady() const { return MusicSource() && SoundsSource(); }

// The common guard of the playback methods: it logs the name of the refused call, and the caller
// then returns without effect.
bool AudioHandler::ready(const char* operation) const {
    if (IsReady()) return true;
    log::error(format("AudioHandler.{0} called {1}; nothing played", operation,
                      set_ ? "without its two audio sources" : "before its first frame"));
    return false;
}

void AudioHandler::PlayBgMusic() {
    // The music preference is not consulted here; ChangeBgMusic is the method that does so.
    if (ready("PlayBgMusic")) MusicSource()->Play();
}

void AudioHandler::PauseBgMusic() {
    if (ready("PauseBgMusic")) MusicSource()->Pause();
}

void AudioHandler::ChangeBgMusic(const SoundClip& bgAudioClip) {
    if (!ready("ChangeBgMusic")) return;
    ISoundSource* music = MusicSource();
    music->Pause();
    // The clip stays assigned while music is off, so switching music on plays it.
    music->SetClip(bgAudioClip);
    if (musicOn()) music->Play();
}

// A sound missing from the table reaches ChangeBgMusic as a null clip, which is assigned like any
// other.
void AudioHandler::PlayDefaultBgMusic() { ChangeBgMusic(GetCommonAudioClip(CommonSound::MainAppBgMusic)); }
void AudioHandler::PlayInGameBgMusic() { ChangeBgMusic(GetCommonAudioClip(CommonSound::InGameBGMusic)); }

void AudioHandler::PlaySound(const SoundClip& soundAudioClip) {
    if (!ready("PlaySound") || !soundsOn()) return;
    ISoundSource* s = SoundsSource();
    // Volume and pitch are reset because a fade or PlaySoundWithVariation may have left other
    // values on the shared source.
    s->SetVolume(1);
    s->SetPitch(1);
    if (soundAudioClip)
        s->PlayOneShot(soundAudioClip);
    else
        log::warning("AudioHandler.PlaySound: no clip");
}

void AudioHandler::PlaySound(const SoundClip& soundAudioClip, float fadeInDuration) {
    if (!ready("PlaySound") || !soundsOn()) return;
    ISoundSource* s = SoundsSource();
    // Silence comes before the clip starts, so no full-volume moment is heard, and Fade takes this
    // 0 as its starting level. A duration of zero jumps straight to full volume.
    s->SetVolume(0);
    if (soundAudioClip) s->PlayOneShot(soundAudioClip);
    startRoutine(Fade(1, fadeInDuration, false));
}

void AudioHandler::PlaySoundWithVariation(const SoundClip& soundAudioClip) {
    if (!ready("PlaySoundWithVariation") || !soundsOn()) return;
    ISoundSource* s = SoundsSource();
    // The volume varies only downwards from 1, the pitch both ways. A multiplier of 0.2, for
    // instance, would give 0.8 to 1 and 0.8 to 1.2.
    s->SetVolume(Random::range(1 - AUDIO_VARIATION_MULTIPLIER, 1.f));
    s->SetPitch(Random::range(1 - AUDIO_VARIATION_MULTIPLIER, 1 + AUDIO_VARIATION_MULTIPLIER));
    if (soundAudioClip) s->PlayOneShot(soundAudioClip);
}

void AudioHandler::PlaySoundOneShotOnLoop(const SoundClip& soundAudioClip) {
    if (!ready("PlaySoundOneShotOnLoop") || !soundsOn()) return;
    ISoundSource* s = SoundsSource();
    // Meant to be called repeatedly: the clip starts again only once the source is quiet, which
    // makes the loop. Another sound on the same source holds it back as well.
    if (s->IsPlaying() || !soundAudioClip) return;
    s->PlayOneShot(soundAudioClip);
}

void AudioHandler::StopSound() {
    // The sounds preference is not asked, so a sound begun before it was switched off can still be
    // stopped.
    if (ready("StopSound")) SoundsSource()->Stop();
}

void AudioHandler::StopSound(float fadeDuration) {
    if (ready("StopSound")) startRoutine(Fade(0, fadeDuration, true));
}

Routine AudioHandler::Fade(float target, float duration, bool stopAtEnd) {
    float from = SoundsSource() ? SoundsSource()->Volume() : 0.f;
    float elapsed = 0;
    while (elapsed < duration) {
        co_await nextFrame();
        elapsed += Time::deltaTime();
        // Fetched again after each wait, since the source may have been destroyed in between; the
        // fade then just ends.
        ISoundSource* s = SoundsSource();
        if (!s) co_return;
        // The last frame usually overshoots, for example 0.52 of 0.5 seconds, and the cap at 1
        // keeps the volume from passing the target.
        float k = duration > 0 ? std::min(1.f, elapsed / duration) : 1.f;
        s->SetVolume(from + (target - from) * k);
    }
    if (ISoundSource* s = SoundsSource()) {
        // Also covers a duration of zero or less, where the loop does not run at all.
        s->SetVolume(target);
        if (stopAtEnd) {
            s->Stop();
            // The volume returns to 1 after the stop because PlaySoundOneShotOnLoop does not set
            // it and would otherwise play silently.
            s->SetVolume(1);
        }
    }
}

// The first entry wins if a name appears twice. Null means that the name is absent or has no clip.
SoundClip AudioHandler::GetCommonAudioClip(CommonSound soundName) const {
    for (auto& p : commonSounds)
        if (p.name == soundName) return p.clip;
    return nullptr;
}

// These shortcuts take no arguments, so they can be registered below as operations; a missing clip
// ends in the warning from PlaySound.
void AudioHandler::PlayWrongSound() { PlaySound(GetCommonAudioClip(CommonSound::WrongFeedback)); }
void AudioHandler::PlayRightSound() { PlaySound(GetCommonAudioClip(CommonSound::RightFeedback)); }
void AudioHandler::PlayButtonClickSound() { PlaySound(GetCommonAudioClip(CommonSound::PlayButtonClick)); }
void AudioHandler::ButtonClickSound() { PlaySound(GetCommonAudioClip(CommonSound::ButtonClick)); }
void AudioHandler::PlayItemTapSound() { PlaySound(GetCommonAudioClip(CommonSound::ItemPick)); }

}  // namespace Plovik::Modules::AudioHandler

void PlayCommonAudio::awake() {
    // Without the flag no source is made here and PlaySound goes through the shared handler.
    if (!createNewSource) return;
    ISoundSource* s = nullptr;
    Component* owner = nullptr;
    // An installed factory takes precedence; otherwise an engine source is added and wrapped, with
    // adapter_ owning the wrapper.
    if (SoundSources::create) {
        s = SoundSources::create(object());
        // The factory returns only the interface, so the component behind it has to be found by a
        // cast, which gives null if the source is not a component.
        owner = dynamic_cast<Component*>(s);
    } else {
        auto* a = object().addComponent<AudioSource>();
        adapter_ = std::make_unique<EngineSoundSource>(a);
        s = adapter_.get();
        owner = a;
    }
    if (!s || !owner) return;
    // The source must stay silent until the button is pressed, and one press plays the clip once.
    s->SetPlayOnAwake(false);
    s->SetLoop(false);
    _audioSource = owner;
    own_ = s;
}

void PlayCommonAudio::PlaySound() {
    using Plovik::Modules::AudioHandler::AudioHandler;
    // The service only when one exists; none is made for a button.
    AudioHandler* service =
        AudioHandler::HasInstance() ? AudioHandler::Instance() : World::get().findFirst<AudioHandler>();
    if (createNewSource) {
        ISoundSource* own = OwnSource();
        // The clip table belongs to the handler, so a source of one's own is not enough to play.
        if (!own || !service) return;
        // A child who turned sounds off hears none, also from a button's own source.
        if (!PreferencesHandler::GetStatus(PrefsAttribute::SoundsStatus)) return;
        // Looked up on each press, so a changed commonSound takes effect without setting up the
        // source again.
        own->SetClip(service->GetCommonAudioClip(commonSound));
        own->Play();
        return;
    }
    log::info("played sound!");
    // No preference check is needed on this path because the handler's PlaySound makes it.
    if (service) service->PlaySound(service->GetCommonAudioClip(commonSound));
}

// Each number must equal the enumerator's value in CommonSound, so a new sound has to be entered
// here as well.
[[maybe_unused]] static const bool kCommonSoundEnum = registerEnum<CommonSound>({{"MainAppBgMusic", 0},
                                                                                 {"PlayButtonClick", 1},
                                                                                 {"ButtonClick", 2},
                                                                                 {"RightFeedback", 3},
                                                                                 {"WrongFeedback", 4},
                                                                                 {"ItemPick", 5},
                                                                                 {"InGameBGMusic", 6},
                                                                                 {"Error", 7},
                                                                                 {"CameraClick", 8},
                                                                                 {"PencilPick", 9},
                                                                                 {"ExtraButtonClick1", 10},
                                                                                 {"ExtraButtonClick2", 11},
                                                                                 {"Brush", 12},
                                                                                 {"Eraser", 13},
                                                                                 {"BucketFill", 14},
                                                                                 {"Spray", 15}});

using AudioPairs = Plovik::Modules::AudioHandler::AudioHandler::AudioPairs;
// clip is not registered: it is filled at run time, from audioClip in AudioHandler::start unless
// code has set it.
ENGINE_RECORD(AudioPairs, "AudioPairs") {
    t.field("name", &AudioPairs::name);
    t.field("audioClip", &AudioPairs::audioClip);
}

using PlovikAudioHandler = Plovik::Modules::AudioHandler::AudioHandler;
// Only methods without parameters are listed; those that take a clip or a duration are called from
// code.
static void describeAudioHandler(TypeBuilder<PlovikAudioHandler>& t) {
    t.field("commonSounds", &PlovikAudioHandler::commonSounds);
    t.op("PlayWrongSound", &PlovikAudioHandler::PlayWrongSound);
    t.op("PlayRightSound", &PlovikAudioHandler::PlayRightSound);
    t.op("PlayButtonClickSound", &PlovikAudioHandler::PlayButtonClickSound);
    t.op("ButtonClickSound", &PlovikAudioHandler::ButtonClickSound);
    t.op("PlayItemTapSound", &PlovikAudioHandler::PlayItemTapSound);
    t.op("PlayDefaultBgMusic", &PlovikAudioHandler::PlayDefaultBgMusic);
    t.op("PlayInGameBgMusic", &PlovikAudioHandler::PlayInGameBgMusic);
    t.op("PlayBgMusic", &PlovikAudioHandler::PlayBgMusic);
    t.op("PauseBgMusic", &PlovikAudioHandler::PauseBgMusic);
}
// Registers the type during static initialisation under a short and a full name; the bool exists
// only to run the call.
[[maybe_unused]] static const bool kAudioHandlerType =
    (registerComponentType<PlovikAudioHandler>("AudioHandler", "Plovik.Modules.AudioHandler.AudioHandler",
                                               &describeAudioHandler),
     true);

ENGINE_COMPONENT(PlayCommonAudio, "PlayCommonAudio") {
    t.field("commonSound", &PlayCommonAudio::commonSound);
    t.field("createNewSource", &PlayCommonAudio::createNewSource);
    // This is the entry a button calls, and it takes its sound from the commonSound field above.
    t.op("PlaySound", &PlayCommonAudio::PlaySound);
}
