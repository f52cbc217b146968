// The shared canvas's slides, the common pop-up, the settings panel and the quit dialog on the
// services object, driven through the facade and the back key on the virtual clock.
#include <filesystem>
#include <fstream>

#include "DialogsFixture.hpp"
#include "engine/anim/Tweens.hpp"
#include "engine/assets/Catalog.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/Preferences.hpp"
#include "engine/render/Camera.hpp"
#include "foundation/LocalizationManager.hpp"
#include "foundation/PreferencesHandler.hpp"

using namespace engine;
using Page = SystemBackHandler::Page;
using Plovik::PanelVisibility;

namespace {
// Reads the static permission flag inverted: true while a slide keeps the system back key switched
// off. Tests check it together with the block panel, which guards against taps.
bool blocked() { return !SystemBackHandler::AllowSystemBackPress; }
}  // namespace

// Hidden means three things at once: the object is inactive, parked at y = -1500 and fully
// transparent. The slide tests below rely on this parked position.
TEST_F(DialogsTest, PanelsStartHiddenAndTheBlockerDown) {
    for (Object* p : {popupPanel, settingsPanel, quitPanel, ratePanel, gatePanel}) {
        EXPECT_FALSE(p->activeSelf()) << p->name();
        EXPECT_FLOAT_EQ(y(p), -1500) << p->name();
        EXPECT_FLOAT_EQ(p->getComponent<Image>()->getColor().a, 0) << p->name();
    }
    EXPECT_FALSE(background->activeSelf());
    EXPECT_FALSE(blockPanel->activeSelf());
}

// Asking for the state a panel is already in must be a no-op. A repeated show that started a slide
// would raise the blocker again and add a tween.
TEST_F(DialogsTest, SetVisibilityWhereThePanelAlreadyIsChangesNothing) {
    canvas->SetVisibility(PanelVisibility::Show, popupPanel);
    seconds(0.6);
    ASSERT_TRUE(popupPanel->activeSelf());
    // Taken after the show has settled, so both cases compare with the final dimming and not a
    // value still fading.
    const Color dim = background->getComponent<Image>()->getColor();
    struct Case {
        PanelVisibility v;
        Object* panel;
        bool backgroundActive;
    };
    // Show on the shown pop-up; hide on the hidden settings panel (the background stays as it is).
    for (Case c :
         {Case{PanelVisibility::Show, popupPanel, true}, Case{PanelVisibility::Hide, settingsPanel, true}}) {
        // Counted just before the call: an equal count afterwards proves that no slide or fade was
        // started.
        const size_t tweens = tween::activeCount();
        canvas->SetVisibility(c.v, c.panel);
        EXPECT_FALSE(blocked());
        EXPECT_FALSE(blockPanel->activeSelf());
        EXPECT_EQ(tween::activeCount(), tweens);
        EXPECT_EQ(background->activeSelf(), c.backgroundActive);
        EXPECT_FLOAT_EQ(background->getComponent<Image>()->getColor().a, dim.a);
    }
    EXPECT_FALSE(settingsPanel->activeSelf());
    EXPECT_FLOAT_EQ(y(settingsPanel), -1500);
}

// Checks three moments of one show: the call itself, 0.25 s (half-way) and 0.55 s (just past the
// end). The blocker must be up for the whole slide and down once it ends.
TEST_F(DialogsTest, ShowDropsThePanelWithAnOvershootWhileTheScreenDims) {
    canvas->SetVisibility(PanelVisibility::Show, settingsPanel);
    EXPECT_TRUE(blocked());
    EXPECT_TRUE(blockPanel->activeSelf());
    EXPECT_TRUE(settingsPanel->activeSelf());
    EXPECT_TRUE(background->activeSelf());
    // The call itself moves the panel from its parking place at -1500 to the opposite side at
    // +1500, so it travels down to the centre instead of coming back the way it left.
    EXPECT_FLOAT_EQ(y(settingsPanel), 1500);
    seconds(0.25);
    // Half-way through OutBack the panel has passed the centre (about 1500 × -0.088).
    EXPECT_LT(y(settingsPanel), -60);
    // OutBack stands at about 1.088 half-way, so y is 1500 × (1 - 1.088), about -132. The window
    // from -200 to -60 leaves room for frame steps.
    EXPECT_GT(y(settingsPanel), -200);
    EXPECT_TRUE(blocked());
    const float midAlpha = background->getComponent<Image>()->getColor().a;
    // Half of the final 0.75 is 0.375, so these bounds accept a fade under way and reject one that
    // has not begun or has already finished.
    EXPECT_GT(midAlpha, 0.2f);
    EXPECT_LT(midAlpha, 0.6f);
    seconds(0.3);
    EXPECT_FLOAT_EQ(y(settingsPanel), 0);
    const Color dim = background->getComponent<Image>()->getColor();
    EXPECT_FLOAT_EQ(dim.r, 0);
    EXPECT_FLOAT_EQ(dim.a, 0.75f);
    EXPECT_FALSE(blocked());
    EXPECT_FALSE(blockPanel->activeSelf());
}

