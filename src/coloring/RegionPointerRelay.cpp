/*
 * Passes each pointer event on in a fixed order: the shared pointer state first, then the owner
 * and the painter, each skipped when its handle is empty. A press reaches the owner before the
 * painter, a release the painter before the owner.
 */
#include "coloring/RegionPointerRelay.hpp"

#include "coloring/ColoringMultipleSprites.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/paint/Painter.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

void RegionPointerRelay::OnPointerDown(const ColoringPointer& e) {
    ColoringPointerState::pressed(e.position);
    if (auto* o = owner.get()) o->OnRegionPointerDown(*this, e);
    // The painter takes the touch after the engine switched its input for the chosen tool.
    if (auto* p = painter.get()) p->touchDown(e.position, e.pointerId);
}

void RegionPointerRelay::OnDrag(const ColoringPointer& e) {
    ColoringPointerState::moved(e.position);
    if (auto* p = painter.get()) p->touchMove(e.position, e.pointerId);
}

void RegionPointerRelay::OnPointerUp(const ColoringPointer& e) {
    ColoringPointerState::released(e.position);
    // The painter gets its touchUp first, so the owner's release handler runs after it.
    if (auto* p = painter.get()) p->touchUp(e.pointerId);
    if (auto* o = owner.get()) o->OnRegionPointerUp(*this, e);
}

ENGINE_COMPONENT(RegionPointerRelay, "OrvoBase.Core.GameTemplates.Coloring.RegionPointerRelay") {}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
