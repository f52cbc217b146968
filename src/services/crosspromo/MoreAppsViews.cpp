/*
 * Shows the other apps on several screens and sends each click through the parental gate. Two
 * views wait on the shared MoreAppsHandler and build their icons with BuildMoreAppIcons, keeping
 * their panels hidden until the icons exist. The screen handler fits its play button into the
 * space beside the panel. The links handler uses buttons already placed in the scene, each with
 * its own link, and needs no downloaded list.
 */
#include "services/crosspromo/MoreAppsViews.hpp"

#include <algorithm>

#include "engine/core/Log.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/scene/Instantiate.hpp"
#include "engine/ui/Image.hpp"
#include "foundation/GameScenes.hpp"
#include "foundation/PluginManager.hpp"
#include "services/crosspromo/MoreAppsHandler.hpp"
#include "services/crosspromo/PromoLinks.hpp"

using namespace engine;
using Plovik::Modules::MoreApps::MoreApp;
using Plovik::Modules::MoreApps::MoreAppsHandler;

namespace OrvoBase::MainApp::Modules::MoreApps::Scripts {

// Adds one icon per entry under content and does not remove icons already there, so a second call
// would add a second set. With logEvent on, an event is passed along for the gate step to report.
void BuildMoreAppIcons(Component& owner, const AssetRef<TemplateData>& iconTemplate, RectTransform* content,
                       const std::vector<MoreApp>& entries, bool logEvent) {
    if (!iconTemplate || !content) {
        log::warning("More apps on " + owner.object().name() + ": no icon template or content set");
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        // Copied because the click listener outlives this loop, and the handler may rebuild its
        // list in the meantime.
        const MoreApp entry = entries[i];
        Ref<Object> icon = instantiate(iconTemplate.reference, static_cast<Transform*>(content));
        if (!icon) continue;
        if (auto* img = icon->getComponentInChildren<Image>(true))
            img->setSprite(MoreAppsHandler::LoadSprite(entry.spriteName));
        if (auto* button = icon->getComponentInChildren<Button>(true)) {
            // Drops listeners that came with the template, so a click runs only the one added
            // below.
            button->onClick.removeAllListeners();
            // Names the entry by its position counted from 0: the first icon is "MoreApps entry
            // 0".
            const std::string where = "MoreApps entry " + std::to_string(i);
            button->onClick.addListener([entry, where, logEvent] {
                if (PluginManager* pm = PluginManager::Instance()) pm->PlaySound(CommonSound::ButtonClick);
                log::info(entry.storeLink);
                // The event is handed over as a callback instead of being logged at the click. Its
                // game_name is the icon's file name, as the entry carries no title.
                crosspromo::openBehindGate(entry.storeLink, where, [entry, logEvent] {
                    if (logEvent)
                        crosspromo::logPromoEvent(
                            "moreapps", {{"game_name", entry.spriteName}, {"screen", "home_screen_scroll"}});
                });
            });
        }
    }
}

namespace {
Routine floatingLoad(FloatingMoreAppsHandler* self) {
    // The routine is started only when the flag is already up, so this wait is a second check at
    // the moment of building.
    co_await waitUntil([] { return MoreAppsHandler::Instance()->CanShowMoreApps; });
    BuildMoreAppIcons(*self, self->moreAppTemplate, self->contentTransform.get(),
                      MoreAppsHandler::Instance()->GetMoreApps(), false);
    if (Object* p = self->moreAppPanel.get()) p->setActive(true);
}

// Unlike the floating view, this one may start long before the list is ready. It holds the handler
// through a Ref that both conditions test first, so if the handler goes away the routine keeps
// waiting and never reaches the build.
Routine scrollLoad(MoreAppsScrollHandler* self) {
    MoreAppsHandler* list = MoreAppsHandler::Instance();
    Ref<MoreAppsHandler> ref(list);
    co_await waitUntil([ref] { return ref && ref->CanShowMoreApps; });
    // The ready flag is a public field, so it does not prove by itself that entries exist; this
    // wait makes sure there is something to build.
    co_await waitUntil([ref] { return ref && !ref->GetMoreApps().empty(); });
    BuildMoreAppIcons(*self, self->moreAppTemplate, self->contentTransform.get(), ref->GetMoreApps(), true);
    if (Object* p = self->moreAppPanel.get()) p->setActive(true);
    if (Object* p = self->safeAreaPanel.get()) p->setActive(true);
}
}  // namespace

// Readiness is tested once. If the list is not ready at this moment, the panel stays hidden and
// this view does not try again.
void FloatingMoreAppsHandler::start() {
    if (Object* p = moreAppPanel.get()) p->setActive(false);
    if (MoreAppsHandler::Instance()->CanShowMoreApps)
        startRoutine(floatingLoad(this));
    else
        log::info("More apps not ready!");
}

// Both panels are hidden first and come back together at the end of scrollLoad, so no empty strip
// shows while the list loads.
void MoreAppsScrollHandler::start() {
    if (Object* p = moreAppPanel.get()) p->setActive(false);
    if (Object* p = safeAreaPanel.get()) p->setActive(false);
    startRoutine(scrollLoad(this));
}

// Sizes a square button for the strip right of the panel. On a 1920 x 1080 canvas with panelX 100
// and panelWidth 800, free is 1020, which is not above 1080, so side is 1020 * 2 / 3 = 680. On a
// 2400 x 1080 canvas free is 1500, so side is half the height, 540.
void MoreAppsScreenHandler::PlayButtonLayout(float canvasWidth, float canvasHeight, float panelX,
                                             float panelWidth, float& side, float& x) {
    const float free = canvasWidth - panelX - panelWidth;
    side = free > canvasHeight ? canvasHeight * 0.5f : free * 2.f / 3.f;
    // A panel that leaves no free strip leaves no room for the button.
    side = std::max(0.f, side);
    // Distance from the canvas centre to the strip's centre. In the 1920 example the strip runs
    // from 900 to 1920 with its centre at 1410, which is 450 right of 960, and (1920 - 1020) / 2
    // gives the same 450. It therefore suits a button anchored at the canvas centre.
    x = (canvasWidth - free) * 0.5f;
}

// Measures once at start, so a later change of canvas or panel size is not followed. If one of the
// three references is unset, the button keeps its place and size from the scene.
void MoreAppsScreenHandler::start() {
    RectTransform* c = canvas.get();
    RectTransform* panel = moreAppsPanel.get();
    RectTransform* play = playButton.get();
    if (!c || !panel || !play) return;
    const float width = c->rect().width, height = c->rect().height;
    const float px = panel->anchoredPosition().x, pw = panel->rect().width;
    log::info(format("screen width: {0}, position: {1}, width: {2}", width, px, pw));
    float side = 0, x = 0;
    PlayButtonLayout(width, height, px, pw, side, x);
    play->setSizeDelta({side, side});
    play->setAnchoredPosition({x, 0});
}

// Sound and scene change both go through the PluginManager; without one the call does nothing.
void MoreAppsScreenHandler::GoToHomeScreen() {
    if (PluginManager* pm = PluginManager::Instance()) {
        pm->PlaySound(CommonSound::ButtonClick);
        pm->SwitchScene(GameScenes::HomeScene);
    }
}

}  // namespace OrvoBase::MainApp::Modules::MoreApps::Scripts