// Hiding runs a slide of its own and parks the panel at -1500. The blocker goes up again for its
// length, so a tap cannot reach a panel that is leaving.
TEST_F(DialogsTest, HideEndsWithPanelAndBackgroundOffAndTouchFree) {
    canvas->SetVisibility(PanelVisibility::Show, quitPanel);
    seconds(0.6);
    canvas->SetVisibility(PanelVisibility::Hide, quitPanel);
    EXPECT_TRUE(blocked());
    seconds(0.3);
    // At 0.3 s the panel must still be active, since it is switched off only when the slide has
    // ended; otherwise it would vanish instead of sliding out.
    EXPECT_TRUE(quitPanel->activeSelf());
    seconds(0.3);
    EXPECT_FALSE(quitPanel->activeSelf());
    EXPECT_FALSE(background->activeSelf());
    EXPECT_FLOAT_EQ(y(quitPanel), -1500);
    EXPECT_FALSE(blocked());
}

// The background is one object for all panels and keeps no count of them: hiding the quit panel
// switches it off although the pop-up is still up. Code that stacks dialogs cannot count on the
// dimming staying.
TEST_F(DialogsTest, HidingOnePanelTurnsTheSharedBackgroundOffWhileAnotherIsShown) {
    canvas->SetVisibility(PanelVisibility::Show, quitPanel);
    seconds(0.6);
    canvas->SetVisibility(PanelVisibility::Show, popupPanel);
    seconds(0.6);
    canvas->SetVisibility(PanelVisibility::Hide, quitPanel);
    seconds(0.6);
    EXPECT_TRUE(popupPanel->activeSelf());
    EXPECT_FALSE(background->activeSelf());
}

// --- Pop-ups ---

namespace {
// The number of buttons, which picks the show call to use. The trace prints it as 0, 1 or 2.
enum class Kind { None, One, Two };
// The way the player leaves the pop-up: either button, or the back key.
enum class Road { Positive, Negative, Back };
}  // namespace

