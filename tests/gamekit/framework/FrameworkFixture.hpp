#pragma once
// A game scene on a temporary catalogue (loads complete in a later frame), the services object with
// recording ads, analytics, rate-us counter and audio sources, and probes that note what each
// mini-game is told, in order, with the game time of each.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.hpp"
#include "engine/assets/Catalog.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "foundation/GameLoader.hpp"
#include "foundation/GameSequenceRateUs.hpp"
#include "foundation/HandOver.hpp"
#include "foundation/ServicesFixture.hpp"
#include "gamekit/framework/ActivitySequenceHandler.hpp"
#include "gamekit/framework/GameSequenceHandler.hpp"
#include "gamekit/framework/MiniGame.hpp"

namespace mg {

struct Analytics : IAnalyticsService {
    using IAnalyticsService::LogEvent;
    std::vector<std::string> events;  // "name k=v k=v"
    void LogEvent(const std::string& e, const AnalyticsParameters& p) override {
        std::string line = e;
        for (auto& [k, v] : p) line += " " + k + "=" + v;
        events.push_back(line);
        fake::note("event " + e);
    }
    std::string GetTimeGroups(float seconds) override { return seconds < 15 ? "sec_0_15" : "sec_15_plus"; }
    std::string CleanObjectName(const std::string& n) override { return MiniGame::CleanObjectName(n); }
    int count(const std::string& name) const {
        int n = 0;
        for (auto& e : events)
            if (e.rfind(name + " ", 0) == 0 || e == name) ++n;
        return n;
    }
};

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
    float BannerSize() const override { return banner ? 100.f : 0.f; }
    bool AreAdsSwitchedOff() const override { return off; }
};

struct RateCounter : engine::Component, IRateUsCounter {
    void CheckRateUSCondition() override { fake::note("rate-count"); }
};

// The sounds source: notes every one-shot and stop.
struct SoundsSource : fake::Source {
    void PlayOneShot(const SoundClip& c) override {
        fake::Source::PlayOneShot(c);
        auto* clip = dynamic_cast<engine::AudioClip*>(c.get());
        fake::note("sound " + (clip ? clip->name() : fake::nameOf(c)));
    }
    void Stop() override {
        fake::Source::Stop();
        fake::note("sounds-stop");
    }
};

}  // namespace mg

// Notes the events of the MiniGame on its object: "init <name>", "complete", "back", "unload",
// "destroyed", each followed by the object's name without "(Clone)".
class GameProbe : public engine::Component {
  public:
    void awake() override;
    void onDestroy() override;
    std::string label() const { return MiniGame::CleanObjectName(object().name()); }
    // Called inside a game's init listener, after the note (cleared by the fixture).
    static inline std::function<void(const std::string&)> onInit;
};

class FrameworkTest : public ServicesTest {
  protected:
    mg::Analytics analytics;
    mg::Ads* ads = nullptr;
    mg::SoundsSource* soundsSource = nullptr;
    std::map<std::string, std::string> templates;  // address -> file text
    std::shared_ptr<engine::AudioClip> victoryClip;

    void SetUp() override;
    void TearDown() override {
        ServiceLocator::Reset();
        ServicesTest::TearDown();
    }

    // A mini-game template: MiniGame (with extra fields) and a probe.
    void addGame(const std::string& name, bool confetti = true, const std::string& extraFields = "");
    void addTemplate(const std::string& name, const std::string& objectJson);
    // An ordered sequence over addresses (or groups in random mode, as JSON).
    void addSequence(const std::string& name, const std::vector<std::string>& addresses,
                     const std::string& extraFields = "");
    void addEndless(const std::string& name, const std::vector<std::string>& addresses,
                    const std::string& extraFields = "");

    // Writes the catalogue, sets the hand-over and switches into the game scene.
    void play(const std::string& activity, int gameIndex = 0);
    void stepUntil(const std::function<bool()>& cond, double maxSeconds = 20);

    GameSequenceHandler* sequence() { return world().findFirst<GameSequenceHandler>(); }
    ActivitySequenceHandler* endless() { return world().findFirst<ActivitySequenceHandler>(); }
    GameLoader* loader() { return world().findFirst<GameLoader>(); }
    MiniGame* current() {
        if (auto* s = sequence()) return s->CurrentGame();
        if (auto* e = endless()) return e->CurrentGame();
        return nullptr;
    }
    // Waits until a game is on screen and initialised.
    MiniGame* waitForInit(const std::string& name);
    static int count(const std::string& prefix);
    static std::vector<std::string> matching(const std::string& prefix);
};