namespace MainApp::Scripts::SelectionScene {

namespace {
// The link is taken by value on purpose: the routine goes on after the wait, when a string passed
// by reference might no longer exist.
Routine openDelayed(std::string link) {
    log::info("CLICKED----");
    if (PluginManager* pm = PluginManager::Instance()) pm->PlaySound(CommonSound::PlayButtonClick);
    // Leaves a moment between the click sound and the gate.
    co_await waitSeconds(0.2f);
    crosspromo::openBehindGate(link, "MoreAppLinksHandler");
}
}  // namespace

void MoreAppLinksHandler::start() {
    log::info("MoreApps CALLED");
    for (auto& entry : _moreAppsLinks) {
        log::info("MoreApps *** " + std::to_string(_moreAppsLinks.size()));
        Button* b = entry.MoreAppButton.get();
        // An entry without a button is skipped and the rest are still wired up.
        if (!b) continue;
        // With ChangeSprite off, the button keeps the picture it has in the scene.
        if (entry.ChangeSprite)
            if (auto* img = b->object().getComponent<Image>()) img->setSprite(entry.DefaultSprite.asset);
        const std::string link = entry.GPStoreLink;
        // Added next to listeners the button may already have, not in place of them. The link is
        // captured as a copy, so the click does not depend on the entry staying in the list.
        b->onClick.addListener([this, link] {
            log::info("CLICKED----");
            OpenStoreDelayed(link);
        });
    }
}

void MoreAppLinksHandler::OpenStoreDelayed(const std::string& link) { startRoutine(openDelayed(link)); }

}  // namespace MainApp::Scripts::SelectionScene

