// The video player on the generated videos: preparing, frames on the virtual clock, speed, seeks,
// looping, stopping, and every file it must refuse.
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/platform/VideoPlayer.hpp"
#include "support/EngineTest.hpp"
#include "support/TempFolders.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// Gives each test fresh folders holding two copied clips, and gathers the events of the players it
// makes. The counters add up over several make() calls, so a test that needs a new count clears
// them itself.
class Video : public EngineTest {
  protected:
    std::unique_ptr<TempFolders> folders;
    // The player of the latest make() call; an earlier one is no longer reachable from here.
    VideoPlayer* player = nullptr;
    int prepared = 0, ends = 0;
    std::vector<std::string> errors;
    void SetUp() override {
        EngineTest::SetUp();
        folders = std::make_unique<TempFolders>("video");
        for (const char* name : {"Splash.mp4", "Intro.mp4"})
            fs::copy_file(fs::path(ENGINE_TEST_CONTENT_DIR) / "streaming" / name,
                          folders->content / "streaming" / name);
    }
    void TearDown() override {
        // The base teardown goes first, so the clips are still on disk while the engine lets go of
        // its players.
        EngineTest::TearDown();
        folders.reset();
    }
    // The listeners are added before the caller can call Play or Prepare, so an error raised at
    // once is still counted.
    VideoPlayer* make(const std::string& url, bool loop = false) {
        player = Object::create("Player")->addComponent<VideoPlayer>();
        player->url = url;
        player->isLooping = loop;
        player->prepareCompleted.add([this](VideoPlayer*) { ++prepared; });
        player->loopPointReached.add([this](VideoPlayer*) { ++ends; });
        player->errorReceived.add([this](VideoPlayer*, const std::string& m) { errors.push_back(m); });
        return player;
    }
    // Steps the clock by whole frames of 1/100 s so times land on the video's 25 fps grid.
    void playFor(double s) { world().stepSeconds(s, 100.0); }
    // Binary mode keeps the bytes exactly as given, which the cut-off video needs.
    void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(folders->content / "streaming" / name, std::ios::binary) << bytes;
    }
};
}  // namespace

TEST_F(Video, PreparingOpensTheFileAndReportsNextFrame) {
    make("Splash.mp4")->Prepare();
    // The file is open as soon as Prepare returns, but the event waits for the next frame step.
    EXPECT_TRUE(player->isPrepared());
    EXPECT_EQ(prepared, 0) << "never inside the call";
    frames(1);
    EXPECT_EQ(prepared, 1);
    EXPECT_NEAR(player->length(), 2.5, 0.05);
    EXPECT_EQ(player->width(), 640);
    EXPECT_EQ(player->frame(), 0);
}

TEST_F(Video, FramesFollowTheClockAndSpeedZeroHoldsTheFrame) {
    make("Splash.mp4")->Play();
    frames(1);
    playFor(1.0);
    // One second at 25 fps is frame 25. The tolerance of one covers the frame stepped before
    // playFor.
    EXPECT_NEAR(static_cast<double>(player->frame()), 25, 1);
    player->setPlaybackSpeed(0);
    const int64_t held = player->frame();
    playFor(0.5);
    EXPECT_EQ(player->frame(), held);
    player->setPlaybackSpeed(1);
    playFor(0.5);
    // Only the time at speed 1 counts: 1.0 + 0.5 s gives 37.5, so frame 37. The half second at
    // speed 0 adds nothing.
    EXPECT_NEAR(static_cast<double>(player->frame()), 37, 1);
}

TEST_F(Video, ASeekShowsTheFrameOfThatTime) {
    make("Intro.mp4")->Prepare();
    player->setTime(1.6);
    // A seek takes effect without a clock step, and the frame number rounds down: 1.6 x 25 = 40,
    // while 0.5 x 25 = 12.5 gives 12.
    EXPECT_EQ(player->frame(), 40);
    player->setTime(0.5);
    EXPECT_EQ(player->frame(), 12);
}

