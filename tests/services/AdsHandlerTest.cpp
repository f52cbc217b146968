#include "services/AdsTestSupport.hpp"
#include "services/consent/ConsentModules.hpp"

using namespace engine;
namespace net = engine::MainAdNetwork;

// ---- interstitial

TEST_F(AdsTest, ConsecutiveInterstitialFailuresBackOffThenStop) {
    makeAds();
    ServiceStandIn::setDefault("Ads.interstitialLoad", {.fail = true, .error = "No fill"});
    ads->IsInitialized = true;
    ads->InterstitialAdViewer = interstitial;
    interstitial->LoadInterstitialAd();
    world().stepSeconds(1500, 20);
    std::vector<double> t = callTimes("Ads.interstitialLoad");
    ASSERT_EQ(t.size(), 21u) << "a load per failure up to the 21st, then none";
    struct Case {
        int failures;  // consecutive failures before the next load
        double delay;
    };
    const Case cases[] = {{1, 10}, {2, 10}, {5, 10}, {6, 20}, {7, 30}, {20, 160}};
    // t[0] is the first load, before any failure, so t[n] is the load that follows the nth
    // failure. For n = 6 the gap is t[6] - t[5], about 20 s.
    for (const Case& c : cases) EXPECT_NEAR(t[c.failures] - t[c.failures - 1], c.delay, 0.15) << c.failures;
    EXPECT_EQ(interstitial->State(), AdLoadState::Failed);
    EXPECT_EQ(interstitial->FailedRetryCounter(), 21);

    // A later request in Failed still starts exactly one load.
    ServiceStandIn::setDefault("Ads.interstitialLoad", {});
    ads->ShowInterstitialAd();
    seconds(5);
    EXPECT_EQ(count("Ads.interstitialLoad"), 22);
    EXPECT_EQ(interstitial->State(), AdLoadState::Loaded);
    EXPECT_EQ(interstitial->FailedRetryCounter(), 0);
}

TEST_F(AdsTest, InterstitialShowsByStateAndTheSpacingSinceCreation) {
    makeAds();
    // The last-shown time is set when the viewer is created, so the 90 s spacing applies to the
    // very first interstitial too.
    const float created = interstitial->LastInterstitialShownTime;
    ads->IsInitialized = true;
    ads->InterstitialAdViewer = interstitial;
    log::Capture cap;

    // Asking to show an ad that was never requested starts the load instead. A second request
    // while that load runs only logs, which is why the load count is still 1 further down.
    ads->ShowInterstitialAd();  // None
    EXPECT_TRUE(cap.contains("Interstitial ad is not loaded yet. Loading Now!!"));
    EXPECT_EQ(interstitial->State(), AdLoadState::Loading);
    cap.clear();
    ads->ShowInterstitialAd();  // Loading
    EXPECT_TRUE(cap.contains("Interstitial ad is not ready yet."));
    seconds(3);
    ASSERT_EQ(interstitial->State(), AdLoadState::Loaded);
    EXPECT_EQ(count("Ads.interstitialLoad"), 1);

    // Moves the clock to 89 s after creation, whatever the loading above has used up. The ad is
    // loaded by now, so only the spacing can hold it back.
    seconds(created + 89 - Time::time());
    cap.clear();
    ads->ShowInterstitialAd();
    EXPECT_TRUE(cap.contains("Interstitial Ad is NOT shown as time passed since last ad is only 89"));
    EXPECT_TRUE(cap.contains("secs < 90 secs"));
    EXPECT_EQ(count("Ads.interstitialShow"), 0);

    // 89 + 1.05 = 90.05 s, just past the limit. Showing then restarts the spacing from the current
    // time.
    seconds(1.05);
    ads->ShowInterstitialAd();
    EXPECT_EQ(count("Ads.interstitialShow"), 1);
    EXPECT_NEAR(interstitial->LastInterstitialShownTime, Time::time(), 1e-3);
    frames(2);
    EXPECT_EQ(net::showingCard(), "Interstitial");
}

