/*
 * Runs the tools of a colouring page. The tool buttons and three snapping palettes write into
 * CurrentBrushData of _coloringManger, and its pointer events come back here to move the palette
 * panel and record presses. The undo and redo stacks hold painters, one entry per press, while the
 * strokes themselves stay in each painter's layer. start has to find the scroll views before a
 * palette is opened, since the palette's centred entry supplies the brush.
 */
#include "coloring/ColoringGameManager.hpp"

#include <algorithm>

#include "coloring/ColoringMultipleSprites.hpp"
#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/paint/Painter.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/scene/SceneManager.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollSnap.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

using namespace engine;

namespace {
// These values index the three-element arrays in start and openPalette, so their order must match
// those arrays.
enum Palette { kColor = 0, kGlitter = 1, kPattern = 2 };

Image* entryImage(ScrollSnap* snap, int panel) {
    if (!snap) return nullptr;
    RectTransform* p = snap->panel(panel);
    return p ? p->object().getComponent<Image>() : nullptr;
}
}  // namespace

// One set of hooks shared by all instances. Where stop or moveX is set, it takes the place of the
// tween calls in OnRegionPointerDown and slide.
ColoringGameManager::PanelMotion& ColoringGameManager::panelMotion() {
    static PanelMotion m;
    return m;
}

// The panel is the colour palette's parent, so it is found whichever palette is open. Null, when
// there is no parent or it has no RectTransform, means that nothing slides.
RectTransform* ColoringGameManager::movingPanel() const {
    if (!_colorPalette) return nullptr;
    Object* parent = _colorPalette->parentObject();
    return parent ? dynamic_cast<RectTransform*>(&parent->transform()) : nullptr;
}

// A button is marked as selected by showing its own Image; the button component is not touched.
void ColoringGameManager::setButtonImage(const Ref<Button>& b, bool on) {
    if (!b) return;
    if (auto* img = b->object().getComponent<Image>()) img->setEnabled(on);
}

void ColoringGameManager::SelectBrush() {
    setButtonImage(_brushTool, true);
    setButtonImage(_bucketTool, false);
    // Also decides whether the panel slides away during a press; with the bucket it stays in
    // place.
    brushSelected_ = true;
    if (_coloringManger) _coloringManger->SetIsBucketColoring(false);
}

void ColoringGameManager::SelectBucket() {
    setButtonImage(_bucketTool, true);
    setButtonImage(_brushTool, false);
    brushSelected_ = false;
    if (_coloringManger) _coloringManger->SetIsBucketColoring(true);
}

void ColoringGameManager::start() {
    if (_brushTool) _brushTool->onClick.addListener(this, [this] { SelectBrush(); });
    if (_bucketTool) _bucketTool->onClick.addListener(this, [this] { SelectBucket(); });
    if (_colorButton) _colorButton->onClick.addListener(this, [this] { InitColor(); });
    if (_glitterButton) _glitterButton->onClick.addListener(this, [this] { InitGlitter(); });
    if (_patterButton) _patterButton->onClick.addListener(this, [this] { InitPattern(); });
    if (_coloringManger) {
        // Takes the starting tool from the colouring engine, so a page set to bucket does not
        // slide its panel at the first press.
        brushSelected_ = !_coloringManger->IsBucketColoring();
        _coloringManger->OnPointerDown.addListener(this, [this](Painter* p) { OnRegionPointerDown(p); });
        _coloringManger->OnPointerUp.addListener(this, [this](Painter* p) { OnRegionPointerUp(p); });
    } else {
        log::error(format("ColoringGameManager: {0} has no colouring engine", object().path()));
    }
    if (_undoButton) _undoButton->onClick.addListener(this, [this] { OnUndoButtonClick(); });
    if (_redoButton) _redoButton->onClick.addListener(this, [this] { OnRedoButtonClick(); });

    const Ref<Object> palettes[3] = {_colorPalette, _glitterPalette, _patternPalette};
    // Pointers to the member handles, so the loop below can store each scroll view it finds in its
    // own field.
    Ref<ScrollSnap>* snaps[3] = {&_colorScrollSnap, &_glitterScrollSnap, &_patternScrollSnap};
    for (int k = 0; k < 3; ++k) {
        if (!palettes[k]) continue;
        ScrollSnap* snap = palettes[k]->getComponentInChildren<ScrollSnap>(true);
        *snaps[k] = snap;
        if (!snap) {
            log::warning(
                format("ColoringGameManager: palette {0} has no snapping scroll view", palettes[k]->path()));
            continue;
        }
        snap->onPanelCentered.addListener(this, [this, k](int centred, int selected) {
            if (k == kColor)
                ChangeColor(centred, selected);
            else if (k == kGlitter)
                ChangeGlitter(centred, selected);
            else
                ChangePattern(centred, selected);
        });
        // The click listeners hold a handle, not the raw pointer, and do nothing once the scroll
        // view is gone.
        Ref<ScrollSnap> snapRef(snap);
        for (int i = 0; i < snap->panelCount(); ++i) {
            RectTransform* entry = snap->panel(i);
            Button* b = entry ? entry->object().getComponent<Button>() : nullptr;
            if (!b) continue;
            // The entry's place among its siblings is what goToPanel receives, not the loop
            // counter. A tap just scrolls; the brush changes when onPanelCentered reports the
            // entry.
            const int index = entry->siblingIndex();
            b->onClick.addListener(this, [snapRef, index] {
                if (snapRef) snapRef->goToPanel(index);
            });
        }
    }
    // Comes last because it reads _colorScrollSnap, which the loop has just filled.
    InitColor();
}

