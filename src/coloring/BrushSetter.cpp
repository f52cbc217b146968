/*
 * Waits for a Painter on its own object and then applies the configured brush to it once;
 * InitializeBrush can be run again by name.
 */
#include "coloring/BrushSetter.hpp"

#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/paint/PaintController.hpp"
#include "engine/paint/Painter.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

using namespace engine;

void BrushSetter::start() { startRoutine(waitForPainter()); }

// Looks again every frame, so the Painter may be added after this component has started.
Routine BrushSetter::waitForPainter() {
    while (!(_painter = object().getComponent<Painter>())) co_await nextFrame();
    InitializeBrush();
}

// Before the painter is found this does nothing, because applyBrush returns on null.
void BrushSetter::InitializeBrush() { applyBrush(brushData, _painter.get(), IsBucketColoring); }

ENGINE_COMPONENT(BrushSetter, "OrvoBase.Core.GameTemplates.Coloring.BrushSetter") {
    t.field("IsBucketColoring", &BrushSetter::IsBucketColoring);
    t.field("BrushData", &BrushSetter::brushData);
    t.op("InitializeBrush", &BrushSetter::InitializeBrush);
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
