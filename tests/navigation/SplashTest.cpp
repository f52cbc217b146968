// The splash: which road it takes by language, settings and ads, what opens after it, and the
// road of a video that cannot play; the intro's skip button and its end.
#include "NavigationFixture.hpp"
#include "engine/platform/VideoPlayer.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "navigation/IntroVideoHandler.hpp"
#include "navigation/SplashSceneHandler.hpp"

using namespace engine;
using OrvoBase::MainApp::SplashSceneHandler;
using AppOpenType = SplashSceneHandler::AppOpenType;

namespace {
// Follows the splash from its video to the intro or to the first screen. build() assembles a
// canvas with the splash and intro handlers and their two players, and the kind of video decides
// whether the splash file is good, unreadable, absent, or good but stopped before its end. Both
// roads finish in the same event, _onSplashVideoEnd, raised by the splash itself or after the
// intro is skipped or over. The tests record its times in ends, where one entry means that the
// first screen was asked for once.
enum class Video { Ok, Broken, Missing, NoEnd };

// The pointers are set by build(), so each test calls it before it uses them.
class Splash : public NavigationTest {
  protected:
    SplashSceneHandler* splash = nullptr;
    IntroVideoHandler* intro = nullptr;
    VideoPlayer* player = nullptr;
    VideoPlayer* introPlayer = nullptr;
    Object* panel = nullptr;
    Object* skip = nullptr;
    // SetUp does not empty this list, so a test that builds more than once has to clear it.
    std::vector<float> ends;  // times _onSplashVideoEnd was raised

    void build(bool showIntro, AppOpenType type, Video video, bool adsOff = false) {
        bringUpAll();
        // Set before the canvas is activated, because the choice of road depends on it.
        ads->off = adsOff;
        if (video == Video::Ok || video == Video::NoEnd) stream("Splash.mp4");
        if (video == Video::Broken)
            TempFolders::write(folders->content / "streaming/Splash.mp4", "not a video\n");
        stream("Intro.mp4");
        Object* canvas = Object::create("SplashCanvas");
        // Kept inactive while the fields are filled in, so that no handler starts with half of its
        // references; activating it below starts them together.
        canvas->setActive(false);
        player = canvas->addComponent<VideoPlayer>();
        splash = canvas->addComponent<SplashSceneHandler>();
        splash->_videoPlayer = player;
        splash->_videoName = "Splash.mp4";
        splash->showIntroVideo = showIntro;
        splash->_appOpenType = type;
        splash->_onSplashVideoEnd.addListener([this] { ends.push_back(now()); });
        panel = Object::create("IntroVideoPanel", &canvas->transform());
        introPlayer = panel->addComponent<VideoPlayer>();
        introPlayer->url = "Intro.mp4";
        skip = Object::create("SkipButton", &panel->transform());
        // Starts invisible, so that an alpha of 1 later on shows that the intro handler faded the
        // button in.
        skip->addComponent<CanvasGroup>()->setAlpha(0);
        intro = canvas->addComponent<IntroVideoHandler>();
        intro->_introVideoPanel = panel;
        intro->_skipButton = skip;
        intro->_videoPlayer = introPlayer;
        intro->_splashSceneHandler = splash;
        canvas->setActive(true);
        frames(1);
        // At speed 0 the video opens but never reaches its end, which leaves the splash's own time
        // limit as the way on.
        if (video == Video::NoEnd) player->setPlaybackSpeed(0);
    }
    // Changes the language alone and keeps the other device values; it has to run before build(),
    // as the splash reads it when it starts.
    void language(const std::string& name) {
        DeviceInfoValues d = DeviceInfo::get();
        d.systemLanguage = name;
        DeviceInfo::set(d);
    }
    bool musicStarted() const {
        for (auto& p : music->plays)
            if (p == "play theme") return true;
        return false;
    }
};
}  // namespace

