/*
 * Turns a BrushData record into settings on a painter's layer and on the shared PaintController.
 * Each call sets mode and pattern use again, so the result does not depend on which brush the
 * layer had before.
 */
#include "coloring/BrushData.hpp"

#include "engine/core/TypeRegistry.hpp"
#include "engine/paint/PaintController.hpp"
#include "engine/paint/Painter.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

void applyBrush(const BrushData& b, Painter* p, bool bucketMode) {
    using namespace engine;
    if (!p || p->layer().tool() != PaintTool::Brush) return;
    PaintLayer& layer = p->layer();
    PaintController& pc = PaintController::instance();
    if (b.UsePattern) {
        // Colour and size go to this layer below, so the shared brush is switched off first; the
        // switch sits on the one controller, not on the layer.
        pc.setSharedSettings(false);
        layer.setMode(PaintMode::Additive);
        layer.setBrushColor(b.BrushColor);
        layer.setBrushSize(b.BrushSize);
        PatternSettings ps;
        ps.usePattern = true;
        ps.texture = pictureOf(b.PatternTexture.asset);
        ps.scale = b.PatternScale;
        layer.setPattern(ps);
        return;
    }
    if (!bucketMode) pc.setSharedSettings(true);
    if (bucketMode) {
        // Bucket mode writes the layer's colour, but neither a size nor the shared switch.
        layer.setBrushColor(b.BrushColor);
    } else {
        pc.setSharedColor(b.BrushColor);
        pc.setSharedSize(b.BrushSize);
    }
    // Clears what an earlier pattern brush left on the layer; without this a plain colour would
    // still be painted additively with the pattern.
    layer.setMode(PaintMode::Default);
    layer.setUsePattern(false);
}

ENGINE_RECORD(BrushData, "BrushData") {
    t.field("BrushColor", &BrushData::BrushColor);
    t.field("BrushSize", &BrushData::BrushSize);
    t.field("UsePattern", &BrushData::UsePattern);
    t.field("PatternTexture", &BrushData::PatternTexture);
    t.field("PatternScale", &BrushData::PatternScale);
    t.field("UseGradient", &BrushData::UseGradient);
    t.field("GradientSize", &BrushData::GradientSize);
    t.field("GradientColor", &BrushData::GradientColor);
    t.field("GradientBrushTexture", &BrushData::GradientBrushTexture);
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
