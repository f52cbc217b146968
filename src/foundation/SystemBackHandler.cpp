/*
 * Turns a back key release into the action of the page on screen, from one object kept alive
 * across scene loads. A scene load enters through UpdateCurrentPage and a dialog through
 * SetCurrentPage; both normally record the old page in _previousPage at once and let _currentPage
 * follow after PAGE_CHANGE_DELAY. update polls the key, lets an open pop-up take it first, and
 * otherwise has PerformCurrentPageActions call PluginManager, close a linked dialog or raise a
 * delegate. onEnable and update do nothing until awake has set registered_.
 */
#include "foundation/SystemBackHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "foundation/Extensions.hpp"
#include "foundation/PluginManager.hpp"

using namespace engine;
using Library::Extensions::ComponentExtensions;

const char* SystemBackHandler::PageName(Page p) {
    switch (p) {
        case Page::Splash:
            return "Splash";
        case Page::MoreApps:
            return "MoreApps";
        case Page::Home:
            return "Home";
        case Page::ZibboStore:
            return "ZibboStore";
        case Page::ParentalGate:
            return "ParentalGate";
        case Page::Settings:
            return "Settings";
        case Page::Selection:
            return "Selection";
        case Page::Subselection:
            return "Subselection";
        case Page::CustomRateUs:
            return "CustomRateUs";
        case Page::Game:
            return "Game";
        case Page::ApplicationQuit:
            return "ApplicationQuit";
        case Page::None:
            return "None";
    }
    // Reached when the value is none of the enumerators, which a cast from an integer can produce.
    return "?";
}

// Several game scenes share Page::Game. Index 5 has no case and gives None, as does the -1 that
// SetCurrentPage passes when no scene is active.
SystemBackHandler::Page SystemBackHandler::PageForBuildIndex(int buildIndex) {
    switch (buildIndex) {
        case 0:
            return Page::Splash;
        case 1:
            return Page::Home;
        case 2:
            return Page::Selection;
        case 3:
            return Page::Subselection;
        case 4:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
            return Page::Game;
        case 6:
            return Page::MoreApps;
        default:
            return Page::None;
    }
}

// Puts the shared switches back to their header defaults, so the key stays ignored until
// AllowSystemBackPress is set again. instance_ is not touched here; onDestroy clears it.
void SystemBackHandler::ResetStatics() {
    AllowSystemBackPress = false;
    EnabledPopupType = PopupType::None;
    DefaultActionOnBackPress = nullptr;
    BackKeyReleased = nullptr;
}

void SystemBackHandler::awake() {
    // A second copy removes its whole object and returns with registered_ still false, so it
    // neither subscribes to scene loads nor reads the key.
    if (SystemBackHandler* existing = instance_.get(); existing && existing != this) {
        destroy(&object());
        return;
    }
    instance_ = this;
    registered_ = true;
    object().markSurvive();
}

void SystemBackHandler::onEnable() {
    if (!registered_) return;
    sceneLoadedHandle_ = World::get().sceneLoaded.add(
        AnyRef(this), [this](Scene* s, LoadSceneMode m) { UpdateCurrentPage(s, m); });
}

void SystemBackHandler::onDisable() {
    // Handle 0 means no subscription, which is the case for a duplicate. Clearing it afterwards
    // keeps a second disable from removing the same handle twice.
    if (sceneLoadedHandle_) World::get().sceneLoaded.remove(sceneLoadedHandle_);
    sceneLoadedHandle_ = 0;
}

void SystemBackHandler::onDestroy() {
    // A duplicate fails both tests while the first copy lives, so its destruction leaves instance_
    // pointing at the first.
    if (instance_.get() == this || (registered_ && !instance_)) instance_.reset();
}

void SystemBackHandler::update() {
    if (!registered_) return;
    // These tests come before the key is read, so a replaced BackKeyReleased is not even called
    // while the key is blocked.
    if (EnabledPopupType == PopupType::WithoutButtons || !AllowSystemBackPress) return;
    if (!(BackKeyReleased ? BackKeyReleased() : Input::backUp())) return;
    // The pop-up's own action runs before the dialog is hidden, and the return keeps the page
    // beneath from reacting to the same release.
    if (EnabledPopupType == PopupType::WithButtons) {
        if (DefaultActionOnBackPress) DefaultActionOnBackPress();
        if (PluginManager* pm = PluginManager::Instance())
            pm->HidePopUpDialog();
        else
            log::warning("PluginManager missing");
        return;
    }
    log::info(std::string(PageName(_previousPage)) +
              " _previousPage.. PerformCurrentPageActions.................");
    log::info(std::string(PageName(_currentPage)) +
              " _currentPage..... PerformCurrentPageActions..............");
    PerformCurrentPageActions();
}

