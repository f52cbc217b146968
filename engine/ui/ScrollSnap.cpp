/*
 * Keeps one child of the scroll content centred in the view of the ScrollRect on the same object.
 * A drag start records the nearest panel, and a drag end picks the target from the release speed.
 * goToPanel() then stores the target and raises settling_, lateUpdate() eases the content towards
 * it each frame, and settle() ends the move and raises the callback. Panel numbers count only
 * active children not marked destroyed, so they shift when a child is switched on or off.
 */
#include "engine/ui/ScrollSnap.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/Layout.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/UiFields.hpp"

namespace engine {

ScrollRect* ScrollSnap::scrollRect() const { return object().getComponent<ScrollRect>(); }

void ScrollSnap::awake() {
    if (ScrollRect* sr = scrollRect()) {
        // The snapper keeps the view on a panel, so the end panels can reach the centre.
        sr->setBoundsEnforced(false);
        sr->dragStarted.add(this, &ScrollSnap::onDragStarted);
        sr->dragEnded.add(this, &ScrollSnap::onDragEnded);
    }
}

void ScrollSnap::onDestroy() {
    if (ScrollRect* sr = scrollRect()) {
        sr->dragStarted.remove(this, &ScrollSnap::onDragStarted);
        sr->dragEnded.remove(this, &ScrollSnap::onDragEnded);
    }
}

int ScrollSnap::panelCount() const {
    ScrollRect* sr = scrollRect();
    RectTransform* c = sr ? sr->contentRect() : nullptr;
    if (!c) return 0;
    int n = 0;
    for (Transform* t : c->children())
        if (t->object().activeInHierarchy() && !t->object().isMarkedDestroyed()) ++n;
    return n;
}

// Applies the same filter as panelCount(), and the two must stay in step. With children A
// (inactive), B and C, index 0 gives B and index 1 gives C. An index out of range gives null, and
// so does a child that is not a RectTransform.
RectTransform* ScrollSnap::panel(int i) const {
    ScrollRect* sr = scrollRect();
    RectTransform* c = sr ? sr->contentRect() : nullptr;
    if (!c) return nullptr;
    int n = 0;
    for (Transform* t : c->children())
        if (t->object().activeInHierarchy() && !t->object().isMarkedDestroyed())
            if (n++ == i) return dynamic_cast<RectTransform*>(t);
    return nullptr;
}

// The inner max keeps the upper limit at 0 when there are no panels, since std::clamp needs low <=
// high.
int ScrollSnap::clampPanel(int i) const { return std::clamp(i, 0, std::max(0, panelCount() - 1)); }

float ScrollSnap::axisPosition() const {
    ScrollRect* sr = scrollRect();
    return sr ? sr->contentPosition()[vertical ? 1 : 0] : 0.f;
}

// The content position at which panel i's centre sits on the view centre.
float ScrollSnap::targetPositionFor(int i) const {
    ScrollRect* sr = scrollRect();
    RectTransform* p = panel(i);
    RectTransform* v = sr ? sr->viewRect() : nullptr;
    if (!p || !v) return axisPosition();
    Rect pr = p->rect();
    Vec2 centreLocal;
    if (!v->worldPointToLocal(p->localPointToWorld({pr.x + pr.width * 0.5f, pr.y + pr.height * 0.5f}),
                              centreLocal))
        return axisPosition();
    Rect vr = v->rect();
    Vec2 viewCentre(vr.x + vr.width * 0.5f, vr.y + vr.height * 0.5f);
    int a = vertical ? 1 : 0;
    // The centre is measured where the panel stands now, so the remaining gap is added to the
    // current position. At position -100, with the panel centre at 250 and the view centre at 200,
    // the result is -150.
    return axisPosition() + (viewCentre[a] - centreLocal[a]);
}

// The gap between target and current position is how far a panel is from the centre. Ties keep the
// lower index, and no panels gives 0.
int ScrollSnap::nearestPanel() const {
    int n = panelCount();
    int best = 0;
    float bestDist = 0;
    float pos = axisPosition();
    for (int i = 0; i < n; ++i) {
        float d = std::fabs(targetPositionFor(i) - pos);
        if (i == 0 || d < bestDist) {
            best = i;
            bestDist = d;
        }
    }
    return best;
}

void ScrollSnap::start() {
    if (ScrollRect* sr = scrollRect())
        if (RectTransform* c = sr->contentRect()) {
            // Hierarchy and layout are brought up to date before goToPanel(), because the target
            // position is computed from the panels' rects.
            if (RectTransform* v = sr->viewRect()) v->refreshHierarchy();
            LayoutRebuilder::forceRebuildLayoutImmediate(*c);
        }
    goToPanel(startingPanel, false);
}

void ScrollSnap::goToPanel(int i, bool animated) {
    if (panelCount() == 0) return;
    // Clamping makes a step past either end stay on the end panel. Such a move still runs through
    // settle(), which then reports the same panel twice.
    target_ = clampPanel(i);
    settling_ = true;
    if (!animated) {
        ScrollRect* sr = scrollRect();
        if (!sr) return;
        Vec2 p = sr->contentPosition();
        p[vertical ? 1 : 0] = targetPositionFor(target_);
        sr->setContentPosition(p);
        settle();
    }
}

void ScrollSnap::settle() {
    settling_ = false;
    if (ScrollRect* sr = scrollRect()) sr->stopMovement();
    // previous_ holds the panel of the last settle, -1 before the first, so going from 0 to 2
    // reports (2, 0). The state is updated before the callback so that a move started by a
    // listener is not overwritten.
    int prev = previous_;
    previous_ = target_;
    onPanelCentered.invoke(target_, prev);
}

void ScrollSnap::onDragStarted() {
    settling_ = false;
    // A swipe counts from this panel, not from where the drag ended, so a long swipe still moves
    // one panel.
    dragStartPanel_ = nearestPanel();
}

void ScrollSnap::onDragEnded() {
    ScrollRect* sr = scrollRect();
    if (!sr) return;
    float v = sr->velocity()[vertical ? 1 : 0];
    int next;
    if (std::fabs(v) > swipeVelocityThreshold) {
        // Content moving towards negative positions brings later panels in (left / up swipe).
        int dir = v < 0 ? 1 : -1;
        // Vertical positions grow upwards, so the sign flips. With a threshold of 300 and a start
        // at panel 2, a speed of -500 leads to panel 3 horizontally and to panel 1 vertically.
        if (vertical) dir = -dir;
        next = dragStartPanel_ + dir;
    } else {
        next = nearestPanel();
    }
    sr->stopMovement();
    goToPanel(next, true);
}

void ScrollSnap::lateUpdate() {
    ScrollRect* sr = scrollRect();
    if (!sr || sr->isDragging()) return;
    if (!settling_) {
        // Inertia or code moved the view off its panel: settle again once it slows down.
        if (std::fabs(sr->velocity()[vertical ? 1 : 0]) < swipeVelocityThreshold * 0.25f &&
            std::fabs(targetPositionFor(target_) - axisPosition()) > 0.5f) {
            goToPanel(nearestPanel(), true);
        }
        // Still unset when the view is at rest on its panel, is moving too fast, or has no panels
        // to go to.
        if (!settling_) return;
    }
    sr->stopMovement();
    float goal = targetPositionFor(target_);
    float pos = axisPosition();
    // Exponential easing covers the same share of the gap per unit of time at different frame
    // rates. With snapSpeed 12 and a 1/60 s frame, k is about 0.18.
    float k = 1.f - std::exp(-snapSpeed * Time::unscaledDeltaTime());
    float next = pos + (goal - pos) * k;
    // Easing alone only approaches the goal. Landing on it exactly within half a unit lets the
    // equality test below succeed and end the move.
    if (std::fabs(goal - next) < 0.5f) next = goal;
    Vec2 p = sr->contentPosition();
    p[vertical ? 1 : 0] = next;
    sr->setContentPosition(p);
    if (next == goal) settle();
}

// Registered as "SnapScrollView": content names its own "ScrollSnap" component after the name the class holds
// here.
static void describeSnapScrollView(TypeBuilder<ScrollSnap>& t);
[[maybe_unused]] static const bool registeredSnapScrollView =
    (registerComponentType<ScrollSnap>("SnapScrollView", "SnapScrollView", &describeSnapScrollView), true);
static void describeSnapScrollView([[maybe_unused]] TypeBuilder<ScrollSnap>& t) {
    t.field("onPanelCentered", &ScrollSnap::onPanelCentered);
    t.field("startingPanel", &ScrollSnap::startingPanel);
    t.field("vertical", &ScrollSnap::vertical);
    t.field("swipeVelocityThreshold", &ScrollSnap::swipeVelocityThreshold);
    t.field("snapSpeed", &ScrollSnap::snapSpeed);
    // This operation jumps without animation, while the next and previous ones ease to their
    // panel.
    t.op("GoToPanel", &ScrollSnap::goToPanelAtOnce);
    t.op("NextPanel", &ScrollSnap::nextPanel);
    t.op("PreviousPanel", &ScrollSnap::previousPanelGo);
}

}  // namespace engine
