/*
 * Checks WAV decoding and the playback of audio sources through the mixer. The decoding tests
 * build WAV files byte by byte in memory and compare frame counts and sample values. The playback
 * tests use the null backend, advance time by running frames, and then read the recorded events or
 * the last mixed sample. Capture must be switched on before a test reads the mixed level. One test
 * switches to the SDL device instead, where real time and not frames moves playback on.
 */
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/anim/Tweens.hpp"
#include "engine/audio/AudioBackend.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioTweens.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
using audio::AudioEvent;

namespace {

// WAV numbers are little-endian, so the low byte goes first: 0x1234 is stored as 34 12.
void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(v & 0xff);
    b.push_back(v >> 8);
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff);
}

// A WAV file; dataBytes are written as given, declaredData overrides the data chunk size (truncation).
std::vector<uint8_t> wav(int encoding, int channels, int rate, int bits,
                         const std::vector<uint8_t>& dataBytes, int64_t declaredData = -1,
                         bool withJunk = false) {
    std::vector<uint8_t> b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size stays 0. The good files built here must decode all the same, so the decoder
    // cannot depend on this field.
    put32(b, 0);
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    if (withJunk) {
        b.insert(b.end(), {'J', 'U', 'N', 'K'});
        put32(b, 3);
        // The chunk declares 3 bytes but takes up 4, since RIFF chunks are aligned to even
        // offsets. A reader that skips only 3 would look for "fmt " one byte too early.
        b.insert(b.end(), {1, 2, 3, 0});  // odd size, padded
    }
    b.insert(b.end(), {'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, static_cast<uint16_t>(encoding));
    put16(b, static_cast<uint16_t>(channels));
    put32(b, static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame below. For 16-bit stereo at 48000 Hz these are 192000
    // and 4.
    put32(b, static_cast<uint32_t>(rate * channels * bits / 8));
    put16(b, static_cast<uint16_t>(channels * bits / 8));
    put16(b, static_cast<uint16_t>(bits));
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    // A negative declaredData means the real size. Any other value, 0 included, is written as the
    // declared size, whatever bytes follow.
    put32(b,
          static_cast<uint32_t>(declaredData >= 0 ? declaredData : static_cast<int64_t>(dataBytes.size())));
    b.insert(b.end(), dataBytes.begin(), dataBytes.end());
    return b;
}

// Every sample has the same value, so the mixed level shows the gains applied and does not depend
// on the playback position. Generating at the mix rate avoids resampling.
std::shared_ptr<AudioClip> constantClip(float value, float seconds, const char* name) {
    std::vector<float> s(static_cast<size_t>(seconds * audio::kMixRate), value);
    return AudioClip::fromSamples(s, 1, audio::kMixRate, name);
}

class AudioTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        audio::setBackend(audio::Backend::Null);
        // Cleared after the backend switch, so the counts in a test begin at zero and exclude
        // events from earlier tests.
        audio::null::clearEvents();
    }
    AudioSource* source(const char* name = "speaker") {
        auto* o = Object::create(name);
        return o->addComponent<AudioSource>();
    }
    // Counts recorded events of one kind; an empty clip name matches every clip.
    static int count(AudioEvent::Kind k, const std::string& clip = {}) {
        int n = 0;
        for (auto& e : audio::null::events())
            if (e.kind == k && (clip.empty() || e.clip == clip)) ++n;
        return n;
    }
    // Left-channel level of the last mixed frame.
    static float level() {
        // Captured samples are interleaved left and right, so the left sample of the last frame is
        // second from the end. With no full frame captured the level is 0.
        auto& c = audio::null::captured();
        return c.size() >= 2 ? c[c.size() - 2] : 0.f;
    }
};

}  // namespace

