/*
 * Gives navigation tests their world in two steps: SetUp prepares folders, preferences, scenes and
 * language, and bringUpAll builds the services object when a test or derived fixture asks for it.
 * The fakes write into one shared log through fake::note, so the order of calls to different
 * services can be compared. Analytics events are kept in a list of their own as well, and the
 * query helpers read these records back.
 */
#pragma once
// The real facade, scene switch, overlay, back key and audio service on tiny scenes, with recording
// fakes for ads, analytics, the gate, settings, rate-us and the video card.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/Preferences.hpp"
#include "foundation/AudioHandler.hpp"
#include "foundation/HandOver.hpp"
#include "foundation/ServicesFixture.hpp"
#include "support/TempFolders.hpp"

namespace navfake {

// Events as "name k=v k=v", in order.
struct Analytics : IAnalyticsService {
    std::vector<std::string> events;
    // An event without parameters is stored as its bare name, so tests can compare it directly.
    // The shared log gets the same line with "event " in front.
    void LogEvent(const std::string& e, const AnalyticsParameters& p) override {
        std::string line = e;
        for (auto& [k, v] : p) line += " " + k + "=" + v;
        events.push_back(line);
        fake::note("event " + line);
    }
    std::string GetTimeGroups(float seconds) override;
    std::string CleanObjectName(const std::string& n) override { return n; }
};

// The off flag is only reported, not applied: a show call is recorded even while ads are switched
// off, so a caller that ignores the flag shows up in the log.
struct Ads : engine::Component, IAdsHandler {
    bool off = false;
    bool banner = false;
    void ShowInterstitialAd() override { fake::note("interstitial"); }
    void ShowBannerAd() override {
        banner = true;
        fake::note("banner-show");
    }
    void HideBannerAd() override {
        banner = false;
        fake::note("banner-hide");
    }
    bool IsBannerAdShowing() const override { return banner; }
    float BannerSize() const override { return 0; }
    bool AreAdsSwitchedOff() const override { return off; }
};

struct MoreApps : engine::Component, IInterstitialMoreApps {
    void ShowMoreApps() override { fake::note("more-apps"); }
};

}  // namespace navfake

class NavigationTest : public ServicesTest {
  protected:
    std::unique_ptr<TempFolders> folders;
    navfake::Analytics analytics;
    // These pointers stay null until bringUpAll, and this one also after it when ads are left out.
    // The components belong to the services object.
    navfake::Ads* ads = nullptr;
    fake::Gate* gate = nullptr;
    fake::Source* music = nullptr;
    fake::Source* sounds = nullptr;
    SystemBackHandler* back = nullptr;

    void SetUp() override {
        ServicesTest::SetUp();
        folders = std::make_unique<TempFolders>("navigation");
        engine::Preferences::reload();
        hand_over::Reset();
        writeScenes(15);
        // Starts from the detected values and replaces just the language, so the results do not
        // depend on the language of the machine.
        engine::DeviceInfoValues d = engine::DeviceInfo::detected();
        d.systemLanguage = "English";
        engine::DeviceInfo::set(d);
        // The locator receives the address of a member, which is good only as long as this fixture
        // lives.
        ServiceLocator::analytics = &analytics;
    }
    void TearDown() override {
        engine::DeviceInfo::reset();
        ServicesTest::TearDown();
        // The folders go last, after the base class has taken down whatever may still use them.
        folders.reset();
    }
    // The services object with the audio service, the back key and the fakes; the facade takes them
    // at its first frame.
    void bringUpAll(bool withAds = true) {
        services = engine::Object::create("Services");
        // The two sources have the same type and differ by the order in which they are added. The
        // shots helper reads the second.
        music = services->addComponent<fake::Source>();
        sounds = services->addComponent<fake::Source>();
        auto* audio = services->addComponent<Plovik::Modules::AudioHandler::AudioHandler>();
        audio->commonSounds = {{CommonSound::MainAppBgMusic, {}, fake::clip("theme")},
                               {CommonSound::PlayButtonClick, {}, fake::clip("play")},
                               {CommonSound::ButtonClick, {}, fake::clip("click")},
                               {CommonSound::ItemPick, {}, fake::clip("pick")}};
        pm = services->addComponent<PluginManager>();
        scenes = services->addComponent<SceneHandler>();
        blocker = services->addComponent<fake::TouchBlocker>();
        loading = services->addComponent<LoadingSceneHandler>();
        overlay = engine::Object::create("Overlay", &services->transform());
        auto* anim = overlay->addComponent<TimedTransitionAnimation>();
        anim->closeDuration = 0.5f;
        overlay->setActive(false);
        loading->transitionDictionary.push_back({LoadingTransitionType::DefaultTransition, overlay});
        gate = services->addComponent<fake::Gate>();
        services->addComponent<fake::Settings>();
        services->addComponent<fake::RateUs>();
        services->addComponent<fake::PopUp>();
        back = services->addComponent<SystemBackHandler>();
        if (withAds) ads = services->addComponent<navfake::Ads>();
        // Tests switch scenes, and the services with their overlay have to outlive the scene they
        // were created in.
        services->markSurvive();
        frames(1);
    }
    // The sound shots played so far ("shot <clip> v=… p=…").
    std::vector<std::string> shots() const {
        std::vector<std::string> out;
        // From "shot play v=1 p=1" this takes "play": the text from index 5 up to the next space.
        // A clip name that contains a space would be cut short there.
        for (auto& p : sounds->plays)
            if (p.rfind("shot ", 0) == 0) out.push_back(p.substr(5, p.find(' ', 5) - 5));
        return out;
    }
    int shotCount(const std::string& clip) const {
        auto s = shots();
        return static_cast<int>(std::count(s.begin(), s.end(), clip));
    }
    // Counts whole entries, so an event logged with parameters is not found by its name alone.
    int count(const std::string& what) const {
        int n = 0;
        for (auto& e : fake::events())
            if (e == what) ++n;
        return n;
    }
    // Index of the first analytics event starting with the text, or -1.
    int eventIndex(const std::string& prefix) const {
        // A prefix is enough here, so parameters can be left out, but "play" would also match
        // "play_button_clicked".
        for (size_t i = 0; i < analytics.events.size(); ++i)
            if (analytics.events[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        return -1;
    }
    std::filesystem::path generated(const std::string& name) const {
        return std::filesystem::path(ENGINE_TEST_CONTENT_DIR) / "streaming" / name;
    }
    // Copies a generated video into the test's streaming folder.
    void stream(const std::string& name, const std::string& as = {}) {
        // An empty second name keeps the original one. A missing source file makes the copy throw,
        // which fails the test at this point.
        std::filesystem::copy_file(generated(name), folders->content / "streaming" / (as.empty() ? name : as),
                                   std::filesystem::copy_options::overwrite_existing);
    }
};
