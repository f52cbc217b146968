#pragma once
// Components that keep a UI panel inside the screen's safe area (pixels from the bottom-left that
// no cut-out covers): by anchoring the panel to the safe rectangle on both axes or one, by growing
// the panel by one side's inset, or by moving one of its edges in by that inset. The refreshing
// members read the safe area every frame and touch the panel only when it changed.
#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"
#include "engine/ui/RectTransform.hpp"

namespace safearea_detail {
// Safe anchors (min x, min y, max x, max y) clamped to 0..1; the whole screen when it has no size.
engine::Vec4 SafeAnchors(engine::Rect r);
// Pixels per canvas unit from the canvas scaler on the panel or a parent; 1 with a warning naming
// the panel when there is none or its reference resolution is zero.
float ScaleOf(engine::RectTransform* panel, const engine::Object& owner);
}  // namespace safearea_detail

// Shared by the refreshing members: compares the screen's safe area with the last one applied.
class RefreshingSafeArea : public engine::Component {
  public:
    engine::RectTransform* _panel = nullptr;
    engine::Rect _lastSafeArea{0, 0, 0, 0};

    void Refresh();
    engine::Rect GetSafeArea() const;
    void ApplySafeArea(engine::Rect r);

    void awake() override;
    void update() override;

  protected:
    virtual void onCreated() {}
    virtual void apply(engine::Rect r) = 0;
    virtual void afterRefresh() {}
    void logApplied(engine::Rect r) const;
};

class SafeArea : public RefreshingSafeArea {
  public:
    engine::CallbackList<engine::Rect> OnSafeAreaChanged;

  protected:
    void apply(engine::Rect r) override;
};

// Anchors the panel once, on creation.
class ScreenSafeArea : public engine::Component {
  public:
    void awake() override;
};

namespace Yondl::GameUtils {
enum class SafeAreaType { FullScreen = 0, Width = 1, Height = 2 };

class ExtendedSafeArea : public RefreshingSafeArea {
  public:
    SafeAreaType safeAreaType = SafeAreaType::FullScreen;
    void update() override;

  protected:
    void onCreated() override;
    void apply(engine::Rect r) override;

  private:
    bool missing_ = false;
};
}  // namespace Yondl::GameUtils

// Anchors the panel on y only and reports the lower inset every frame.
class SafeHeightArea : public RefreshingSafeArea {
  public:
    float _bottomMargin = 0.f;
    engine::CallbackList<float> OnBottomMarginChanged;

  protected:
    void apply(engine::Rect r) override;
    void afterRefresh() override;
};

// Anchors the panel on x only and reports the lower inset (not a width) every frame.
class SafeWidthArea : public RefreshingSafeArea {
  public:
    float _bottomMargin = 0.f;
    engine::CallbackList<float> OnBottomMarginChanged;

  protected:
    void apply(engine::Rect r) override;
    void afterRefresh() override;
};

enum class SafeSide { Top = 0, Bottom = 1, Left = 2, Right = 3 };

// Grows the panel's size (taken on creation) by one side's inset in canvas units.
class DirectionalSafeArea : public RefreshingSafeArea {
  public:
    SafeSide type = SafeSide::Top;
    float _offset = 1.f;
    engine::Vec2 _orginalPanelSize{0, 0};

  protected:
    void onCreated() override;
    void apply(engine::Rect r) override;
};

// Moves one edge of the panel in by that side's inset in canvas units; the other edges stay.
class MyDirectionalSafeArea : public RefreshingSafeArea {
  public:
    SafeSide type = SafeSide::Top;
    float _offset = 1.f;
    engine::Vec2 _orginalPanelSize{0, 0};

  protected:
    void onCreated() override;
    void apply(engine::Rect r) override;
};