TEST(WavDecode, FormatsTable) {
    struct Case {
        const char* what;
        int encoding, channels, rate, bits;
        std::vector<uint8_t> data;
        int64_t frames;  // at the mix rate
        float firstLeft;
    };
    // The float bits are copied into an integer and written out byte by byte, which gives
    // little-endian data on any host.
    std::vector<uint8_t> f32;
    for (float v : {0.25f, -0.5f}) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        put32(f32, u);
    }
    // Expected values follow from the sample width. 8-bit samples are centred on 128, so 255 gives
    // 127/128 and 192 gives 64/128 = 0.5. In 16 bits 0x4000 is 16384/32768 = 0.5, and in 24 bits
    // 0x400000 is again half of full scale. The last case has 4 frames at 24000 Hz, which become 8
    // at the mix rate.
    const Case cases[] = {
        {"8-bit mono 48k", 1, 1, 48000, 8, {255, 0, 128, 128}, 4, 127.f / 128.f},
        {"16-bit stereo 48k", 1, 2, 48000, 16, {0x00, 0x40, 0x00, 0xC0, 0, 0, 0, 0}, 2, 0.5f},
        {"24-bit mono 48k", 1, 1, 48000, 24, {0, 0, 0x40, 0, 0, 0xC0}, 2, 0.5f},
        {"float stereo 48k", 3, 2, 48000, 32, f32, 1, 0.25f},
        {"8-bit mono 24k doubles", 1, 1, 24000, 8, {192, 192, 192, 192}, 8, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = wav(c.encoding, c.channels, c.rate, c.bits, c.data);
        auto clip = AudioClip::fromWavBytes(bytes.data(), bytes.size(), c.what);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->frames(), c.frames);
        EXPECT_NEAR(clip->samples()[0], c.firstLeft, 1e-4f);
        EXPECT_EQ(clip->sourceRate(), c.rate);
    }
}

TEST(WavDecode, ResamplesAnyRateToTheMixRate) {
    std::vector<uint8_t> data(22050 * 2, 0);  // one second of 16-bit mono silence at 22050 Hz
    // The extra JUNK chunk also makes the decoder step over an unknown chunk before it finds the
    // format.
    auto bytes = wav(1, 1, 22050, 16, data, -1, true);
    auto clip = AudioClip::fromWavBytes(bytes.data(), bytes.size(), "rate");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 1.f, 1e-3f);
    // Clips hold two samples per frame even when the source is mono.
    EXPECT_EQ(clip->samples().size(), static_cast<size_t>(clip->frames()) * 2);
}

TEST(WavDecode, TruncatedKeepsWholeFramesAndBadFilesFail) {
    log::Capture cap;
    // Data chunk claims 1000 bytes, 7 are there: three whole 16-bit stereo... mono frames.
    auto truncated = wav(1, 1, 48000, 16, {0, 0x40, 0, 0x40, 0, 0x40, 0}, 1000);
    auto clip = AudioClip::fromWavBytes(truncated.data(), truncated.size(), "short");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frames(), 3);
    EXPECT_TRUE(cap.contains(LogLevel::Warning, "short"));

    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> noData = wav(1, 1, 48000, 16, {});
    // With no samples in the file, the last 8 bytes are exactly the chunk's id and size, so the
    // file ends after the format chunk.
    noData.resize(noData.size() - 8);  // drop the data chunk header
    const Bad bad[] = {
        {"garbage", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"empty", {}},
        {"header only", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"no data chunk", noData},
        {"12-bit", wav(1, 1, 48000, 12, {0, 0, 0})},
        {"adpcm", wav(2, 1, 48000, 4, {0, 0})},
        {"zero channels", wav(1, 0, 48000, 16, {0, 0})},
    };
    for (const Bad& b : bad) {
        // Without this, an error logged for an earlier case would stay in the capture while the
        // next one is checked.
        cap.clear();
        EXPECT_EQ(AudioClip::fromWavBytes(b.bytes.data(), b.bytes.size(), b.what), nullptr) << b.what;
        EXPECT_TRUE(cap.contains(LogLevel::Error, b.what)) << b.what;
    }
    EXPECT_EQ(AudioClip::loadWavFile("/nonexistent/x.wav"), nullptr);
}

