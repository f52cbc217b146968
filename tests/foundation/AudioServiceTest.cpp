// The audio service under the music and sound switches, its sources and fades, and the shared
// sound component.
#include <algorithm>

#include "ServicesFixture.hpp"
#include "engine/audio/AudioBackend.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/platform/Preferences.hpp"
#include "foundation/PreferencesHandler.hpp"
#include "support/TempFolders.hpp"

using namespace engine;
using Plovik::PreferencesHandler;
using Plovik::PrefsAttribute;
using Plovik::Modules::AudioHandler::AudioHandler;

namespace {
// Sets up the service on two fake sources that record what they are asked to do as text, such as
// "play theme", "shot click v=1.00 p=1.00" or "stop". The raw pointers refer to components of the
// Services object and are not owned here.
class AudioService : public EngineTest {
  protected:
    std::unique_ptr<TempFolders> folders;
    Object* services = nullptr;
    AudioHandler* audio = nullptr;
    fake::Source* music = nullptr;
    fake::Source* sounds = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        // The temporary folders must be in place before the preferences are reloaded, so each test
        // starts with its own store and not with switches saved by another.
        folders = std::make_unique<TempFolders>("audio_service");
        Preferences::reload();
        services = Object::create("Services");
        music = services->addComponent<fake::Source>();
        sounds = services->addComponent<fake::Source>();
        // The two sources are added before the service, and their order decides which becomes
        // music and which sounds. The service picks them up in the first frame, so the clips are
        // set before it and the tests start after it.
        audio = services->addComponent<AudioHandler>();
        audio->commonSounds = {{CommonSound::MainAppBgMusic, {}, fake::clip("theme")},
                               {CommonSound::ButtonClick, {}, fake::clip("click")},
                               {CommonSound::ItemPick, {}, fake::clip("pick")}};
        frames(1);
    }
    void TearDown() override {
        folders.reset();
        EngineTest::TearDown();
    }
};
}  // namespace

// The first source on the object becomes the music source at 0.85 volume and the second becomes
// the sounds source at full volume.
TEST_F(AudioService, SetUpTakesTheFirstTwoSources) {
    EXPECT_EQ(audio->MusicSource(), music);
    EXPECT_EQ(audio->SoundsSource(), sounds);
    EXPECT_FLOAT_EQ(music->volume, 0.85f);
    EXPECT_FLOAT_EQ(sounds->volume, 1.f);
}

TEST_F(AudioService, TheSoundSwitchSilencesEveryPlayAndPersists) {
    auto click = audio->GetCommonAudioClip(CommonSound::ButtonClick);
    struct Play {
        const char* name;
        std::function<void()> run;
    };
    // Lists the ways to start a sound, so the switch is tested on all of them in both positions. A
    // new play method on the service should be added here.
    const Play plays[] = {
        {"PlaySound", [&] { audio->PlaySound(click); }},
        {"PlaySound fade", [&] { audio->PlaySound(click, 0.5f); }},
        {"PlaySoundWithVariation", [&] { audio->PlaySoundWithVariation(click); }},
        {"PlaySoundOneShotOnLoop", [&] { audio->PlaySoundOneShotOnLoop(click); }},
    };
    PreferencesHandler::SetPrefValue(PrefsAttribute::SoundsStatus, false);
    // Reading the store again proves that the loop below sees the saved switch and not just a
    // value held in memory.
    Preferences::reload();  // the switch was saved
    for (auto& p : plays) {
        p.run();
        EXPECT_TRUE(sounds->plays.empty()) << p.name;
    }
    PreferencesHandler::SetPrefValue(PrefsAttribute::SoundsStatus, true);
    for (auto& p : plays) {
        sounds->plays.clear();
        // The loop variant skips its play while the source is busy, so the flag is cleared before
        // each run. Otherwise an earlier play in the list could make it count zero.
        sounds->playing = false;
        p.run();
        EXPECT_EQ(sounds->plays.size(), 1u) << p.name;
    }
    EXPECT_EQ(Preferences::getInt("sounds"), 1);
}

// With the switch off, the theme is assigned but not started, and the stored value is 0. That is
// why PlayBgMusic can start it later without being given a clip.
TEST_F(AudioService, TheMusicSwitchAssignsWithoutPlayingAndPlaysLater) {
    PreferencesHandler::SetPrefValue(PrefsAttribute::MusicStatus, false);
    audio->PlayDefaultBgMusic();
    EXPECT_EQ(fake::nameOf(music->Clip()), "theme");
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(Preferences::getInt("music"), 0);
    PreferencesHandler::SetPrefValue(PrefsAttribute::MusicStatus, true);
    audio->PlayBgMusic();
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(music->plays.back(), "play theme");
    // Applied live: switching off then changing the clip pauses it.
    PreferencesHandler::SetPrefValue(PrefsAttribute::MusicStatus, false);
    audio->ChangeBgMusic(fake::clip("other"));
    EXPECT_FALSE(music->IsPlaying());
}

