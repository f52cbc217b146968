/*
 * Runs the tool bar of the painting page: it turns button presses and palette scrolling into brush
 * settings, and layer presses into sounds, undo entries and spray strokes. Opening binds the
 * handlers after a short delay. Each tool's Init method passes a press guard, ends a running
 * spray, applies the centred palette item and then records the tool through selectTool. Settings
 * go to the PaintController, to every registered layer, or to both, and sharedSettings() tells
 * which side a later size change must reach. Spray strokes are driven from update(), and captures
 * run as a routine guarded by capturing_.
 */
#include "coloring/painting/ColoringPagesUIManager.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "characters/PaintableObject.hpp"
#include "coloring/BrushData.hpp"
#include "coloring/screens/LoopingSound.hpp"
#include "coloring/screens/PictureCapture.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/input/Input.hpp"
#include "engine/paint/PaintController.hpp"
#include "engine/paint/Painter.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/platform/Gallery.hpp"
#include "engine/platform/Preferences.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/Texture.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/ScrollSnap.hpp"
#include "foundation/PluginManager.hpp"

namespace PaintingGame {

using namespace engine;
using OrvoBase::Core::GameTemplates::Coloring::pictureOf;

namespace {
// A missing snap, scroll rect or content gives an empty list, so callers need no null checks of
// their own.
std::vector<Transform*> items(ScrollSnap* snap) {
    ScrollRect* sr = snap ? snap->scrollRect() : nullptr;
    RectTransform* content = sr ? sr->contentRect() : nullptr;
    return content ? content->children() : std::vector<Transform*>{};
}

// An index outside the list or an item without an Image gives null. The colour methods then keep
// the colour they had, and the pattern methods keep the layers' pattern.
Image* itemImage(ScrollSnap* snap, int i) {
    const std::vector<Transform*> all = items(snap);
    if (i < 0 || i >= static_cast<int>(all.size())) return nullptr;
    return all[static_cast<size_t>(i)]->object().getComponent<Image>();
}

int centred(ScrollSnap* snap) { return snap ? snap->currentPanel() : 0; }

std::shared_ptr<const Picture> pictureOfSprite(const AssetRef<Sprite>& s) {
    return s && s->texture() ? pictureOf(s->texture()) : nullptr;
}

Image* imageOf(Button* b) { return b ? b->object().getComponent<Image>() : nullptr; }
}  // namespace

// One hook for the whole program, empty until set. While it is set it receives the sounds played
// through PlayButtonClickSound and playSound in place of the PluginManager; the looping brush
// sound does not pass through it.
std::function<void(CommonSound)>& ColoringPagesUIManager::soundHook() {
    static std::function<void(CommonSound)> h;
    return h;
}

// The name has a resolution of one second, so two captures within the same second would get the
// same name. Capture waits two seconds before it allows another one.
std::string ColoringPagesUIManager::captureNameNow() {
    return text::formatDateTime(text::now(), "yyyyMMddTHHmmss") + ".png";
}

void ColoringPagesUIManager::PlayButtonClickSound() {
    if (soundHook()) return soundHook()(CommonSound::ButtonClick);
    if (PluginManager* pm = PluginManager::Instance()) pm->PlaySound(CommonSound::ButtonClick);
}

static void playSound(CommonSound s) {
    if (ColoringPagesUIManager::soundHook()) return ColoringPagesUIManager::soundHook()(s);
    if (PluginManager* pm = PluginManager::Instance()) pm->PlaySound(s);
}

std::vector<Painter*> ColoringPagesUIManager::Painters() const { return Painter::registered(); }

// Reaches every painter registered at the time of the call, including the ones that Opening
// skipped or that were added after it.
void ColoringPagesUIManager::applyToLayers(const std::function<void(PaintLayer&)>& f) const {
    for (Painter* p : Painters()) f(p->layer());
}

// ---- Opening

void ColoringPagesUIManager::start() { startRoutine(Opening()); }

// Touches are blocked until the delay is over, since a press before that would reach buttons
// without handlers. The initial tool state is set after the binding, and bound_ turns true as the
// very last step.
Routine ColoringPagesUIManager::Opening() {
    PluginManager* pm = PluginManager::Instance();
    if (pm) pm->BlockTouch(true);
    // The capture counter starts from what is stored (the scene's value when nothing is).
    const int stored = Preferences::getInt(ss_count_key, INT_MIN);
    // INT_MIN stands for "nothing stored"; any other value replaces the one the scene gave.
    if (stored != INT_MIN) ss_count = stored;
    co_await waitSeconds(kBindDelay);
    // The manager is looked up again instead of reusing pm, because it may have gone during the
    // wait.
    if (PluginManager* p = PluginManager::Instance()) p->BlockTouch(false);
    // A button that the scene leaves unset is skipped, so a page may do without some of the tools.
    auto bind = [this](const Ref<Button>& b, std::function<void()> f) {
        if (b) b->onClick.addListener(this, std::move(f));
    };
    bind(colorBtn, [this] { InitColor(false); });
    bind(patternBtn, [this] { InitPattern(); });
    bind(glitterBtn, [this] { InitGlitter(); });
    bind(realisticPatternBtn, [this] { InitRealisticPattern(); });
    bind(sprayPatternBtn, [this] { InitSpray(); });
    bind(_EraserButton, [this] { InitEraser(); });
    bind(fillBtn, [this] { OnBucketButtonClicked(); });
    bind(deleteBtn, [this] { OnDeleteBtnClicked(); });
    bind(undoBtn, [this] { OnUndoBtnClicked(); });
    // The size is read at the click, not at the binding, so a later change of the field takes
    // effect.
    bind(smallBrushSizeBtn, [this] { OnBrushSizeButtonClicked(smallBrushSize); });
    bind(mediumBrushSizeBtn, [this] { OnBrushSizeButtonClicked(mediumBrushSize); });
    // The layers present now; a part added later gets no handlers.
    const std::vector<Painter*> layers = Painters();
    if (layers.empty())
        log::warning("ColoringPagesUIManager: no paint layers to bind; the tools paint nothing");
    for (Painter* p : layers) {
        auto* po = p->object().getComponent<PaintableObject>();
        auto* sr = p->object().getComponent<SpriteRenderer>();
        // A layer is bound only when it has both the component that raises the press events and a
        // sprite. A skipped layer still receives brush settings through applyToLayers, but its
        // presses reach neither the sounds nor the undo stack.
        if (!po || !sr || !sr->sprite) {
            log::warning(format("ColoringPagesUIManager: {0} has no paintable part or sprite; skipped",
                                p->object().path()));
            continue;
        }
        po->OnPointerDown.addListener(this, [this](Painter* q) { OnLayerPress(q); });
        po->OnPointerUp.addListener(this, [this](Painter* q) { OnLayerRelease(q); });
    }
    bindPanel(colorScrollSnap.get(), &ColoringPagesUIManager::SetBrushColor);
    bindPanel(patternScrollSnap.get(), &ColoringPagesUIManager::ChangePattern);
    bindPanel(realisticPatternScrollSnap.get(), &ColoringPagesUIManager::ChangeRealisticPattern);
    bindPanel(glitterScrollSnap.get(), &ColoringPagesUIManager::ChangeGlitter);
    bindPanel(_SprayScrollSnap.get(), &ColoringPagesUIManager::ChangeSpray);
    SetAllToolsInactiveColor();
    SetToolActiveColor(colorBtn.get());
    if (Image* img = imageOf(fillBtn.get())) img->setSprite(bucketInactive.asset);
    // The size must be set before InitColor(true) below, because ChangeColor hands
    // _currentBrushSize to the controller and the layers.
    _currentBrushSize = _previousBrushSize = smallBrushSize;
    if (Image* img = imageOf(smallBrushSizeBtn.get())) img->setSprite(brushSizeActiveSprite.asset);
    if (Image* img = imageOf(mediumBrushSizeBtn.get())) img->setSprite(brushSizeInactiveSprite.asset);
    PaintController::instance().setSharedSize(_currentBrushSize);
    PaintController::instance().setPaintMode(PaintMode::Default);
    if (EraserColorHidePanel) EraserColorHidePanel->setActive(false);
    // The true argument passes by the press guard, which would refuse a tool that is already
    // selected and would start the cooldown, and it leaves out the click sound.
    InitColor(true);
    bound_ = true;
}

// Connects one palette to the method that applies its items. The method runs when a panel becomes
// centred; a click on an item only plays a sound and scrolls to it, so swiping and tapping end in
// the same place.
void ColoringPagesUIManager::bindPanel(ScrollSnap* snap, void (ColoringPagesUIManager::*op)(int, int)) {
    if (!snap) return;
    snap->onPanelCentered.addListener(this, [this, op](int c, int s) { (this->*op)(c, s); });
    Ref<ScrollSnap> ref(snap);
    for (Transform* t : items(snap)) {
        Button* b = t->object().getComponent<Button>();
        if (!b) continue;
        // The position is taken once, at binding. Items reordered or inserted later would make a
        // click scroll to the old position.
        const int index = t->siblingIndex();
        // The handle is tested at the click, so a palette destroyed in the meantime is left alone.
        b->onClick.addListener(this, [ref, index] {
            playSound(CommonSound::ItemPick);
            if (ref) ref->goToPanel(index);
        });
    }
}

// ---- Guards

bool ColoringPagesUIManager::TryConsumeButtonPress(AllBrushTool tool) {
    // Pressing the tool already in use does nothing and does not start the cooldown. A negative
    // last time means no press yet. Real time is used, so the guard also works while game time is
    // paused or scaled. A refused press leaves the stored time alone, so rapid tapping cannot
    // extend the wait.
    if (tool == _SelectedBrushTool) return false;
    const float now = Time::realtimeSinceStartup();
    if (_lastButtonPressTime >= 0 && now - _lastButtonPressTime < ButtonCooldownDuration) return false;
    _lastButtonPressTime = now;
    return true;
}

// Sizes, undo and clear share this second timer, separate from the one for tools. Choosing a tool
// therefore never delays an undo, but an undo right after a size change can be refused.
bool ColoringPagesUIManager::TryConsumeActionPress() {
    const float now = Time::realtimeSinceStartup();
    if (_lastActionPressTime >= 0 && now - _lastActionPressTime < ActionCooldownDuration) return false;
    _lastActionPressTime = now;
    return true;
}

// ---- Tools

void ColoringPagesUIManager::SetToolActiveColor(Button* b) {
    if (Image* img = imageOf(b)) img->setColor(activeColor);
}

void ColoringPagesUIManager::SetAllToolsInactiveColor() {
    for (const Ref<Button>& b :
         {colorBtn, patternBtn, glitterBtn, realisticPatternBtn, sprayPatternBtn, _EraserButton})
        if (Image* img = imageOf(b.get())) img->setColor(inactiveColor);
}

// Shows one palette and hides the others. With a null argument all of them are hidden, since an
// unset handle is skipped before the comparison.
void ColoringPagesUIManager::showPanel(ScrollSnap* own) {
    for (const Ref<ScrollSnap>& s : {colorScrollSnap, patternScrollSnap, glitterScrollSnap,
                                     realisticPatternScrollSnap, _SprayScrollSnap})
        if (s) s->object().setActive(s.get() == own);
}

void ColoringPagesUIManager::EnableColorPanel() { showPanel(colorScrollSnap.get()); }
void ColoringPagesUIManager::EnablePatternPanel() { showPanel(patternScrollSnap.get()); }
void ColoringPagesUIManager::EnableGlitterPanel() { showPanel(glitterScrollSnap.get()); }
void ColoringPagesUIManager::EnableRealisticPatternPanel() { showPanel(realisticPatternScrollSnap.get()); }
void ColoringPagesUIManager::EnableSprayPanel() { showPanel(_SprayScrollSnap.get()); }

// Common last step of the Init methods. It must come after TryConsumeButtonPress, which compares
// against _SelectedBrushTool. The eraser's cover panel follows the tool here, so every other tool
// takes it away again.
void ColoringPagesUIManager::selectTool(Button* own, AllBrushTool tool, CommonSound sound, bool spray) {
    SetAllToolsInactiveColor();
    SetToolActiveColor(own);
    if (EraserColorHidePanel) EraserColorHidePanel->setActive(tool == AllBrushTool::Eraser);
    _SelectedSound = sound;
    _SelectedBrushTool = tool;
    SetSprayMode(spray);
}

void ColoringPagesUIManager::InitColor(bool playOnce) {
    if (!playOnce) {
        if (!TryConsumeButtonPress(AllBrushTool::Brush)) return;
        PlayButtonClickSound();
    }
    // A running spray stroke is closed before any setting changes, so that its layer gets the
    // pointerUp while it still has the spray's settings. The other Init methods keep the same
    // order.
    StopSpray();
    EnableColorPanel();
    ChangeColor(centred(colorScrollSnap.get()), 0);
    selectTool(colorBtn.get(), AllBrushTool::Brush, CommonSound::Brush, false);
    // ChangeColor has just set the brush stamp and turned shared settings on. With the bucket size
    // in force the default stamp has to replace it, and shared settings go off again.
    if (_currentBrushSize == kBucketSize) SetDefaultTexture();
}

void ColoringPagesUIManager::InitSpray() {
    if (!TryConsumeButtonPress(AllBrushTool::Spray)) return;
    PlayButtonClickSound();
    StopSpray();
    EnableSprayPanel();
    // The palette's centred item is applied at once, because no centring event needs to follow
    // when the panel was already at rest there.
    ChangeSpray(centred(_SprayScrollSnap.get()), 0);
    selectTool(sprayPatternBtn.get(), AllBrushTool::Spray, CommonSound::Spray, true);
}

void ColoringPagesUIManager::InitRealisticPattern() {
    if (!TryConsumeButtonPress(AllBrushTool::Pencil)) return;
    PlayButtonClickSound();
    StopSpray();
    EnableRealisticPatternPanel();
    ChangeRealisticPattern(centred(realisticPatternScrollSnap.get()), 0);
    selectTool(realisticPatternBtn.get(), AllBrushTool::Pencil, CommonSound::Brush, false);
}

void ColoringPagesUIManager::InitGlitter() {
    if (!TryConsumeButtonPress(AllBrushTool::Glitter)) return;
    PlayButtonClickSound();
    StopSpray();
    EnableGlitterPanel();
    ChangeGlitter(centred(glitterScrollSnap.get()), 0);
    selectTool(glitterBtn.get(), AllBrushTool::Glitter, CommonSound::Brush, false);
}

void ColoringPagesUIManager::InitPattern() {
    if (!TryConsumeButtonPress(AllBrushTool::Pattern)) return;
    PlayButtonClickSound();
    StopSpray();
    EnablePatternPanel();
    ChangePattern(centred(patternScrollSnap.get()), 0);
    selectTool(patternBtn.get(), AllBrushTool::Pattern, CommonSound::Brush, false);
}

// The eraser has no palette of its own, so the panel shown last stays active and selectTool puts
// the cover panel on.
void ColoringPagesUIManager::InitEraser() {
    if (!TryConsumeButtonPress(AllBrushTool::Eraser)) return;
    PlayButtonClickSound();
    StopSpray();
    SetEraserColor();
    selectTool(_EraserButton.get(), AllBrushTool::Eraser, CommonSound::Eraser, false);
}

// ---- Brush settings (controller and every layer)

void ColoringPagesUIManager::ChangeColor(int c, int) {
    // Applies a swatch together with the full brush set-up: mode, size, stamp and pattern switched
    // off. The same values go to the shared settings and to each layer. Without a swatch at this
    // index the last BrushColor is used.
    Image* img = itemImage(colorScrollSnap.get(), c);
    if (img) BrushColor = img->color;
    PaintController& pc = PaintController::instance();
    pc.setSharedSettings(true);
    pc.setSharedMode(PaintMode::Default);
    pc.setSharedColor(BrushColor);
    pc.setSharedSize(_currentBrushSize);
    pc.setSharedTexture(pictureOfSprite(_brushImage));
    applyToLayers([this](PaintLayer& l) {
        l.setMode(PaintMode::Default);
        l.setBrushColor(BrushColor);
        l.setBrushSize(_currentBrushSize);
        l.setUsePattern(false);
        l.setStampTexture(pictureOfSprite(_brushImage));
        l.setPatternScale({1, 1});
    });
}

// Lighter than ChangeColor, for scrolling within the colour palette: the stamp and the pattern
// switch stay as they are. The shared colour is written only while shared settings are on, so
// scrolling does not turn them on.
void ColoringPagesUIManager::SetBrushColor(int c, int) {
    Image* img = itemImage(colorScrollSnap.get(), c);
    if (img) BrushColor = img->color;
    PaintController& pc = PaintController::instance();
    if (pc.sharedSettings()) pc.setSharedColor(BrushColor);
    applyToLayers([this](PaintLayer& l) {
        l.setMode(PaintMode::Default);
        l.setBrushColor(BrushColor);
        l.setBrushSize(_currentBrushSize);
    });
}

void ColoringPagesUIManager::ChangeSpray(int c, int) {
    Image* img = itemImage(_SprayScrollSnap.get(), c);
    // The spray keeps its own colour. BrushColor is left alone, so the size buttons of the brush
    // tool later restore the brush's colour and not the spray's.
    if (img) SprayColor = img->color;
    PaintController& pc = PaintController::instance();
    pc.setSharedSettings(true);
    pc.setSharedMode(PaintMode::Default);
    pc.setSharedColor(SprayColor);
    pc.setSharedSize(_currentBrushSize);
    pc.setSharedTexture(pictureOfSprite(_sprayImage));
    applyToLayers([this](PaintLayer& l) {
        l.setMode(PaintMode::Default);
        l.setBrushColor(SprayColor);
        l.setBrushSize(_currentBrushSize);
        l.setUsePattern(false);
        l.setPatternTexture(pictureOfSprite(_sprayImage));
        l.setStampTexture(pictureOfSprite(_sprayImage));
        l.setPatternScale({1, 1});
    });
}

void ColoringPagesUIManager::ChangeRealisticPattern(int c, int) {
    // The pencil panel holds pencils in the colour panel's order: item k paints colour swatch k. A pencil
    // past the colour list keeps the colour the layers have.
    std::optional<Color> colour;
    if (Image* img = itemImage(colorScrollSnap.get(), c))
        colour = img->color;
    else
        log::warning(
            format("ColoringPagesUIManager: pencil {0} has no colour swatch ({1} pencils, {2} swatches); "
                   "the colour stays",
                   c, items(realisticPatternScrollSnap.get()).size(), items(colorScrollSnap.get()).size()));
    PaintController& pc = PaintController::instance();
    // This must be read before setSharedSettings(true) below; afterwards the test would always
    // take the shared colour, even when the last tool had worked with settings per layer.
    if (!colour) colour = pc.sharedSettings() ? pc.sharedBrush().color : BrushColor;
    pc.setSharedSettings(true);
    pc.setSharedMode(PaintMode::Default);
    pc.setSharedColor(*colour);
    pc.setSharedSize(_currentBrushSize);
    pc.setSharedTexture(pictureOfSprite(_pencilImage));
    applyToLayers([&](PaintLayer& l) {
        l.setMode(PaintMode::Default);
        l.setBrushColor(*colour);
        l.setBrushSize(_currentBrushSize);
        l.setUsePattern(false);
        l.setStampTexture(pictureOfSprite(_pencilImage));
        l.setPatternScale({1, 1});
    });
}

void ColoringPagesUIManager::ChangeGlitter(int c, int) {
    Image* img = itemImage(glitterScrollSnap.get(), c);
    std::shared_ptr<const Picture> tile =
        img && img->sprite && img->sprite->texture() ? pictureOf(img->sprite->texture()) : nullptr;
    // Tiled tools work with the layers' own settings, so the shared ones are switched off. The
    // white brush colour goes with the additive mode and the tile picture.
    PaintController::instance().setSharedSettings(false);
    applyToLayers([&](PaintLayer& l) {
        l.setMode(PaintMode::Additive);
        l.setBrushColor(Color::white());
        l.setBrushSize(_currentBrushSize);
        l.setUsePattern(true);
        // Without a picture the layers keep the tile they had; the mode, size and scale still
        // change.
        if (tile) l.setPatternTexture(tile);
        l.setPatternScale({1, 1});
    });
}

void ColoringPagesUIManager::ChangePattern(int c, int) {
    Image* img = itemImage(patternScrollSnap.get(), c);
    std::shared_ptr<const Picture> tile =
        img && img->sprite && img->sprite->texture() ? pictureOf(img->sprite->texture()) : nullptr;
    // Same set-up as ChangeGlitter, with the tile taken from the pattern palette. A change to how
    // tiles are painted belongs in both methods.
    PaintController::instance().setSharedSettings(false);
    applyToLayers([&](PaintLayer& l) {
        l.setMode(PaintMode::Additive);
        l.setBrushColor(Color::white());
        l.setBrushSize(_currentBrushSize);
        l.setUsePattern(true);
        if (tile) l.setPatternTexture(tile);
        l.setPatternScale({1, 1});
    });
}

// Erasing is painting in white with the default stamp. BrushColor is not touched, so the brush
// finds its colour again afterwards.
void ColoringPagesUIManager::SetEraserColor() {
    PaintController::instance().setSharedSettings(false);
    applyToLayers([this](PaintLayer& l) {
        l.setMode(PaintMode::Default);
        l.setBrushColor(Color::white());
        l.setBrushSize(_currentBrushSize);
        l.setUsePattern(false);
        l.setStampTexture(pictureOfSprite(_defaultImage));
    });
}

// Gives the brush tool the stamp for the bucket size. Shared settings go off, which sends the size
// change in OnBrushSizeButtonClicked to the layers.
void ColoringPagesUIManager::SetDefaultTexture() {
    PaintController::instance().setSharedSettings(false);
    applyToLayers([this](PaintLayer& l) {
        l.setMode(PaintMode::Default);
        l.setBrushColor(BrushColor);
        l.setBrushSize(_currentBrushSize);
        l.setUsePattern(false);
        l.setStampTexture(pictureOfSprite(_defaultImage));
    });
}

// The way back from SetDefaultTexture: the brush stamp returns and shared settings go on again
// with the current colour and size.
void ColoringPagesUIManager::RetSetDefaultBrushTexture() {
    PaintController& pc = PaintController::instance();
    pc.setSharedSettings(true);
    pc.setSharedMode(PaintMode::Default);
    pc.setSharedColor(BrushColor);
    pc.setSharedSize(_currentBrushSize);
    pc.setSharedTexture(pictureOfSprite(_brushImage));
    applyToLayers([this](PaintLayer& l) {
        l.setMode(PaintMode::Default);
        l.setBrushColor(BrushColor);
        l.setBrushSize(_currentBrushSize);
        l.setUsePattern(false);
        l.setStampTexture(pictureOfSprite(_brushImage));
        l.setPatternScale({1, 1});
    });
}

// ---- Sizes

void ColoringPagesUIManager::OnBrushSizeButtonClicked(float size) {
    if (!TryConsumeActionPress()) return;
    // The stamp follows the size first, so it is set with the new size below.
    _currentBrushSize = size;
    // Only the brush tool swaps its stamp between bucket and normal sizes; the other tools keep
    // theirs and change size alone.
    if (_SelectedBrushTool == AllBrushTool::Brush) {
        if (size == kBucketSize)
            SetDefaultTexture();
        else
            RetSetDefaultBrushTexture();
    }
    // Shared settings are asked about only now because the stamp change above may have switched
    // them. For the brush, the bucket size leaves them off and the layers get the size; a normal
    // size leaves them on and the controller gets it.
    PaintController& pc = PaintController::instance();
    if (pc.sharedSettings())
        pc.setSharedSize(size);
    else
        applyToLayers([size](PaintLayer& l) { l.setBrushSize(size); });
    SetBrushSizeSprites();
    PlayButtonClickSound();
}

void ColoringPagesUIManager::OnBucketButtonClicked() {
    _previousBrushSize = _currentBrushSize;
    OnBrushSizeButtonClicked(kBucketSize);
}

void ColoringPagesUIManager::SetBrushSizeSprites() {
    auto set = [](const Ref<Button>& b, const AssetRef<Sprite>& s) {
        if (Image* img = imageOf(b.get())) img->setSprite(s.asset);
    };
    // Exact comparison of floats works here because the size is copied from one of these three
    // values and not calculated. If small and medium were equal, the small button would win; a
    // size matching none leaves the pictures as they are.
    if (_currentBrushSize == smallBrushSize) {
        set(smallBrushSizeBtn, brushSizeActiveSprite);
        set(mediumBrushSizeBtn, brushSizeInactiveSprite);
        set(fillBtn, bucketInactive);
    } else if (_currentBrushSize == mediumBrushSize) {
        set(smallBrushSizeBtn, brushSizeInactiveSprite);
        set(mediumBrushSizeBtn, brushSizeActiveSprite);
        set(fillBtn, bucketInactive);
    } else if (_currentBrushSize == kBucketSize) {
        set(smallBrushSizeBtn, brushSizeInactiveSprite);
        set(mediumBrushSizeBtn, brushSizeInactiveSprite);
        set(fillBtn, bucketActive);
    }
}

// ---- Presses, undo, clear

void ColoringPagesUIManager::OnLayerPress(Painter* painter) {
    if (!painter) return;
    // Painting with a brush makes a sound for as long as the press lasts, so it loops until
    // OnLayerRelease. A bucket fill is over at once and gets a single sound.
    if (_currentBrushSize != kBucketSize) {
        PluginManager* pm = PluginManager::Instance();
        LoopingSound::Instance()->StartLoopingSound(pm ? pm->GetCommonAudioClipByName(_SelectedSound)
                                                       : nullptr);
    } else {
        playSound(CommonSound::BucketFill);
    }
    // The stack only remembers which painter was pressed, in order; the undo data itself is the
    // layer's. Beyond kUndoCap entries the oldest press is dropped.
    _undoStack.emplace_back(painter);
    if (_undoStack.size() > kUndoCap) _undoStack.erase(_undoStack.begin());
    if (_isSprayMode) {
        PaintController& pc = PaintController::instance();
        // The samples of the previous stroke left the controller with a scaled size and a faded
        // colour, so both are set back to the plain values before the new stroke starts.
        pc.setSharedColor(SprayColor);
        pc.setSharedSize(_currentBrushSize);
        painter->layer().setMode(PaintMode::Default);
        painter->layer().setUsePattern(false);
        StartSpray(painter);
    }
}

// Runs for every tool, so after a bucket fill it also stops a loop that this press did not start.
void ColoringPagesUIManager::OnLayerRelease(Painter*) { LoopingSound::Instance()->StopLoopingSound(); }

void ColoringPagesUIManager::OnUndoBtnClicked() {
    if (!TryConsumeActionPress()) return;
    // An empty stack ends without the click sound, though the press has already started the
    // cooldown.
    if (_undoStack.empty()) return;
    Ref<Painter> p = _undoStack.back();
    _undoStack.pop_back();
    // The entry is used up even when its painter is gone or its layer has nothing to undo; the
    // next press then goes on to the painter before it.
    if (p && p->layer().canUndo()) p->layer().undo();
    PlayButtonClickSound();
}

void ColoringPagesUIManager::OnDeleteBtnClicked() {
    if (!TryConsumeActionPress()) return;
    // Clears every layer registered now, not just those bound in Opening, by filling it with
    // white. Each one is finished and rendered inside the loop.
    for (Painter* p : Painters()) {
        log::info(format("CLEARING : {0}", p->object().name()));
        p->layer().fill(Color::white());
        p->layer().finishPainting();
        p->layer().render();
    }
    PlayButtonClickSound();
}

// ---- Spray

void ColoringPagesUIManager::SetSprayMode(bool on) {
    // Switching the mode off also ends a stroke in progress. Switching it on starts nothing; the
    // stroke begins with the next press on a layer.
    _isSprayMode = on;
    if (!on) StopSpray();
}

// The first touch wins over the mouse, so the same spray code serves touch screens and desktop.
static Vec2 fingerPosition() {
    if (Input::touchCount() > 0) return Input::getTouch(0).position;
    return Input::mousePosition();
}

// Opens a stroke on one layer and resets the timer and pressure. From here on SpraySample feeds
// the stroke and StopSpray must close it.
void ColoringPagesUIManager::StartSpray(Painter* layer) {
    if (!layer) return;
    _sprayPainter = layer;
    _sprayTimer = 0;
    _sprayPainting = true;
    _sprayPressure = initialPressure;
    _sprayLastPos = fingerPosition();
    layer->layer().setMode(PaintMode::Default);
    layer->setInputEnabled(true);
    // The projection holds a handle and not the raw pointer, because the layer may call it after
    // the painter is gone; it then answers with no position.
    layer->layer().setScreenProjection([ref = Ref<Painter>(layer)](Vec2 s) -> std::optional<Vec2> {
        return ref ? ref->screenToLayer(s) : std::nullopt;
    });
    // The velocity is kept from the previous stroke.
    layer->layer().pointerDown(_sprayLastPos, 0);
}

void ColoringPagesUIManager::SpraySample(float dt, Vec2 pos) {
    if (!_sprayPainting || !_sprayPainter) return;
    _sprayTimer += dt;
    // Frames are added up until the interval is reached, then the timer restarts from zero and the
    // excess is dropped. With an interval of 0.05 and frames of 0.02 a sample falls on every third
    // frame.
    if (_sprayTimer < sprayInterval) return;
    _sprayTimer = 0;
    const float dist = std::hypot(pos.x - _sprayLastPos.x, pos.y - _sprayLastPos.y);
    // The velocity follows the measured speed gradually: with dt = 0.02 the factor is 0.2, so it
    // moves a fifth of the way per sample. The lower bound on dt avoids a division by zero.
    _sprayVelocity += (dist / std::max(dt, 0.0001f) - _sprayVelocity) * std::clamp(dt * 10.f, 0.f, 1.f);
    const float step = dt * pressureBuildUpSpeed;
    // Pressure moves towards 1 from either side and lands on it exactly when less than a step
    // away. With a step of 0.1, a pressure of 0.85 becomes 0.95 and then 1, without swinging
    // around the target.
    _sprayPressure = std::abs(1.f - _sprayPressure) <= step ? 1.f
                     : _sprayPressure < 1.f                 ? _sprayPressure + step
                                                            : _sprayPressure - step;
    const float p01 = std::clamp(_sprayPressure, 0.f, 1.f);
    // The size runs linearly between the two multipliers. With 0.5 and 1.5, a pressure of 0.5
    // gives a factor of 1, the plain brush size.
    const float size =
        _currentBrushSize * (minPressureSizeMult + p01 * (maxPressureSizeMult - minPressureSizeMult));
    // Faster movement paints fainter. With opacities 0.2 and 0.8, pressure 1 and velocity times
    // sensitivity equal to 1, the fraction is 1 / 2 and alpha is 0.5.
    const float alpha =
        minOpacity + (maxOpacity - minOpacity) *
                         std::clamp(_sprayPressure / (_sprayVelocity * velocitySensitivity + 1.f), 0.f, 1.f);
    Color c = SprayColor;
    c.a = alpha;
    PaintController& pc = PaintController::instance();
    // The sample's size and colour go to the controller as well as the layer, and both must be in
    // place before pointerHeld paints with them.
    pc.setSharedSize(size);
    pc.setSharedColor(c);
    PaintLayer& l = _sprayPainter->layer();
    l.setBrushSize(size);
    l.setBrushColor(c);
    l.pointerHeld(pos, 0, 1.f);
    l.render();
    _sprayLastPos = pos;
}

void ColoringPagesUIManager::StopSpray() {
    // Calling this without a stroke is normal: the Init methods call it, and selectTool calls it
    // again through SetSprayMode. If the painter was destroyed during the stroke, only the flag is
    // left to clear.
    if (!_sprayPainting || !_sprayPainter) {
        _sprayPainting = false;
        return;
    }
    PaintLayer& l = _sprayPainter->layer();
    // The stroke ends at the last sampled position, not at the finger's present one, so lifting
    // adds no jump. The state is cleared last, which makes a second call do nothing.
    l.pointerUp(_sprayLastPos, 0);
    _sprayPainter->setInputEnabled(false);
    l.finishPainting();
    _sprayPainting = false;
    _sprayPainter = {};
}

// A finger held still sends no drag events, so the spray is fed from here in every frame. The end
// of the stroke is found by polling too: no touch and no left mouse button.
void ColoringPagesUIManager::update() {
    if (!_sprayPainting) return;
    if (Input::touchCount() == 0 && !Input::getMouseButton(0)) {
        StopSpray();
        return;
    }
    SpraySample(Time::deltaTime(), fingerPosition());
}

// ---- Capture

void ColoringPagesUIManager::EnableSSPanel(bool state, std::shared_ptr<Sprite> picture) {
    // Showing replaces the picture, even with an empty one; hiding leaves the picture in place and
    // only turns the frame off.
    if (state) {
        if (ScreenshotImg) ScreenshotImg->setSprite(std::move(picture));
        if (PhotoFrame) PhotoFrame->setActive(true);
    } else if (PhotoFrame) {
        PhotoFrame->setActive(false);
    }
}

void ColoringPagesUIManager::TakeScreenShot_func(bool) {
    // A capture in progress has the page's controls hidden, so a second one must wait until the
    // first has put them back.
    if (capturing_) return;
    Gallery& g = Gallery::get();
    switch (g.permission()) {
        case GalleryPermission::AskFirst: {
            log::info("Gallery permission: asking");
            Ref<ColoringPagesUIManager> self(this);
            // The answer may arrive after this component is gone, hence the handle. The capture
            // starts from the answer itself, so the user need not press again.
            g.requestPermission([self](GalleryPermission p) {
                if (!self) return;
                if (p != GalleryPermission::Granted) {
                    log::info("Gallery permission: not granted");
                    return;
                }
                self->capturing_ = true;
                self->startRoutine(self->Capture());
            });
            return;
        }
        case GalleryPermission::Granted:
            log::info("Gallery permission: granted");
            capturing_ = true;
            startRoutine(Capture());
            return;
        case GalleryPermission::Denied:
            log::info("Gallery permission: denied");
            return;
        default:
            log::info("Gallery permission: unknown state");
            return;
    }
}

// Takes the picture in steps spread over frames: hide the controls, wait, capture, save, show a
// preview for two seconds, then restore the controls. capturing_ is set by the caller and cleared
// only at the end.
Routine ColoringPagesUIManager::Capture() {
    FileSystem::createFolders("ColoringPages_Screenshots");
    for (const Ref<Object>& o : UI)
        if (o) o->setActive(false);
    playSound(CommonSound::CameraClick);
    // The hidden controls disappear from the screen only once a frame has been drawn without them,
    // so the capture waits for the end of this frame.
    co_await waitEndOfFrame();
    render::Capture shot = render::captureScreen();
    const std::string name = captureNameNow();
    if (!shot.picture.empty())
        Gallery::get().savePicture(shot.picture, kAlbum, name, [](bool ok, const std::string&) {
            log::info(std::string("SUCCESS SCREENSHOT--------------->") + (ok ? "True" : "False"));
        });
    else
        log::warning("ColoringPagesUIManager: the screen capture has no pixels");
    // The background and the preview come up after a further frame end, so neither can appear in
    // the saved picture.
    co_await waitEndOfFrame();
    if (bgImg) bgImg->setActive(true);
    std::shared_ptr<Sprite> sprite;
    if (!shot.picture.empty()) {
        // Width and height are read before the picture is moved into the texture; saving also had
        // to come before that move.
        const float w = static_cast<float>(shot.picture.width()),
                    h = static_cast<float>(shot.picture.height());
        sprite = Sprite::create(Texture::create(std::move(shot.picture), "PaintingPageShot"),
                                Rect{0, 0, w, h}, {0.5f, 0.5f});
    }
    EnableSSPanel(true, sprite);
    co_await waitSeconds(2.f);
    EnableSSPanel(false, nullptr);
    if (bgImg) bgImg->setActive(false);
    // The counter is shared with the other capture screens: raise what is stored, store at once.
    const int stored = Preferences::getInt(ss_count_key, INT_MIN);
    // With 7 stored the counter becomes 8, whatever this object last held. Its own value counts
    // only when nothing is stored.
    ss_count = (stored != INT_MIN ? stored : ss_count) + 1;
    Preferences::setInt(ss_count_key, ss_count);
    Preferences::save();
    // Every listed object is turned on, including one that was already hidden before the capture.
    for (const Ref<Object>& o : UI)
        if (o) o->setActive(true);
    capturing_ = false;
}

// Registers the values a scene can set. Running state such as the undo stack, the timers and the
// spray stroke is not listed.
ENGINE_COMPONENT(ColoringPagesUIManager, "PaintingGame.ColoringPagesUIManager") {
    using C = ColoringPagesUIManager;
    t.field("paintParent", &C::paintParent);
    t.field("colorBtn", &C::colorBtn);
    t.field("patternBtn", &C::patternBtn);
    t.field("glitterBtn", &C::glitterBtn);
    t.field("realisticPatternBtn", &C::realisticPatternBtn);
    t.field("sprayPatternBtn", &C::sprayPatternBtn);
    t.field("_EraserButton", &C::_EraserButton);
    t.field("fillBtn", &C::fillBtn);
    t.field("backBtn", &C::backBtn);
    t.field("undoBtn", &C::undoBtn);
    t.field("deleteBtn", &C::deleteBtn);
    t.field("smallBrushSizeBtn", &C::smallBrushSizeBtn);
    t.field("mediumBrushSizeBtn", &C::mediumBrushSizeBtn);
    t.field("smallBrushSize", &C::smallBrushSize);
    t.field("mediumBrushSize", &C::mediumBrushSize);
    t.field("colorScrollSnap", &C::colorScrollSnap);
    t.field("patternScrollSnap", &C::patternScrollSnap);
    t.field("glitterScrollSnap", &C::glitterScrollSnap);
    t.field("realisticPatternScrollSnap", &C::realisticPatternScrollSnap);
    t.field("_SprayScrollSnap", &C::_SprayScrollSnap);
    t.field("bucketActive", &C::bucketActive);
    t.field("bucketInactive", &C::bucketInactive);
    t.field("brushSizeActiveSprite", &C::brushSizeActiveSprite);
    t.field("brushSizeInactiveSprite", &C::brushSizeInactiveSprite);
    t.field("sprayTexture", &C::sprayTexture);
    t.field("PencilImage", &C::PencilImage);
    t.field("activeColor", &C::activeColor);
    t.field("inactiveColor", &C::inactiveColor);
    t.field("EraserColorHidePanel", &C::EraserColorHidePanel);
    t.field("_sprayImage", &C::_sprayImage);
    t.field("_pencilImage", &C::_pencilImage);
    t.field("_brushImage", &C::_brushImage);
    t.field("_defaultImage", &C::_defaultImage);
    t.field("ss_count", &C::ss_count);
    t.field("PhotoFrame", &C::PhotoFrame);
    t.field("ScreenshotImg", &C::ScreenshotImg);
    t.field("bgImg", &C::bgImg);
    t.field("UI", &C::UI);
    t.field("sprayInterval", &C::sprayInterval);
    t.field("pressureBuildUpSpeed", &C::pressureBuildUpSpeed);
    t.field("initialPressure", &C::initialPressure);
    t.field("minPressureSizeMult", &C::minPressureSizeMult);
    t.field("maxPressureSizeMult", &C::maxPressureSizeMult);
    t.field("velocitySensitivity", &C::velocitySensitivity);
    t.field("minOpacity", &C::minOpacity);
    t.field("maxOpacity", &C::maxOpacity);
    // The same operation is offered with and without a bool argument; both behave alike, because
    // the method ignores the value.
    t.opFn("TakeScreenShot_func", ArgKind::Bool, [](C& c, const OpArg& a) { c.TakeScreenShot_func(a.b); });
    t.opFn("TakeScreenShot_func", ArgKind::None, [](C& c, const OpArg&) { c.TakeScreenShot_func(true); });
}

}  // namespace PaintingGame
