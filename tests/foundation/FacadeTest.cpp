// The services facade: one instance, app set-up, forwarding with missing handlers, touch and the
// back key, rate-us, site pages behind the parental gate, the error pop-ups, connectivity, region.
#include <fstream>

#include "ServicesFixture.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/OpenUrl.hpp"
#include "engine/platform/Preferences.hpp"
#include "foundation/Log.hpp"
#include "support/TempFolders.hpp"

using namespace engine;

namespace {
// Answers the Country key alone, with whatever the test has put in the field; other keys give an
// empty text.
struct Remote : IRemoteConfigValues {
    std::string country;
    std::string GetString(const std::string& key) override { return key == "Country" ? country : ""; }
};

struct NativeReview : INativeRateUs {
    int calls = 0;
    void ShowNativeRateUs() override { ++calls; }
};

class Facade : public ServicesTest {
  protected:
    // ServiceLocator is given the addresses of these two, so they are members of the fixture and
    // outlive the test body.
    Remote remote;
    NativeReview review;
};
}  // namespace

TEST_F(Facade, OneInstanceConfiguresTheApp) {
    // The capture has to start before bringUp, because the configuration message is written while
    // the facade comes up.
    log::Capture cap;
    bringUp();
    EXPECT_EQ(PluginManager::Instance(), pm);
    // The services object lives in the world's survivors scene and not in a scene that is loaded
    // and unloaded.
    EXPECT_EQ(services->scene(), &world().survivors());
    EXPECT_EQ(AppSettings::targetFrameRate(), 300);
    EXPECT_FALSE(AppSettings::multiTouchEnabled());
    EXPECT_EQ(AppSettings::sleepTimeout(), AppSettings::kSleepNever);
    EXPECT_EQ(AppSettings::backgroundLoadingPriority(), ThreadPriority::High);
    EXPECT_TRUE(
        cap.contains("Plugin Manager: App configuration\nBackground thread priority: HIGH\n"
                     "Target frame rate: MAX\nMultitouch enabled: FALSE\nSleep mode: NEVER SLEEP"));
    auto* later = Object::create("LaterScene")->addComponent<PluginManager>();
    // The newcomer is already marked before a frame has run; the frame afterwards shows that its
    // removal leaves the first instance in place.
    EXPECT_TRUE(later->object().isMarkedDestroyed());
    frames(1);
    EXPECT_EQ(PluginManager::Instance(), pm);
}

TEST_F(Facade, MissingHandlersAreLoggedAndSkipped) {
    // This facade's object carries no handlers, so each call in the table finds its target absent
    // and must log that and return instead of failing.
    auto* bare = Object::create("Bare")->addComponent<PluginManager>();
    frames(1);
    log::Capture cap;
    struct Call {
        const char* handler;
        std::function<void()> run;
    };
    const Call calls[] = {
        {"AudioHandler missing", [&] { bare->PlaySound(CommonSound::ButtonClick); }},
        {"SceneHandler missing", [&] { bare->SwitchScene(GameScenes::HomeScene); }},
        {"SettingsHandler missing", [&] { bare->ShowSettings(); }},
        {"PopUpDialogHandler missing", [&] { bare->HidePopUpDialog(); }},
        {"RateUsDialogHandler missing", [&] { bare->OpenRateUsDialog(0); }},
        {"ParentalGateHandler missing", [&] { bare->ShowParentalGate([] {}); }},
        {"ApplicationQuitHandler missing", [&] { bare->HideApplicationQuitPopup(); }},
        {"TouchBlockHandler missing", [&] { bare->BlockTouch(true); }},
        {"NativeRateUs missing", [] { PluginManager::ShowNativeRateUs(); }},
    };
    for (const Call& c : calls) {
        // Without clearing, a message from an earlier call could satisfy the check of a later one.
        cap.clear();
        c.run();
        EXPECT_TRUE(cap.contains(c.handler)) << c.handler;
    }
    // The table's BlockTouch(true) set this flag although it found no TouchBlockHandler, so the
    // flag must be set whether or not a blocker exists.
    EXPECT_FALSE(SystemBackHandler::AllowSystemBackPress);  // the back key follows even without a blocker
}

TEST_F(Facade, LogWritesWithThePrefixWhileTheSwitchIsOnAndWithoutAFacade) {
    log::Capture cap;
    // No facade has been brought up yet, so there is no switch to ask; the line is written all the
    // same and with the same prefix.
    Log::Print("before any facade");
    EXPECT_TRUE(cap.contains("Plugin Manager: before any facade"));
    bringUp();
    pm->showLog = false;
    cap.clear();
    Log::PrintError("hidden");
    EXPECT_FALSE(cap.contains("hidden"));
    pm->showLog = true;
    Log::PrintError("shown");
    // PrintError writes at Info level, so a search for this text among the errors would miss it.
    EXPECT_TRUE(cap.contains(LogLevel::Info, "Plugin Manager: shown"));
}

TEST_F(Facade, BlockTouchDrivesTheBackKeyWhateverTheBlockerDoes) {
    bringUp();
    pm->BlockTouch(true);
    // The flag is the opposite of BlockTouch's argument and is set at once, with no frame in
    // between.
    EXPECT_FALSE(SystemBackHandler::AllowSystemBackPress);
    EXPECT_TRUE(pm->IsTouchEnabled());
    pm->BlockTouch(false);
    EXPECT_TRUE(SystemBackHandler::AllowSystemBackPress);
    EXPECT_FALSE(pm->IsTouchEnabled());
}