TEST_F(Video, TheEndIsReportedOnceOrAtEveryWrapWhenLooping) {
    make("Splash.mp4")->Play();
    playFor(4.0);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player->isPlaying());
    // Running the fixture's cycle again gives the looping half its own world and folders. SetUp
    // leaves the counters alone, so ends is reset by hand.
    TearDown();
    SetUp();
    ends = 0;
    make("Splash.mp4", true)->Play();
    // A clip of about 2.5 s wraps near 2.5 and 5.0 s; the extra 0.2 s leaves room for a length
    // slightly above 2.5.
    playFor(5.2);
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(Video, DisablingStopsAndAnInactivePlayerOnlyPrepares) {
    make("Splash.mp4")->Play();
    playFor(0.5);
    player->setEnabled(false);
    EXPECT_FALSE(player->isPlaying());
    Object* hidden = Object::create("Hidden");
    hidden->setActive(false);
    auto* p = hidden->addComponent<VideoPlayer>();
    p->url = "Splash.mp4";
    // Play on an inactive object still opens the file but does not start it.
    p->Play();
    EXPECT_TRUE(p->isPrepared());
    EXPECT_FALSE(p->isPlaying());
}

TEST_F(Video, FilesThatCannotPlayGiveTheErrorEventNamingThem) {
    std::ifstream in(folders->content / "streaming/Splash.mp4", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    writeFile("Truncated.mp4", bytes.substr(0, 2000));
    writeFile("Text.mp4", "hello, this is not a video\n");
    writeFile("Empty.mp4", "");
    // This text and the next are list formats that point to a further file. The .mp4 name must not
    // get them opened.
    writeFile("Playlist.mp4",
              "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nfile:///etc/hostname\n#EXT-X-ENDLIST\n");
    writeFile("Concat.mp4", "ffconcat version 1.0\nfile '/etc/hostname'\n");
    fs::create_directories(folders->root / "outside");
    fs::copy_file(folders->content / "streaming/Splash.mp4", folders->root / "outside/Splash.mp4");
    const std::string outside = (folders->root / "outside/Splash.mp4").string();
    // The last four lead out of the streaming folder: by a parent step, an absolute path, a file
    // URL and a network address. The first three of these reach a copy of a clip that plays
    // elsewhere, so it is the location that is refused, not the content.
    for (const std::string& url :
         {std::string("Missing.mp4"), std::string("Truncated.mp4"), std::string("Text.mp4"),
          std::string("Empty.mp4"), std::string("Playlist.mp4"), std::string("Concat.mp4"),
          std::string("../outside/Splash.mp4"), outside, "file://" + outside,
          std::string("http://127.0.0.1/Splash.mp4")}) {
        SCOPED_TRACE(url);
        errors.clear();
        log::Capture logs;
        make(url)->Play();
        // The second frame shows that the error is not reported again.
        frames(2);
        ASSERT_EQ(errors.size(), 1u);
        // Looks for the bare file name in the message. For a url without a slash, find_last_of
        // gives npos, and npos + 1 wraps to 0, so the whole url is taken.
        EXPECT_NE(errors[0].find(url.substr(url.find_last_of('/') + 1)), std::string::npos) << errors[0];
        EXPECT_FALSE(player->isPlaying());
        EXPECT_FALSE(player->isPrepared());
    }
}

TEST_F(Video, APathUnderThePersistentFolderOpens) {
    fs::copy_file(folders->content / "streaming/Splash.mp4", folders->data / "Kept.mp4");
    make("file://" + (folders->data / "Kept.mp4").string())->Prepare();
    frames(1);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(prepared, 1);
}

TEST_F(Video, TheSoundPlaysFromTheClockOnItsOwnBusAndFollowsPauseAndSpeed) {
    auto& mixer = audio::Mixer::get();
    mixer.setRecording(true);
    // Recording is on and the list empty before Play, so the counts below cover just this player's
    // starts.
    mixer.clearEvents();
    make("Splash.mp4")->Play();
    ASSERT_NE(player->sound(), nullptr);
    EXPECT_NEAR(player->sound()->length(), 2.5f, 0.1f);
    EXPECT_TRUE(player->isPlaying());
    const int bus = player->bus();
    EXPECT_NE(bus, 0);
    playFor(0.5);
    auto plays = [&] {
        int n = 0;
        // Filtering by bus keeps other sounds out of the count.
        for (auto& e : mixer.events())
            if (e.kind == audio::AudioEvent::Kind::Play && e.bus == bus) ++n;
        return n;
    };
    EXPECT_EQ(plays(), 1);
    player->Pause();
    player->setPlaybackSpeed(0);
    player->Play();
    EXPECT_EQ(plays(), 1) << "speed 0 is silent";
    player->setPlaybackSpeed(1);
    // Play at speed 0 started no sound; leaving speed 0 does, which adds the second Play event.
    EXPECT_EQ(plays(), 2);
    // The mixer is shared, so the recording switched on above is switched off again.
    mixer.setRecording(false);
}
