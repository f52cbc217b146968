/*
 * Drives the shared dialogs by hand with fixed sample texts and callbacks that only write to the
 * log. Nearly every operation fetches PluginManager through facade() and does nothing beyond a
 * warning when it is missing; the default rate-us dialog is instead looked up in the world. The
 * registration at the end exposes the operations by name.
 */
#include "foundation/dialogs/DialogsTestScreen.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/dialogs/RateUsDialogHandler.hpp"

using namespace engine;

namespace {
// Looks the instance up on each call instead of keeping it, and warns here so that callers need
// only a null test.
PluginManager* facade() {
    PluginManager* pm = PluginManager::Instance();
    if (!pm) log::warning("DialogsTestScreen: PluginManager missing");
    return pm;
}
}  // namespace

void DialogsTestScreen::ShowSettingsBehindGate() {
    if (PluginManager* pm = facade())
        pm->ShowParentalGate([] {
            // The callback runs once the gate grants access, possibly much later, so it asks for
            // the instance again rather than capturing the pointer from the outer call.
            if (PluginManager* p = PluginManager::Instance()) p->ShowSettings();
        });
}
// The pop-up has no button to close it, so the HidePopUp operation below is the way to take it
// down from this screen. The last argument, false, keeps the title visible.
void DialogsTestScreen::ShowPopUpWithNoButton() {
    if (PluginManager* pm = facade())
        pm->ShowPopUpWithNoButton("Please wait", "Getting things ready...", false);
}
void DialogsTestScreen::ShowPopUpWithSingleButton() {
    if (PluginManager* pm = facade())
        pm->ShowPopUpWithSingleButton(
            "Hello", "A pop-up with one button.", "OK", [] { log::info("Pop-up: OK"); }, false);
}
void DialogsTestScreen::ShowPopUpWithDoubleButton() {
    if (PluginManager* pm = facade())
        pm->ShowPopUpWithDoubleButton(
            "Save the picture?", "Your colours will be kept.", "Yes", [] { log::info("Pop-up: yes"); }, "No",
            [] { log::info("Pop-up: no"); }, false);
}
void DialogsTestScreen::ShowRateUsDialog() {
    if (PluginManager* pm = facade()) pm->ShowRateUsDialog();
}
// Asks for the dialog at index 0 directly, without going through ShowRateUsDialog.
void DialogsTestScreen::ShowStarRateUsDialog() {
    if (PluginManager* pm = facade()) pm->OpenRateUsDialog(0);
}
// Calls the overload without an index, which opens the handler's single default panel. Once the
// stored "Rated" value is 1 the handler ignores the request, so the button then shows nothing.
void DialogsTestScreen::ShowDefaultRateUsDialog() {
    if (auto* r = World::get().findFirst<RateUsDialogHandler>())
        r->OpenRateUsDialog();
    else
        log::warning("DialogsTestScreen: RateUsDialogHandler missing");
}
void DialogsTestScreen::ShowParentalGate() {
    if (PluginManager* pm = facade())
        pm->ShowParentalGate([] { log::info("Parental gate: access granted"); });
}
void DialogsTestScreen::ShowApplicationQuitPopup() {
    if (PluginManager* pm = facade()) pm->ShowApplicationQuitPopup();
}
void DialogsTestScreen::OpenPrivacyPolicy() {
    if (PluginManager* pm = facade()) pm->OpenPrivacyPolicy(true, true);
}
void DialogsTestScreen::HidePopUp() {
    if (PluginManager* pm = facade()) pm->HidePopUpDialog();
}

ENGINE_COMPONENT(DialogsTestScreen, "DialogsTestScreen") {
    t.op("ShowSettingsBehindGate", &DialogsTestScreen::ShowSettingsBehindGate);
    t.op("ShowPopUpWithNoButton", &DialogsTestScreen::ShowPopUpWithNoButton);
    t.op("ShowPopUpWithSingleButton", &DialogsTestScreen::ShowPopUpWithSingleButton);
    t.op("ShowPopUpWithDoubleButton", &DialogsTestScreen::ShowPopUpWithDoubleButton);
    t.op("ShowRateUsDialog", &DialogsTestScreen::ShowRateUsDialog);
    t.op("ShowStarRateUsDialog", &DialogsTestScreen::ShowStarRateUsDialog);
    t.op("ShowDefaultRateUsDialog", &DialogsTestScreen::ShowDefaultRateUsDialog);
    t.op("ShowParentalGate", &DialogsTestScreen::ShowParentalGate);
    t.op("ShowApplicationQuitPopup", &DialogsTestScreen::ShowApplicationQuitPopup);
    t.op("OpenPrivacyPolicy", &DialogsTestScreen::OpenPrivacyPolicy);
    t.op("HidePopUp", &DialogsTestScreen::HidePopUp);
}