TEST_F(AudioService, VolumeAndPitchOfPlays) {
    auto click = audio->GetCommonAudioClip(CommonSound::ButtonClick);
    // A fixed seed gives the same 200 draws in each run, so the spread checks below cannot fail by
    // chance.
    Random::setSeed(7);
    // The minimums start above the allowed ranges and the maximums below them, so the first play
    // replaces all four.
    float minVolume = 2, maxVolume = 0, minPitch = 2, maxPitch = 0;
    for (int i = 0; i < 200; ++i) {
        audio->PlaySoundWithVariation(click);
        EXPECT_GE(sounds->volume, 0.65f);
        EXPECT_LE(sounds->volume, 1.f);
        EXPECT_GE(sounds->pitch, 0.65f);
        EXPECT_LE(sounds->pitch, 1.35f);
        minVolume = std::min(minVolume, sounds->volume), maxVolume = std::max(maxVolume, sounds->volume);
        minPitch = std::min(minPitch, sounds->pitch), maxPitch = std::max(maxPitch, sounds->pitch);
    }
    // The plays vary across most of each range, on both sides of the pitch's middle.
    EXPECT_GT(maxVolume - minVolume, 0.25f);
    EXPECT_LT(minPitch, 0.9f);
    EXPECT_GT(maxPitch, 1.1f);
    audio->PlaySound(click);
    // A plain play after the varied ones has to put volume and pitch back to 1, or the last random
    // values would leak into it.
    EXPECT_EQ(sounds->plays.back(), "shot click v=1.00 p=1.00");
    // With the source marked as busy, the loop variant must drop the request and not lay a second
    // sound over the first.
    sounds->playing = true;
    sounds->plays.clear();
    audio->PlaySoundOneShotOnLoop(click);
    EXPECT_TRUE(sounds->plays.empty());
}

// Halfway through the 0.5-second fade the volume is near 0.5. The second sound starts at that
// point, and 0.3 seconds later, at 0.55 in all, the fade has ended and stopped it. The last record
// is therefore "stop", and the volume is back at 1 for the next play.
TEST_F(AudioService, AFadeOutStopsTheSourceAndCutsASoundStartedMeanwhile) {
    auto click = audio->GetCommonAudioClip(CommonSound::ButtonClick);
    audio->PlaySound(click);
    audio->StopSound(0.5f);
    seconds(0.25);
    EXPECT_NEAR(sounds->volume, 0.5f, 0.05f);
    audio->PlaySound(click);  // resets the volume, but the running fade keeps driving it down
    seconds(0.3);
    EXPECT_EQ(sounds->plays.back(), "stop");
    EXPECT_FLOAT_EQ(sounds->volume, 1.f);
}

// The shot is recorded at volume 0, so the sound starts silent. Over the one-second fade it
// reaches about 0.5 at half time, and after 1.1 seconds in total it stands at exactly 1.
TEST_F(AudioService, AFadeInRisesToFullVolume) {
    audio->PlaySound(audio->GetCommonAudioClip(CommonSound::ItemPick), 1.f);
    EXPECT_EQ(sounds->plays.back(), "shot pick v=0.00 p=1.00");
    seconds(0.5);
    EXPECT_NEAR(sounds->volume, 0.5f, 0.05f);
    seconds(0.6);
    EXPECT_FLOAT_EQ(sounds->volume, 1.f);
}

// Two states in which the service has no usable sources: before its first frame, and on an object
// with one source where it needs two. Calls made then log or do nothing, and they leave the one
// source untouched.
TEST_F(AudioService, CallsBeforeTheFirstFrameOrWithOneSourceDoNothing) {
    log::Capture cap;
    auto* early = Object::create("Early")->addComponent<AudioHandler>();
    early->PlaySound(fake::clip("x"));
    EXPECT_TRUE(cap.contains(LogLevel::Error, "before its first frame"));
    auto* lone = Object::create("Lone");
    auto* only = lone->addComponent<fake::Source>();
    auto* one = lone->addComponent<AudioHandler>();
    frames(1);
    EXPECT_TRUE(cap.contains(LogLevel::Error, "needs two audio sources"));
    one->PlaySound(fake::clip("x"));
    one->PlayDefaultBgMusic();
    EXPECT_TRUE(only->plays.empty());
}

