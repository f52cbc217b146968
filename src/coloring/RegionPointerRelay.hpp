#pragma once
// The pointer entry of one paintable region (or background part): forwards press, drag and release to
// its colouring engine and touches to its painter. Pointer events of the event system, once they reach
// objects, call these three handlers; until then callers call them directly.
#include "coloring/ColoringPointer.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

namespace engine {
class SpriteRenderer;
}

namespace OrvoBase::Core::GameTemplates::Coloring {

class ColoringMultipleSprites;
class Painter;

class RegionPointerRelay : public engine::Component {
public:
    engine::Ref<ColoringMultipleSprites> owner;
    engine::Ref<engine::SpriteRenderer> renderer;
    engine::Ref<Painter> painter;

    void OnPointerDown(const ColoringPointer& e);
    void OnDrag(const ColoringPointer& e);
    void OnPointerUp(const ColoringPointer& e);
};

}  // namespace OrvoBase::Core::GameTemplates::Coloring