// Shows one palette and marks its button, hiding the other two in the same pass, so two palettes
// are not left open together.
void ColoringGameManager::openPalette(int which) {
    const Ref<Button> buttons[3] = {_colorButton, _glitterButton, _patterButton};
    const Ref<Object> palettes[3] = {_colorPalette, _glitterPalette, _patternPalette};
    for (int k = 0; k < 3; ++k) {
        setButtonImage(buttons[k], k == which);
        if (palettes[k]) palettes[k]->setActive(k == which);
    }
}

void ColoringGameManager::InitColor() {
    openPalette(kColor);
    if (_coloringManger) _coloringManger->CurrentBrushData.UsePattern = false;
    // Reads the centred entry at once, so the brush is right before the user scrolls. This also
    // replaces the white that the glitter and pattern palettes leave as brush colour.
    ChangeColor(_colorScrollSnap ? _colorScrollSnap->currentPanel() : 0, 0);
}

void ColoringGameManager::InitGlitter() {
    openPalette(kGlitter);
    if (_coloringManger) {
        _coloringManger->CurrentBrushData.UsePattern = true;
        // applyBrush passes BrushColor on for pattern brushes too, so white keeps the last palette
        // colour from carrying over into the glitter.
        _coloringManger->CurrentBrushData.BrushColor = Color::white();
    }
    ChangeGlitter(_glitterScrollSnap ? _glitterScrollSnap->currentPanel() : 0, 0);
}

void ColoringGameManager::InitPattern() {
    openPalette(kPattern);
    if (_coloringManger) {
        _coloringManger->CurrentBrushData.UsePattern = true;
        _coloringManger->CurrentBrushData.BrushColor = Color::white();
    }
    ChangePattern(_patternScrollSnap ? _patternScrollSnap->currentPanel() : 0, 0);
}

void ColoringGameManager::ChangeColor(int centred, int) {
    if (!_coloringManger) return;
    if (Image* img = entryImage(_colorScrollSnap.get(), centred))
        _coloringManger->CurrentBrushData.BrushColor = img->color;
}

void ColoringGameManager::ChangeGlitter(int centred, int) {
    if (!_coloringManger) return;
    // An entry without an image or sprite leaves the previous texture in the brush.
    if (Image* img = entryImage(_glitterScrollSnap.get(), centred); img && img->sprite)
        _coloringManger->CurrentBrushData.PatternTexture = AssetRef<Texture>(img->sprite->texture());
}

void ColoringGameManager::ChangePattern(int centred, int) {
    if (!_coloringManger) return;
    if (Image* img = entryImage(_patternScrollSnap.get(), centred); img && img->sprite)
        _coloringManger->CurrentBrushData.PatternTexture = AssetRef<Texture>(img->sprite->texture());
}

