/*
 * Asks for a birth year digit by digit and holds an action back until the answer is known.
 * ShowParentalGate stores the action and clears the slots, and each key press fills one slot. The
 * press that fills the last one settles the answer: a valid age moves the action to a second
 * holder, from which a delayed call runs it, and any other entry drops it. The slot texts
 * themselves are the entry, so there is no separate buffer to keep in step.
 */
#include "services/parents/ParentalGateHandler.hpp"

#include <charconv>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/platform/OpenUrl.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "foundation/Log.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/SystemBackHandler.hpp"
#include "foundation/dialogs/CommonCanvasHandler.hpp"
#include "foundation/dialogs/DialogSupport.hpp"
#include "services/parents/ParentServicesSettings.hpp"

using namespace engine;
using Plovik::CommonCanvasHandler;
using Plovik::PanelVisibility;

namespace {
// Does nothing without a back handler, so the gate can still be shown and hidden.
void setPage(SystemBackHandler::Page p) {
    if (SystemBackHandler* b = SystemBackHandler::Instance()) b->SetCurrentPage(p);
}
void slide(PanelVisibility v, Object* panel) {
    if (CommonCanvasHandler* c = CommonCanvasHandler::Instance(); c && panel) c->SetVisibility(v, panel);
}
}  // namespace

// Each missing reference is reported and skipped, and the rest of the gate is still set up.
void ParentalGateHandler::start() {
    if (Button* b = closeButton.get())
        b->onClick.addListener(AnyRef(this), [this] { HideParentalGate(); });
    else
        dialogs::Missing("ParentalGateHandler", "closeButton", "the close button");
    if (!parentalGate)
        dialogs::Missing("ParentalGateHandler", "parentalGate", "preparing the panel");
    else if (CommonCanvasHandler* c = CommonCanvasHandler::Instance())
        c->InitPanel(parentalGate.get());
    if (inputTexts.empty())
        dialogs::Missing("ParentalGateHandler", "inputTexts", "the entry (the gate grants nothing)");
    if (inputButtons.empty())
        dialogs::Missing("ParentalGateHandler", "inputButtons", "the keypad (the gate grants nothing)");
    for (size_t i = 0; i < inputButtons.size(); ++i) {
        Button* b = inputButtons[i].get();
        if (!b) continue;
        // Button 0 gets 1, button 8 gets 9 and button 9 gets 0; the label and the listener share
        // this number, so they cannot disagree.
        const int number = KeypadNumber(static_cast<int>(i));
        std::vector<Text*> labels = b->object().getComponentsInDescendants<Text>(true);
        if (labels.empty())
            dialogs::Missing("ParentalGateHandler", "inputButtons[" + std::to_string(i) + "] label",
                             "its number");
        else
            labels.front()->setText(std::to_string(number));
        b->onClick.addListener(AnyRef(this), [this, number] { OnButtonClicked(number); });
    }
    ResetParentalGate();
}

// Empties the slots and lifts the touch block; the waiting action and the answered flag are left
// as they are.
void ParentalGateHandler::ResetParentalGate() {
    for (auto& t : inputTexts)
        if (Text* text = t.get()) text->setText(EMPTY_SLOT);
    PluginManager::RequestBlockTouch(false);
}

void ParentalGateHandler::ShowParentalGate(Action onAccessGranted) {
    if (!parentalGate) return dialogs::Missing("ParentalGateHandler", "parentalGate", "ShowParentalGate");
    // Replaces an action still waiting from an earlier showing, which then never runs.
    _onAccessGranted = std::move(onAccessGranted);
    answered_ = false;
    ResetParentalGate();
    slide(PanelVisibility::Show, parentalGate.get());
    setPage(SystemBackHandler::Page::ParentalGate);
}

void ParentalGateHandler::HideParentalGate() {
    dialogs::PlayCommon(CommonSound::ButtonClick);
    // Dropping the action and marking the gate as answered makes key presses during the slide-out
    // count for nothing.
    _onAccessGranted = nullptr;
    answered_ = true;
    slide(PanelVisibility::Hide, parentalGate.get());
    setPage(SystemBackHandler::Page::None);
}

