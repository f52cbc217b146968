#include "coloring/BrushData.hpp"

#include "engine/core/TypeRegistry.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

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
