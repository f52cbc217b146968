#include "coloring/BrushSetter.hpp"

#include "coloring/Painter.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/paint/PaintController.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

using namespace engine;

void BrushSetter::start() { startRoutine(waitForPainter()); }

Routine BrushSetter::waitForPainter() {
    while (!(_painter = object().getComponent<Painter>())) co_await nextFrame();
    InitializeBrush();
}

void BrushSetter::InitializeBrush() {
    Painter* p = _painter.get();
    if (!p || p->layer().tool() != PaintTool::Brush) return;
    PaintLayer& layer = p->layer();
    PaintController& pc = PaintController::instance();
    if (brushData.UsePattern) {
        pc.setSharedSettings(false);
        layer.setMode(PaintMode::Additive);
        layer.setBrushColor(brushData.BrushColor);
        layer.setBrushSize(brushData.BrushSize);
        layer.setPattern({true, pictureOf(brushData.PatternTexture.asset), brushData.PatternScale});
        return;
    }
    if (!IsBucketColoring) pc.setSharedSettings(true);
    if (IsBucketColoring) {
        layer.setBrushColor(brushData.BrushColor);
    } else {
        pc.setSharedColor(brushData.BrushColor);
        pc.setSharedSize(brushData.BrushSize);
    }
    layer.setMode(PaintMode::Default);
    layer.setUsePattern(false);
}

ENGINE_COMPONENT(BrushSetter, "OrvoBase.Core.GameTemplates.Coloring.BrushSetter") {
    t.field("IsBucketColoring", &BrushSetter::IsBucketColoring);
    t.field("BrushData", &BrushSetter::brushData);
    t.op("InitializeBrush", &BrushSetter::InitializeBrush);
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
