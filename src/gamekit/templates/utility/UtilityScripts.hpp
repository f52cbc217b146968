#pragma once
// Template utilities that fit objects to the screen, keep them in bounds, order masks and line up
// children. Screen measures come from the main camera at the time of use: h = 2 x its orthographic size,
// w = h x its aspect; the camera is expected to look at the world origin.
#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/render/SpriteMask.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace OrvoBase::GameTemplates::UtilityScripts {

// The visible width and height in world units (0 without a main camera).
engine::Vec2 VisibleWorldSize();

class AnchorToSide : public engine::Component {
  public:
    enum class AnchorX { Left = 0, Center = 1, Right = 2 };
    enum class AnchorY { Top = 0, Middle = 1, Bottom = 2 };

    AnchorX _anchorX = AnchorX::Center;
    AnchorY _anchorY = AnchorY::Middle;
    engine::Vec2 _offset{0, 0};
    bool _useBoxColliderForOffset = false;
    engine::Ref<engine::BoxCollider2D> _boxCollider;

    void awake() override;
    void Anchor();
    void Anchor(AnchorX x, AnchorY y, engine::Vec2 offset);
    void Anchor(AnchorX x, AnchorY y, engine::Vec2 offset, engine::BoxCollider2D* boxCollider);
};

class AutoScale : public engine::Component {
  public:
    engine::Vec2 _size{0, 0};
    bool _getSizeFromBoxCollider = false;
    engine::Ref<engine::BoxCollider2D> _boxCollider;
    float _matchWidthOrHeight = 0.f;
    float _scalePercent = 0.f;
    float _minScale = 0.25f;
    float _maxScale = 1.f;

    void awake() override;
    // Returns at once; with the collider size it finishes a frame later, the anchor 100 ms after that.
    void Scale();
    float GetScaleValue() const { return _scaleValue; }

  private:
    engine::Routine scaleRoutine();
    float _scaleValue = 1.f;
};

class RestrictMovement : public engine::Component {
  public:
    float MinimumX = 0, MaximumX = 0, MinimumY = 0, MaximumY = 0;
    bool UseLocalPosition = false;

    void start() override;
    void lateUpdate() override;

  private:
    engine::Ref<engine::Transform> _selfTransform;
};

class SpriteMaskManager : public engine::Component {
  public:
    engine::Ref<engine::SpriteRenderer> _maskTarget;

    void awake() override;
    void lateUpdate() override;
    void SetMaskTarget(engine::SpriteRenderer* target) { _maskTarget = target; }

  private:
    engine::Ref<engine::SpriteMask> _spriteMask;
};

// Children in a centred row (horizontal) or column (vertical), re-aligned when their number changes.
class WorldSpaceHorizontalLayoutGroup : public engine::Component {
  public:
    float _itemSize = 1.f;
    void update() override;
    void AlignItems();

  protected:
    virtual engine::Vec3 placeAt(float offset) const { return {offset, 0, 0}; }
    int _childCount = 0;
};

class WorldSpaceVerticalLayoutGroup : public WorldSpaceHorizontalLayoutGroup {
  protected:
    engine::Vec3 placeAt(float offset) const override { return {0, offset, 0}; }
};

}  // namespace OrvoBase::GameTemplates::UtilityScripts
