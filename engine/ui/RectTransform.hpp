#pragma once
// A transform that places a rectangle in its parent's rectangle: anchors (normalised points of the
// parent rect), a pivot, an anchored position and a size delta. The local position is derived from them;
// setting the local position through Transform moves the anchored position instead.
#include <array>

#include "engine/core/Transform.hpp"
#include "engine/core/Types.hpp"

namespace engine {

class Camera;

class RectTransform : public Transform {
  public:
    RectTransform() = default;

    Vec2 anchorMin() const { return anchorMin_; }
    void setAnchorMin(Vec2 v);
    Vec2 anchorMax() const { return anchorMax_; }
    void setAnchorMax(Vec2 v);
    Vec2 pivot() const { return pivot_; }
    void setPivot(Vec2 v);
    Vec2 anchoredPosition() const { return anchoredPosition_; }
    void setAnchoredPosition(Vec2 v);
    // x, y plus the local z.
    Vec3 anchoredPosition3D() const;
    void setAnchoredPosition3D(Vec3 v);
    Vec2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(Vec2 v);
    // Corner offsets from the anchors; setting one changes the anchored position and the size delta.
    Vec2 offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
    void setOffsetMin(Vec2 v);
    Vec2 offsetMax() const { return anchoredPosition_ + sizeDelta_ * (Vec2(1) - pivot_); }
    void setOffsetMax(Vec2 v);

    // The rectangle in local space (origin at the pivot).
    Rect rect() const;
    Vec2 size() const;
    // Keeps the anchors and sets the size along one axis (0 = x, 1 = y).
    void setSizeWithCurrentAnchors(int axis, float size);

    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> worldCorners() const;
    std::array<Vec3, 4> localCorners() const;
    // A point of the local rect plane to world space, and back (in the rect's plane, so a zero z
    // scale does not matter). Back fails when the rect has no area in x or y.
    Vec3 localPointToWorld(Vec2 local) const;
    bool worldPointToLocal(Vec3 world, Vec2& local) const;
    // A screen point (pixels, origin bottom-left) to the local point where the camera's ray meets the
    // rect's plane. A null camera means a screen overlay (world units are pixels).
    bool screenPointToLocal(Vec2 screen, const Camera* cam, Vec2& local) const;
    bool containsScreenPoint(Vec2 screen, const Camera* cam) const;

    // The parent rect point at anchorMin + (anchorMax - anchorMin) * pivot, in the parent's local space.
    Vec2 anchorReference() const;

    // Re-derives the local position from the rect values (also of every rect below).
    void refreshHierarchy();

    void onTransformChanged() override;
    void awake() override;

  private:
    void applyPosition();
    void childrenRectChanged();
    Rect parentRect() const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0, 0};
    Vec2 sizeDelta_{100, 100};
    Vec3 lastApplied_{0, 0, 0};
    bool applying_ = false;
    bool applied_ = false;
};

}  // namespace engine
