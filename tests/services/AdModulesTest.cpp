#include "engine/platform/Consent.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/ui/Button.hpp"
#include "foundation/TheInitializer.hpp"
#include "services/AdsTestSupport.hpp"
#include "services/analytics/AnalyticsHandler.hpp"
#include "services/analytics/AnalyticsModuleInitializer.hpp"
#include "services/consent/ConsentModules.hpp"
#include "services/consent/PrivacyOptionsButton.hpp"

using namespace engine;

namespace {
// The start-up scene's services: the ads service with both networks' viewers and the module queue.
class Modules : public AdsTest {
  protected:
    // start() fills these pointers and they are null before it, as in the privacy tests that never
    // call it. The components belong to objects in the world, so after resetAll() a test has to
    // call start() again before it uses them.
    ConsentFormInitializer* consent = nullptr;
    MainNetworkInitializer* main = nullptr;
    RegionalNetworkInitializer* regional = nullptr;
    AnalyticsModuleInitializer* analytics = nullptr;
    RegionalNetworkInterstitialAdViewer* regionalInterstitial = nullptr;

    // order: the modules by letter, c(onsent) m(ain) r(egional) a(nalytics).
    void start(const std::string& order = "cmra") {
        // makeAds() comes first because everything below hangs on the object that carries its
        // AdsHandler, and because the main module needs the banner and interstitial viewers it
        // creates.
        makeAds();
        Object& services = ads->object();
        auto* regionalBanner = services.addComponent<RegionalNetworkBannerAdViewer>();
        regionalInterstitial = services.addComponent<RegionalNetworkInterstitialAdViewer>();
        regionalInterstitial->_appKey = "house-key";
        Object* m = Object::create("Modules", &services.transform());
        consent = m->addComponent<ConsentFormInitializer>();
        main = m->addComponent<MainNetworkInitializer>();
        main->_mainBannerAdViewer = banner;
        main->_mainInterstitialAdViewer = interstitial;
        regional = m->addComponent<RegionalNetworkInitializer>();
        regional->_regionalBannerAdViewer = regionalBanner;
        regional->_regionalInterstitialAdViewer = regionalInterstitial;
        analytics = m->addComponent<AnalyticsModuleInitializer>();
        // Only these three are marked as needing a connection; analytics keeps its own default.
        for (ModuleInitializer* x : std::vector<ModuleInitializer*>{consent, main, regional})
            x->RequiresInternet = true;
        auto* queue = services.addComponent<TheInitializer>();
        // Each letter pushes one module, so the string is the queue order: "mcra" puts the main
        // network ahead of consent. A letter other than c, m or r falls through to analytics, so a
        // typing slip queues analytics twice rather than failing.
        for (char c : order)
            queue->_moduleInitializers.push_back(c == 'c'   ? static_cast<ModuleInitializer*>(consent)
                                                 : c == 'm' ? static_cast<ModuleInitializer*>(main)
                                                 : c == 'r' ? static_cast<ModuleInitializer*>(regional)
                                                            : static_cast<ModuleInitializer*>(analytics));
        frames(1);  // the queue starts at its first frame
    }
    // Both conditions are needed: an empty queue may still have a run in progress, and a finished
    // run may have left modules waiting for a later turn. It says nothing about success; a module
    // can be uninitialized when this turns true.
    bool queueDone() {
        auto* q = TheInitializer::Instance();
        return q->MainQueueSize() == 0 && !q->QueueRunActive();
    }
};
}  // namespace

// With no country stored and the device region left alone, the regional module ends uninitialized
// and the queue still drains, so a module that does not apply must not hold up the others.
TEST_F(Modules, OutsideTheRegionConsentThenTheMainNetwork) {
    log::Capture cap;
    start();
    ASSERT_TRUE(stepUntil([&] { return queueDone(); }));
    EXPECT_TRUE(consent->IsInitialized());
    EXPECT_TRUE(consent->CanRequestAds);
    EXPECT_TRUE(main->IsInitialized());
    EXPECT_FALSE(regional->IsInitialized());
    EXPECT_TRUE(analytics->IsInitialized());
    EXPECT_TRUE(ads->IsInitialized);
    EXPECT_EQ(ads->BannerAdViewer.get(), banner);
    EXPECT_EQ(ads->InterstitialAdViewer.get(), interstitial);
    EXPECT_EQ(count("Regional.init"), 0);
    EXPECT_TRUE(cap.contains("Consent Info initialized successfully."));
    // What the peers are told: not under the age of consent, yet every ad request child-directed.
    EXPECT_EQ(ServiceStandIn::callsOf("Consent.update").at(0).args, std::vector<std::string>{"false"});
    EXPECT_EQ(ServiceStandIn::callsOf("Ads.requestConfiguration").at(0).args,
              std::vector<std::string>{"true"});
    EXPECT_EQ(ServiceStandIn::callsOf("Ads.raiseAdEventsOnMainThread").at(0).args,
              std::vector<std::string>{"true"});
    EXPECT_EQ(count("Ads.bannerCreate"), 1);
    // The banner already exists when the queue is done, but the interstitial request gets 200 more
    // frames to go out. The exact count of 1 also shows that nothing repeated it in that time.
    frames(200);
    EXPECT_EQ(count("Ads.interstitialLoad"), 1);
}

