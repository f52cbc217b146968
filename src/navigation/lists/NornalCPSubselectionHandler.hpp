#pragma once
// The two colouring-page list panels: the normal pages (ten categories, ten fixed buttons) and the
// second page set (seven tabs, buttons taken from a pool per tab). A tab strip centres a category, the
// panel's loader fills the buttons' thumbnails, and a tapped page is handed over and opened in the
// game scene.
#include <string>
#include <vector>

#include "engine/core/Routine.hpp"
#include "foundation/HandOver.hpp"
#include "foundation/SingletonComponent.hpp"
#include "navigation/lists/TabbedList.hpp"

class NornalCPSubselectionHandler : public SingletonComponent<NornalCPSubselectionHandler>,
                                    public NornalCPSubselectionHandlerStatics,
                                    public TabbedList {
  public:
    static const std::vector<std::string>& Categories();

    void ClickedOnCategory(int index);
    void OnPanelCentered(int centeredPanel, int selectedPanel);
    void AddButtonClickEvents();
    // The tap on page n (from 1) of the current category.
    void GetAction(int pageNumber);

    void start() override;

    // The static category, "Birds" before any was chosen.
    static std::string currentCategory();
};

class NornalCPStarloSubselectionHandler : public SingletonComponent<NornalCPStarloSubselectionHandler>,
                                          public NornalCPStarloSubselectionHandlerStatics,
                                          public TabbedList {
  public:
    static const std::vector<std::string>& Categories();

    // The parent of the pooled buttons; each has a child "RawImage/img" with its thumbnail image.
    engine::Ref<engine::Object> buttonParent;
    std::vector<engine::Ref<engine::Object>> buttonPool;

    void ClickedOnCategory(int index);
    void OnPanelCentered(int centeredPanel, int selectedPanel);
    void AddButtonClickEvents();
    void GetAction(int pageNumber);

    void GenerateButtons(int tabIndex);
    int GetAvailableSpriteCount(int tabIndex);
    // The pooled button at an index, shown; null (logged) past the pool.
    engine::Object* GetButtonFromPool(int index);
    void SaveScrollPosition();
    static std::string GetScrollKey(const std::string& category);
    engine::Routine RestoreScrollCoroutine();
    void DisableAllButtons();
    void ClearButtons();
    void RestoreScrollAfterPooling();

    void start() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    bool started_ = false;
    // The row content's x as last seen, kept in memory and stored only when a tab is left or the
    // panel goes away.
    float rowX_ = 0;
    bool rowKnown_ = false;
};