TEST_F(AudioTest, OneShotsOverlapAndCountAsPlaying) {
    audio::null::setCapture(true);
    auto* s = source();
    auto hit = constantClip(0.25f, 0.2f, "hit");
    s->playOneShot(hit);
    frames(3);
    EXPECT_NEAR(level(), 0.25f, 1e-5f);
    s->playOneShot(hit, 0.5f);
    EXPECT_TRUE(s->isPlaying());
    frames(1);
    EXPECT_NEAR(level(), 0.25f + 0.125f, 1e-5f);  // both heard at once
    EXPECT_EQ(count(AudioEvent::Kind::Play, "hit"), 2);
    // Frames are 1/60 s here, so 12 of them last 0.2 s. The first hit started three frames earlier
    // and has ended by then too.
    frames(12);  // 0.2 s after the second started
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(count(AudioEvent::Kind::End, "hit"), 2);
    EXPECT_EQ(level(), 0.f);
}

TEST_F(AudioTest, LiveVolumeAndPitchApplyToPlayingVoices) {
    audio::null::setCapture(true);
    auto* s = source();
    s->playOneShot(constantClip(0.5f, 1, "tone"));
    s->playOneShot(constantClip(0.5f, 1, "tone"));
    frames(2);
    // Two voices at 0.5 add up to 1. The source volume scales both, which gives the 0.5 and 0.25
    // expected below.
    EXPECT_NEAR(level(), 1.f, 1e-5f);
    s->setVolume(0.5f);
    frames(1);
    EXPECT_NEAR(level(), 0.5f, 1e-5f);
    // Field writes reach the mixer too (scene data, tweens through the field).
    s->volume = 0.25f;
    frames(1);
    EXPECT_NEAR(level(), 0.25f, 1e-5f);
    // Pitch 2 plays the rest of the one-second clips twice as fast.
    s->setPitch(2);
    // Four frames at normal speed used about 0.067 s, leaving 0.933 s of each clip. At pitch 2
    // that takes about 0.467 s, so the voices are still heard after 0.4 s and gone after 0.5 s.
    seconds(0.4);
    EXPECT_TRUE(s->isPlaying());
    seconds(0.1);
    EXPECT_FALSE(s->isPlaying());
    bool sawPitch = false;
    for (auto& e : audio::null::events())
        sawPitch = sawPitch || (e.kind == AudioEvent::Kind::Pitch && e.pitch == 2);
    EXPECT_TRUE(sawPitch);
}

TEST_F(AudioTest, PlayRestartsClipStopEndsEverything) {
    auto* s = source();
    s->setClip(constantClip(0.1f, 2, "music"));
    s->setLoop(true);
    s->play();
    s->playOneShot(constantClip(0.1f, 2, "fx"));
    seconds(0.5);
    EXPECT_NEAR(s->time(), 0.5f, 0.02f);
    s->pause();
    EXPECT_FALSE(s->isPlaying());
    // Half a second passes while paused. If the position had moved on, time() would be near 1
    // after the resume instead of near 0.5.
    seconds(0.5);
    s->unpause();
    frames(1);
    EXPECT_NEAR(s->time(), 0.5f, 0.03f);  // the position was kept
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    // One Stop for the clip started by play() and one for the one-shot, so stop() ends both kinds
    // of voice.
    EXPECT_EQ(count(AudioEvent::Kind::Stop), 2);
    s->play();
    EXPECT_TRUE(s->isPlaying());
    // Longer than the 2 s clip, so without the loop flag the source would have fallen silent.
    seconds(2.5);
    EXPECT_TRUE(s->isPlaying());  // looping
}