// Either source is enough to choose the region: "russia" wins over a US device, and device region
// "ru" works with no stored country. Only when both point elsewhere do consent and the main
// network run, so the expected counts are mirror images: 0 and 1 swap places between the two
// networks.
TEST_F(Modules, InsideTheRegionOnlyTheSecondNetworkRuns) {
    struct Case {
        const char* name;
        const char* storedCountry;
        const char* deviceRegion;
        bool inRegion;
    };
    const Case cases[] = {{"remote Country", "russia", "US", true},
                          {"device region", nullptr, "ru", true},
                          {"neither", "global", "US", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        ServiceStandIn::setHeadless(true);
        // Without this the second row would still find "russia" from the first, and its device
        // region would prove nothing.
        Preferences::deleteAll();
        if (c.storedCountry) Preferences::setString("Country", c.storedCountry);
        // The detected values serve as the base so that only the region differs from the machine's
        // own.
        DeviceInfoValues d = DeviceInfo::detected();
        d.region = c.deviceRegion;
        DeviceInfo::set(d);
        start();
        // The locator entry is emptied and the services registered anew after the queue's first
        // frame, before it is stepped to its end.
        ServiceLocator::remoteConfig = nullptr;
        AnalyticsHandler::RegisterServices();
        ASSERT_TRUE(stepUntil([&] { return queueDone(); }));
        EXPECT_TRUE(ads->IsInitialized);
        // Consent is skipped along with the main network inside the region, yet the ads service
        // still has to become ready there through the regional module alone.
        EXPECT_EQ(consent->IsInitialized(), !c.inRegion);
        EXPECT_EQ(main->IsInitialized(), !c.inRegion);
        EXPECT_EQ(regional->IsInitialized(), c.inRegion);
        EXPECT_EQ(count("Consent.update"), c.inRegion ? 0 : 1);
        EXPECT_EQ(count("Ads.start"), c.inRegion ? 0 : 1);
        EXPECT_EQ(count("Regional.init"), c.inRegion ? 1 : 0);
        if (c.inRegion) {
            EXPECT_EQ(ads->InterstitialAdViewer.get(), regionalInterstitial);
            // The regional banner takes up no space, so layout code that asks for the banner size
            // gets zero for both width and height.
            EXPECT_EQ(ads->BannerSizePixels(), std::make_pair(0.f, 0.f));
            EXPECT_EQ(count("Regional.load"), 1);
        }
    }
}

// The main module has its first turn while consent is still unanswered, so it fails with a logged
// reason and is tried again after the others. A single "Ads.start" shows that the failed turn gave
// up before it reached the network.
TEST_F(Modules, TheMainNetworkBeforeConsentFailsAndSucceedsOnALaterTurn) {
    log::Capture cap;
    start("mcra");
    ASSERT_TRUE(stepUntil([&] { return queueDone(); }));
    EXPECT_TRUE(cap.contains("Main ad network failed to initialize. Reason: Consent form not Initialized."));
    EXPECT_TRUE(main->IsInitialized());
    EXPECT_TRUE(ads->IsInitialized);
    EXPECT_EQ(count("Ads.start"), 1);
}

// Consent counts as initialized once the question is answered, even when the answer is no;
// CanRequestAds carries the answer itself. The main module depends on both, so it stays down here
// while the queue still finishes.
TEST_F(Modules, ConsentThatDoesNotAllowAdsMeansNoAdsThisRun) {
    Consent::setRequired(true);
    ServiceStandIn::push("Consent.form", {.value = "decline"});
    start();
    ASSERT_TRUE(stepUntil([&] { return queueDone(); }));
    EXPECT_TRUE(consent->IsInitialized());
    EXPECT_FALSE(consent->CanRequestAds);
    EXPECT_FALSE(main->IsInitialized());
    // The extra frames leave time for a late start, so the zero counts below cover more than the
    // moment the queue ended.
    frames(300);
    EXPECT_FALSE(ads->IsInitialized);
    EXPECT_EQ(count("Ads.start"), 0);
    EXPECT_EQ(count("Ads.bannerCreate"), 0);
    EXPECT_EQ(count("Ads.interstitialLoad"), 0);
}

TEST_F(Modules, AnInfoUpdateErrorTimesOutAndIsRetried) {
    // Pushed answers are used up one per call, so only the first update fails and the retry gets
    // the default answer.
    ServiceStandIn::push("Consent.update", {.fail = true, .error = "offline"});
    log::Capture cap;
    start();
    ASSERT_TRUE(
        stepUntil([&] { return cap.contains("Consent Info failed to initialize. Reason: Timeout"); }));
    // The reported error does not end the attempt by itself. The module waits until its timeout at
    // about 10 s, which is why the logged reason is "Timeout" and not "offline".
    EXPECT_NEAR(Time::time(), 10, 0.2);
    ASSERT_TRUE(stepUntil([&] { return queueDone(); }));
    EXPECT_TRUE(consent->IsInitialized());
    EXPECT_TRUE(ads->IsInitialized);
    EXPECT_EQ(count("Consent.update"), 2);
}

// Unlike an update error, a form error ends the attempt with its own text as the reason. The two
// pushed answers are taken in order: the first turn fails, the remaining modules get theirs, and
// the second turn receives "consent", after which the main network can start.
TEST_F(Modules, AFormErrorFailsThatAttemptAndTheQueueGoesOn) {
    Consent::setRequired(true);
    ServiceStandIn::push("Consent.form", {.fail = true, .error = "Form unavailable"});
    ServiceStandIn::push("Consent.form", {.value = "consent"});
    log::Capture cap;
    start();
    ASSERT_TRUE(stepUntil([&] { return queueDone(); }));
    EXPECT_TRUE(cap.contains("Consent Info failed to initialize. Reason: Form unavailable"));
    EXPECT_TRUE(analytics->IsInitialized());
    EXPECT_TRUE(consent->IsInitialized());
    EXPECT_TRUE(consent->CanRequestAds);
    EXPECT_TRUE(main->IsInitialized());
}

TEST_F(Modules, AnOpenFormKeepsTheQueueWaitingUntilAParentDecides) {
    Consent::setRequired(true);
    start();
    // 30 s is three times the 10 s after which a failed info update times out, so an open form
    // must not be subject to that limit. Analytics is last in the order and therefore still waits.
    seconds(30);
    EXPECT_TRUE(Consent::formShowing());
    EXPECT_FALSE(consent->IsInitialized());
    EXPECT_FALSE(analytics->IsInitialized());
    ASSERT_TRUE(ServiceOverlay::pressCardButton("ConsentForm", "Consent"));
    ASSERT_TRUE(stepUntil([&] { return queueDone(); }));
    EXPECT_TRUE(ads->IsInitialized);
}

// One adapter of each kind is set, since a ready adapter and one that is not ready get different
// log lines; neither stops the main network from starting.
TEST_F(Modules, AdapterLinesAreLogged) {
    MainAdNetwork::setAdapters({{"house.one", true}, {"house.two", false}});
    log::Capture cap;
    start();
    ASSERT_TRUE(stepUntil([&] { return queueDone(); }));
    EXPECT_TRUE(cap.contains("Adapter: house.one is initialized."));
    EXPECT_TRUE(cap.contains("Adapter: house.two not ready."));
}

TEST_F(Modules, ASecondRunOnTheSameDataFolderKeepsTheDecision) {
    Consent::setRequired(true);
    start();
    ASSERT_TRUE(stepUntil([&] { return Consent::formShowing(); }));
    ASSERT_TRUE(ServiceOverlay::pressCardButton("ConsentForm", "Consent"));
    ASSERT_TRUE(stepUntil([&] { return queueDone(); }));
    EXPECT_TRUE(std::filesystem::exists(folders.data / "consent.json"));

    // resetAll() plays the part of an app restart: the running state goes, but the data folder and
    // its consent.json stay. Consent is again marked as required, so the absence of a form can
    // only come from the stored decision.
    resetAll();
    ServiceStandIn::setHeadless(true);
    Consent::setRequired(true);
    start();
    ASSERT_TRUE(stepUntil([&] { return queueDone(); }));
    EXPECT_EQ(count("Consent.form"), 0);
    EXPECT_TRUE(consent->CanRequestAds);
    EXPECT_TRUE(ads->IsInitialized);
}

// Each text breaks the file at a different point: no JSON object, no consent field, a consent
// field of the wrong type, and a missing time. A rejected file must count as no decision at all,
// so the form has to appear again, and the log names the field at fault.
TEST_F(Modules, ABrokenConsentFileAsksAgain) {
    struct Case {
        const char* text;
        const char* logged;
    };
    const Case cases[] = {{"not json", "not a JSON object"},
                          {R"({"time": "x"})", "field \"consent\""},
                          {R"({"consent": "yes", "time": "x"})", "field \"consent\""},
                          {R"({"consent": true})", "field \"time\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        resetAll();
        ServiceStandIn::setHeadless(true);
        Consent::setRequired(true);
        // The file must be in place before start(), as the stored decision is looked for during
        // start-up. Writing it in each round also replaces what the previous round's answer left
        // behind.
        TempFolders::write(folders.data / "consent.json", c.text);
        log::Capture cap;
        start();
        ASSERT_TRUE(stepUntil([&] { return Consent::formShowing(); }, 5));
        EXPECT_TRUE(cap.contains(std::string("consent.json: ") + c.logged));
        ServiceOverlay::pressCardButton("ConsentForm", "DoNotConsent");
        frames(2);
        // A refusal is stored as false, which differs from an empty optional: empty means that
        // nobody has answered yet.
        EXPECT_EQ(Consent::decision(), std::optional<bool>(false));
    }
}

// ---- privacy-options button

namespace {
class Privacy : public Modules {
  protected:
    PrivacyOptionsButton* button = nullptr;
    PrivacyOptionsButton* makeButton() {
        Object* o = Object::create("PrivacyButton");
        // The Button goes on the object first, so it is already there when PrivacyOptionsButton is
        // added and has its first frame. That frame also settles whether the object stays active.
        o->addComponent<Button>();
        button = o->addComponent<PrivacyOptionsButton>();
        frames(1);
        return button;
    }
};
}  // namespace

// Both conditions must hold: {ads off, required} and {ads on, not required} each hide the button,
// and only {ads on, required} leaves it active.
TEST_F(Privacy, VisibleOnlyWhileAdsAreOnAndOptionsAreRequired) {
    struct Case {
        bool adsOff, required, active;
    };
    const Case cases[] = {{true, true, false}, {false, true, true}, {false, false, false}};
    for (const Case& c : cases) {
        resetAll();
        ServiceStandIn::setHeadless(true);
        Preferences::setInt("AdsSwitchedOff", c.adsOff ? 1 : 0);
        Consent::setRequired(c.required);
        // The button looks at the consent state during its first frame, so the update has to be
        // requested and given its two frames before makeButton().
        Consent::requestInfoUpdate(false, {});
        frames(2);
        makeButton();
        EXPECT_EQ(button->object().activeSelf(), c.active) << c.adsOff << c.required;
    }
}

TEST_F(Privacy, AClickSendsTheEventAndOpensTheForm) {
    Consent::setRequired(true);
    Consent::requestInfoUpdate(false, {});
    frames(2);
    makeButton();
    log::Capture cap;
    button->privacyButton->press();
    EXPECT_TRUE(cap.contains("Showing privacy options form using button."));
    // No analytics module runs in this test, so the event stays in the queue and can be read
    // there. Its parameters are empty because the user type is only added when an event is sent.
    ASSERT_FALSE(AnalyticsHandler::EventQueue().empty());
    EXPECT_EQ(AnalyticsHandler::EventQueue().back().EventName, "settings_prv");
    EXPECT_TRUE(AnalyticsHandler::EventQueue().back().Parameters.empty());
    EXPECT_TRUE(Consent::formShowing());
}

TEST_F(Privacy, AFormErrorIsLogged) {
    Consent::setRequired(true);
    Consent::requestInfoUpdate(false, {});
    frames(2);
    makeButton();
    // The error is pushed before the form is requested and reported some frames later, hence the
    // stepping before the log is read.
    ServiceStandIn::push("Consent.privacyForm", {.fail = true, .error = "No form available"});
    log::Capture cap;
    button->ShowPrivacyOptionsForm();
    frames(2);
    EXPECT_TRUE(
        cap.contains(LogLevel::Error, "Error showing privacy options form with error: No form available"));
}

// After a refusal the queue is finished and will not try the main network again, so the new answer
// from the privacy form has to start it. The counts of 1 for start and banner show that the first,
// refused pass created nothing and that closing the form does not start things twice.
TEST_F(Privacy, ClosingTheFormStartsTheMainNetworkOnceWithTheNewAnswer) {
    Consent::setRequired(true);
    ServiceStandIn::push("Consent.form", {.value = "decline"});
    start();
    ASSERT_TRUE(stepUntil([&] { return queueDone(); }));
    ASSERT_FALSE(main->IsInitialized());
    makeButton();
    button->ShowPrivacyOptionsForm();
    frames(1);
    ASSERT_TRUE(ServiceOverlay::pressCardButton("PrivacyOptionsForm", "Consent"));
    ASSERT_TRUE(stepUntil([&] { return main->IsInitialized(); }, 5));
    EXPECT_TRUE(consent->CanRequestAds);
    EXPECT_EQ(count("Ads.start"), 1);
    frames(5);
    EXPECT_TRUE(ads->IsInitialized);
    EXPECT_EQ(count("Ads.bannerCreate"), 1);
}
