#pragma once
// The page screens' tool bars: ColoringManagerNew (blank page and normal pages: per-tool stamps, the
// engine's spray, an eraser, bucket as brush size 100, back through its owner) and
// BlankPageColoringManager (pattern spray and realistic pictures, the engine's bucket, the default
// painting loop, the palette slide, its own back key, rate-us and banner).
#include "coloring/screens/PageToolBar.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

class ColoringManagerNew : public PageToolBar {
  public:
    static ToolBarSettings Settings() { return {}; }
    ColoringManagerNew() : PageToolBar(Settings()) {}
};

class BlankPageColoringManager : public PageToolBar {
  public:
    static ToolBarSettings Settings() {
        ToolBarSettings s;
        s.sizes[0] = 0.08f, s.sizes[1] = 0.15f, s.sizes[2] = 0.2f;
        s.otherSize = 0.15f;
        s.chosenTint = engine::Color::white();
        s.otherTint = engine::Color(0, 0, 0, 0.5f);
        s.bucketIsSize100 = false;
        s.stampPerTool = false;
        s.engineSpray = false;
        s.hasEraser = false;
        s.soundPerTool = false;
        s.paletteSlide = true;
        s.logSizesAndParts = false;
        s.selfContained = true;
        return s;
    }
    BlankPageColoringManager() : PageToolBar(Settings()) {}
};

}  // namespace OrvoBase::Core::GameTemplates::Coloring
