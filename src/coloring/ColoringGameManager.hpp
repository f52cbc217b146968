#pragma once
// The basic tool bar over one ColoringMultipleSprites: brush and bucket buttons, colour, glitter and
// pattern palettes in snapping scroll views, and undo and redo across regions (at most kUndoCap changes
// can be undone from here). The palette panel slides out of the way while the brush paints.
#include <functional>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"

namespace engine {
class Button;
class Object;
class RectTransform;
class ScrollSnap;
}  // namespace engine

namespace engine {
class Painter;
}

namespace OrvoBase::Core::GameTemplates::Coloring {

class ColoringMultipleSprites;
using engine::Painter;

class ColoringGameManager : public engine::Component {
  public:
    static constexpr size_t kUndoCap = 9;
    static constexpr float kSlideSeconds = 0.5f;

    engine::Ref<ColoringMultipleSprites> _coloringManger;
    engine::Ref<engine::Object> _colorPalette, _glitterPalette, _patternPalette;
    engine::Ref<engine::Button> _brushTool, _bucketTool;
    engine::Ref<engine::Button> _colorButton, _glitterButton, _patterButton;
    engine::Ref<engine::Button> _undoButton, _redoButton;
    std::vector<engine::Ref<Painter>> _undoStack, _redoStack;
    engine::Ref<engine::ScrollSnap> _colorScrollSnap, _glitterScrollSnap, _patternScrollSnap;

    // Slides the panel along x to a position over the seconds after a delay; stop ends a running slide.
    // Empty by default: the engine's tweens (default ease) move the panel.
    struct PanelMotion {
        std::function<void(engine::RectTransform& panel, float x, float seconds, float delay)> moveX;
        std::function<void(engine::RectTransform& panel)> stop;
    };
    static PanelMotion& panelMotion();

    void InitColor();
    void InitGlitter();
    void InitPattern();
    void ChangeColor(int centredPanel, int selectedPanel);
    void ChangeGlitter(int centredPanel, int selectedPanel);
    void ChangePattern(int centredPanel, int selectedPanel);
    void OnUndoButtonClick();
    void OnRedoButtonClick();
    void ReloadScene();
    void SelectBrush();
    void SelectBucket();

    // Handlers of the engine's pointer events.
    void OnRegionPointerDown(Painter* painter);
    void OnRegionPointerUp(Painter* painter);

    bool brushToolSelected() const { return brushSelected_; }
    engine::RectTransform* movingPanel() const;

    void start() override;

  private:
    void setButtonImage(const engine::Ref<engine::Button>& b, bool on);
    void openPalette(int which);
    void slide(float x, float delay);

    bool brushSelected_ = true;
};

}  // namespace OrvoBase::Core::GameTemplates::Coloring
