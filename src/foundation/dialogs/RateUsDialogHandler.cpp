/*
 * Opens one rate-us panel at a time, either the default one or an entry of a list, and acts on the
 * user's answer. rateUsIndex remembers which panel is up, so closing can find it again. Low
 * ratings lead to a feedback mail and high ones to the store page, both after a delay and behind
 * the parental gate. The stored "Rated" value stops later openings.
 */
#include "foundation/dialogs/RateUsDialogHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/platform/OpenUrl.hpp"
#include "engine/platform/Preferences.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/SystemBackHandler.hpp"
#include "foundation/dialogs/CommonCanvasHandler.hpp"
#include "foundation/dialogs/DialogSupport.hpp"
#include "services/parents/EmailHandler.hpp"
#include "services/parents/ParentServicesSettings.hpp"

using namespace engine;
using Plovik::CommonCanvasHandler;
using Plovik::PanelVisibility;

// A missing value reads as 0, so a fresh install counts as not rated.
bool RateUsDialogHandler::IsRated() { return Preferences::getInt("Rated", 0) == 1; }

// Saved at once, because the user is about to be sent out of the app.
void RateUsDialogHandler::MarkRated() {
    Preferences::setInt("Rated", 1);
    Preferences::save();
}

void RateUsDialogHandler::start() {
    CommonCanvasHandler* c = CommonCanvasHandler::Instance();
    if (!c) return;
    if (Object* p = rateUsDialog.get()) c->InitPanel(p);
    for (auto& r : rateUsDialogs)
        if (Object* p = r.get()) c->InitPanel(p);
}

// Turns rateUsIndex back into a panel. An index that is neither the default nor inside the list
// gives null, so callers must test the result.
Object* RateUsDialogHandler::OpenPanel() const {
    if (rateUsIndex == DEFAULT_DIALOG) return rateUsDialog.get();
    if (rateUsIndex >= 0 && rateUsIndex < static_cast<int>(rateUsDialogs.size()))
        return rateUsDialogs[static_cast<size_t>(rateUsIndex)].get();
    return nullptr;
}

// Silently does nothing if the user has rated or a dialog is already up. The index is set only
// after the panel check, so a missing panel does not leave the handler believing that a dialog is
// open.
void RateUsDialogHandler::Open(int index, Object* panel) {
    if (IsRated() || IsOpen()) return;
    if (!panel)
        return dialogs::Missing("RateUsDialogHandler", index < 0 ? "rateUsDialog" : "rateUsDialogs entry",
                                "opening the dialog");
    rateUsIndex = index;
    if (CommonCanvasHandler* c = CommonCanvasHandler::Instance())
        c->SetVisibility(PanelVisibility::Show, panel);
    if (SystemBackHandler* b = SystemBackHandler::Instance())
        b->SetCurrentPage(SystemBackHandler::Page::CustomRateUs);
}

// The range is checked before the list is read: with two panels set, 0 and 1 are accepted, while
// -1 and 2 are logged and ignored.
void RateUsDialogHandler::OpenRateUsDialog(int index) {
    if (index < 0 || index >= static_cast<int>(rateUsDialogs.size())) {
        log::warning("RateUsDialogHandler: no rate-us dialog of index " + std::to_string(index) + " (" +
                     std::to_string(rateUsDialogs.size()) + " set); ignored");
        return;
    }
    Open(index, rateUsDialogs[static_cast<size_t>(index)].get());
}

void RateUsDialogHandler::OpenRateUsDialog() { Open(DEFAULT_DIALOG, rateUsDialog.get()); }

void RateUsDialogHandler::CloseRateUsDialog() {
    if (!IsOpen()) return;
    // The panel must be fetched before the index is cleared, since OpenPanel() works from that
    // index.
    Object* panel = OpenPanel();
    rateUsIndex = NONE;
    if (CommonCanvasHandler* c = CommonCanvasHandler::Instance(); c && panel)
        c->SetVisibility(PanelVisibility::Hide, panel);
    if (SystemBackHandler* b = SystemBackHandler::Instance())
        b->SetCurrentPage(SystemBackHandler::Page::None);
}

