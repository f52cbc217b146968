#include "services/AdsTestSupport.hpp"

using namespace engine;
namespace net = engine::MainAdNetwork;

namespace {
class Regional : public AdsTest {
  protected:
    RegionalNetworkInterstitialAdViewer* viewer = nullptr;
    // Marks the ads object as initialized by hand but leaves the viewer's own network down, so a
    // test that needs it must call InitializeRegionalNetwork itself.
    void makeViewer(const std::string& key = "house-key") {
        makeAds();
        viewer = ads->object().addComponent<RegionalNetworkInterstitialAdViewer>();
        viewer->_appKey = key;
        ads->IsInitialized = true;
        ads->InterstitialAdViewer = viewer;
    }
};
}  // namespace

TEST_F(Regional, AnEmptyAppKeyStartsNothing) {
    makeViewer("");
    log::Capture cap;
    viewer->InitializeRegionalNetwork();
    frames(3);
    EXPECT_TRUE(cap.contains(LogLevel::Error, "App key should not be null"));
    EXPECT_EQ(count("Regional.init"), 0);
    EXPECT_FALSE(viewer->IsInitialized);
}

TEST_F(Regional, NetworkEventsDriveTheState) {
    makeViewer();
    viewer->InitializeRegionalNetwork();
    frames(2);
    EXPECT_TRUE(viewer->IsInitialized);
    EXPECT_EQ(ServiceStandIn::callsOf("Regional.init")[0].args[0], "house-key");

    // The pushed answer is used up by one load, so the second load below gets the default answer
    // and succeeds.
    ServiceStandIn::push("Regional.load", {.fail = true, .error = "no fill"});
    viewer->LoadInterstitialAd();
    frames(2);
    EXPECT_EQ(viewer->State(), AdLoadState::Failed);
    frames(60);
    EXPECT_EQ(count("Regional.load"), 1) << "no automatic retry after a failure";

    viewer->LoadInterstitialAd();
    frames(2);
    EXPECT_EQ(viewer->State(), AdLoadState::Loaded);
    seconds(91);  // past the spacing counted from app start
    ads->ShowInterstitialAd();
    frames(2);
    EXPECT_EQ(viewer->State(), AdLoadState::Showing);
    log::Capture cap;
    ASSERT_TRUE(ServiceOverlay::pressCardButton("RegionalInterstitial", "Close"));
    frames(2);
    EXPECT_TRUE(cap.contains("State before : 4"));
    EXPECT_TRUE(cap.contains("State after : 0"));
    // The three loads are the failed one, the manual one after it and the reload set off by the
    // close.
    EXPECT_EQ(count("Regional.load"), 3) << "reloaded at once after the close";
    frames(2);
    EXPECT_EQ(viewer->State(), AdLoadState::Loaded);
}

// No ad has been shown yet, but at 80 seconds the show is refused with 80 as the elapsed time, so
// the count runs from app start. Eleven more seconds make about 91, and the same call gets
// through.
TEST_F(Regional, TheSpacingCountsFromAppStart) {
    makeViewer();
    viewer->InitializeRegionalNetwork();
    viewer->LoadInterstitialAd();
    frames(3);
    seconds(80);
    log::Capture cap;
    ads->ShowInterstitialAd();
    EXPECT_TRUE(cap.contains("Interstitial Ad is NOT shown as time passed since last ad is only 80"));
    EXPECT_EQ(count("Regional.show"), 0);
    seconds(11);
    ads->ShowInterstitialAd();
    EXPECT_EQ(count("Regional.show"), 1);
}

// Waiting 91 seconds takes the spacing out of play, so the missing ad is what stops the show, and
// the call asks for one load instead.
TEST_F(Regional, ANotReadyInterstitialIsLoadedInstead) {
    makeViewer();
    seconds(91);
    log::Capture cap;
    ads->ShowInterstitialAd();
    EXPECT_TRUE(cap.contains("Interstitial was not ready"));
    EXPECT_EQ(count("Regional.load"), 1);
}

TEST_F(Regional, ThePauseFlagGoesToTheNetwork) {
    makeViewer();
    world().raisePause(true);
    world().raisePause(false);
    auto calls = ServiceStandIn::callsOf("Regional.paused");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args[0], "true");
    EXPECT_EQ(calls[1].args[0], "false");
}

// ---- rewarded

namespace {
class Rewarded : public AdsTest {
  protected:
    RewardedAdViewer* viewer = nullptr;
    int rewards = 0;
    void makeViewer() {
        makeAds();
        viewer = ads->object().addComponent<RewardedAdViewer>();
        viewer->OnRewardEarned.addListener([this] { ++rewards; });
        frames(1);
    }
};
}  // namespace

// No line here calls LoadRewardedAd. The viewer holds back while IsInitialized is false, which the
// zero loads after five frames show, and starts loading by itself once the flag is set.
TEST_F(Rewarded, LoadsOnceTheNetworksAreUpAndRewardsWithTypeAndAmount) {
    makeViewer();
    frames(5);
    EXPECT_EQ(count("Ads.rewardedLoad"), 0);
    ads->IsInitialized = true;
    frames(3);
    ASSERT_TRUE(viewer->IsAdLoaded());
    net::setReward("stars", 3, true);
    log::Capture cap;
    EXPECT_TRUE(viewer->ShowRewardedAd());
    EXPECT_TRUE(cap.contains("Showing rewarded ad."));
    frames(2);
    ASSERT_TRUE(ServiceOverlay::pressCardButton("Rewarded", "Close"));
    frames(2);
    EXPECT_TRUE(cap.contains("User has earned the reward. Reward type : stars Reward amount : 3"));
    EXPECT_EQ(rewards, 1);
    EXPECT_TRUE(cap.contains("Rewarded Ad full screen content closed."));
    frames(2);
    EXPECT_EQ(count("Ads.rewardedLoad"), 2) << "reloaded without delay after the close";
}

// The first call returns false but starts a load. No frame runs before the second call, so that
// one still finds the viewer loading and logs the other text.
TEST_F(Rewarded, ShowTextsByState) {
    makeViewer();
    log::Capture cap;
    EXPECT_FALSE(viewer->ShowRewardedAd());
    EXPECT_TRUE(cap.contains("Rewarded ad is not loaded yet. Loading Now!!"));
    EXPECT_EQ(viewer->State(), AdLoadState::Loading);
    EXPECT_FALSE(viewer->ShowRewardedAd());
    EXPECT_TRUE(cap.contains("Rewarded ad is not ready yet."));
}

// The first five gaps are 4 seconds, then each grows by 10: gap 6 is 14 and gap 20 is 4 + 10 * 15
// = 154. Twenty gaps add up to 20 + 1260 + 60 = 1340 seconds, and the next would need 164 more, so
// 1400 seconds hold exactly 21 calls. The networks are never marked as up, so the explicit load is
// the first call.
TEST_F(Rewarded, FailuresBackOffFromTheConfiguredDelay) {
    makeViewer();
    viewer->adFailedRetryDelay = 4;
    ServiceStandIn::setDefault("Ads.rewardedLoad", {.fail = true, .error = "No fill"});
    viewer->LoadRewardedAd();
    world().stepSeconds(1400, 20);
    std::vector<double> t = callTimes("Ads.rewardedLoad");
    ASSERT_EQ(t.size(), 21u);
    EXPECT_NEAR(t[1] - t[0], 4, 0.15);
    EXPECT_NEAR(t[5] - t[4], 4, 0.15);
    EXPECT_NEAR(t[6] - t[5], 14, 0.15);
    EXPECT_NEAR(t[20] - t[19], 154, 0.15);
}
