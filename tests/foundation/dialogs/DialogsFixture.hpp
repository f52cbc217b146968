/*
 * Builds a complete set of dialogs in code, giving each handler the panels, buttons and texts that
 * scene data would otherwise link. SetUp creates the objects, wires the handlers, links the
 * back-key handler to them and runs one frame so that they start. It then clears the recorded
 * sounds and events, so a test counts only what it causes itself. Tests press buttons directly or
 * use press() for the back key, then read the panels, the current page, the recorded plays and the
 * analytics events.
 */
#pragma once
// The persistent services object with the real dialogs on a small overlay canvas: facade, audio
// service with recording sources, shared canvas, touch blocker, pop-up, settings, quit dialog,
// rate-us dialog and parental gate, and the back-key handler linked to them.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/platform/InAppReview.hpp"
#include "engine/platform/OpenUrl.hpp"
#include "engine/platform/Preferences.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "foundation/AudioHandler.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/ServiceHandlers.hpp"
#include "foundation/ServicesFixture.hpp"
#include "foundation/SystemBackHandler.hpp"
#include "foundation/dialogs/ApplicationQuitHandler.hpp"
#include "foundation/dialogs/CommonCanvasHandler.hpp"
#include "foundation/dialogs/PopUpDialogHandler.hpp"
#include "foundation/dialogs/RateUsCounterHanlder.hpp"
#include "foundation/dialogs/RateUsDialogHandler.hpp"
#include "foundation/dialogs/SettingsHandler.hpp"
#include "foundation/dialogs/TouchBlockHandler.hpp"
#include "services/parents/FrolixRateUsHandler.hpp"
#include "services/parents/NativeRateUsHandler.hpp"
#include "services/parents/ParentalGateHandler.hpp"
#include "support/EngineTest.hpp"
#include "support/TempFolders.hpp"

namespace fake {
// Events as "name k=v k=v", in order.
struct Analytics : IAnalyticsService {
    std::vector<std::string> events;
    std::vector<std::vector<EventParameter>> typed;
    void LogEvent(const std::string& name, const std::vector<EventParameter>& p) override {
        // Keeps the typed parameters for tests that check them. The qualified call below runs the
        // base version, where an unqualified one would choose this override again and never end.
        typed.push_back(p);
        IAnalyticsService::LogEvent(name, p);
    }
    void LogEvent(const std::string& name, const AnalyticsParameters& p) override {
        std::string e = name;
        // Joins the parameters in the order the container yields them: an event "rate" with stars
        // = 5 becomes "rate stars=5".
        for (auto& [k, v] : p) e += " " + k + "=" + v;
        events.push_back(e);
    }
    std::string GetTimeGroups(float) override { return ""; }
    std::string CleanObjectName(const std::string& n) override { return n; }
};
}  // namespace fake

class DialogsTest : public EngineTest {
  protected:
    std::unique_ptr<TempFolders> folders;
    // ServiceLocator holds the address of this member, so TearDown must clear that pointer before
    // the fixture goes away.
    fake::Analytics analytics;
    engine::Object* services = nullptr;
    PluginManager* pm = nullptr;
    fake::Source* music = nullptr;
    fake::Source* sounds = nullptr;
    Plovik::CommonCanvasHandler* canvas = nullptr;
    Plovik::TouchBlockHandler* blocker = nullptr;
    Plovik::PopUpDialogHandler* popup = nullptr;
    Plovik::SettingsHandler* settings = nullptr;
    ApplicationQuitHandler* quit = nullptr;
    RateUsDialogHandler* rate = nullptr;
    ParentalGateHandler* gate = nullptr;
    RateUsCounterHanlder* counter = nullptr;
    FrolixRateUsHandler* stars = nullptr;
    fake::Source* starSource = nullptr;
    engine::Object* starPanel = nullptr;
    std::vector<engine::Button*> starButtons;
    std::vector<engine::Image*> starImages;
    engine::Button *starRate = nullptr, *starFeedback = nullptr, *starClose = nullptr;
    // Read while SetUp builds the panel, so a derived fixture that wants another number must set
    // it before calling SetUp. The same holds for keyCount and slotCount.
    int starButtonCount = 5;
    SystemBackHandler* back = nullptr;
    engine::Object *overlay = nullptr, *background = nullptr, *blockPanel = nullptr;
    engine::Object *popupPanel = nullptr, *settingsPanel = nullptr, *quitPanel = nullptr,
                   *ratePanel = nullptr, *gatePanel = nullptr;
    engine::Button *positive = nullptr, *negative = nullptr, *quitYes = nullptr, *quitNo = nullptr,
                   *gateClose = nullptr;
    engine::Text *title = nullptr, *message = nullptr, *version = nullptr;
    engine::Toggle *musicToggle = nullptr, *soundsToggle = nullptr;
    std::vector<engine::Button*> keys;
    std::vector<engine::Text*> slots;
    // One pending back-key press, set by press() and used up by the first read.
    bool pressed = false;
    int keyCount = 10;
    int slotCount = 4;