void SystemBackHandler::PerformCurrentPageActions() {
    PluginManager* pm = PluginManager::Instance();
    // Warns at the point of use, so pages that don't need PluginManager work without it and log
    // nothing.
    auto facade = [pm]() {
        if (!pm) log::warning("PluginManager missing");
        return pm;
    };
    switch (_currentPage) {
        case Page::Splash:
            break;
        case Page::MoreApps:
        case Page::Home:
            if (facade()) pm->ShowApplicationQuitPopup();
            break;
        case Page::ZibboStore:
            OnZibboStoreBackPress.raise();
            break;
        case Page::ParentalGate:
            // The link is held as a plain Component, so the cast gives null both for an empty link
            // and for a component that lacks the interface; either way the key press ends in a
            // warning.
            if (auto* g = dynamic_cast<IParentalGateHandler*>(_parentalGateHandler.get()))
                g->HideParentalGate();
            else
                log::warning("ParentalGateHandler missing");
            break;
        case Page::Settings:
            if (auto* s = dynamic_cast<ISettingsHandler*>(_settingsHandler.get()))
                s->HideSettings();
            else
                log::warning("SettingsHandler missing");
            break;
        case Page::Selection:
            OnSelectionBackPress.raise();
            break;
        case Page::Subselection:
            OnSubSelectionBackPress.raise();
            break;
        case Page::CustomRateUs:
            // The click sound is optional here: without PluginManager the dialog is still closed.
            if (facade()) pm->PlaySound(CommonSound::ButtonClick);
            if (auto* r = dynamic_cast<IRateUsDialogHandler*>(_rateUsDialogHandler.get()))
                r->CloseRateUsDialog();
            else
                log::warning("RateUsDialogHandler missing");
            break;
        case Page::Game:
            OnGameBackPress.raise();
            break;
        case Page::ApplicationQuit:
            if (facade()) pm->HideApplicationQuitPopup();
            break;
        // Page::None has no case above, so it would be logged here too.
        default:
            log::error(format("SystemBackHandler: page {0} is out of range", static_cast<int>(_currentPage)));
            break;
    }
}

void SystemBackHandler::SetLater(Page page) {
    // The callback holds a Ref instead of the raw pointer, so it does nothing if the component is
    // gone when the delay ends. Until then a key release still acts on the old page.
    Ref<SystemBackHandler> self(this);
    ComponentExtensions::Invoke(
        this,
        [self, page] {
            if (auto* s = self.get()) s->_currentPage = page;
        },
        PAGE_CHANGE_DELAY);
}

void SystemBackHandler::SetCurrentPage(Page page) {
    // With Selection current and CustomRateUs before it, the argument is ignored: the pair becomes
    // Game and Subselection at once, without the delay.
    if (_currentPage == Page::Selection && _previousPage == Page::CustomRateUs) {
        _previousPage = Page::Game;
        _currentPage = Page::Subselection;
        return;
    }
    // None means "go back". The target is read before _previousPage is overwritten: from Home to
    // Settings the pair is Home, Settings; None then stores Settings as previous and brings Home
    // back 0.1 s later.
    if (page == Page::None) {
        Page target = _previousPage;
        _previousPage = _currentPage;
        SetLater(target);
        return;
    }
    _previousPage = _currentPage;
    SetLater(page);
}

void SystemBackHandler::SetCurrentPage() {
    Scene* active = World::get().activeScene();
    Page page = PageForBuildIndex(active ? active->buildIndex() : -1);
    if (page == Page::None) {
        log::warning(format("SystemBackHandler: build index {0} has no page; the page stays {1}",
                            active ? active->buildIndex() : -1, PageName(_currentPage)));
        return;
    }
    _currentPage = page;
}

void SystemBackHandler::UpdateCurrentPage(Scene*, LoadSceneMode) {
    // When the rate dialog was opened from the game, the load keeps CustomRateUs as the current
    // page and schedules no lookup, so the key still closes the dialog.
    if (_currentPage == Page::CustomRateUs && _previousPage == Page::Game) {
        _previousPage = Page::Subselection;
        return;
    }
    log::info("UpdateCurrentPage...................");
    // Loading build index 2 from Home stores Home as previous now and Selection as current 0.1 s
    // later. Both log lines below therefore still print Home.
    _previousPage = _currentPage;
    Ref<SystemBackHandler> self(this);
    ComponentExtensions::Invoke(
        this,
        [self] {
            if (auto* s = self.get()) s->SetCurrentPage();
        },
        PAGE_CHANGE_DELAY);
    log::info(std::string(PageName(_previousPage)) + " _previousPage...................");
    log::info(std::string(PageName(_currentPage)) + " _currentPage...................");
}

// These pairs repeat the header's enum by hand, so a page added or renumbered there must be
// changed here as well, and in PageName.
[[maybe_unused]] static const bool kPageEnum = registerEnum<SystemBackHandler::Page>({{"Splash", 0},
                                                                                      {"MoreApps", 1},
                                                                                      {"Home", 2},
                                                                                      {"ZibboStore", 3},
                                                                                      {"ParentalGate", 4},
                                                                                      {"Settings", 5},
                                                                                      {"Selection", 6},
                                                                                      {"Subselection", 7},
                                                                                      {"CustomRateUs", 8},
                                                                                      {"Game", 9},
                                                                                      {"ApplicationQuit", 10},
                                                                                      {"None", 11}});

ENGINE_COMPONENT(SystemBackHandler, "SystemBackHandler") {
    t.field("_parentalGateHandler", &SystemBackHandler::_parentalGateHandler);
    t.field("_settingsHandler", &SystemBackHandler::_settingsHandler);
    t.field("_rateUsDialogHandler", &SystemBackHandler::_rateUsDialogHandler);
    // SetCurrentPage is overloaded, so a lambda picks the version with a page and casts the
    // integer argument to it.
    t.opFn("SetCurrentPage", ArgKind::Enum, [](SystemBackHandler& s, const OpArg& a) {
        s.SetCurrentPage(static_cast<SystemBackHandler::Page>(a.i));
    });
    t.op("PerformCurrentPageActions", &SystemBackHandler::PerformCurrentPageActions);
}

// The comma expression drops the call's result and stores true, which makes the registration run
// during static initialisation.
[[maybe_unused]] static const bool kBackReset =
    (registerStaticReset([] { SystemBackHandler::ResetStatics(); }), true);