TEST_F(AudioTest, StopsOnDisableDeactivationAndDestroy) {
    struct Case {
        const char* what;
        void (*act)(AudioSource*);
    };
    const Case cases[] = {
        {"disabled", [](AudioSource* s) { s->setEnabled(false); }},
        {"deactivated", [](AudioSource* s) { s->object().setActive(false); }},
        {"destroyed", [](AudioSource* s) { destroy(&s->object()); }},
    };
    for (const Case& c : cases) {
        auto* s = source(c.what);
        s->setClip(constantClip(0.1f, 5, "long"));
        s->play();
        frames(2);
        // Events pile up across the cases, so each one compares against the count taken just
        // before its own action.
        int stops = count(AudioEvent::Kind::Stop);
        c.act(s);
        // The count is read a frame later, so the stop may come within the call or during that
        // frame.
        frames(1);
        EXPECT_EQ(count(AudioEvent::Kind::Stop), stops + 1) << c.what;
    }
    EXPECT_EQ(audio::Mixer::get().liveVoices(), 0);

    auto* off = source("off");
    off->setClip(constantClip(0.1f, 1, "quiet"));
    // On a disabled source both play() and playOneShot() must start nothing.
    off->setEnabled(false);
    off->play();
    off->playOneShot(off->clip());
    EXPECT_FALSE(off->isPlaying());
}

TEST_F(AudioTest, PlayOnAwakeAndRegisteredOps) {
    auto* o = Object::create("s");
    // The object stays inactive while the component is added and set up. Activation then finds
    // playOnAwake and the clip already in place and starts playback.
    o->setActive(false);
    auto* s = o->addComponent<AudioSource>();
    s->playOnAwake = true;
    s->setClip(constantClip(0.1f, 1, "auto"));
    o->setActive(true);
    EXPECT_TRUE(s->isPlaying());
    OpArg none;
    // Stops the source by type and operation name through the registry, without calling the
    // component directly.
    EXPECT_TRUE(TypeRegistry::get().invoke(*o, "AudioSource", "Stop", none));
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, FadesAreVolumeTweensAndASecondRunsAlongside) {
    auto* s = source();
    s->setClip(constantClip(0.1f, 5, "music"));
    s->play();
    tween::fade(*s, 0, 1).setEase(Ease::Linear);
    // 30 frames are half of the one-second fade from 1 to 0, so the volume is 0.5.
    frames(30);
    EXPECT_NEAR(s->volume, 0.5f, 0.02f);
    // The second fade (created later) writes last; both keep running.
    tween::fade(*s, 1, 0.5f).setEase(Ease::Linear);
    // The second fade runs from 0.5 to 1 in half a second, so after 15 frames it is halfway, at
    // 0.75. The first fade alone would be at 0.25 by now.
    frames(15);
    EXPECT_NEAR(s->volume, 0.75f, 0.03f);
    EXPECT_EQ(tween::tweensOf(AnyRef(s)).size(), 2u);
    seconds(1);
    // Both fades are due to end at about the same time with opposite targets. The later one writes
    // last, so the volume settles at 1.
    EXPECT_EQ(s->volume, 1.f);
    // The fades act on the source's own volume and leave the volume of its bus alone.
    EXPECT_NEAR(audio::Mixer::get().busVolume(s->bus()), 1.f, 1e-6f);
}

TEST_F(AudioTest, ListenerVolumeScalesEverything) {
    audio::null::setCapture(true);
    auto* s = source();
    s->playOneShot(constantClip(0.5f, 1, "tone"));
    AudioListener::setVolume(0.5f);
    frames(1);
    // Clip level 0.5 times listener volume 0.5 gives 0.25.
    EXPECT_NEAR(level(), 0.25f, 1e-5f);
}

TEST_F(AudioTest, SdlDeviceRendersOnItsOwnThread) {
    // SDL's dummy driver runs the callback thread without sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // setBackend() returns the backend really in use, so any other value means that SDL could not
    // be started and the test is skipped.
    if (audio::setBackend(audio::Backend::Sdl) != audio::Backend::Sdl) GTEST_SKIP() << "no SDL audio here";
    auto* s = source();
    s->playOneShot(constantClip(0.2f, 0.05f, "blip"));
    EXPECT_TRUE(s->isPlaying());
    // Polls for at least a second before giving up on a 0.05 s clip. No frames are run, so only
    // the device thread can finish the voice.
    for (int i = 0; i < 100 && s->isPlaying(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(s->isPlaying());  // the device thread played it through
    EXPECT_EQ(audio::setBackend(audio::Backend::Null), audio::Backend::Null);
}
