#pragma once
// A screen's link to the app-wide cross-promotion handlers of the start-up scene: at its first
// frame it hands its store canvas to the store page and builds the page; when it goes, it takes
// the canvas back. Its operations let the screen's buttons reach the video card.
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "services/crosspromo/ZibboStoreHandler.hpp"

class CrossPromoScreen : public engine::Component {
  public:
    engine::Ref<Plovik::Modules::ZibboStore::NEW::ZibboStoreCanvas> storeCanvas;

    void start() override;
    void onDestroy() override;
    void ShowMoreApps();
};