using namespace OrvoBase::MainApp::Modules::MoreApps::Scripts;
ENGINE_COMPONENT(FloatingMoreAppsHandler,
                 "OrvoBase.MainApp.Modules.MoreApps.Scripts.FloatingMoreAppsHandler") {
    t.field("moreAppPanel", &FloatingMoreAppsHandler::moreAppPanel);
    t.field("moreAppTemplate", &FloatingMoreAppsHandler::moreAppTemplate);
    t.field("contentTransform", &FloatingMoreAppsHandler::contentTransform);
}
ENGINE_COMPONENT(MoreAppsScrollHandler, "OrvoBase.MainApp.Modules.MoreApps.Scripts.MoreAppsScrollHandler") {
    t.field("safeAreaPanel", &MoreAppsScrollHandler::safeAreaPanel);
    t.field("moreAppPanel", &MoreAppsScrollHandler::moreAppPanel);
    t.field("moreAppTemplate", &MoreAppsScrollHandler::moreAppTemplate);
    t.field("contentTransform", &MoreAppsScrollHandler::contentTransform);
    t.field("isMoreAppsReady", &MoreAppsScrollHandler::isMoreAppsReady);
}
ENGINE_COMPONENT(MoreAppsScreenHandler, "OrvoBase.MainApp.Modules.MoreApps.Scripts.MoreAppsScreenHandler") {
    t.field("canvas", &MoreAppsScreenHandler::canvas);
    t.field("moreAppsPanel", &MoreAppsScreenHandler::moreAppsPanel);
    t.field("playButton", &MoreAppsScreenHandler::playButton);
    t.op("GoToHomeScreen", &MoreAppsScreenHandler::GoToHomeScreen);
}
using AnimatedMoreApps::CloseButton;
ENGINE_COMPONENT(CloseButton, "AnimatedMoreApps.CloseButton") {
    t.field("CloseMoreApp", &CloseButton::CloseMoreApp);
    t.op("CloseAnimatedMoreApp", &CloseButton::CloseAnimatedMoreApp);
}
using MainApp::Scripts::SelectionScene::MoreAppLinksHandler;
using MoreAppsLinkData = MoreAppLinksHandler::MoreAppsLinkData;
// Describes one element of _moreAppsLinks, the list that the component below registers as a single
// field.
ENGINE_RECORD(MoreAppsLinkData, "MoreAppsLinkData") {
    t.field("MoreAppButton", &MoreAppsLinkData::MoreAppButton);
    t.field("ChangeSprite", &MoreAppsLinkData::ChangeSprite);
    t.field("DefaultSprite", &MoreAppsLinkData::DefaultSprite);
    t.field("GPStoreLink", &MoreAppsLinkData::GPStoreLink);
    t.field("IOSSprite", &MoreAppsLinkData::IOSSprite);
    t.field("IOSStoreLink", &MoreAppsLinkData::IOSStoreLink);
    t.field("AmazonSprite", &MoreAppsLinkData::AmazonSprite);
    t.field("AmazonStoreLink", &MoreAppsLinkData::AmazonStoreLink);
}
ENGINE_COMPONENT(MoreAppLinksHandler, "MainApp.Scripts.SelectionScene.MoreAppLinksHandler") {
    t.field("_moreAppsLinks", &MoreAppLinksHandler::_moreAppsLinks);
    t.field("_parentalGateShown", &MoreAppLinksHandler::_parentalGateShown);
}