// Each row shows a pop-up, leaves it by one road and checks what ran. The back key stands in for
// the last button: positive when there is one, negative when there are two. Without buttons it
// does nothing and the pop-up stays.
TEST_F(DialogsTest, PopUpButtonsAndTheBackKey) {
    struct Case {
        Kind kind;
        Road road;
        bool withAction;
        const char* ran;  // the action that ran, "" for none
        // A click sounds only when a button with an action is pressed. The back key runs the same
        // action silently, and a button with a null action closes the pop-up without a sound.
        int clicks;
        bool hidden;
    };
    // For example, two buttons left by the back key give "negative", 0 clicks and a hidden panel,
    // while pressing the negative button differs only in its 1 click.
    const Case cases[] = {
        {Kind::None, Road::Back, true, "", 0, false},
        {Kind::One, Road::Positive, true, "positive", 1, true},
        {Kind::One, Road::Positive, false, "", 0, true},
        {Kind::One, Road::Back, true, "positive", 0, true},
        {Kind::One, Road::Back, false, "", 0, true},
        {Kind::Two, Road::Positive, true, "positive", 1, true},
        {Kind::Two, Road::Negative, true, "negative", 1, true},
        {Kind::Two, Road::Back, true, "negative", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.kind) << "/" << static_cast<int>(c.road) << "/" << c.withAction);
        std::vector<std::string> ran;
        // Holds the click count seen from inside the action; -1 means that no action has run.
        int clicksAtAction = -1;
        auto action = [&](const char* name) -> Action {
            // A null Action, not an empty lambda, so the pop-up is tested with no callback to
            // call.
            if (!c.withAction) return nullptr;
            // The name is captured by value because the parameter is gone once this factory
            // returns, while the callback runs later. The locals held by reference live until the
            // end of the row.
            return [&, name] {
                ran.push_back(name);
                clicksAtAction = clicks();
            };
        };
        // Earlier rows left their clicks in the list, so the count must start from zero here.
        sounds->plays.clear();
        if (c.kind == Kind::None) pm->ShowPopUpWithNoButton("T", "M", false);
        if (c.kind == Kind::One) pm->ShowPopUpWithSingleButton("T", "M", "OK", action("positive"), false);
        if (c.kind == Kind::Two)
            pm->ShowPopUpWithDoubleButton("T", "M", "Yes", action("positive"), "No", action("negative"),
                                          false);
        seconds(0.6);
        ASSERT_TRUE(popupPanel->activeSelf());
        EXPECT_EQ(positive->object().activeSelf(), c.kind != Kind::None);
        EXPECT_EQ(negative->object().activeSelf(), c.kind == Kind::Two);
        if (c.road == Road::Positive) positive->press();
        if (c.road == Road::Negative) negative->press();
        if (c.road == Road::Back) press();
        seconds(0.6);
        EXPECT_EQ(ran.empty() ? std::string() : ran.front(), c.ran);
        // Closing through one road must not run the other button's action as well.
        EXPECT_LE(ran.size(), 1u);
        if (!ran.empty()) EXPECT_EQ(clicksAtAction, 0);  // the click comes after the action
        EXPECT_EQ(clicks(), c.clicks);
        EXPECT_EQ(!popupPanel->activeSelf(), c.hidden);
        // Only the pop-up without buttons is still open here. It has to be closed by hand, or the
        // next row would start with the shared panel already shown.
        if (!c.hidden) pm->HidePopUpDialog();
        seconds(0.6);
        EXPECT_EQ(SystemBackHandler::EnabledPopupType, SystemBackHandler::PopupType::None);
    }
}

// Hiding the title switches its object off but still sets its text. The second call then shows
// that nothing leaks from one pop-up to the next, as both fill the same objects.
TEST_F(DialogsTest, PopUpTextsLabelsAndAHiddenTitle) {
    pm->ShowPopUpWithDoubleButton("Title", "Message", "Yes", nullptr, "No", nullptr, true);
    EXPECT_EQ(title->text(), "Title");
    EXPECT_FALSE(title->object().activeSelf());
    EXPECT_EQ(message->text(), "Message");
    EXPECT_EQ(positive->object().getComponentInChildren<Text>(true)->text(), "Yes");
    EXPECT_EQ(negative->object().getComponentInChildren<Text>(true)->text(), "No");
    seconds(0.6);
    // The first pop-up is still up, so this one replaces its contents in place.
    pm->ShowPopUpWithSingleButton("Other", "M", "OK", nullptr, false);
    EXPECT_TRUE(title->object().activeSelf());
    EXPECT_FALSE(negative->object().activeSelf());
    // The unused button's label is emptied and not left at "No" from the previous pop-up.
    EXPECT_EQ(negative->object().getComponentInChildren<Text>(true)->text(), "");
}

// The action runs inside the button press, so the second pop-up appears while the first is being
// dismissed. The press must not go on to hide the panel that the action has just filled again.
TEST_F(DialogsTest, AFollowUpPopUpShownByAnActionStaysShown) {
    pm->ShowPopUpWithSingleButton(
        "First", "M", "OK", [this] { pm->ShowPopUpWithSingleButton("Second", "M", "OK", nullptr, false); },
        false);
    seconds(0.6);
    positive->press();
    // Longer than a whole slide, so a late hide from the first pop-up would show up here.
    seconds(1.0);
    EXPECT_TRUE(popupPanel->activeSelf());
    EXPECT_EQ(title->text(), "Second");
    EXPECT_EQ(SystemBackHandler::EnabledPopupType, SystemBackHandler::PopupType::WithButtons);
    positive->press();
    seconds(0.6);
    EXPECT_FALSE(popupPanel->activeSelf());
}

