#pragma once
// The vehicle's tool bar: three line-art parts (0 body, 1 rear wheel, 2 front wheel), each with its own
// colouring engine, coloured one after another. The tools of the page tool bar core apply to every part
// at once; undo and redo act on the part being coloured only (one undo and one redo list per part). The
// part being coloured is white, paintable and on "Character"; parts already visited are grey, not
// paintable and on "Midground"; parts not reached yet stay inactive until the child comes to them.
//
// The colour-then-drive game owns the flow (next, previous, play, tick, back) and calls the part
// operations below in its order; the screen does not answer the back key.
#include <string>
#include <vector>

#include "coloring/screens/PageToolBar.hpp"

namespace engine {
class SpriteRenderer;
}

namespace OrvoBase::Core::GameTemplates::Coloring {

class ColoringManagerForCar : public PageToolBar {
  public:
    static constexpr int kParts = 3;
    static constexpr float kPlaySaveSeconds = 2.f;
    static ToolBarSettings Settings();
    ColoringManagerForCar() : PageToolBar(Settings()) {}

    // ---- Scene data
    std::vector<engine::Ref<ColoringMultipleSprites>> _coloringMangerList;
    int CurrentSpriteIndex = 0;
    engine::Ref<engine::Button> _deleteButton;

    // ---- Part operations
    void SetListeners();
    void SetColorListeners();
    void DisableBucketMode();
    // Every part's engine saves, in list order.
    void SaveTexture();
    // Every part whose engine has loaded saves, in list order; the scene switch waits for all of them.
    void SaveLoadedPartsHoldingSwitch();
    // Shows part index's saved picture on renderer (decoded on the worker pool; the renderer keeps its
    // sprite when the file is missing or does not decode).
    void LoadTexture(engine::SpriteRenderer* renderer, int index);
    engine::Routine LoadTextureRoutine(engine::Ref<engine::SpriteRenderer> renderer, int index);
    engine::Routine OnIndexChanged(bool prev);
    void ChangeColorOfSpriteParts(bool prev);
    void ChangeColorOfSpritePartsToWhite();
    void ChangeToSelectedSpriteLayer(const std::string& sortingLayerName);
    void ChangeAllToSelectedSpriteLayer(const std::string& sortingLayerName);

    void OnUndoButtonClick() override;
    void OnRedoButtonClick() override;
    void DustbinButtonClick() override;
    void BackFromBlankColoring() override;

    // A stroke started on part index (ignored while that part's bucket fill runs).
    void OnPartStrokeStart(int index, Painter* painter);
    const std::vector<engine::Ref<Painter>>& undoList(int part) const;
    const std::vector<engine::Ref<Painter>>& redoList(int part) const;

    std::vector<ColoringMultipleSprites*> brushEngines() const override;

    void awake() override;
    void start() override;

  protected:
    void bindEngineCallbacks() override;

  private:
    ColoringMultipleSprites* part(int index) const;
    // Region layers of a part: tint, painter and collider switches, sorting layer ("" keeps it).
    void setPartLook(int index, const engine::Color* tint, int paintable, int colliders,
                     const std::string& sortingLayer, bool lineLayerToo);
    void makePartLists();
    std::vector<std::vector<engine::Ref<Painter>>> undoLists_, redoLists_;
    bool listsMade_ = false;
};

}  // namespace OrvoBase::Core::GameTemplates::Coloring