void ColoringGameManager::OnRegionPointerDown(Painter* p) {
    // Recorded before the tool test, so bucket presses can be undone as well. Presses on A, B and
    // A give three entries, and undo visits them as A, B, A; beyond kUndoCap the oldest entry is
    // dropped.
    _undoStack.emplace_back(p);
    while (_undoStack.size() > kUndoCap) _undoStack.erase(_undoStack.begin());
    if (!brushSelected_) return;
    RectTransform* panel = movingPanel();
    if (!panel) return;
    // Stops a slide still running or waiting out its delay; otherwise the return from the last
    // release could pull the panel back during this stroke.
    if (panelMotion().stop)
        panelMotion().stop(*panel);
    else
        tween::kill(AnyRef(static_cast<HandleBase*>(panel)));
    // Moves the panel aside by its own width, without delay, to clear the page for the stroke.
    slide(panel->rect().width, 0.f);
}

void ColoringGameManager::OnRegionPointerUp(Painter*) {
    if (!brushSelected_) return;
    // The return waits kSlideSeconds first, so a new press within that time cancels it and the
    // panel stays aside between quick strokes.
    slide(0.f, kSlideSeconds);
}

void ColoringGameManager::slide(float x, float delay) {
    RectTransform* panel = movingPanel();
    if (!panel) return;
    if (panelMotion().moveX) {
        panelMotion().moveX(*panel, x, kSlideSeconds, delay);
        return;
    }
    // The tween can outlast the panel, so both callbacks test this handle. The setter rereads y at
    // each step and so changes x alone.
    Ref<RectTransform> ref(panel);
    tween::toFloat([ref] { return ref ? ref->anchoredPosition().x : 0.f; },
                   [ref](const float& v) {
                       if (ref) ref->setAnchoredPosition({v, ref->anchoredPosition().y});
                   },
                   x, kSlideSeconds)
        .setDelay(delay)
        .setTarget(AnyRef(static_cast<HandleBase*>(panel)));
}

// Takes back the latest press, whichever painter it was on. The painter moves to the redo stack
// only if its layer has something to redo; an entry whose painter is gone is dropped and uses up
// the click.
void ColoringGameManager::OnUndoButtonClick() {
    if (_undoStack.empty()) return;
    Ref<Painter> p = _undoStack.back();
    _undoStack.pop_back();
    if (!p) return;
    if (p->layer().canUndo()) p->layer().undo();
    if (p->layer().canRedo()) _redoStack.push_back(p);
}

// Mirror of undo: the painter returns to the undo stack, so the two buttons can pass the same
// press back and forth.
void ColoringGameManager::OnRedoButtonClick() {
    if (_redoStack.empty()) return;
    Ref<Painter> p = _redoStack.back();
    _redoStack.pop_back();
    if (!p) return;
    if (p->layer().canRedo()) p->layer().redo();
    if (p->layer().canUndo()) _undoStack.push_back(p);
}

// Starts the page over by loading the active scene again through its build index.
void ColoringGameManager::ReloadScene() {
    Scene* s = World::get().activeScene();
    if (!s) return;
    SceneManager::get().loadSceneAsync(s->buildIndex());
}

// The scroll views are not registered, because start looks them up under the palettes. The strings
// must keep their spelling, "_coloringManger" and "_patterButton" included, to match the content.
ENGINE_COMPONENT(ColoringGameManager, "OrvoBase.Core.GameTemplates.Coloring.ColoringGameManager") {
    t.field("_coloringManger", &ColoringGameManager::_coloringManger);
    t.field("_colorPalette", &ColoringGameManager::_colorPalette);
    t.field("_glitterPalette", &ColoringGameManager::_glitterPalette);
    t.field("_patternPalette", &ColoringGameManager::_patternPalette);
    t.field("_brushTool", &ColoringGameManager::_brushTool);
    t.field("_bucketTool", &ColoringGameManager::_bucketTool);
    t.field("_colorButton", &ColoringGameManager::_colorButton);
    t.field("_glitterButton", &ColoringGameManager::_glitterButton);
    t.field("_patterButton", &ColoringGameManager::_patterButton);
    t.field("_undoButton", &ColoringGameManager::_undoButton);
    t.field("_redoButton", &ColoringGameManager::_redoButton);
    t.op("InitColor", &ColoringGameManager::InitColor);
    t.op("InitGlitter", &ColoringGameManager::InitGlitter);
    t.op("InitPattern", &ColoringGameManager::InitPattern);
    t.op("OnUndoButtonClick", &ColoringGameManager::OnUndoButtonClick);
    t.op("OnRedoButtonClick", &ColoringGameManager::OnRedoButtonClick);
    t.op("ReloadScene", &ColoringGameManager::ReloadScene);
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
