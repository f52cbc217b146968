#pragma once
// Applies one fixed brush to the painter on its own object, for paintable objects without a tool bar.
#include "coloring/BrushData.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"

namespace engine {
class Painter;
}

namespace OrvoBase::Core::GameTemplates::Coloring {

using engine::Painter;

class BrushSetter : public engine::Component {
  public:
    bool IsBucketColoring = false;
    BrushData brushData;  // the "BrushData" field of scene data
    engine::Ref<Painter> _painter;

    void InitializeBrush();
    void start() override;

  private:
    engine::Routine waitForPainter();
};

}  // namespace OrvoBase::Core::GameTemplates::Coloring
