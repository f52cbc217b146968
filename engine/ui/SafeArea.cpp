/*
 * Maps the screen's safe area onto this rect's anchors as fractions of the screen size. Enabling
 * applies it once, and each update compares the current area and size with the remembered ones and
 * reapplies on a change.
 */
#include "engine/ui/SafeArea.hpp"

#include "engine/core/Object.hpp"
#include "engine/core/Screen.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFields.hpp"

namespace engine {

ScreenOrientation SafeArea::orientation() {
    // A square screen counts as landscape.
    return Screen::width() >= Screen::height() ? ScreenOrientation::Landscape : ScreenOrientation::Portrait;
}

void SafeArea::apply() {
    auto* rt = dynamic_cast<RectTransform*>(&transform());
    Vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    Rect area = Screen::safeArea();
    // Remembered before the early return, so an unusable screen size is not retried until a value
    // changes.
    lastArea_ = area;
    lastScreen_ = screen;
    if (!rt || screen.x <= 0 || screen.y <= 0) return;
    // On a screen 1000 high, an area from y 50 to 950 gives anchors 0.05 and 0.95.
    Vec2 mn(area.x / screen.x, area.y / screen.y);
    Vec2 mx(area.xMax() / screen.x, area.yMax() / screen.y);
    // An axis that does not conform spans the full parent.
    if (!conformX) {
        mn.x = 0;
        mx.x = 1;
    }
    if (!conformY) {
        mn.y = 0;
        mx.y = 1;
    }
    rt->setAnchorMin(mn);
    rt->setAnchorMax(mx);
    rt->setSizeDelta({0, 0});
    rt->setAnchoredPosition({0, 0});
}

void SafeArea::onEnable() { apply(); }

void SafeArea::update() {
    Vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    if (Screen::safeArea() != lastArea_ || screen != lastScreen_) apply();
}

// Registered as "SafeAreaFitter": content names its own "SafeArea" component after the name the class holds
// here.
static void describeSafeAreaFitter(TypeBuilder<SafeArea>& t);
[[maybe_unused]] static const bool registeredSafeAreaFitter =
    (registerComponentType<SafeArea>("SafeAreaFitter", "SafeAreaFitter", &describeSafeAreaFitter), true);
static void describeSafeAreaFitter([[maybe_unused]] TypeBuilder<SafeArea>& t) {
    t.field("conformX", &SafeArea::conformX);
    t.field("conformY", &SafeArea::conformY);
    t.op("Apply", &SafeArea::apply);
}

}  // namespace engine