TEST_F(Facade, RateUsGoesToTheStoreReviewOnceRated) {
    TempFolders folders("facade_rated");
    // The reload comes after the folders are set up, so that a Rated value held from earlier does
    // not decide the first call.
    Preferences::reload();
    bringUp();
    services->addComponent<fake::RateUs>();
    // Handlers added after bringUp are taken over by start; without it the dialog handler would
    // count as missing.
    pm->start();
    ServiceLocator::nativeRateUs = &review;
    pm->ShowRateUsDialog();
    EXPECT_EQ(fake::events(), (std::vector<std::string>{"rateus-open 0"}));
    Preferences::setInt("Rated", 1);
    pm->ShowRateUsDialog();
    // One call in total means that the first request, made with the review service already in
    // place, went to the dialog alone.
    EXPECT_EQ(review.calls, 1);
}

// The store's review address comes from the project settings, not from the code.
TEST_F(Facade, TheStoreReviewAddressIsAProjectSetting) {
    bringUp();
    struct Case {
        const char* setting;  // null: not set
        std::vector<std::string> opened;
    };
    // The id replaces each {packageId} in the setting; the second case has two of them to show
    // that replacing does not stop at the first.
    const std::string id = DeviceInfo::packageId();
    for (const Case& c : {Case{"market://details?id={packageId}", {"market://details?id=" + id}},
                          Case{"https://store.example.org/review/{packageId}?from={packageId}",
                               {"https://store.example.org/review/" + id + "?from=" + id}},
                          Case{nullptr, {}}}) {
        auto& settings = ProjectSettings::get().settings;
        // Clearing removes the address of the case before, so the null case really runs without
        // one.
        settings.clear();
        if (c.setting) settings[PluginManager::STORE_REVIEW_URL_SETTING] = c.setting;
        OpenUrl::clearOpened();
        log::Capture cap;
        pm->OpenRateUsInStore();
        EXPECT_EQ(OpenUrl::opened(), c.opened) << (c.setting ? c.setting : "unset");
        // The error must appear exactly when the setting is absent; a case with an address must
        // not log it.
        EXPECT_EQ(cap.contains(LogLevel::Error, "storeReviewUrl"), c.setting == nullptr);
    }
    // The content's project settings carry it.
    std::ofstream(dir / "project.json")
        << R"({"settings": {"storeReviewUrl": "market://details?id={packageId}", "notText": 3}})";
    log::Capture cap;
    ASSERT_TRUE(SceneManager::get().loadProjectSettings((dir / "project.json").string()));
    EXPECT_EQ(ProjectSettings::get().setting("storeReviewUrl"), "market://details?id={packageId}");
    // A value that is not text does not fail the load: it reads as empty and a warning names its
    // key.
    EXPECT_EQ(ProjectSettings::get().setting("notText"), "");
    EXPECT_TRUE(cap.contains(LogLevel::Warning, "notText"));
}

TEST_F(Facade, SitePagesOpenAtOnceOrAfterTheParentalGate) {
    bringUp();
    auto* gate = services->addComponent<fake::Gate>();
    pm->start();
    OpenUrl::clearOpened();
    // The first argument asks for the gate. The page is then held back until the gate calls
    // granted, so the list of opened pages stays empty up to that point.
    pm->OpenTermsOfService(true, false);
    EXPECT_TRUE(OpenUrl::opened().empty());
    EXPECT_NE(fake::find("gate-show"), -1);
    ASSERT_TRUE(gate->granted);
    gate->granted();
    EXPECT_EQ(OpenUrl::opened(),
              (std::vector<std::string>{PluginManager::WebSiteBase() + "/terms_of_service.php"}));
    // With false the page opens at once. The list now holds both pages, so back() picks the later
    // one.
    pm->OpenPrivacyPolicy(false, false);
    EXPECT_EQ(OpenUrl::opened().back(), PluginManager::WebSiteBase() + "/privacypolicy.php");
}

TEST_F(Facade, ErrorPopUpsUseLocalisedTextsWithEnglishFallbacks) {
    bringUp();
    auto* popup = services->addComponent<fake::PopUp>();
    // The static calls below reach the pop-up through the facade, which takes over the handler
    // here.
    pm->start();
    PluginManager::ShowInternalIssuePopUp();
    EXPECT_EQ(popup->title, "Error");
    EXPECT_EQ(popup->message, "Oops! An internal error has occurred. Please try again.");
    EXPECT_EQ(popup->button, "OK");
    PluginManager::ShowNoInternetPopUp();
    EXPECT_EQ(popup->message, "No internet connection. Please try again.");
}

TEST_F(Facade, ConnectivityAndRegion) {
    int ran = 0;
    InternetConnectivityInitializer::SetHasInternetForTests(true);
    // The callback runs only when there is a connection: once for this call and not for the next,
    // so ran ends at 1.
    EXPECT_TRUE(PluginManager::HasInternetConnection([&] { ++ran; }));
    InternetConnectivityInitializer::SetHasInternetForTests(false);
    EXPECT_FALSE(PluginManager::HasInternetConnection([&] { ++ran; }));
    EXPECT_EQ(ran, 1);

    ServiceLocator::remoteConfig = &remote;
    struct Case {
        const char* country;
        const char* region;
        bool russia;
    };
    // The text russia decides by itself, even in region US. The capitalised Russia does not match,
    // so the comparison is case-sensitive. With global the region ru decides, and with neither the
    // answer is false.
    for (Case c : {Case{"russia", "US", true}, Case{"Russia", "US", false}, Case{"global", "ru", true},
                   Case{"", "GB", false}}) {
        remote.country = c.country;
        // Starting from the detected values changes the region alone and keeps the rest of the
        // device's data.
        DeviceInfoValues v = DeviceInfo::detected();
        v.region = c.region;
        DeviceInfo::set(v);
        EXPECT_EQ(PluginManager::CountryIsRussia(), c.russia) << c.country << " " << c.region;
    }
}