TEST_F(Splash, TheRoadByLanguageIntroSettingAdsAndOpenType) {
    struct Case {
        const char* language;
        bool showIntro, adsOff;
        AppOpenType type;
        Video video;
        bool intro;
        int scene;  // -1: none
        // Limits for the end event, in seconds from the start: about 2.5 for a video that plays
        // through, about 4.5 for one that never ends, and at once for one that cannot open.
        float endFrom, endTo;
    } cases[] = {
        {"English", true, false, AppOpenType::Home, Video::Ok, true, -1, -1, -1},
        {"French", true, false, AppOpenType::Home, Video::Ok, false, 1, 2.5f, 2.6f},
        {"English", true, true, AppOpenType::Home, Video::Ok, false, 1, 2.5f, 2.6f},
        {"English", false, false, AppOpenType::MoreApps, Video::Ok, false, 6, 2.5f, 2.6f},
        {"English", false, false, AppOpenType::Intro, Video::Ok, false, -1, 2.5f, 2.6f},
        {"English", false, false, AppOpenType::Home, Video::Broken, false, 1, 0.f, 0.1f},
        {"English", false, false, AppOpenType::Home, Video::Missing, false, 1, 0.f, 0.1f},
        {"English", false, false, AppOpenType::Home, Video::NoEnd, false, 1, 4.5f, 4.6f},
        {"English", false, false, static_cast<AppOpenType>(7), Video::Ok, false, 1, 2.5f, 2.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " intro " + std::to_string(c.showIntro) + " adsOff " +
                     std::to_string(c.adsOff) + " type " + std::to_string(static_cast<int>(c.type)) +
                     " video " + std::to_string(static_cast<int>(c.video)));
        // Gives each row a new world. The pair is balanced with the SetUp and TearDown that the
        // test framework runs around the whole test.
        TearDown();
        SetUp();
        ends.clear();
        language(c.language);
        log::Capture logs;
        const float start = now();
        build(c.showIntro, c.type, c.video, c.adsOff);
        // Stops just after the latest allowed end; a row with the intro has no end, so it waits
        // 2.7 s, past the 2.5 s of the splash video.
        seconds(c.endTo > 0 ? c.endTo + 0.05 : 2.7);
        EXPECT_EQ(splash->IntroChosen(), c.intro);
        // Another language also turns the setting itself off, not just the choice made from it.
        if (std::string(c.language) != "English") EXPECT_FALSE(splash->showIntroVideo);
        if (c.intro) {
            EXPECT_TRUE(intro->Showing());
            EXPECT_TRUE(ends.empty());
            continue;
        }
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_GE(ends[0] - start, c.endFrom);
        EXPECT_LE(ends[0] - start, c.endTo);
        EXPECT_TRUE(musicStarted());
        seconds(1.5);
        EXPECT_EQ(activeIndex(), c.scene == -1 ? -1 : c.scene);
        // Checked again after the switch, so that a second, late end would be noticed.
        EXPECT_EQ(ends.size(), 1u);
        if (c.video == Video::Broken || c.video == Video::Missing || c.video == Video::NoEnd)
            EXPECT_TRUE(logs.contains(LogLevel::Error, "Splash video"));
        if (static_cast<int>(c.type) == 7) EXPECT_TRUE(logs.contains(LogLevel::Error, "_appOpenType"));
    }
}

TEST_F(Splash, NothingOfTheIntroPlaysBeforeItIsShown) {
    build(true, AppOpenType::Home, Video::Ok);
    seconds(1);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(introPlayer->isPlaying());
    // Both 0 and a negative frame count as not started.
    EXPECT_LE(introPlayer->frame(), 0);
}

TEST_F(Splash, TheSkipButtonAppearsAfterFourPointSevenSecondsAndSkipOpensTheFirstScreen) {
    build(true, AppOpenType::Home, Video::Ok);
    while (!intro->Showing()) frames(1);
    const float t0 = now();
    EXPECT_TRUE(introPlayer->isPlaying());
    // The splash player is switched off once the intro has taken over.
    EXPECT_FALSE(player->enabled());
    while (now() - t0 < 4.68f) frames(1);
    // The checks at 4.68 and 4.72 s stand a little more than one frame (about 0.017 s) on each
    // side of 4.7 s.
    EXPECT_FALSE(skip->activeSelf());
    while (now() - t0 < 4.72f) frames(1);
    EXPECT_TRUE(skip->activeSelf());
    EXPECT_FLOAT_EQ(skip->getComponent<CanvasGroup>()->alpha, 1.f);
    while (now() - t0 < 5.f) frames(1);
    EXPECT_TRUE(ends.empty());
    // No frame is stepped after this call, so the stop, the hidden panel and the end event all
    // have to come from the call itself.
    intro->OnSkipButtonClicked();
    EXPECT_EQ(shots().back(), "click");
    EXPECT_FALSE(introPlayer->isPlaying());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(ends.size(), 1u);
    seconds(1.5);
    EXPECT_EQ(activeIndex(), 1);
}

TEST_F(Splash, TheIntroEndOpensTheFirstScreenOnceEvenWithASkipInTheSameFrame) {
    build(true, AppOpenType::Home, Video::Ok);
    while (!intro->Showing()) frames(1);
    const float t0 = now();
    while (intro->Showing() && now() - t0 < 9.f) frames(1);
    EXPECT_FALSE(intro->Showing());
    // The intro ended by itself at about 8 s and not through the loop's 9 s limit.
    EXPECT_NEAR(now() - t0, 8.0f, 0.1f);
    ASSERT_EQ(ends.size(), 1u);
    // Both ways out are tried once more after the end; neither may raise a second event, and the
    // late skip makes no click.
    intro->OnSkipButtonClicked();
    intro->OnVideoComplete(introPlayer);
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_EQ(shotCount("click"), 0);
}