// The event is logged before the choice is made, so both outcomes are counted. Three stars log
// "3_star_clicked" and go to feedback; four go to the store.
void RateUsDialogHandler::UserRatingSelected(int stars) {
    dialogs::LogEvent("custom_rateus_popup", {{"user_action", std::to_string(stars) + "_star_clicked"}});
    if (stars < 4)
        OnClick_GiveFeedback();
    else
        OnClick_RateUs();
}

namespace {
void showGate(Action granted) {
    if (PluginManager* pm = PluginManager::Instance())
        pm->ShowParentalGate(std::move(granted));
    else
        log::warning("PluginManager missing; parental gate not shown");
}
}  // namespace

// Does not mark the app as rated, so the dialog may open again later. The mail is started only
// from the gate's granted callback.
void RateUsDialogHandler::OnClick_GiveFeedback() {
    dialogs::PlayCommon(CommonSound::ButtonClick);
    CloseRateUsDialog();
    invoke([] { showGate([] { EmailHandler::SendEmail(""); }); }, GATE_DELAY);
}

// Two steps in turn: wait GATE_DELAY, then show the gate, whose granted callback opens the store
// link. The link is read at that moment, not when the button is pressed.
void RateUsDialogHandler::OpenStoreBehindGate() {
    invoke([] { showGate([] { OpenUrl::open(ParentServicesSettings::get().StoreAppPageLink()); }); },
           GATE_DELAY);
}

// The rating is stored on the press, before the gate is answered, so the dialog stays away from
// then on whatever the gate's outcome.
void RateUsDialogHandler::OnClick_RateUs() {
    CloseRateUsDialog();
    MarkRated();
    OpenStoreBehindGate();
}

// The whole row is switched on through the button's parent; activating the button alone would not
// show it inside an inactive row.
void RateUsDialogHandler::OnClick_ShowFeedbackButton() {
    Object* b = giveFeedbackBtn.get();
    if (!b) return dialogs::Missing("RateUsDialogHandler", "giveFeedbackBtn", "showing the feedback row");
    if (Object* row = b->parentObject()) row->setActive(true);
}

// Closes without storing a rating, so a later request can open the dialog again.
void RateUsDialogHandler::OnClick_CloseButton() {
    dialogs::PlayCommon(CommonSound::ButtonClick);
    CloseRateUsDialog();
}

ENGINE_COMPONENT(RateUsDialogHandler, "RateUsDialogHandler") {
    t.field("rateUsDialog", &RateUsDialogHandler::rateUsDialog);
    t.field("giveFeedbackBtn", &RateUsDialogHandler::giveFeedbackBtn);
    t.field("rateUsDialogs", &RateUsDialogHandler::rateUsDialogs);
    // OpenRateUsDialog has two overloads. The one taking an index is wrapped in a lambda that
    // passes on the integer argument; the one without needs the cast below, as its bare address
    // would be ambiguous.
    t.opFn("OpenRateUsDialog", ArgKind::Int,
           [](RateUsDialogHandler& r, const OpArg& a) { r.OpenRateUsDialog(a.i); });
    t.op("OpenDefaultRateUsDialog",
         static_cast<void (RateUsDialogHandler::*)()>(&RateUsDialogHandler::OpenRateUsDialog));
    t.op("CloseRateUsDialog", &RateUsDialogHandler::CloseRateUsDialog);
    t.opFn("UserRatingSelected", ArgKind::Int,
           [](RateUsDialogHandler& r, const OpArg& a) { r.UserRatingSelected(a.i); });
    t.op("OnClick_GiveFeedback", &RateUsDialogHandler::OnClick_GiveFeedback);
    t.op("OnClick_RateUs", &RateUsDialogHandler::OnClick_RateUs);
    t.op("OnClick_ShowFeedbackButton", &RateUsDialogHandler::OnClick_ShowFeedbackButton);
    t.op("OnClick_CloseButton", &RateUsDialogHandler::OnClick_CloseButton);
}
