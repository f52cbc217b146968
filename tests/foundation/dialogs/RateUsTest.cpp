// The rate-us counter, the app's own rate-us dialogs with their store and feedback roads behind
// the parental gate, the animated star dialog and the store's review flow.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DialogsFixture.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/InAppReview.hpp"
#include "foundation/LoadingSceneHandler.hpp"
#include "foundation/PreferencesHandler.hpp"
#include "foundation/dialogs/AppDataHandler.hpp"

using namespace engine;
using Page = SystemBackHandler::Page;

namespace {
// The expected link takes its package id from DeviceInfo, so it holds on whichever device the test
// detects.
std::string storeLink() {
    return "https://play.example.com/store/apps/details?id=" + engine::DeviceInfo::packageId();
}

// Returns the whole file as one string. A missing file gives an empty string, so a search in it
// simply fails.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

// Ten occasions make two full rounds, which shows that the counter starts again after a prompt:
// only the 5th and the 10th open a dialog.
TEST_F(DialogsTest, EveryFifthOccasionOpensTheRateUsEntryHalfASecondLater) {
    log::Capture logs;
    for (int occasion = 1; occasion <= 10; ++occasion) {
        SCOPED_TRACE(occasion);
        counter->CheckRateUSCondition();
        // The logged number runs from 1 to 5 and never shows 0: occasion 7 logs 2, occasion 10
        // logs 5.
        EXPECT_TRUE(logs.contains("CHECK RATE-US ==========>" +
                                  std::to_string(occasion % 5 == 0 ? 5 : occasion % 5)));
        const bool prompt = occasion % 5 == 0;
        EXPECT_EQ(logs.contains("RateUs call on back press"), prompt);
        // Still closed at 0.45 s and open at 0.55 s, which pins the delay to about half a second.
        seconds(0.45);
        EXPECT_FALSE(rate->IsOpen());
        seconds(0.1);
        EXPECT_EQ(rate->IsOpen(), prompt);
        if (prompt) {
            EXPECT_EQ(rate->rateUsIndex, 0);
            EXPECT_TRUE(logs.contains("Custom Rateus Called"));
            // An open dialog would swallow the next request, so it is closed and its slide
            // finished before the second round.
            rate->CloseRateUsDialog();
            seconds(0.6);
        }
        // Without this the prompt line from occasion 5 would still be found at occasion 6.
        logs.clear();
    }
    EXPECT_EQ(AppDataHandler::RateUsCounter, 0);
}

TEST_F(DialogsTest, OpeningWhileOpenOrRatedDoesNothingAndClosingNoneKeepsThePage) {
    back->SetCurrentPage(Page::Home);
    seconds(0.2);
    // With no dialog open, closing must not step back to an earlier page.
    rate->CloseRateUsDialog();
    seconds(0.2);
    EXPECT_EQ(page(), Page::Home);

    rate->OpenRateUsDialog();
    rate->OpenRateUsDialog(0);
    // The second request, for the star dialog, is dropped completely: the index stays on the
    // default dialog and the star panel stays off.
    EXPECT_EQ(rate->rateUsIndex, RateUsDialogHandler::DEFAULT_DIALOG);
    EXPECT_FALSE(starPanel->activeSelf());
    seconds(0.6);
    EXPECT_EQ(page(), Page::CustomRateUs);
    press();  // back closes it with a click
    EXPECT_EQ(clicks(), 1);
    seconds(0.6);
    EXPECT_FALSE(rate->IsOpen());
    EXPECT_FALSE(ratePanel->activeSelf());
    EXPECT_EQ(page(), Page::Home);

    rate->OpenRateUsDialog(3);  // outside the list: logged and ignored
    EXPECT_FALSE(rate->IsOpen());
    // Only a stored 1 counts as rated. With 2 the dialog still opens.
    for (const char* value : {"2", "1"}) {
        Preferences::setInt("Rated", std::stoi(value));
        rate->OpenRateUsDialog();
        EXPECT_EQ(rate->IsOpen(), std::string(value) != "1") << value;
        rate->CloseRateUsDialog();
        seconds(0.6);
    }
}

// One to three stars lead to a feedback mail, four and five to the store. The rating is recorded
// when the star is chosen, before the gate answers, so five stars with a failed gate still count
// as rated although no link opens.
TEST_F(DialogsTest, StarsChooseBetweenTheFeedbackAndTheStoreRoadsBehindTheGate) {
    struct Case {
        int stars;
        bool pass;
        std::string link;  // opened once the gate answered, "" for none
    };
    const Case cases[] = {
        {1, true, "mailto:"}, {2, false, ""}, {3, true, "mailto:"}, {4, true, storeLink()}, {5, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        // The four-star row leaves the app marked as rated, and the dialog would then refuse to
        // open for the five-star row.
        Preferences::deleteKey("Rated");
        Preferences::save();
        OpenUrl::clearOpened();
        analytics.events.clear();
        rate->OpenRateUsDialog();
        seconds(0.6);
        rate->UserRatingSelected(c.stars);
        EXPECT_EQ(analytics.events, std::vector<std::string>{"custom_rateus_popup user_action=" +
                                                             std::to_string(c.stars) + "_star_clicked"});
        EXPECT_FALSE(rate->IsOpen());
        const bool store = c.stars >= 4;
        EXPECT_EQ(RateUsDialogHandler::IsRated(), store);
        // Looks in the file on disk, as the mark must be saved at once and not only held in
        // memory.
        if (store)
            EXPECT_NE(readFile(folders->data / "preferences.json").find("\"Rated\""), std::string::npos);
        // The gate comes up between 0.45 s and 0.55 s after the choice, when the rating dialog has
        // had time to slide out.
        seconds(0.45);
        EXPECT_FALSE(gatePanel->activeSelf());
        seconds(0.1);
        ASSERT_TRUE(gatePanel->activeSelf());
        EXPECT_TRUE(opened().empty());  // nothing leaves the app before the gate
        seconds(0.5);
        // The gate lets the birth year 1990 through and turns 2020 away.
        typeYear(c.pass ? "1990" : "2020");
        seconds(0.6);
        if (!c.link.empty()) {
            ASSERT_EQ(opened().size(), 1u);
            EXPECT_EQ(opened()[0].rfind(c.link, 0), 0u);
        } else {
            EXPECT_TRUE(opened().empty());
        }
        seconds(0.2);
    }
}

TEST_F(DialogsTest, CancellingTheFeedbackGateOpensNothing) {
    rate->OpenRateUsDialog();
    seconds(0.6);
    rate->UserRatingSelected(2);
    // Covers the half second before the gate appears as well as its slide, so the close button is
    // pressed on a settled panel.
    seconds(1.1);
    ASSERT_TRUE(gatePanel->activeSelf());
    gateClose->press();
    seconds(1.0);
    EXPECT_TRUE(opened().empty());
}

TEST_F(DialogsTest, AfterRatingLaterOccasionsGoToTheReviewFlow) {
    Preferences::setInt("Rated", 1);
    // Five calls without a pause: the first four only count, and the fifth asks for the review
    // flow in place of the dialog.
    for (int i = 0; i < 5; ++i) counter->CheckRateUSCondition();
    seconds(0.6);
    EXPECT_FALSE(rate->IsOpen());
    EXPECT_EQ(InAppReview::requestedCount(), 1);
    EXPECT_EQ(InAppReview::launchedCount(), 1);
}

// --- The animated star dialog ---

TEST_F(DialogsTest, StarDialogAnimatesItsStarsAndPopsTheCloseButtonIn) {
    rate->OpenRateUsDialog(0);
    ASSERT_TRUE(starPanel->activeSelf());
    // Draws the star images as text, first star on the left, so three lit stars read "***..".
    auto lit = [&] {
        std::string s;
        for (Image* i : starImages) s += i->object().activeSelf() ? '*' : '.';
        return s;
    };
    // The buttons stay locked while the stars animate, so a tap cannot light stars in the middle
    // of the sequence.
    for (Button* b : starButtons) EXPECT_FALSE(b->interactable());
    struct Probe {
        double at;  // seconds since shown
        const char* stars;
    };
    // The stars light from the left 0.1 s apart, with one at 0.65 s, three at 0.85 s and five at
    // 1.05 s. They then go out from the right: four at 1.20 s, one at 1.50 s and none at 1.60 s.
    const Probe probes[] = {{0.55, "....."}, {0.65, "*...."}, {0.85, "***.."}, {1.05, "*****"},
                            {1.20, "****."}, {1.50, "*...."}, {1.60, "....."}};
    double now = 0;
    for (const Probe& p : probes) {
        // The probe times count from the showing, so the clock moves on by the difference only:
        // from 0.55 to 0.65 is a step of 0.1 s.
        seconds(p.at - now);
        now = p.at;
        EXPECT_EQ(lit(), p.stars) << p.at;
        EXPECT_FALSE(starButtons[0]->interactable()) << p.at;
    }
    seconds(0.1);
    for (Button* b : starButtons) EXPECT_TRUE(b->interactable());
    // Moves the clock from 1.7 s to 2.05 s, where the close button is still at scale 0. It is
    // part-way in at 2.45 s and at full size by 2.9 s.
    seconds(2.05 - 1.7);
    EXPECT_FLOAT_EQ(starClose->transform().localScale().x, 0);
    seconds(0.4);
    EXPECT_GT(starClose->transform().localScale().x, 0.3f);
    seconds(0.45);
    EXPECT_FLOAT_EQ(starClose->transform().localScale().x, 1);
}

// While the loading overlay is closing, the star sequence waits. Its clock starts when the screen
// is covered, so the first star lights about 0.6 s after that and not after the call.
TEST_F(DialogsTest, StarDialogOpenedWhileTheOverlayClosesStartsFromTheCover) {
    auto* loading = services->addComponent<LoadingSceneHandler>();
    Object* cover = Object::create("Overlay", &services->transform());
    cover->addComponent<TimedTransitionAnimation>()->closeDuration = 0.5f;
    cover->setActive(false);
    loading->transitionDictionary.push_back({LoadingTransitionType::DefaultTransition, cover});
    frames(1);
    loading->StartLoading(LoadingTransitionType::DefaultTransition);
    ASSERT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Closing);
    rate->OpenRateUsDialog(0);
    double waited = 0;
    // Goes frame by frame so that the times below count from the first covered frame. The 2 s
    // limit ends the loop if the state never changes.
    while (loading->State() == LoadingSceneHandler::OverlayState::Closing && waited < 2) {
        frames(1);
        waited += 1.0 / 60;
    }
    ASSERT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Covered);
    seconds(0.55);
    EXPECT_FALSE(starImages[0]->object().activeSelf());
    seconds(0.1);
    EXPECT_TRUE(starImages[0]->object().activeSelf());
}

