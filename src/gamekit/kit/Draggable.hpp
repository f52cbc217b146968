#pragma once
// An entity that follows the finger and, on release, is offered to the containers its interaction collider
// overlaps; the first that accepts takes it, otherwise onIncorrectHandle sends it back. A press while
// isDraggable is off (for example during a reset) is ignored along with its drag steps and release.
#include <string>

#include "engine/anim/Ease.hpp"
#include "engine/anim/Tween.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/core/CallbackList.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/input/EventHandlers.hpp"
#include "engine/render/Camera.hpp"
#include "gamekit/kit/Entity.hpp"

class HoverAction;
class SpriteRendererGroup;

// An axis-aligned box in world units (z carried along, never clamped).
struct KitBounds {
    engine::Vec3 min{0, 0, 0};
    engine::Vec3 max{0, 0, 0};
};

class Draggable : public Entity,
                  public engine::IPointerDownHandler,
                  public engine::IDragHandler,
                  public engine::IPointerUpHandler {
  public:
    enum class ObjectResetType { None = 0, ResetPosition = 1, ShakeAndResetPosition = 2 };
    enum class AnchorDirection {
        TopLeft = 0,
        TopCenter = 1,
        TopRight = 2,
        MiddleLeft = 3,
        MiddleCenter = 4,
        MiddleRight = 5,
        BottomLeft = 6,
        BottomCenter = 7,
        BottomRight = 8
    };

    float dragDelay = 0.6f;  // each follow and release move lasts half of it
    bool isDraggable = true;
    ObjectResetType onIncorrectHandle = ObjectResetType::ShakeAndResetPosition;
    float resetDuration = 0.5f;
    bool isHover = false;
    engine::CallbackList<> onPointerDownCallbacks;
    engine::CallbackList<> onDragCallbacks;
    engine::CallbackList<> onCorrectHandledEvent;
    engine::CallbackList<> onIncorrectHandledEvent;
    engine::CallbackList<> onPointerUpCallbacks;
    engine::CallbackList<> onHoverCallbacks;
    engine::AssetRef<engine::AudioClip> correctFeedbackClip;
    engine::AssetRef<engine::AudioClip> incorrectFeedbackClip;
    bool playCorrectFeedbackSound = false;
    bool playIncorrectFeedbackSound = false;
    bool shouldScale = false;
    float draggingScale = 1.f;
    float scalingDuration = 0.5f;
    engine::Ease scalingEase = engine::Ease::InOutCubic;
    bool shouldRotate = false;
    float rotationAngle = 1.f;
    float rotationDuration = 0.5f;
    engine::Ease rotationEase = engine::Ease::InOutCubic;
    engine::Ref<engine::BoxCollider2D> boundingBox;
    bool useSelectionLayer = true;
    bool restrictXAxis = false;
    bool restrictYAxis = false;

    void OnCreated() override;
    void start() override;

    void onPointerDown(engine::PointerEventData& e) override { OnPointerDown(e); }
    void onDrag(engine::PointerEventData& e) override { OnDrag(e); }
    void onPointerUp(engine::PointerEventData& e) override { OnPointerUp(e); }
    virtual void OnPointerDown(engine::PointerEventData& e);
    virtual void OnDrag(engine::PointerEventData& e);
    virtual void OnPointerUp(engine::PointerEventData& e);

    void SetIsDraggable(bool on) { isDraggable = on; }
    engine::Vec3 InitialPos() const { return _initialPos; }
    void SetInitialPos(engine::Vec3 p) { _initialPos = p; }
    ::SpriteRendererGroup* SpriteRendererGroup() const;
    bool IsPointerDown() const { return _isPointerDown; }
    const KitBounds& Bounds() const { return _bounds; }
    // The frame of the last drag step handled (hover actions with drag handlers of their own read it).
    int64_t LastDragFrame() const { return _lastDragFrame; }

    void ResetPosition(ObjectResetType type, float duration);
    void ResetPosition(float duration);
    void CalculateBoundingBox();
    void HandleMovementAndScale(float moveDuration);
    void ResetComponent();

  private:
    engine::Vec3 fingerWorld(const engine::PointerEventData& e) const;
    engine::Vec3 targetPosition(const engine::PointerEventData& e) const;
    void finishReset();

    engine::Ref<engine::Camera> _camera;
    std::string _prevSortingLayer;
    engine::Vec3 _initialPos{0, 0, 0};
    float _initialRotation = 0.f;
    engine::Vec3 _posDelta{0, 0, 0};
    engine::Vec3 _pressWorldPos{0, 0, 0};
    engine::Ref<::SpriteRendererGroup> _spriteRendererGroup;
    KitBounds _boundingBoxBounds;
    KitBounds _bounds;
    bool _hasBounds = false;
    bool _boundsReported = false;
    engine::Vec3 _initialScale{1, 1, 1};
    bool _isPointerDown = false;
    engine::Ref<HoverAction> _hoverAction;
    engine::TweenHandle _followMove;
    int64_t _lastDragFrame = -1;
};
