/*
 * Runs the quit confirmation from its two buttons. start() wires yes to QuitApplication and no to
 * HidePopup, then has the shared canvas park the panel. Showing and hiding go through
 * CommonCanvasHandler for the slide and SystemBackHandler for the current page, and each of these
 * is skipped when it has no instance.
 */
#include "foundation/dialogs/ApplicationQuitHandler.hpp"

#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Button.hpp"
#include "foundation/SystemBackHandler.hpp"
#include "foundation/dialogs/CommonCanvasHandler.hpp"
#include "foundation/dialogs/DialogSupport.hpp"

using namespace engine;
using Plovik::CommonCanvasHandler;
using Plovik::PanelVisibility;

void ApplicationQuitHandler::start() {
    if (Button* b = _yesButton.get())
        b->onClick.addListener(AnyRef(this), [this] { QuitApplication(); });
    else
        dialogs::Missing("ApplicationQuitHandler", "_yesButton", "the yes button");
    if (Button* b = _noButton.get())
        b->onClick.addListener(AnyRef(this), [this] { HidePopup(); });
    else
        dialogs::Missing("ApplicationQuitHandler", "_noButton", "the no button");
    // Checked after the buttons are wired, so a missing panel still leaves both listeners in
    // place.
    if (!_applicationQuit)
        return dialogs::Missing("ApplicationQuitHandler", "_applicationQuit", "preparing the panel");
    if (CommonCanvasHandler* c = CommonCanvasHandler::Instance()) c->InitPanel(_applicationQuit.get());
}

// Without the panel this returns before the page changes, so the back handler is not told of a
// dialog that never appeared.
void ApplicationQuitHandler::ShowPopup() {
    if (!_applicationQuit) return dialogs::Missing("ApplicationQuitHandler", "_applicationQuit", "ShowPopup");
    if (CommonCanvasHandler* c = CommonCanvasHandler::Instance())
        c->SetVisibility(PanelVisibility::Show, _applicationQuit.get());
    if (SystemBackHandler* b = SystemBackHandler::Instance())
        b->SetCurrentPage(SystemBackHandler::Page::ApplicationQuit);
}

// Also runs from the no button, hence the click sound here. The page is reset as the slide starts,
// not when it ends.
void ApplicationQuitHandler::HidePopup() {
    if (!_applicationQuit) return dialogs::Missing("ApplicationQuitHandler", "_applicationQuit", "HidePopup");
    dialogs::PlayCommon(CommonSound::PlayButtonClick);
    if (CommonCanvasHandler* c = CommonCanvasHandler::Instance())
        c->SetVisibility(PanelVisibility::Hide, _applicationQuit.get());
    if (SystemBackHandler* b = SystemBackHandler::Instance())
        b->SetCurrentPage(SystemBackHandler::Page::None);
}

// The quit waits QUIT_DELAY (0.15 s) so that the click can be heard; quitting in the same call
// would cut it off. The panel stays up meanwhile.
void ApplicationQuitHandler::QuitApplication() {
    dialogs::PlayCommon(CommonSound::PlayButtonClick);
    invoke([this] { QuitApplication2(); }, QUIT_DELAY);
}

void ApplicationQuitHandler::QuitApplication2() {
    log::info("Quitting the application");
    World::get().quit();
}

ENGINE_COMPONENT(ApplicationQuitHandler, "ApplicationQuitHandler") {
    t.field("_applicationQuit", &ApplicationQuitHandler::_applicationQuit);
    t.field("_yesButton", &ApplicationQuitHandler::_yesButton);
    t.field("_noButton", &ApplicationQuitHandler::_noButton);
    t.op("ShowPopup", &ApplicationQuitHandler::ShowPopup);
    t.op("HidePopup", &ApplicationQuitHandler::HidePopup);
    t.op("QuitApplication", &ApplicationQuitHandler::QuitApplication);
}
