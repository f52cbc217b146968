/*
 * Fits panels to the part of the screen that the system reports as unobstructed.
 * RefreshingSafeArea polls that rectangle: awake finds the panel, calls onCreated and then
 * Refresh, which calls the subclass's apply when the rectangle differs from the last one and
 * afterRefresh regardless. One group of subclasses turns the rectangle into anchors, as fractions
 * of the screen; the directional ones turn pixel insets into canvas units and change a size or an
 * edge offset. ScreenSafeArea stands apart and sets its anchors once.
 */
#include "foundation/safearea/SafeAreas.hpp"

#include <algorithm>
#include <sstream>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/ui/CanvasScaler.hpp"

using engine::Rect;
using engine::Vec2;
using engine::Vec4;

namespace safearea_detail {

// Returns min x, min y, max x, max y as fractions. On a 1000 x 2000 screen, an area at y 100 with
// width 1000 and height 1800 gives 0, 0.05, 1, 0.95.
Vec4 SafeAnchors(Rect r) {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    // A screen without a size would mean dividing by zero; full anchors are used instead.
    if (w <= 0 || h <= 0) return {0, 0, 1, 1};
    auto c = [](float v) { return std::clamp(v, 0.f, 1.f); };
    return {c(r.x / w), c(r.y / h), c(r.xMax() / w), c(r.yMax() / h)};
}

float ScaleOf(engine::RectTransform* panel, const engine::Object& owner) {
    engine::CanvasScaler* scaler =
        panel ? panel->object().getComponentInParent<engine::CanvasScaler>(true) : nullptr;
    if (!scaler || scaler->referenceResolution.x == 0 || scaler->referenceResolution.y == 0) {
        engine::log::warning(
            "Safe area of " + owner.name() +
            ": no canvas scaler with a reference resolution above it; insets are used as units");
        return 1.f;
    }
    const float m = scaler->matchWidthOrHeight;
    // Blends the width and height ratios linearly. A 1620 x 1920 screen with reference 1080 x 1920
    // and match 0.5 gives 0.5 * 1.5 + 0.5 * 1 = 1.25 pixels per unit.
    const float s = (1 - m) * (static_cast<float>(engine::Screen::width()) / scaler->referenceResolution.x) +
                    m * (static_cast<float>(engine::Screen::height()) / scaler->referenceResolution.y);
    // Callers divide by the result, so it must stay above zero.
    return s > 0 ? s : 1.f;
}

namespace {
struct Insets {
    float left, lower, right, upper;
};
// Pixel distances from each screen edge, with y counted from the bottom. On a height of 2000, an
// area at y 60 with height 1800 has lower inset 60 and upper inset 140.
Insets InsetsOf(Rect r) {
    const float W = static_cast<float>(engine::Screen::width());
    const float H = static_cast<float>(engine::Screen::height());
    return {r.x, r.y, W - r.xMax(), H - r.yMax()};
}
}  // namespace

}  // namespace safearea_detail

using safearea_detail::SafeAnchors;

void RefreshingSafeArea::awake() {
    _panel = dynamic_cast<engine::RectTransform*>(&transform());
    // Must come before Refresh: the directional subclasses take their scale and original size
    // here, and the first apply already uses them.
    onCreated();
    Refresh();
}

void RefreshingSafeArea::update() { Refresh(); }

Rect RefreshingSafeArea::GetSafeArea() const { return engine::Screen::safeArea(); }

void RefreshingSafeArea::Refresh() {
    Rect r = GetSafeArea();
    if (r != _lastSafeArea) ApplySafeArea(r);
    afterRefresh();
}

void RefreshingSafeArea::ApplySafeArea(Rect r) {
    // Stored before apply, so a refresh triggered from inside it would see the rectangle as
    // already handled.
    _lastSafeArea = r;
    apply(r);
}

void RefreshingSafeArea::logApplied(Rect r) const {
    std::ostringstream s;
    s << "New safe area applied to " << object().name() << ": x=" << r.x << ", y=" << r.y << ", w=" << r.width
      << ", h=" << r.height << " on full extents w=" << engine::Screen::width()
      << ", h=" << engine::Screen::height();
    engine::log::info(s.str());
}

namespace {
// The flags choose which axes take the new anchors; the other axis is written back as it was read.
void SetAnchors(engine::RectTransform* p, Vec4 a, bool x, bool y) {
    if (!p) return;
    Vec2 mn = p->anchorMin(), mx = p->anchorMax();
    if (x) {
        mn.x = a.x;
        mx.x = a.z;
    }
    if (y) {
        mn.y = a.y;
        mx.y = a.w;
    }
    p->setAnchorMin(mn);
    p->setAnchorMax(mx);
}
}  // namespace

void SafeArea::apply(Rect r) {
    // Listeners receive the pixel rectangle before the panel's anchors move.
    OnSafeAreaChanged.invoke(r);
    SetAnchors(_panel, SafeAnchors(r), true, true);
    logApplied(r);
}

void ScreenSafeArea::awake() {
    SetAnchors(dynamic_cast<engine::RectTransform*>(&transform()), SafeAnchors(engine::Screen::safeArea()),
               true, true);
}