void ParentalGateHandler::OpenLinkBehindGate(const std::string& url) {
    PluginManager* pm = PluginManager::Instance();
    if (!pm) {
        log::warning("PluginManager missing; " + url + " not opened");
        return;
    }
    // The link is captured by value, because it is opened long after this call has returned.
    pm->ShowParentalGate([url] { OpenUrl::open(url); });
}

// The whole text must be one integer, so "19-4" and an empty entry fail. Age is the difference of
// the years alone: with the default window of 18 to 100, the year 2024 admits births from 1924 to
// 2006, whatever the month.
bool ParentalGateHandler::Validate(const std::string& entry) {
    int birthYear = 0;
    const char* end = entry.data() + entry.size();
    auto [ptr, ec] = std::from_chars(entry.data(), end, birthYear);
    if (ec != std::errc() || ptr != end || entry.empty()) {
        Log::PrintError("Unable to parse dob!");
        return false;
    }
    const ParentServicesSettings& s = ParentServicesSettings::get();
    const long age = static_cast<long>(text::now().year) - birthYear;
    return age >= s.MinAge && age <= s.MaxAge;
}

// With four slots showing "1", "9", "8" and "-", pressing 4 completes "1984" and settles the
// answer in the same call; earlier presses only fill a slot and return.
void ParentalGateHandler::OnButtonClicked(int digit) {
    // One answer per showing, and none while the gate is not shown.
    if (answered_ || inputTexts.empty() || !parentalGate || !parentalGate->activeSelf()) return;
    dialogs::PlayCommon(CommonSound::ButtonClick);
    std::string entry;
    bool written = false, incomplete = false;
    for (auto& t : inputTexts) {
        Text* text = t.get();
        if (!text) continue;
        // The flag lets one press fill only the first empty slot, from left to right.
        if (!written && text->text() == EMPTY_SLOT) {
            text->setText(std::to_string(digit));
            written = true;
        }
        // Tested after the write, so the slot just filled no longer counts as empty.
        if (text->text() == EMPTY_SLOT) incomplete = true;
        entry += text->text();
    }
    if (incomplete) return;
    // Set before the outcome is known, so further presses are ignored after a refusal as well.
    answered_ = true;
    // Taken out of the member at once: on a refusal it is simply dropped when this function
    // returns.
    Action action = std::move(_onAccessGranted);
    _onAccessGranted = nullptr;
    int birthYear = 0;
    // Parsed here once more only to tell a refused age, which gets the error sound, from
    // unreadable text, which Validate has already logged.
    auto [ptr, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), birthYear);
    const bool parsed = ec == std::errc() && ptr == entry.data() + entry.size();
    if (Validate(entry)) {
        Log::Print("Access granted!");
        granted_ = std::move(action);
        // The delay lets the panel slide away before the action opens something else.
        invoke([this] { OnCorrectAns(); }, Duration);
    } else if (parsed) {
        Log::Print("Access denied!");
        dialogs::PlayCommon(CommonSound::Error);
    }
    slide(PanelVisibility::Hide, parentalGate.get());
    // The gate is gone, so the back key must act on the page before it again.
    setPage(SystemBackHandler::Page::None);
    PluginManager::RequestBlockTouch(true);
}

void ParentalGateHandler::OnCorrectAns() {
    // Emptied before the call, so the action may show the gate again without its successor being
    // wiped afterwards.
    Action run = std::move(granted_);
    granted_ = nullptr;
    if (run) run();
}

ENGINE_COMPONENT(ParentalGateHandler, "ParentalGateHandler") {
    t.field("parentalGate", &ParentalGateHandler::parentalGate);
    t.field("inputTexts", &ParentalGateHandler::inputTexts);
    t.field("inputButtons", &ParentalGateHandler::inputButtons);
    t.field("closeButton", &ParentalGateHandler::closeButton);
    t.op("HideParentalGate", &ParentalGateHandler::HideParentalGate);
    t.op("ResetParentalGate", &ParentalGateHandler::ResetParentalGate);
    t.opFn("OnButtonClicked", ArgKind::Int,
           [](ParentalGateHandler& g, const OpArg& a) { g.OnButtonClicked(a.i); });
}
