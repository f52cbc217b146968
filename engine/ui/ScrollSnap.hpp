#pragma once
// A scroll view whose panels are its content's children: it comes to rest centred on a panel and then
// raises "panel centred" (new panel, previously centred panel) once. A fast swipe moves one panel in
// its direction; a slow release settles on the nearest panel.
#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"

namespace engine {

class RectTransform;
class ScrollRect;

class ScrollSnap : public Component {
  public:
    int startingPanel = 0;
    bool vertical = false;
    // Content speed (canvas units per second) above which a release counts as a swipe.
    float swipeVelocityThreshold = 300.f;
    // How fast the view closes in on its target panel (per second).
    float snapSpeed = 12.f;

    CallbackList<int, int> onPanelCentered;

    int panelCount() const;
    RectTransform* panel(int i) const;
    // The panel nearest the view centre now.
    int nearestPanel() const;
    // The panel the view rests on or is heading to.
    int currentPanel() const { return target_; }
    int previousPanel() const { return previous_; }
    bool isSettling() const { return settling_; }

    void goToPanel(int i, bool animated = true);
    void nextPanel() { goToPanel(target_ + 1); }
    void previousPanelGo() { goToPanel(target_ - 1); }
    void goToPanelAtOnce(int i) { goToPanel(i, false); }

    ScrollRect* scrollRect() const;

    void awake() override;
    void start() override;
    void lateUpdate() override;
    void onDestroy() override;

  private:
    void onDragStarted();
    void onDragEnded();
    float axisPosition() const;
    float targetPositionFor(int i) const;
    void settle();
    int clampPanel(int i) const;

    int target_ = 0;
    int previous_ = -1;
    int dragStartPanel_ = 0;
    bool settling_ = false;
};

}  // namespace engine
