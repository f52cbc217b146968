#pragma once
// The pointer entry of one paintable region (or background part): forwards press, drag and release to
// its colouring engine and touches to its painter. The event system's pointer events reach it through
// the handler interfaces (a drag keeps going to the region it started on); callers without the event
// system call the three handlers directly.
#include "coloring/ColoringPointer.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/input/EventHandlers.hpp"

namespace engine {
class SpriteRenderer;
}

namespace engine {
class Painter;
}

namespace OrvoBase::Core::GameTemplates::Coloring {

class ColoringMultipleSprites;
using engine::Painter;

class RegionPointerRelay : public engine::Component,
                           public engine::IPointerDownHandler,
                           public engine::IPointerUpHandler,
                           public engine::IDragHandler {
  public:
    engine::Ref<ColoringMultipleSprites> owner;
    engine::Ref<engine::SpriteRenderer> renderer;
    engine::Ref<Painter> painter;

    void OnPointerDown(const ColoringPointer& e);
    void OnDrag(const ColoringPointer& e);
    void OnPointerUp(const ColoringPointer& e);

    void onPointerDown(engine::PointerEventData& e) override { OnPointerDown({e.position, e.pointerId}); }
    void onDrag(engine::PointerEventData& e) override { OnDrag({e.position, e.pointerId}); }
    void onPointerUp(engine::PointerEventData& e) override { OnPointerUp({e.position, e.pointerId}); }
};

}  // namespace OrvoBase::Core::GameTemplates::Coloring