TEST_F(AudioService, TheSharedSoundComponentRespectsTheSwitchOnItsOwnSourceToo) {
    // The factory is a shared static that decides what kind of source the component creates, so it
    // is cleared at the end of the test. An ASSERT between the two would return early and leave it
    // set, which is why the checks here are EXPECTs.
    SoundSources::create = [](Object& o) -> ISoundSource* { return o.addComponent<fake::Source>(); };
    auto* button = Object::create("Button");
    auto* common = button->addComponent<PlayCommonAudio>();
    common->commonSound = CommonSound::ButtonClick;
    common->createNewSource = true;
    common->awake();  // the field is set after creation here; scene data sets it before
    // The source made by awake() is the last one on the button.
    auto* own = button->getComponents<fake::Source>().back();
    EXPECT_FALSE(own->playOnAwake);
    common->PlaySound();
    // A source of its own gets the clip as a normal play, recorded as "play click", while the
    // service's shared source below gets a "shot".
    EXPECT_EQ(own->plays, (std::vector<std::string>{"play click"}));
    PreferencesHandler::SetPrefValue(PrefsAttribute::SoundsStatus, false);
    common->PlaySound();
    EXPECT_EQ(own->plays.size(), 1u);
    // Without its own source it plays through the service's sounds source.
    PreferencesHandler::SetPrefValue(PrefsAttribute::SoundsStatus, true);
    auto* shared = Object::create("Other")->addComponent<PlayCommonAudio>();
    shared->commonSound = CommonSound::ItemPick;
    shared->PlaySound();
    EXPECT_EQ(sounds->plays.back(), "shot pick v=1.00 p=1.00");
    SoundSources::create = nullptr;
}

namespace {
// The service on the engine's audio sources, checked through the null backend's record.
class EngineAudio : public EngineTest {
  protected:
    std::unique_ptr<TempFolders> folders;
    AudioHandler* audio = nullptr;
    SoundClip click, theme;
    void SetUp() override {
        EngineTest::SetUp();
        folders = std::make_unique<TempFolders>("engine_audio");
        Preferences::reload();
        // The null backend's event list is shared across tests, so it is emptied before this one
        // begins to count.
        audio::null::clearEvents();
        auto* o = Object::create("Services");
        o->addComponent<AudioSource>();
        o->addComponent<AudioSource>();
        audio = o->addComponent<AudioHandler>();
        // 4800 samples at 48000 per second make a clip of a tenth of a second.
        std::vector<float> samples(4800, 0.1f);
        click = AudioClip::fromSamples(samples, 1, 48000, "click");
        theme = AudioClip::fromSamples(samples, 1, 48000, "theme");
        audio->commonSounds = {{CommonSound::MainAppBgMusic, {}, theme},
                               {CommonSound::ButtonClick, {}, click}};
        frames(1);
    }
    void TearDown() override {
        folders.reset();
        EngineTest::TearDown();
    }
    // Counts play events for a clip since SetUp, so results add up over a test. When a volume
    // pointer is given it receives the volume of the last match, and it is left as it was if there
    // is none.
    static int plays(const std::string& clip, float* volume = nullptr) {
        int n = 0;
        for (auto& e : audio::null::events())
            if (e.kind == audio::AudioEvent::Kind::Play && e.clip == clip) {
                ++n;
                if (volume) *volume = e.volume;
            }
        return n;
    }
};
}  // namespace

TEST_F(EngineAudio, SwitchesApplyLiveToTheEngineSources) {
    // Without this check a service that failed to find its sources would ignore the calls below,
    // and the failures would point at the switches.
    ASSERT_TRUE(audio->IsReady());
    audio->ButtonClickSound();
    frames(1);
    EXPECT_EQ(plays("click"), 1);
    PreferencesHandler::SetPrefValue(PrefsAttribute::SoundsStatus, false);
    audio->ButtonClickSound();
    frames(1);
    // The count covers the whole test, so a second 1 means that the click made with the switch off
    // added nothing.
    EXPECT_EQ(plays("click"), 1);

    PreferencesHandler::SetPrefValue(PrefsAttribute::MusicStatus, false);
    audio->PlayDefaultBgMusic();
    frames(1);
    EXPECT_EQ(plays("theme"), 0);
    PreferencesHandler::SetPrefValue(PrefsAttribute::MusicStatus, true);
    // The clip was assigned while the switch was off, so this starts the theme for the first time,
    // at the music source's volume of 0.85.
    audio->PlayBgMusic();
    frames(1);
    float volume = 0;
    EXPECT_EQ(plays("theme", &volume), 1);
    EXPECT_NEAR(volume, 0.85f, 1e-3f);
}