// --- Settings ---

TEST_F(DialogsTest, SettingsTogglesStoreTheSwitchAndReport) {
    using Plovik::PreferencesHandler;
    using Plovik::PrefsAttribute;
    struct Case {
        bool musicToggle;  // else the sounds toggle
        bool to;
        const char* event;
        // The switch is stored before the click is played. Turning the sounds off therefore mutes
        // its own click (0), while turning them on lets it be heard (1). The music switch has no
        // effect on clicks.
        int clicks;
    };
    // The order matters: each row flips the toggle from the state the row before left it in.
    const Case cases[] = {
        {true, false, "music_turn_on_off status=off", 1},
        {true, true, "music_turn_on_off status=on", 1},
        {false, false, "SFX_Turn_on_off status=off", 0},
        {false, true, "SFX_Turn_on_off status=on", 1},
    };
    pm->ShowSettings();
    seconds(0.6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        sounds->plays.clear();
        analytics.events.clear();
        music->plays.clear();
        music->paused = false;
        Toggle* t = c.musicToggle ? musicToggle : soundsToggle;
        t->setIsOn(c.to);
        PrefsAttribute a = c.musicToggle ? PrefsAttribute::MusicStatus : PrefsAttribute::SoundsStatus;
        EXPECT_EQ(PreferencesHandler::GetStatus(a), c.to);
        // The switches are stored as 1 or 0. The default of -1 tells a key that was never written
        // from a stored "off".
        EXPECT_EQ(Preferences::getInt(c.musicToggle ? "music" : "sounds", -1), c.to ? 1 : 0);
        if (c.musicToggle) EXPECT_EQ(music->paused, !c.to);
        EXPECT_EQ(clicks(), c.clicks);
        EXPECT_EQ(analytics.events, std::vector<std::string>{c.event});
    }
}

// Writing the preference directly leaves the toggle behind. Showing settings brings the toggle
// into line, and that change runs its handler: one event and one click. On the second showing both
// agree, so no further event is sent.
TEST_F(DialogsTest, ShowingSettingsWithAToggleOutOfStepRaisesItsHandlerOnce) {
    Plovik::PreferencesHandler::SetPrefValue(Plovik::PrefsAttribute::MusicStatus, false);
    ASSERT_TRUE(musicToggle->isOn());  // shows on, the switch is off
    pm->ShowSettings();
    EXPECT_FALSE(musicToggle->isOn());
    EXPECT_EQ(analytics.events, std::vector<std::string>{"music_turn_on_off status=off"});
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(Preferences::getInt("music", -1), 0);
    seconds(0.6);
    pm->HideSettings();
    seconds(0.6);
    pm->ShowSettings();
    EXPECT_EQ(analytics.events.size(), 1u);
}

TEST_F(DialogsTest, SettingsPagesVersionLineAndOutsideEntries) {
    EXPECT_EQ(version->text(), "Version: 1.0.0");
    pm->ShowSettings();
    seconds(0.2);
    EXPECT_EQ(page(), Page::Settings);
    seconds(0.4);
    // The handler opens the link at once, with no gate in between, unlike the store road from the
    // rate-us dialogs.
    settings->OnRateUsClicked();
    ASSERT_EQ(opened().size(), 1u);
    EXPECT_EQ(opened()[0], "https://play.example.com/store/apps/details?id=" + DeviceInfo::packageId());
    EXPECT_EQ(analytics.events, std::vector<std::string>{"Rate_button_tap Rate_button_tap=Rate_button_tap"});
    settings->OnSupportClicked();
    ASSERT_EQ(opened().size(), 2u);
    // rfind with position 0 is a starts-with test, so the body of the mail is left open.
    EXPECT_EQ(
        opened()[1].rfind("mailto:support@example.com?subject=FeedBack%20-%20Coloring%20Pages&body=", 0), 0u);
    EXPECT_EQ(clicks(), 2);
    press();  // the back key closes settings
    seconds(0.6);
    EXPECT_FALSE(settingsPanel->activeSelf());
    EXPECT_EQ(page(), Page::Home);
}