TEST_F(DialogsTest, AStarLightsTheStarsUpToItAndPlaysTheClipAtItsPitch) {
    rate->OpenRateUsDialog(0);
    // Past the 1.7 s at which the star buttons unlock.
    seconds(2.0);
    starButtons[2]->press();
    std::string s;
    for (Image* i : starImages) s += i->object().activeSelf() ? '*' : '.';
    EXPECT_EQ(s, "***..");
    // The third star has index 2, so its pitch is 0.5 + 0.1 × 2 = 0.70.
    EXPECT_EQ(starSource->plays, std::vector<std::string>{"shot star v=1.00 p=0.70"});
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(FrolixRateUsHandler::PitchFor(i), 0.5f + 0.1f * i);
    Plovik::PreferencesHandler::SetPrefValue(Plovik::PrefsAttribute::SoundsStatus, false);
    starButtons[4]->press();
    // Still the one play from the first press: with the sounds off, a star lights silently.
    EXPECT_EQ(starSource->plays.size(), 1u);
    EXPECT_TRUE(analytics.events.empty());
    rate->CloseRateUsDialog();
    seconds(0.6);
    // Closing puts the stars out, so the next showing starts dark.
    for (Image* i : starImages) EXPECT_FALSE(i->object().activeSelf());
}

// With no star chosen, the rate button takes the store road. As with four or five stars, the app
// is marked as rated before the gate has answered.
TEST_F(DialogsTest, TheRateButtonWithoutAStarMarksRatedAndOpensTheStoreBehindTheGate) {
    rate->OpenRateUsDialog(0);
    seconds(2.0);
    starRate->press();
    EXPECT_TRUE(RateUsDialogHandler::IsRated());
    EXPECT_FALSE(rate->IsOpen());
    EXPECT_EQ(clicks(), 1);
    seconds(1.1);
    ASSERT_TRUE(gatePanel->activeSelf());
    EXPECT_TRUE(opened().empty());
    typeYear("1980");
    seconds(0.6);
    EXPECT_EQ(opened(), std::vector<std::string>{storeLink()});
}

