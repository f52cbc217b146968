#pragma once
// What a pointer event carries: the pointer, its positions, the hits at press and now, and the routing state.
#include <cstdint>
#include <vector>

#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Types.hpp"

namespace engine {

class Raycaster;

// Which family of ray caster produced a hit; UI hits always come before world hits.
enum class RaycasterKind { UI, Physics2D, Physics3D };

// One hit of a ray caster at a screen point.
struct RaycastResult {
    Ref<Object> object;
    Ref<Raycaster> module;
    RaycasterKind kind = RaycasterKind::UI;
    Vec3 worldPosition{0, 0, 0};
    Vec3 worldNormal{0, 0, -1};
    float distance = 0.f;  // along the camera's view
    Vec2 screenPosition{0, 0};
    // Camera depth of the caster's camera (higher first across cameras).
    float cameraDepth = 0.f;
    // UI: the canvas sort order (higher first) and drawing order (later drawn first).
    int sortOrder = 0;
    int depth = 0;
    // 2D: the renderer's sorting layer value and order in layer (higher first).
    int sortingLayer = 0;
    int sortingOrder = 0;
    // Creation sequence of the hit element; newer wins the last tie.
    uint64_t sequence = 0;
    int layer = 0;

    bool isValid() const { return static_cast<bool>(object); }
    Object* gameObject() const { return object.get(); }
};

// The hit ordering of the event system: UI first, then worlds by camera depth, 2D before 3D on one camera.
bool raycastResultBefore(const RaycastResult& a, const RaycastResult& b);

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

class PointerEventData {
  public:
    // Finger id for touches, -1 (left), -2 (right), -3 (middle) for mouse buttons.
    int pointerId = -1;
    InputButton button = InputButton::Left;

    Vec2 position{0, 0};
    Vec2 delta{0, 0};
    Vec2 pressPosition{0, 0};
    Vec2 scrollDelta{0, 0};

    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;

    // The object under the pointer whose enter was sent last, and every object currently entered.
    Ref<Object> pointerEnter;
    std::vector<Ref<Object>> hovered;
    // The press target (down or click handler), the raw object hit at press, and the last press target.
    Ref<Object> pointerPress;
    Ref<Object> rawPointerPress;
    Ref<Object> lastPress;
    // The drag target fixed at press.
    Ref<Object> pointerDrag;

    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    float clickTime = 0.f;  // unscaled seconds

    // A handler may mark the event used; the event system does not look at it.
    bool used = false;
    void use() { used = true; }

    bool isPointerMoving() const { return delta.x != 0.f || delta.y != 0.f; }
    Object* enterObject() const { return pointerEnter.get(); }
    Object* pressObject() const { return pointerPress.get(); }
    Object* dragObject() const { return pointerDrag.get(); }
};

}  // namespace engine