    // The parent must not be null, because its transform is used at once. Pass graphic as false
    // for an object that needs no Image, such as a row or a text.
    engine::Object* ui(const std::string& name, engine::Object* parent, bool graphic = true) {
        engine::Object* o = engine::Object::create(name, &parent->transform());
        if (graphic) o->addComponent<engine::Image>();
        return o;
    }
    // Needs overlay, so SetUp has to create the canvas before the first panel.
    engine::Object* panel(const std::string& name) { return ui(name, overlay); }
    engine::Button* button(const std::string& name, engine::Object* parent, bool withLabel = true) {
        engine::Object* o = ui(name, parent);
        auto* b = o->addComponent<engine::Button>();
        // The text sits on a child object, as the button's own object already carries the Image.
        if (withLabel) ui("Label", o, false)->addComponent<engine::Text>();
        return b;
    }
    engine::Text* text(const std::string& name, engine::Object* parent) {
        return ui(name, parent, false)->addComponent<engine::Text>();
    }

    void SetUp() override {
        EngineTest::SetUp();
        fake::clear();
        folders = std::make_unique<TempFolders>("dialogs");
        engine::Preferences::reload();
        // Set before any handler is created, so events sent during start-up are caught as well.
        ServiceLocator::analytics = &analytics;
        // Pins the clock, so whatever depends on the current date or time gives the same result in
        // each run.
        engine::text::setFixedNow(engine::text::DateTime{2026, 3, 10, 9, 0, 0});
        services = engine::Object::create("Services");
        pm = services->addComponent<PluginManager>();
        // Both sources sit on the services object before the audio handler is added, and the
        // handler is given no direct pointer to them here.
        music = services->addComponent<fake::Source>();
        sounds = services->addComponent<fake::Source>();
        auto* audio = services->addComponent<Plovik::Modules::AudioHandler::AudioHandler>();
        // The clip names are what tests look for: clicks() counts "click" by default and can be
        // given "play" or "error".
        audio->commonSounds = {{CommonSound::MainAppBgMusic, {}, fake::clip("theme")},
                               {CommonSound::ButtonClick, {}, fake::clip("click")},
                               {CommonSound::PlayButtonClick, {}, fake::clip("play")},
                               {CommonSound::Error, {}, fake::clip("error")}};
        overlay = engine::Object::create("DialogCanvas");
        overlay->addComponent<engine::Canvas>();
        background = ui("Background", overlay);
        canvas = services->addComponent<Plovik::CommonCanvasHandler>();
        canvas->commonCanvas = overlay->getComponent<engine::Canvas>();
        canvas->backgroundPanel = background;

        blockPanel = ui("Blocker", overlay);
        blocker = services->addComponent<Plovik::TouchBlockHandler>();
        blocker->touchBlockPanel = blockPanel;

        popupPanel = panel("PopUp");
        popup = services->addComponent<Plovik::PopUpDialogHandler>();
        popup->popUpDailog = popupPanel;
        popup->titleField = title = text("Title", popupPanel);
        popup->messageField = message = text("Message", popupPanel);
        popup->positiveBtn = positive = button("Positive", popupPanel);
        popup->negativeBtn = negative = button("Negative", popupPanel);

        settingsPanel = panel("Settings");
        settings = services->addComponent<Plovik::SettingsHandler>();
        settings->settings = settingsPanel;
        settings->musicToggleBtn = musicToggle = ui("Music", settingsPanel)->addComponent<engine::Toggle>();
        settings->soundsToggleBtn = soundsToggle =
            ui("Sounds", settingsPanel)->addComponent<engine::Toggle>();
        settings->closeButton = button("Close", settingsPanel, false);
        settings->versionInfoText = version = text("Version", settingsPanel);

        quitPanel = panel("Quit");
        quit = services->addComponent<ApplicationQuitHandler>();
        quit->_applicationQuit = quitPanel;
        quit->_yesButton = quitYes = button("Yes", quitPanel);
        quit->_noButton = quitNo = button("No", quitPanel);

        ratePanel = panel("RateUs");
        // Only the row is switched off. The feedback button inside keeps its own active flag, so
        // it becomes visible as soon as the row is switched on.
        engine::Object* row = ui("FeedbackRow", ratePanel, false);
        row->setActive(false);
        rate = services->addComponent<RateUsDialogHandler>();
        rate->rateUsDialog = ratePanel;
        rate->giveFeedbackBtn = &button("Feedback", row)->object();

        starPanel = panel("StarRateUs");
        // Keep this ahead of the addComponent calls below. On an active panel the handler could
        // start before its buttons and stars are linked.
        starPanel->setActive(false);  // created when first shown, as in scene data
        stars = starPanel->addComponent<FrolixRateUsHandler>();
        starSource = starPanel->addComponent<fake::Source>();
        starSource->SetClip(fake::clip("star"));
        // A source of its own keeps the star sounds out of sounds->plays, so clicks() does not
        // count them.
        stars->_audioSource = starSource;
        stars->_rateUsDialogHandler = rate;
        // The number of buttons can vary, while the lit images below stay at five, so a test can
        // try a panel where the two do not match.
        for (int i = 0; i < starButtonCount; ++i) {
            starButtons.push_back(button("Star" + std::to_string(i), starPanel, false));
            stars->_starButtons.push_back(starButtons.back());
        }
        for (int i = 0; i < 5; ++i) {
            starImages.push_back(ui("Lit" + std::to_string(i), starPanel)->getComponent<engine::Image>());
            // The lit images start hidden, so one that is active later was switched on by the
            // handler.
            starImages.back()->object().setActive(false);
            stars->_stars.push_back(starImages.back());
        }
        stars->_rateUsButton = starRate = button("Rate", starPanel);
        stars->_feedbackButton = starFeedback = button("Feedback", starPanel);
        stars->_closeButton = starClose = button("Close", starPanel, false);
        // This is the only entry in the list, so the star dialog has index 0.
        rate->rateUsDialogs.push_back(starPanel);
        counter = services->addComponent<RateUsCounterHanlder>();
        services->addComponent<NativeRateUsService>();

        gatePanel = panel("Gate");
        gate = services->addComponent<ParentalGateHandler>();
        gate->parentalGate = gatePanel;
        for (int i = 0; i < slotCount; ++i) {
            slots.push_back(text("Slot" + std::to_string(i), gatePanel));
            gate->inputTexts.push_back(slots.back());
        }
        // The order of creation matters, because typeYear finds a key by its position in this
        // list.
        for (int i = 0; i < keyCount; ++i) {
            keys.push_back(button("Key" + std::to_string(i), gatePanel));
            gate->inputButtons.push_back(keys.back());
        }
        gate->closeButton = gateClose = button("Close", gatePanel, false);

        // Added after the dialogs, whose handlers must exist before they can be linked here.
        back = services->addComponent<SystemBackHandler>();
        back->_settingsHandler = settings;
        back->_rateUsDialogHandler = rate;
        back->_parentalGateHandler = gate;
        // Reading the flag also clears it, so one press() is reported once, however often the key
        // is polled afterwards.
        SystemBackHandler::BackKeyReleased = [this] {
            bool p = pressed;
            pressed = false;
            return p;
        };
        // Gives the components their first frame. Touches are unblocked only after it, and the
        // lists are cleared last so that start-up leaves no entries in them.
        frames(1);
        pm->BlockTouch(false);
        sounds->plays.clear();
        analytics.events.clear();
    }
    void TearDown() override {
        // The shared pointer and the pinned clock outlive a single test, so both are reset before
        // the next one starts.
        ServiceLocator::analytics = nullptr;
        engine::text::setFixedNow(std::nullopt);
        folders.reset();
        EngineTest::TearDown();
    }
    void press() {
        // The flag must be set before the frame, as the back-key handler polls it while the frame
        // runs.
        pressed = true;
        frames(1);
    }
    // Types a year on the keypad (keys are numbered 1..9, 0).
    void typeYear(const std::string& year) {
        // Digits 1 to 9 map to positions 0 to 8 and 0 maps to 9, so "2010" presses keys 1, 9, 0
        // and 9. The text may contain only digits, and the keypad needs all ten keys for a zero.
        for (char c : year) keys[static_cast<size_t>(c == '0' ? 9 : c - '1')]->press();
    }
    float y(engine::Object* o) {
        // The cast is to a reference, so an object without a RectTransform throws std::bad_cast
        // instead of giving a wrong position.
        return dynamic_cast<engine::RectTransform&>(o->transform()).anchoredPosition().y;
    }
    // Counts one-shot plays only; music started with Play is logged as "play theme" and does not
    // match. The space after the name stops "click" from matching a longer clip name that begins
    // the same way.
    int clicks(const char* clip = "click") {
        int n = 0;
        for (auto& p : sounds->plays)
            if (p.rfind(std::string("shot ") + clip + " ", 0) == 0) ++n;
        return n;
    }
    const std::vector<std::string>& opened() { return engine::OpenUrl::opened(); }
    SystemBackHandler::Page page() { return back->CurrentPage(); }
};