TEST_F(DialogsTest, StarButtonsAndImagesOfDifferentCountsUseTheShorter) {
    stars->_starButtons.pop_back();
    log::Capture logs;
    rate->OpenRateUsDialog(0);
    // A mismatch gives a warning and the dialog still opens, working with the four stars that have
    // both a button and an image.
    EXPECT_TRUE(logs.contains(LogLevel::Warning, "4 star buttons and 5 star images"));
    seconds(0.95);
    EXPECT_FALSE(starImages[4]->object().activeSelf());
    EXPECT_TRUE(starImages[3]->object().activeSelf());
}

// --- The store's review flow ---

TEST_F(DialogsTest, ReviewFlowErrorsAreLoggedByNameAndOneFlowRunsAtATime) {
    struct Case {
        // The flow has two steps that can each fail: a failed request means that no launch is
        // tried, and a failed launch is not counted as launched.
        InAppReview::ReviewError request, launch;
        const char* line;
        int launched;
    };
    const Case cases[] = {
        {InAppReview::ReviewError::PlayStoreNotFound, InAppReview::ReviewError::NoError, "PlayStoreNotFound",
         0},
        {InAppReview::ReviewError::NoError, InAppReview::ReviewError::InternalError,
         "Error launching review flow: InternalError", 0},
        {InAppReview::ReviewError::NoError, InAppReview::ReviewError::NoError, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The counts and the errors are static, so they would otherwise carry over from the row
        // before.
        InAppReview::reset();
        InAppReview::setRequestError(c.request);
        InAppReview::setLaunchError(c.launch);
        log::Capture logs;
        PluginManager::ShowNativeRateUs();
        PluginManager::ShowNativeRateUs();  // while the first runs: ignored
        frames(4);
        EXPECT_EQ(InAppReview::requestedCount(), 1);
        EXPECT_EQ(InAppReview::launchedCount(), c.launched);
        if (*c.line) EXPECT_TRUE(logs.contains(c.line));
        // The running mark must also be cleared after an error, or one failure would block every
        // later review flow.
        EXPECT_FALSE(NativeRateUsHandler::IsRunning());
    }
}