TEST_F(AdsTest, AClosedInterstitialLoadsTheNextFiveSecondsLater) {
    makeAds();
    // A last-shown time far in the past satisfies the 90 s spacing at once, so the test need not
    // wait for it.
    interstitial->LastInterstitialShownTime = -1000;
    ads->IsInitialized = true;
    ads->InterstitialAdViewer = interstitial;
    interstitial->LoadInterstitialAd();
    seconds(3);
    ads->ShowInterstitialAd();
    frames(2);
    ASSERT_TRUE(ServiceOverlay::pressCardButton("Interstitial", "Close"));
    frames(2);
    const double closedAt = Time::timeAsDouble();
    // The viewer is already in Loading during the five-second wait, before the request itself goes
    // out, so the state alone does not prove that a load was sent.
    EXPECT_EQ(interstitial->State(), AdLoadState::Loading);
    // 4.8 s is just short of the delay and the further 0.4 s passes it, which brackets the second
    // load between the two checks.
    seconds(4.8);
    EXPECT_EQ(count("Ads.interstitialLoad"), 1) << "not before 5 s";
    seconds(0.4);
    ASSERT_EQ(count("Ads.interstitialLoad"), 2);
    EXPECT_NEAR(callTimes("Ads.interstitialLoad")[1] - closedAt, 5, 0.1);
}

TEST_F(AdsTest, HeadlessCardsCloseThemselvesAfterTheSetting) {
    makeAds();
    interstitial->LastInterstitialShownTime = -1000;
    networksUp();
    seconds(3);
    ads->ShowInterstitialAd();
    frames(2);
    EXPECT_TRUE(ServiceOverlay::cardShowing("Interstitial"));
    // In headless mode nobody presses Close, so a card must go away by itself; it is up after two
    // frames and gone 2.1 s later.
    seconds(2.1);
    EXPECT_FALSE(ServiceOverlay::cardShowing("Interstitial"));
}

// The offline request is dropped rather than parked: the state stays None, so a later request
// begins afresh.
TEST_F(AdsTest, NoInterstitialLoadStartsWhileOffline) {
    makeAds();
    Reachability::set(NetworkReachability::NotReachable);
    ads->IsInitialized = true;
    interstitial->LoadInterstitialAd();
    seconds(5);
    EXPECT_EQ(count("Ads.interstitialLoad"), 0);
    EXPECT_EQ(interstitial->State(), AdLoadState::None);
}

// ---- banner

TEST_F(AdsTest, BannerIsCreatedLoadedAndFollowsShowAndHide) {
    makeAds(false);
    networksUp();
    EXPECT_EQ(count("Ads.bannerCreate"), 1);
    EXPECT_FALSE(ads->IsBannerAdShowing());
    frames(3);
    EXPECT_EQ(count("Ads.bannerLoad"), 1);
    EXPECT_TRUE(banner->View()->loaded());
    ads->ShowBannerAd();
    EXPECT_TRUE(ads->IsBannerAdShowing());
    EXPECT_TRUE(banner->View()->visible());
    ads->HideBannerAd();
    EXPECT_FALSE(ads->IsBannerAdShowing());
    EXPECT_FALSE(banner->View()->visible());
    EXPECT_EQ(ServiceStandIn::callsOf("Ads.bannerCreate")[0].args[0], net::kBannerTestUnitId);
}

TEST_F(AdsTest, BannerFailuresReloadEveryTenSecondsWithoutLimit) {
    makeAds();
    ServiceStandIn::setDefault("Ads.bannerLoad", {.fail = true, .error = "No fill"});
    networksUp();
    // At one load about every 10 s, 305 s gives room for roughly 31 loads, and at least 30 are
    // required. That is well beyond the 21 at which the interstitial gives up.
    world().stepSeconds(305, 20);
    std::vector<double> t = callTimes("Ads.bannerLoad");
    ASSERT_GE(t.size(), 30u);
    for (size_t i = 1; i < t.size(); ++i) EXPECT_NEAR(t[i] - t[i - 1], 10, 0.15);
}

