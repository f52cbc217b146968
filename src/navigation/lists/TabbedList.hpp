#pragma once
// What the tabbed lists share: the category table, the snapping tab strip and its buttons, the row of
// item buttons, the background colour per tab and the tap on a tab's button.
#include <string>
#include <vector>

#include "engine/core/Handle.hpp"

namespace engine {
class Button;
class Image;
class Object;
class ScrollRect;
class ScrollSnap;
}  // namespace engine

class TabbedList {
  public:
    virtual ~TabbedList() = default;

    std::vector<std::string> CategoriesNew;
    // HTML colours without the leading "#", one per tab.
    std::vector<std::string> BgColors;
    engine::Ref<engine::Image> bgImage;
    std::vector<engine::Ref<engine::Button>> tabButtons;
    engine::Ref<engine::ScrollSnap> CategoryTabsScroll;
    engine::Ref<engine::ScrollRect> _scrollRect;
    std::vector<engine::Ref<engine::Button>> ButtonGameObjs;
    int CenteredPanel = 0;
    int lastCenteredPanel = 0;

    // Parses "#" + color; the background takes it on success, else nothing changes.
    void ChangeBgColor(const std::string& color);
    void PunchScale(engine::Object* target);

    // The tab of a category; -1 when the table has none.
    int tabOf(const std::string& category) const;
    // The category of a tab; empty when out of range.
    std::string categoryAt(int tab) const;

  protected:
    // Puts the strip on a tab at once and makes it the strip's starting panel.
    void moveStripAtOnce(int tab);
    void moveStrip(int tab);
    // Ends the first tab's pulse (or any tween) on the last reset tab button.
    void resetLastTabButton();
    void setBackgroundOf(int tab);
    // The page number of a button: the second "_" field of its object name; 0 (logged) when none.
    static int numberOf(const engine::Button& button);
    void playIntro(float delay);
    // Each tab button's "Label" text reads its category's "MainTable" text ("Category_" + category).
    void setTabLabels();
};
