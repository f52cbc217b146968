/*
 * Lends a screen's canvas to the app-wide store handler for as long as the screen lives; a screen
 * without a canvas leaves the handler alone.
 */
#include "services/crosspromo/CrossPromoScreen.hpp"

#include "engine/core/TypeRegistry.hpp"
#include "services/crosspromo/InterstitialMoreAppsHandler.hpp"

using Plovik::Modules::InterstitialVideoMoreApp::Scripts::InterstitialMoreAppsHandler;
using Plovik::Modules::ZibboStore::NEW::ZibboStoreHandler;

void CrossPromoScreen::start() {
    if (!storeCanvas) return;
    ZibboStoreHandler* store = ZibboStoreHandler::Instance();
    store->SetStoreCanvas(storeCanvas.get());
    store->LoadStore();
}

void CrossPromoScreen::onDestroy() {
    // HasInstance is asked before Instance because the handler may already be gone at teardown.
    // The steps then mirror start in reverse: page first, canvas second.
    if (!storeCanvas || !ZibboStoreHandler::HasInstance()) return;
    ZibboStoreHandler* store = ZibboStoreHandler::Instance();
    store->DestroyStore();
    store->RemoveStoreCanvas();
}

void CrossPromoScreen::ShowMoreApps() { InterstitialMoreAppsHandler::Instance()->ShowMoreApps(); }

ENGINE_COMPONENT(CrossPromoScreen, "CrossPromoScreen") {
    t.field("storeCanvas", &CrossPromoScreen::storeCanvas);
    t.op("ShowMoreApps", &CrossPromoScreen::ShowMoreApps);
}