TEST_F(DialogsTest, TheVersionLineIsLocalisedOnceTheTableHasLoaded) {
    namespace fs = std::filesystem;
    fs::path dir = folders->content;
    fs::create_directories(dir / "localization");
    // Each temporary stream closes at the end of its statement, so the table and the catalog are
    // complete on disk before the catalog is opened.
    std::ofstream(dir / "localization/MainTable.json")
        << R"({"languages": ["fr"], "entries": {"version": {"fr": "Version :"}}})";
    std::ofstream(dir / "catalog.json") << R"({"format":1,"locations":[
        {"id":"localization/MainTable.json","address":"MainTable","type":"text","labels":["Json"]}]})";
    ASSERT_TRUE(Catalog::get().open(dir.string()));
    using OrvoPlugin::Modules::Localization::LocalizationManager;
    LocalizationManager::LoadTables();
    frames(3);
    ASSERT_TRUE(LocalizationManager::IsLoaded());
    ASSERT_TRUE(LocalizationManager::SetLanguage("fr"));
    // The line is built again on showing: the table's "Version :" plus a space and the number.
    // Before a table is loaded it reads "Version: 1.0.0".
    pm->ShowSettings();
    EXPECT_EQ(version->text(), "Version : 1.0.0");
}

// --- Quit ---

TEST_F(DialogsTest, QuitYesQuitsAfterTheClickAndNoGivesThePageBack) {
    // The back key asks to quit only from a page such as home, so the page is set first and given
    // time to take hold.
    back->SetCurrentPage(Page::Home);
    seconds(0.2);
    press();  // back on the home page asks to quit
    EXPECT_TRUE(quitPanel->activeSelf());
    seconds(0.6);
    EXPECT_EQ(page(), Page::ApplicationQuit);
    sounds->plays.clear();
    quitNo->press();
    EXPECT_EQ(clicks("play"), 1);
    seconds(0.6);
    EXPECT_FALSE(quitPanel->activeSelf());
    EXPECT_EQ(page(), Page::Home);

    pm->ShowApplicationQuitPopup();
    seconds(0.6);
    sounds->plays.clear();
    quitYes->press();
    EXPECT_EQ(clicks("play"), 1);
    // The quit request must fall between 0.1 s and 0.2 s after the press, which leaves the click a
    // moment to sound.
    seconds(0.1);
    EXPECT_FALSE(world().quitRequested());
    seconds(0.1);
    EXPECT_TRUE(world().quitRequested());
}

// With its panel link gone, a show call must give up before it raises the blocker or changes the
// page. A blocker left up would have no slide to take it down, and the back key would stay dead.
TEST_F(DialogsTest, AMissingPanelLinkIsLoggedAndSkipped) {
    popup->popUpDailog.reset();
    settings->settings.reset();
    pm->ShowPopUpWithNoButton("T", "M", false);
    pm->ShowSettings();
    frames(1);
    EXPECT_FALSE(blocked());
    EXPECT_EQ(page(), Page::Splash);
}

TEST_F(DialogsTest, TheSharedCanvasFollowsEachLoadedScenesMainCamera) {
    for (const char* name : {"First Camera", "Second Camera"}) {
        SCOPED_TRACE(name);
        // The old cameras go first, and a frame passes so that they are really destroyed before
        // the new one is created.
        for (Camera* c : world().findAll<Camera>()) destroy(&c->object());
        frames(1);
        Object* cam = Object::create(name);
        cam->setTag("MainCamera");
        Camera* camera = cam->addComponent<Camera>();
        // Raises the event by hand, with no scene loaded. The canvas must take the new camera
        // during this call, as no frame runs before the check.
        world().sceneLoaded.raise(world().activeScene(), LoadSceneMode::Single);
        EXPECT_EQ(overlay->getComponent<Canvas>()->worldCamera.get(), camera);
    }
}