TEST_F(AdsTest, TheBannerWaitsOfflineAndLogsThatOnce) {
    makeAds();
    Reachability::set(NetworkReachability::NotReachable);
    log::Capture cap;
    networksUp();
    seconds(5);
    // Five seconds offline cover many frames, so a count of 1 shows that the waiting banner does
    // not repeat its message on each of them. The load goes out by itself once the connection
    // returns.
    EXPECT_EQ(logged(cap, "No Internet Connection"), 1);
    EXPECT_EQ(count("Ads.bannerLoad"), 0);
    Reachability::set(NetworkReachability::ViaLocalArea);
    frames(3);
    EXPECT_EQ(count("Ads.bannerLoad"), 1);
    EXPECT_TRUE(cap.contains("Internet connection reachable."));
}

TEST_F(AdsTest, AdsSwitchedOffAtStartMeansNoViewEver) {
    // The preference must be stored before makeAds(), because that call sets both Has... flags to
    // true and the handler turns them off again in the first frame.
    Preferences::setInt("AdsSwitchedOff", 1);
    makeAds(true);
    EXPECT_FALSE(ads->HasBannerAds);
    EXPECT_FALSE(ads->HasInterstitialAds);
    networksUp();
    ads->ShowBannerAd();
    ads->ShowInterstitialAd();
    seconds(20);
    EXPECT_EQ(count("Ads.bannerCreate"), 0);
    EXPECT_EQ(count("Ads.interstitialLoad"), 0);
    EXPECT_FALSE(ads->IsBannerAdShowing());
    EXPECT_TRUE(net::liveBanners().empty());
}

// Only the integer 1 switches ads off. Other numbers, and the text "1", leave them on.
TEST_F(AdsTest, PreferenceValuesOtherThanOneMeanAdsOn) {
    for (int v : {0, 2, -1}) {
        Preferences::setInt("AdsSwitchedOff", v);
        EXPECT_FALSE(AdsHandler::AdsSwitchedOff()) << v;
    }
    Preferences::setString("AdsSwitchedOff", "1");
    EXPECT_FALSE(AdsHandler::AdsSwitchedOff()) << "a string is not the int 1";
}

TEST_F(AdsTest, SwitchingAdsOffWhileAReloadIsPendingKeepsTheBannerGone) {
    makeAds(true);
    ServiceStandIn::push("Ads.bannerLoad", {.fail = true, .error = "No fill"});
    networksUp();
    seconds(2);  // failed; a reload is due 10 s later
    // The pending reload falls due within the 30 s stepped below. If switching off did not cancel
    // it, the banner would load again or come back after the user had turned ads off.
    ads->SwitchAdsOff();
    const int created = count("Ads.bannerCreate");
    seconds(30);
    EXPECT_EQ(count("Ads.bannerCreate"), created);
    EXPECT_EQ(count("Ads.bannerLoad"), 1);
    EXPECT_TRUE(net::liveBanners().empty());
    EXPECT_FALSE(banner->HasView());
    EXPECT_EQ(Preferences::getInt("AdsSwitchedOff"), 1);
}

TEST_F(AdsTest, RegainingFocusShowsTheBannerAgain) {
    makeAds(true);
    networksUp();
    frames(3);
    ASSERT_TRUE(ads->IsBannerAdShowing());
    // Hiding the view directly goes past the ads service, which still counts the banner as
    // showing; regaining focus has to bring the view back in line with that.
    banner->View()->hide();  // the platform hid it while the app was away
    world().raiseFocus(true);
    EXPECT_TRUE(banner->View()->visible());
}

