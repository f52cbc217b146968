#pragma once
// The character list panel: five category tabs (two strips, one leaving room for the banner) above
// ten character buttons whose thumbnails the character loader fills. A tapped character is handed
// over and opened in the character colouring scene.
#include <string>
#include <vector>

#include "foundation/HandOver.hpp"
#include "foundation/SingletonComponent.hpp"
#include "navigation/lists/TabbedList.hpp"

class ColoringPagesSubselectionHandler : public SingletonComponent<ColoringPagesSubselectionHandler>,
                                         public ColoringPagesSubselectionHandlerStatics,
                                         public TabbedList {
  public:
    static const std::vector<std::string>& Categories();

    engine::Ref<engine::ScrollSnap> CategoryTabsScrollForAds;
    std::vector<engine::Ref<engine::Button>> tabButtonsForAds;
    std::string selectedCategory = "Animals";

    void ClickedOnCategory(int index);
    void OnPanelCentered(int centeredPanel, int selectedPanel);
    void AddButtonClickEvents();
    void GetAction(int characterNumber);

    void start() override;
};