namespace Yondl::GameUtils {

void ExtendedSafeArea::onCreated() {
    // The base awake has already looked up the panel by now. The flag stops the later updates, so
    // the error is logged once.
    if (!_panel) {
        missing_ = true;
        engine::log::error("RectTransform component is missing.");
    }
}

void ExtendedSafeArea::update() {
    if (!missing_) RefreshingSafeArea::update();
}

void ExtendedSafeArea::apply(Rect r) {
    // Still needed although update checks the flag, because the base awake calls Refresh directly
    // after onCreated.
    if (missing_) return;
    // Width drives x alone, Height drives y alone, and FullScreen passes both tests.
    const bool x = safeAreaType != SafeAreaType::Height;
    const bool y = safeAreaType != SafeAreaType::Width;
    SetAnchors(_panel, SafeAnchors(r), x, y);
    logApplied(r);
}

}  // namespace Yondl::GameUtils

void SafeHeightArea::apply(Rect r) {
    SetAnchors(_panel, SafeAnchors(r), false, true);
    // Kept in screen pixels, not converted to canvas units.
    _bottomMargin = r.y;
    logApplied(r);
}

// Fires on each refresh, changed or not, so a listener added late gets the margin at the next one.
void SafeHeightArea::afterRefresh() { OnBottomMarginChanged.invoke(_bottomMargin); }

void SafeWidthArea::apply(Rect r) {
    SetAnchors(_panel, SafeAnchors(r), true, false);
    // The lower inset is reported here too, although only the horizontal anchors change.
    _bottomMargin = r.y;
    logApplied(r);
}

void SafeWidthArea::afterRefresh() { OnBottomMarginChanged.invoke(_bottomMargin); }

void DirectionalSafeArea::onCreated() {
    _offset = safearea_detail::ScaleOf(_panel, object());
    // Noted once because apply adds the inset to this size; adding to the current size would make
    // the panel grow with each change.
    if (_panel) _orginalPanelSize = _panel->sizeDelta();
}

void DirectionalSafeArea::apply(Rect r) {
    if (!_panel) return;
    auto in = safearea_detail::InsetsOf(r);
    Vec2 s = _orginalPanelSize;
    switch (type) {
        // Top grows by the lower inset and Bottom by the upper one, as the panels in content expect.
        case SafeSide::Top:
            // With an original height of 100, a lower inset of 60 and a scale of 1.5, the height
            // becomes 100 + 60 / 1.5 = 140.
            s.y += in.lower / _offset;
            break;
        case SafeSide::Bottom:
            s.y += in.upper / _offset;
            break;
        case SafeSide::Left:
            s.x += in.left / _offset;
            break;
        case SafeSide::Right:
            s.x += in.right / _offset;
            break;
    }
    _panel->setSizeDelta(s);
}

void MyDirectionalSafeArea::onCreated() {
    _offset = safearea_detail::ScaleOf(_panel, object());
    if (_panel) _orginalPanelSize = _panel->sizeDelta();
}

void MyDirectionalSafeArea::apply(Rect r) {
    if (!_panel) return;
    auto in = safearea_detail::InsetsOf(r);
    Vec2 mn = _panel->offsetMin(), mx = _panel->offsetMax();
    switch (type) {
        case SafeSide::Top:
            // Offsets are set outright, so repeated calls do not add up. offsetMax is measured
            // from the upper right anchor, where inward is negative: an upper inset of 140 at
            // scale 1.25 gives -112. Lower and left insets go into offsetMin, where inward is
            // positive.
            _panel->setOffsetMax({mx.x, -(in.upper / _offset)});
            break;
        case SafeSide::Bottom:
            _panel->setOffsetMin({mn.x, in.lower / _offset});
            break;
        case SafeSide::Left:
            _panel->setOffsetMin({in.left / _offset, mn.y});
            break;
        case SafeSide::Right:
            _panel->setOffsetMax({-(in.right / _offset), mx.y});
            break;
    }
}

[[maybe_unused]] static const bool kSafeAreaTypeEnum =
    engine::registerEnum<Yondl::GameUtils::SafeAreaType>({{"FullScreen", 0}, {"Width", 1}, {"Height", 2}});
[[maybe_unused]] static const bool kSafeSideEnum =
    engine::registerEnum<SafeSide>({{"Top", 0}, {"Bottom", 1}, {"Left", 2}, {"Right", 3}});

ENGINE_COMPONENT(SafeArea, "SafeArea") {}
ENGINE_COMPONENT(ScreenSafeArea, "ScreenSafeArea") {}
using Yondl::GameUtils::ExtendedSafeArea;
ENGINE_COMPONENT(ExtendedSafeArea, "Yondl.GameUtils.ExtendedSafeArea") {
    t.field("safeAreaType", &ExtendedSafeArea::safeAreaType);
}
ENGINE_COMPONENT(SafeHeightArea, "SafeHeightArea") {
    t.field("OnBottomMarginChanged", &SafeHeightArea::OnBottomMarginChanged);
}
ENGINE_COMPONENT(SafeWidthArea, "SafeWidthArea") {
    t.field("OnBottomMarginChanged", &SafeWidthArea::OnBottomMarginChanged);
}
// Only the side is registered; scale and original size are worked out at run time in onCreated.
ENGINE_COMPONENT(DirectionalSafeArea, "DirectionalSafeArea") { t.field("type", &DirectionalSafeArea::type); }
ENGINE_COMPONENT(MyDirectionalSafeArea, "MyDirectionalSafeArea") {
    t.field("type", &MyDirectionalSafeArea::type);
}
