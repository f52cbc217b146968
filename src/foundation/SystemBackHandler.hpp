#pragma once
// The back key, read in one place: it keeps the page the user is on (from the scene's build index
// 0.1 s after each load, or set by dialogs) and performs that page's action when the key is
// released. Off whenever touch is blocked; a pop-up with buttons takes it, one without swallows it.
#include <functional>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Delegate.hpp"
#include "engine/core/Scene.hpp"
#include "foundation/ServiceHandlers.hpp"

class SystemBackHandler : public engine::Component {
  public:
    enum class Page : int {
        Splash = 0,
        MoreApps = 1,
        Home = 2,
        ZibboStore = 3,
        ParentalGate = 4,
        Settings = 5,
        Selection = 6,
        Subselection = 7,
        CustomRateUs = 8,
        Game = 9,
        ApplicationQuit = 10,
        None = 11,
    };
    enum class PopupType : int { None = 0, WithoutButtons = 1, WithButtons = 2 };

    static constexpr float PAGE_CHANGE_DELAY = 0.1f;

    // Scene data links to the dialogs the back key closes.
    engine::Ref<engine::Component> _parentalGateHandler;
    engine::Ref<engine::Component> _settingsHandler;
    engine::Ref<engine::Component> _rateUsDialogHandler;

    static inline bool AllowSystemBackPress = false;
    static inline PopupType EnabledPopupType = PopupType::None;
    static inline Action DefaultActionOnBackPress;

    engine::Delegate<> OnSelectionBackPress;
    engine::Delegate<> OnSubSelectionBackPress;
    engine::Delegate<> OnGameBackPress;
    engine::Delegate<> OnZibboStoreBackPress;

    // Whether the back key was released in this frame; the engine's input (Escape on the desktop)
    // unless replaced.
    static inline std::function<bool()> BackKeyReleased;

    static SystemBackHandler* Instance() { return instance_.get(); }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void update() override;

    void SetCurrentPage(Page page);
    void SetCurrentPage();
    void UpdateCurrentPage(engine::Scene* scene, engine::LoadSceneMode mode);
    void PerformCurrentPageActions();

    Page CurrentPage() const { return _currentPage; }
    Page PreviousPage() const { return _previousPage; }
    static const char* PageName(Page p);
    // The page of a build index; None for an index with no page.
    static Page PageForBuildIndex(int buildIndex);
    static void ResetStatics();

  private:
    void SetLater(Page page);
    Page _previousPage = Page::Splash;
    Page _currentPage = Page::Splash;
    uint64_t sceneLoadedHandle_ = 0;
    bool registered_ = false;
    static inline engine::Ref<SystemBackHandler> instance_;
};