TEST_F(AdsTest, BannerSizesFollowTheRequestedKind) {
    Screen::setSize(1920, 1080);
    makeAds();
    struct Case {
        int kind;  // BannerAdSizeEnum value, others included
        bool customWidth;
        int width;
        float px, py;
    };
    // On this screen one ad unit is 2 pixels, so a custom width of 400 gives 800. The height
    // follows the width: 400 gives 100, 468 gives 120 and 728 gives 180. Kind 5 without a custom
    // width spans the full 1920, and kinds 3 and 99 fall back to the size of kind 0.
    const Case cases[] = {{0, false, 0, 640, 100},  {2, false, 0, 600, 500},  {4, false, 0, 1456, 180},
                          {5, true, 400, 800, 100}, {5, true, 468, 936, 120}, {5, true, 728, 1456, 180},
                          {5, false, 0, 1920, 180}, {3, false, 0, 640, 100},  {99, false, 0, 640, 100}};
    ads->IsInitialized = true;
    for (const Case& c : cases) {
        banner->_bannerAdSize = static_cast<BannerAdSizeEnum>(c.kind);
        banner->_bannerAdCustomWidth = c.customWidth;
        banner->_bannerAdWidth = c.width;
        // Called again after the fields change, so that each row is measured with its own settings
        // and not those of the row before.
        banner->StartLoadingAndShowAd();
        ads->BannerAdViewer = banner;
        EXPECT_EQ(ads->BannerSizePixels(), std::make_pair(c.px, c.py)) << c.kind << " " << c.width;
        EXPECT_EQ(ads->BannerSize(), c.py);
    }
}

// With the regional viewer in place the banner calls still work but have no effect: no view, no
// size, and never reported as showing.
TEST_F(AdsTest, TheRegionalBannerIsEmpty) {
    makeAds();
    auto* regional = ads->object().addComponent<RegionalNetworkBannerAdViewer>();
    ads->IsInitialized = true;
    ads->BannerAdViewer = regional;
    ads->ShowBannerAd();
    EXPECT_EQ(ads->BannerSizePixels(), std::make_pair(0.f, 0.f));
    EXPECT_FALSE(ads->IsBannerAdShowing());
    EXPECT_TRUE(net::liveBanners().empty());
}

// ---- readiness

TEST_F(AdsTest, TheServiceIsReadyWhenConsentAndMainOrTheRegionalNetworkAreUp) {
    struct Case {
        bool consent, main, regional, ready;
    };
    const Case cases[] = {{false, false, false, false}, {true, false, false, false},
                          {false, true, false, false},  {true, true, false, true},
                          {false, false, true, true},   {true, false, true, true}};
    for (const Case& c : cases) {
        resetAll();
        ServiceStandIn::setHeadless(true);
        Object* m = Object::create("Modules");
        // The flags are set by hand before makeAds(), so the modules are already up or down when
        // the service has its first frame. IsInitialized is left for the service to work out.
        m->addComponent<ConsentFormInitializer>()->SetInitialized(c.consent);
        m->addComponent<MainNetworkInitializer>()->SetInitialized(c.main);
        m->addComponent<RegionalNetworkInitializer>()->SetInitialized(c.regional);
        makeAds();
        ads->BannerAdViewer = banner;
        ads->InterstitialAdViewer = interstitial;
        // The banner is started in the rows that are not ready too; a load count of 0 there shows
        // that it waits for the service and not just for this call.
        banner->StartLoadingAndShowAd();
        frames(2);
        EXPECT_EQ(ads->IsInitialized, c.ready) << c.consent << c.main << c.regional;
        if (!c.ready) {
            ads->ShowBannerAd();
            ads->ShowInterstitialAd();
            frames(3);
            EXPECT_FALSE(ads->IsBannerAdShowing());
            EXPECT_EQ(count("Ads.interstitialLoad"), 0);
            EXPECT_EQ(count("Ads.bannerLoad"), 0);
        }
    }
}

// The first instance keeps its place and the newcomer is removed, so references to the first stay
// valid. Two frames leave time for the removal.
TEST_F(AdsTest, ASecondAdsHandlerGoesAway) {
    makeAds();
    AdsHandler* first = ads;
    Object* o = Object::create("Other");
    o->addComponent<AdsHandler>();
    frames(2);
    EXPECT_EQ(AdsHandler::Instance(), first);
    EXPECT_EQ(world().findAll<AdsHandler>(true).size(), 1u);
}
