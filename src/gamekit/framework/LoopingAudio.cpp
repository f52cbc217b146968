/*
 * Plays a looping clip with a fade in, or at once with random volume and pitch, and fades it out
 * on stop. The methods share one audio source, created on first use. StopSound halts it only when
 * its fade completes, so the play methods first kill running tweens; otherwise an earlier fade-out
 * could silence the new sound.
 */
#include "gamekit/framework/LoopingAudio.hpp"

#include "engine/audio/AudioTweens.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "foundation/PreferencesHandler.hpp"
#include "gamekit/framework/FrameworkServices.hpp"

using namespace engine;
using Plovik::PreferencesHandler;
using Plovik::PrefsAttribute;

AudioSource* LoopingAudio::AudioSource() {
    // A source already bound in scene data is used as it is; loop, clip and playOnAwake are set
    // only on one created here.
    if (!audioSource) {
        engine::AudioSource* s = object().addComponent<engine::AudioSource>();
        s->setLoop(true);
        s->playOnAwake = false;
        s->setClip(audioClip.asset);
        audioSource = s;
    }
    return audioSource.get();
}

void LoopingAudio::PlaySound() {
    engine::AudioSource* s = AudioSource();
    tween::kill(AnyRef(s));
    if (!PreferencesHandler::GetStatus(PrefsAttribute::SoundsStatus)) return;
    s->setVolume(0.f);
    s->setPitch(1.f);
    s->play();
    tween::fade(*s, PLAY_VOLUME, FADE_SECONDS);
}

void LoopingAudio::PlaySoundWithVariation() {
    engine::AudioSource* s = AudioSource();
    tween::kill(AnyRef(s));
    if (!PreferencesHandler::GetStatus(PrefsAttribute::SoundsStatus)) return;
    // Volume varies only downwards, pitch both ways: a multiplier of 0.1 would give 0.9 to 1 and
    // 0.9 to 1.1.
    s->setVolume(Random::range(1.f - AudioVariationMultiplier, 1.f));
    s->setPitch(Random::range(1.f - AudioVariationMultiplier, 1.f + AudioVariationMultiplier));
    s->play();
}

void LoopingAudio::StopSound() {
    engine::AudioSource* s = AudioSource();
    // The source may be destroyed during the fade, so the callback checks a Ref.
    Ref<engine::AudioSource> ref(s);
    tween::fade(*s, 0.f, FADE_SECONDS).onComplete([ref] {
        if (engine::AudioSource* a = ref.get()) a->stop();
    });
}

void LoopingAudio::ChangeClip(std::shared_ptr<AudioClip> clip) { AudioSource()->setClip(std::move(clip)); }

ENGINE_COMPONENT(LoopingAudio, "LoopingAudio") {
    t.field("audioSource", &LoopingAudio::audioSource);
    t.field("audioClip", &LoopingAudio::audioClip);
    t.op("PlaySound", &LoopingAudio::PlaySound);
    t.op("PlaySoundWithVariation", &LoopingAudio::PlaySoundWithVariation);
    t.op("StopSound", &LoopingAudio::StopSound);
    t.opFn("ChangeClip", ArgKind::Dynamic, [](LoopingAudio& l, const OpArg& a) {
        l.ChangeClip(std::static_pointer_cast<AudioClip>(a.asset));
    });
    // Must directly follow the ChangeClip registration, because it alters the last registered
    // operation.
    gamekit::SetLastOpAssetType(typeid(LoopingAudio), typeid(AudioClip));
}
