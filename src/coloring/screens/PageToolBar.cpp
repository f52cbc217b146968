/*
 * Turns presses on a colouring page's tool bar into brush settings on the colouring engine, and
 * keeps buttons, palettes, sounds and undo in step with them. The first frame binds buttons,
 * strokes and palettes and then picks the colour tool, because picking a tool reads the scroll
 * lists that the binding fills in. A tool press tints its button, shows its palette, writes
 * colour, pattern and size into CurrentBrushData, and may replace the stamp texture held by the
 * painting library's shared controller. Strokes start and stop the sounds and record which painter
 * was touched, and undo and redo replay that order. The settings decide between variants, such as
 * whether the bucket is a brush size or an engine flag.
 */
#include "coloring/screens/PageToolBar.hpp"

#include <charconv>
#include <limits>

#include "coloring/ColoringMultipleSprites.hpp"
#include "coloring/screens/LoopingSound.hpp"
#include "coloring/screens/PictureCapture.hpp"
#include "coloring/screens/SaveHold.hpp"
#include "engine/anim/Tweens.hpp"
#include "engine/assets/Catalog.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/World.hpp"
#include "engine/paint/PaintController.hpp"
#include "engine/paint/Painter.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/scene/SceneManager.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/ScrollSnap.hpp"
#include "foundation/HandOver.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/ServiceHandlers.hpp"
#include "foundation/SystemBackHandler.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

using namespace engine;

namespace {
// Tags captured by each palette's centring listener, so that one lambda in bindPalette can route
// to the right Change method.
enum PaletteKind { kColour, kSpray, kGlitter, kPattern, kPencil };

// Null-tolerant on purpose: an unset button or one without an Image yields null, and callers then
// skip the highlight or tint.
Image* imageOf(Button* b) { return b ? b->object().getComponent<Image>() : nullptr; }

// A palette's items, hidden ones included: a list is read while its palette is hidden (the spray reads
// the colour list).
std::vector<Transform*> items(ScrollSnap* snap) {
    ScrollRect* sr = snap ? snap->scrollRect() : nullptr;
    RectTransform* content = sr ? sr->contentRect() : nullptr;
    return content ? content->children() : std::vector<Transform*>{};
}

// Returns null for an index outside the list as well as for an item without an Image. The Change
// methods treat both alike and leave the brush as it is.
Image* itemImage(ScrollSnap* snap, int panel) {
    const std::vector<Transform*> all = items(snap);
    if (panel < 0 || panel >= static_cast<int>(all.size())) return nullptr;
    return all[static_cast<size_t>(panel)]->object().getComponent<Image>();
}

PluginManager* facade() {
    PluginManager* pm = PluginManager::Instance();
    if (!pm) log::warning("PluginManager missing");
    return pm;
}

// A set sound hook replaces the plugin manager entirely, so no manager is looked up and no warning
// is logged while one is installed.
void playCommon(CommonSound s) {
    if (PageToolBar::soundHook()) return PageToolBar::soundHook()(s);
    if (PluginManager* pm = facade()) pm->PlaySound(s);
}
}  // namespace

// Reads the number between the first and second underscore, or up to the end when there is only
// one. For example "Size_2_x" gives 2 and "Size_12" gives 12, while "Size" and "Size_2b" give
// none.
std::optional<int> PageToolBar::sizeNumberOf(const std::string& name) {
    const size_t a = name.find('_');
    if (a == std::string::npos) return std::nullopt;
    const size_t b = name.find('_', a + 1);
    const std::string_view digits =
        std::string_view(name).substr(a + 1, b == std::string::npos ? b : b - a - 1);
    int n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // from_chars must consume the whole piece, so trailing letters reject the name rather than
    // yielding a partial number.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        // A number too large for an int is still a number: an "other" size index.
        if (ec == std::errc::result_out_of_range) return std::numeric_limits<int>::max();
        return std::nullopt;
    }
    return n;
}

void PageToolBar::PlayButtonClickSound() { playCommon(CommonSound::ButtonClick); }

// ---- First frame

void PageToolBar::start() { bindToolBar(); }

// An empty list means no engine is set. Callers use that as their test for having nothing to paint
// with.
std::vector<ColoringMultipleSprites*> PageToolBar::brushEngines() const {
    if (!_coloringManger) return {};
    return {_coloringManger.get()};
}

// The first engine stands for all of them, since SetBrushSize writes the same size to each.
// Without an engine the answer is 0.
float PageToolBar::currentSize() const {
    const std::vector<ColoringMultipleSprites*> all = brushEngines();
    return !all.empty() && all[0] ? all[0]->CurrentBrushData.BrushSize : 0.f;
}

void PageToolBar::bindEngineCallbacks() {
    if (!_coloringManger) return;
    _coloringManger->OnPointerDown.addListener(this, [this](Painter* p) { OnStrokeStart(p); });
    _coloringManger->OnPointerUp.addListener(this, [this](Painter* p) { OnStrokeEnd(p); });
}

// The order matters. The size goes in first because InitColor compares it with the bucket size,
// and the palettes are bound before InitColor because ChangeColor looks up its colour through the
// scroll list stored there.
void PageToolBar::bindToolBar() {
    if (_coloringManger) {
        _coloringManger->UniqueId = NonTemplateSubSelectionHandlerStatics::SelectedPageIndex.value_or("");
        log::info(_coloringManger->UniqueId + " UNIQUE ID");
    } else if (brushEngines().empty()) {
        log::error(format("{0}: no colouring engine set", object().path()));
    }
    AddSizeBrushListener();
    if (_bucketTool) _bucketTool->onClick.addListener(this, [this] { OnBucketButtonClick(); });
    if (_colorButton) _colorButton->onClick.addListener(this, [this] { InitColor(false); });
    if (_glitterButton) _glitterButton->onClick.addListener(this, [this] { InitGlitter(); });
    if (_patternButton) _patternButton->onClick.addListener(this, [this] { InitPattern(); });
    if (_EraserButton && settings_.hasEraser)
        _EraserButton->onClick.addListener(this, [this] { InitEraser(); });
    if (_realisticPatternButton)
        _realisticPatternButton->onClick.addListener(this, [this] { InitRealisticPattern(); });
    if (_sprayButton) _sprayButton->onClick.addListener(this, [this] { InitSpray(); });
    if (_coloringManger) {
        // Thumbnails see only the "Character" layer: the page's line layer belongs there with its regions.
        Ref<ColoringMultipleSprites> page = _coloringManger;
        auto lines = [page] {
            // The max turns a negative layer index into layer 0, so setLayer never receives a
            // negative number.
            if (page && page->BorderObject)
                page->BorderObject->setLayer(std::max(0, ProjectSettings::get().layerIndex("Character")));
        };
        _coloringManger->OnLoadingComplete.addListener(this, lines);
        // The listener alone is not enough: if loading finished earlier, the event has already
        // been raised, so the work is done directly.
        if (_coloringManger->Loaded()) lines();  // the set-up may have ended before this first frame
    }
    bindEngineCallbacks();
    if (_undoButton) _undoButton->onClick.addListener(this, [this] { OnUndoButtonClick(); });
    if (_redoButton) _redoButton->onClick.addListener(this, [this] { OnRedoButtonClick(); });
    bindPalette(_colorPalette.get(), _colorScrollSnap, kColour);
    // Without the engine's own spray mode the spray works from the colour palette, so this palette
    // is left unbound.
    if (settings_.engineSpray) bindPalette(_SprayPalette.get(), _SprayScrollSnap, kSpray);
    bindPalette(_glitterPalette.get(), _glitterScrollSnap, kGlitter);
    bindPalette(_patternPalette.get(), _patternScrollSnap, kPattern);
    bindPalette(_realisticPatternPalette.get(), _realisticPatternScrollSnap, kPencil);
    // Must follow the binding of the realistic palette, whose scroll list says how many items
    // there are to fill.
    if (!settings_.stampPerTool) loadRealisticPictures();
    if (EraserColorHidePanel) EraserColorHidePanel->setActive(false);
    // Puts the bar into a complete starting state: colour tool chosen, other palettes hidden,
    // brush colour taken from the centred item.
    InitColor(true);
    if (settings_.selfContained) {
        if (auto* ads = World::get().findFirst<IAdsHandler>(true)) {
            if (showBannerAd)
                ads->ShowBannerAd();
            else
                ads->HideBannerAd();
        }
    }
}

// Removing before adding keeps a single registration however often the component is enabled again;
// otherwise one back press could run the handler several times.
void PageToolBar::onEnable() {
    if (!settings_.selfContained) return;
    if (SystemBackHandler* back = SystemBackHandler::Instance()) {
        back->OnGameBackPress.remove(this, &PageToolBar::onBackKey);
        back->OnGameBackPress.add(this, &PageToolBar::onBackKey);
    }
}

// The back handler is reached through a separate instance, so the registration is taken out here
// before this component goes away.
void PageToolBar::onDestroy() {
    if (!settings_.selfContained) return;
    if (SystemBackHandler* back = SystemBackHandler::Instance())
        back->OnGameBackPress.remove(this, &PageToolBar::onBackKey);
}

// Finds the scroll view inside the palette, stores it in the caller's field, and wires two steps:
// clicking an item scrolls to it, and the item becoming centred applies it to the brush. The click
// itself changes no brush data. A palette without a scroll view leaves the field null, which the
// tool methods check for.
void PageToolBar::bindPalette(Object* palette, Ref<ScrollSnap>& field, int kind) {
    if (!palette) return;
    ScrollSnap* snap = palette->getComponentInChildren<ScrollSnap>(true);
    field = snap;
    if (!snap) {
        log::warning(
            format("{0}: palette {1} has no snapping scroll view", object().path(), palette->path()));
        return;
    }
    snap->onPanelCentered.addListener(this, [this, kind](int centred, int selected) {
        switch (kind) {
            case kColour:
            // Spray shares the colour path because ChangeColor reads the colour list whichever
            // list did the scrolling.
            case kSpray:
                ChangeColor(centred, selected);
                break;
            case kGlitter:
                ChangeGlitter(centred, selected);
                break;
            case kPattern:
                ChangePattern(centred, selected);
                break;
            default:
                ChangeColorRealisticPattern(centred, selected);
                break;
        }
    });
    // The click listeners hold a Ref and test it, so a click after the scroll view is gone does
    // nothing.
    Ref<ScrollSnap> snapRef(snap);
    for (Transform* entry : items(snap)) {
        Button* b = entry->object().getComponent<Button>();
        if (!b) continue;
        // The sibling index is the item's place among all the children, hidden ones and those
        // without a button included. It therefore matches the panel number used by itemImage.
        const int index = entry->siblingIndex();
        const bool sound = settings_.itemPickSound;
        b->onClick.addListener(this, [snapRef, index, sound] {
            if (sound) playCommon(CommonSound::ItemPick);
            if (snapRef) snapRef->goToPanel(index);
        });
    }
}

// Pairs pictures with items by position and stops at the shorter of the two. With 5 pictures and 8
// items, items 0 to 4 are replaced and items 5 to 7 keep what they had.
void PageToolBar::loadRealisticPictures() {
    if (!_realisticPatternScrollSnap) return;
    const std::vector<std::shared_ptr<Sprite>> sprites =
        Catalog::get().loadAllResources<Sprite>(kRealisticFolder);
    const int count = static_cast<int>(items(_realisticPatternScrollSnap.get()).size());
    if (static_cast<int>(sprites.size()) < count)
        log::warning(format("{0}: {1} realistic pictures under \"{2}\" for {3} items; the rest keep theirs",
                            object().path(), sprites.size(), kRealisticFolder, count));
    for (int i = 0; i < count && i < static_cast<int>(sprites.size()); ++i)
        if (Image* img = itemImage(_realisticPatternScrollSnap.get(), i))
            img->setSprite(sprites[static_cast<size_t>(i)]);
}

// ---- Sizes and the bucket

void PageToolBar::AddSizeBrushListener() {
    for (const Ref<Button>& b : _brushTool) {
        if (!b) continue;
        // The name is copied when the listener is added, so renaming the button later does not
        // change the size it selects.
        const std::string name = b->object().name();
        b->onClick.addListener(this, [this, name] {
            PlayButtonClickSound();
            const std::optional<int> n = sizeNumberOf(name);
            if (!n) {
                log::warning(format("{0}: size button \"{1}\" has no number after its first \"_\"",
                                    object().path(), name));
                return;
            }
            // Button names count from 1 and indices from 0, so "Size_3" selects index 2. The
            // largest int, used for numbers that do not fit, is passed on unchanged and ends up at
            // otherSize.
            ChangeBrushSize(*n == std::numeric_limits<int>::max() ? *n : *n - 1);
            // RetSetDefaultBrushTexture also clears UsePattern, so it is limited to the plain
            // brush. Running it for glitter or pattern would switch their picture off on a mere
            // size change.
            if (settings_.stampPerTool && _SelectedBrushTool == AllBrushTool::Brush)
                RetSetDefaultBrushTexture();
            if (settings_.sizePressDisablesBucketMode)
                forEngines([](ColoringMultipleSprites& e) { e.SetIsBucketColoring(false); });
        });
    }
    // Index 1 is the starting size: sizes[1], with the second button highlighted.
    ChangeBrushSize(1);
}

// Indices 0 to 2 take their width from the settings and anything else takes otherSize, so index 3
// is valid here. An index with no matching button still sets the width but leaves every size
// button unhighlighted.
void PageToolBar::ChangeBrushSize(int brushIndex) {
    // The pressed button (position brushIndex) is the one highlighted.
    _currentBrushSize = brushIndex;
    const float size = brushIndex >= 0 && brushIndex < 3 ? settings_.sizes[brushIndex] : settings_.otherSize;
    SetBrushSize(size);
    for (size_t i = 0; i < _brushTool.size(); ++i) {
        if (Image* img = imageOf(_brushTool[i].get()))
            img->setSprite(static_cast<int>(i) == _currentBrushSize ? _selectedLineSizeSprite.asset
                                                                    : _nonSelectedLineSizeSprite.asset);
    }
    if (Image* img = imageOf(_bucketTool.get())) img->setSprite(_nonSelectedBucket.asset);
    // With a flag-driven bucket, choosing a width has to clear the flag. When the bucket is a
    // size, the SetBrushSize call above has already replaced it.
    if (!settings_.bucketIsSize100 && _coloringManger) _coloringManger->SetIsBucketColoring(false);
}

void PageToolBar::SetBrushSize(float size) {
    forEngines([size](ColoringMultipleSprites& e) { e.CurrentBrushData.BrushSize = size; });
    if (settings_.logSizesAndParts) log::info(format("BRUSH SIZE {0}", size));
}

// Moves the highlight from the current size button to the bucket but keeps _currentBrushSize.
// Depending on the settings, the bucket is then either a flag on the engine, with the width
// untouched, or the special width kBucketSize.
void PageToolBar::OnBucketButtonClick() {
    PlayButtonClickSound();
    if (_currentBrushSize >= 0 && _currentBrushSize < static_cast<int>(_brushTool.size()))
        if (Image* img = imageOf(_brushTool[static_cast<size_t>(_currentBrushSize)].get()))
            img->setSprite(_nonSelectedLineSizeSprite.asset);
    if (Image* img = imageOf(_bucketTool.get())) img->setSprite(_selectedBucket.asset);
    if (!settings_.bucketIsSize100) {
        if (_coloringManger) _coloringManger->SetIsBucketColoring(true);
        return;
    }
    SetBrushSize(kBucketSize);
    // Same limit as for the size buttons: SetDefaultTexture clears UsePattern, which would undo a
    // chosen glitter or pattern.
    if (settings_.stampPerTool && _SelectedBrushTool == AllBrushTool::Brush) SetDefaultTexture();
}

// ---- Tools

std::vector<PageToolBar::Tool> PageToolBar::tools() const {
    // Pairs each tool button with the palette it owns, so selectTool can reset the others. Spray
    // gets no palette of its own unless the engine sprays, and the eraser never has one.
    std::vector<Tool> out = {{_colorButton.get(), _colorPalette.get()}};
    if (settings_.engineSpray)
        out.push_back({_sprayButton.get(), _SprayPalette.get()});
    else
        out.push_back({_sprayButton.get(), nullptr});
    out.push_back({_realisticPatternButton.get(), _realisticPatternPalette.get()});
    out.push_back({_glitterButton.get(), _glitterPalette.get()});
    out.push_back({_patternButton.get(), _patternPalette.get()});
    if (settings_.hasEraser) out.push_back({_EraserButton.get(), nullptr});
    return out;
}

// A null palette means "tint the button only". selectTool relies on this to leave a palette's
// visibility alone.
void PageToolBar::DisableButtonAndPalette(Button* button, Object* palette) {
    if (Image* img = imageOf(button)) img->setColor(settings_.otherTint);
    if (palette) palette->setActive(false);
}

void PageToolBar::EnableButtonAndPalette(Button* button, Object* palette) {
    if (Image* img = imageOf(button)) {
        img->setEnabled(true);
        img->setColor(settings_.chosenTint);
    }
    if (palette) palette->setActive(true);
}

// Resets the other tools before enabling the chosen one. A palette equal to the chosen one is not
// hidden: when spray borrows the colour palette, the colour button is dimmed while its palette
// stays open. With touchPalettes false no other palette is hidden, and the cover panel is shown
// instead.
void PageToolBar::selectTool(Button* own, Object* palette, bool touchPalettes) {
    for (const Tool& t : tools()) {
        if (t.button == own) continue;
        DisableButtonAndPalette(t.button, touchPalettes && t.palette != palette ? t.palette : nullptr);
    }
    EnableButtonAndPalette(own, palette);
    if (EraserColorHidePanel) EraserColorHidePanel->setActive(!touchPalettes);
}

// Does nothing unless the engine has a spray mode, so the other tools can call it with false
// unconditionally.
void PageToolBar::setSpray(bool on) {
    if (settings_.engineSpray) forEngines([on](ColoringMultipleSprites& e) { e.SetSprayMode(on); });
}

// playOnce marks the automatic choice at set-up, which stays silent unless initColorAlwaysClicks
// is set; a real press passes false and clicks.
void PageToolBar::InitColor(bool playOnce) {
    if (!playOnce || settings_.initColorAlwaysClicks) PlayButtonClickSound();
    selectTool(_colorButton.get(), _colorPalette.get(), true);
    forEngines([](ColoringMultipleSprites& e) { e.CurrentBrushData.UsePattern = false; });
    setSpray(false);
    ChangeColor(_colorScrollSnap ? _colorScrollSnap->currentPanel() : 0, 0);
    _SelectedSound = CommonSound::Brush;
    _SelectedBrushTool = AllBrushTool::Brush;
    if (!settings_.stampPerTool) return;
    // The stamp step runs once per engine (the vehicle starts one stamp routine per part).
    for (ColoringMultipleSprites* e : brushEngines()) {
        if (!e) continue;
        // Picking a colour keeps the current width. If that width is the bucket's, the default
        // stamp is put in place at once; otherwise the brush stamp follows one frame later.
        if (e->CurrentBrushData.BrushSize == kBucketSize)
            SetDefaultTexture();
        else
            startRoutine(AssignBrushWhenReady());
    }
}

// Two variants. Without an engine spray mode, the spray image becomes the pattern texture and the
// colour list supplies the colour. With one, the spray palette opens, the engine mode is switched
// on and the shared stamp becomes the spray image.
void PageToolBar::InitSpray() {
    PlayButtonClickSound();
    // Set before ChangeColor, whose out-of-range warning names the list according to this field.
    _SelectedBrushTool = AllBrushTool::Spray;
    _SelectedSound = CommonSound::Spray;
    if (!settings_.engineSpray) {
        // A pattern of spray dots over the colour list's colour.
        selectTool(_sprayButton.get(), _colorPalette.get(), true);
        if (_coloringManger) {
            _coloringManger->CurrentBrushData.UsePattern = true;
            if (_sprayImage)
                _coloringManger->CurrentBrushData.PatternTexture = AssetRef<Texture>(_sprayImage->texture());
        }
        ChangeColor(_colorScrollSnap ? _colorScrollSnap->currentPanel() : 0, 0);
        return;
    }
    selectTool(_sprayButton.get(), _SprayPalette.get(), true);
    const bool pattern = settings_.sprayUsesPattern;
    forEngines([pattern](ColoringMultipleSprites& e) { e.CurrentBrushData.UsePattern = pattern; });
    setSpray(true);
    // The index comes from the spray list but the colour from the colour list, so centring spray
    // item 3 paints with the colour of colour item 3. The two lists therefore need the same order.
    ChangeColor(_SprayScrollSnap ? _SprayScrollSnap->currentPanel() : 0, 0);
    ChangeToSpray();
}

// Without per-tool stamps, the centred item's picture is painted as a pattern in white. With them,
// the item supplies a colour and the shared stamp becomes the pencil image.
void PageToolBar::InitRealisticPattern() {
    PlayButtonClickSound();
    selectTool(_realisticPatternButton.get(), _realisticPatternPalette.get(), true);
    _SelectedSound = CommonSound::Brush;
    _SelectedBrushTool = AllBrushTool::Pencil;
    setSpray(false);
    const int centred = _realisticPatternScrollSnap ? _realisticPatternScrollSnap->currentPanel() : 0;
    if (!settings_.stampPerTool) {
        // Realistic pattern: the centred item's picture painted as a pattern in white.
        if (!_coloringManger) return;
        _coloringManger->CurrentBrushData.UsePattern = true;
        _coloringManger->CurrentBrushData.BrushColor = Color::white();
        Image* img = itemImage(_realisticPatternScrollSnap.get(), centred);
        if (img && img->sprite)
            _coloringManger->CurrentBrushData.PatternTexture = AssetRef<Texture>(img->sprite->texture());
        return;
    }
    forEngines([this](ColoringMultipleSprites& e) {
        e.CurrentBrushData.UsePattern = false;
        // This white is only a fallback: ChangeColorRealisticPattern below replaces it with the
        // centred item's colour and leaves it standing only when no item image is found.
        if (settings_.pencilPatternTexture) e.CurrentBrushData.BrushColor = Color::white();
    });
    ChangeColorRealisticPattern(centred, 0);
    ChangeRealisticPattern();
}

void PageToolBar::InitGlitter() {
    PlayButtonClickSound();
    selectTool(_glitterButton.get(), _glitterPalette.get(), true);
    forEngines([](ColoringMultipleSprites& e) {
        // ChangeGlitter sets only the texture, so pattern mode and the white brush colour have to
        // be set here. InitPattern does the same for ChangePattern.
        e.CurrentBrushData.UsePattern = true;
        e.CurrentBrushData.BrushColor = Color::white();
    });
    setSpray(false);
    ChangeGlitter(_glitterScrollSnap ? _glitterScrollSnap->currentPanel() : 0, 0);
    _SelectedSound = CommonSound::Brush;
    _SelectedBrushTool = AllBrushTool::Glitter;
}

void PageToolBar::InitPattern() {
    PlayButtonClickSound();
    selectTool(_patternButton.get(), _patternPalette.get(), true);
    forEngines([](ColoringMultipleSprites& e) {
        e.CurrentBrushData.UsePattern = true;
        e.CurrentBrushData.BrushColor = Color::white();
    });
    setSpray(false);
    ChangePattern(_patternScrollSnap ? _patternScrollSnap->currentPanel() : 0, 0);
    _SelectedSound = CommonSound::Brush;
    _SelectedBrushTool = AllBrushTool::Pattern;
}

// Erasing is painting in white with the default stamp. Pattern mode is turned off so that an
// earlier glitter or pattern texture is not painted instead.
void PageToolBar::InitEraser() {
    if (!settings_.hasEraser) return;
    PlayButtonClickSound();
    // The palettes stay as they are under the cover.
    selectTool(_EraserButton.get(), nullptr, false);
    forEngines([](ColoringMultipleSprites& e) {
        e.CurrentBrushData.UsePattern = false;
        e.CurrentBrushData.BrushColor = Color::white();
    });
    setSpray(false);
    SetDefaultTexture();
    _SelectedSound = CommonSound::Eraser;
    _SelectedBrushTool = AllBrushTool::Eraser;
}

// Called when an item becomes centred and when a tool is picked. An index beyond the colour list
// changes nothing and logs a warning: with 10 colours, index 10 keeps the previous colour.
void PageToolBar::ChangeColor(int centred, int) {
    if (brushEngines().empty()) return;
    // The spray list picks its colour from the colour list at its own centred index.
    if (Image* img = itemImage(_colorScrollSnap.get(), centred)) {
        const Color c = img->color;
        forEngines([c](ColoringMultipleSprites& e) { e.CurrentBrushData.BrushColor = c; });
    } else if (_colorScrollSnap) {
        log::warning(
            format("{0}: colour item {1} is outside the colour list ({2} items) read for the {3} list; the "
                   "colour stays",
                   object().path(), centred, items(_colorScrollSnap.get()).size(),
                   _SelectedBrushTool == AllBrushTool::Spray ? "spray" : "colour"));
    }
}

// What an item provides depends on the variant: its picture as the pattern texture without
// per-tool stamps, otherwise its tint as the brush colour, plus the pencil texture when that
// setting is on.
void PageToolBar::ChangeColorRealisticPattern(int centred, int) {
    if (brushEngines().empty()) return;
    if (!settings_.stampPerTool) {
        Image* img = itemImage(_realisticPatternScrollSnap.get(), centred);
        if (img && img->sprite)
            _coloringManger->CurrentBrushData.PatternTexture = AssetRef<Texture>(img->sprite->texture());
        return;
    }
    if (Image* img = itemImage(_realisticPatternScrollSnap.get(), centred)) {
        const Color c = img->color;
        const bool stamp = settings_.pencilPatternTexture && _pencilImage;
        const AssetRef<Texture> tex =
            stamp ? AssetRef<Texture>(_pencilImage->texture()) : AssetRef<Texture>();
        forEngines([c, stamp, &tex](ColoringMultipleSprites& e) {
            e.CurrentBrushData.BrushColor = c;
            if (stamp) e.CurrentBrushData.PatternTexture = tex;
        });
    } else if (_realisticPatternScrollSnap)
        log::warning(format("{0}: pencil item {1} is outside the pencil list; the colour stays",
                            object().path(), centred));
}

void PageToolBar::ChangeGlitter(int centred, int) {
    if (brushEngines().empty()) return;
    Image* img = itemImage(_glitterScrollSnap.get(), centred);
    if (img && img->sprite) {
        const AssetRef<Texture> tex(img->sprite->texture());
        forEngines([&tex](ColoringMultipleSprites& e) { e.CurrentBrushData.PatternTexture = tex; });
    } else if (_glitterScrollSnap)
        log::warning(
            format("{0}: glitter item {1} has no picture; the pattern stays", object().path(), centred));
}

void PageToolBar::ChangePattern(int centred, int) {
    if (brushEngines().empty()) return;
    Image* img = itemImage(_patternScrollSnap.get(), centred);
    if (img && img->sprite) {
        const AssetRef<Texture> tex(img->sprite->texture());
        forEngines([&tex](ColoringMultipleSprites& e) { e.CurrentBrushData.PatternTexture = tex; });
    } else if (_patternScrollSnap)
        log::warning(
            format("{0}: pattern item {1} has no picture; the pattern stays", object().path(), centred));
}

// ---- Stamps

void PageToolBar::setSharedStamp(const AssetRef<Sprite>& sprite) {
    // The stamp belongs to the single shared controller rather than to one engine, so the last
    // call wins for whatever paints through it. A missing sprite leaves the previous stamp in
    // force.
    if (!sprite) return;
    PaintController::instance().setSharedTexture(pictureOf(sprite->texture()));
}

void PageToolBar::ChangeToSpray() { setSharedStamp(_sprayImage); }
void PageToolBar::ChangeRealisticPattern() { setSharedStamp(_pencilImage); }

void PageToolBar::SetDefaultTexture() {
    // Clearing pattern mode is part of this call, so callers must not use it while a pattern tool
    // should stay active.
    forEngines([](ColoringMultipleSprites& e) { e.CurrentBrushData.UsePattern = false; });
    setSharedStamp(_defaultImage);
}

// Pattern mode ends at once, but the brush stamp is set only on the next frame by the routine.
void PageToolBar::RetSetDefaultBrushTexture() {
    forEngines([](ColoringMultipleSprites& e) { e.CurrentBrushData.UsePattern = false; });
    startRoutine(AssignBrushWhenReady());
}

Routine PageToolBar::AssignBrushWhenReady() {
    // The painting library's controller is made on first use, so it is ready by the next frame.
    co_await nextFrame();
    setSharedStamp(_brushImage);
}

// ---- Strokes, undo, redo, dustbin

void PageToolBar::strokeSounds() {
    // The bucket's width is stored from this same constant, so an exact comparison recognises it.
    // It plays a single sound, while other widths start a loop that OnStrokeEnd stops.
    if (currentSize() == kBucketSize) {
        playCommon(settings_.bucketStrokeSound);
    } else if (!settings_.soundPerTool) {
        LoopingSound::Instance()->StartLoopingSound();
    } else {
        PluginManager* pm = facade();
        LoopingSound::Instance()->StartLoopingSound(pm ? pm->GetCommonAudioClipByName(_SelectedSound)
                                                       : nullptr);
    }
}

// Records which painter was touched, not the stroke itself, which the painter's own layer
// remembers. Trimming comes after the append: with a cap of 10, the 11th entry makes the size 11
// and the oldest is dropped, leaving 10.
void PageToolBar::pushUndo(std::vector<Ref<Painter>>& list, Painter* painter) const {
    list.emplace_back(painter);
    if (list.size() >= settings_.undoCap + 1) list.erase(list.begin());
}

void PageToolBar::OnStrokeStart(Painter* painter) {
    strokeSounds();
    pushUndo(_undoStack, painter);
    // The palette slides aside only while the first size button's image is enabled. OnStrokeEnd
    // makes the same check before bringing it back.
    if (!settings_.paletteSlide) return;
    RectTransform* panel = slidePanel();
    if (!panel || _brushTool.empty() || !imageOf(_brushTool[0].get()) ||
        !imageOf(_brushTool[0].get())->enabled())
        return;
    // Cancels a return slide still waiting or running from the previous stroke, which would
    // otherwise pull the panel back during this one. It works because slide tags its tween with
    // the same panel as target.
    tween::kill(AnyRef(static_cast<HandleBase*>(panel)));
    slide(panel->rect().width, 0.f);
}

void PageToolBar::OnStrokeEnd(Painter*) {
    LoopingSound::Instance()->StopLoopingSound();
    if (!settings_.paletteSlide || _brushTool.empty()) return;
    Image* first = imageOf(_brushTool[0].get());
    if (!first || !first->enabled()) return;
    // The return waits kSlideSeconds before it starts, so a quick next stroke can cancel it and
    // the panel does not flicker in and out.
    slide(0.f, kSlideSeconds);
}

// The parent of the colour palette is what moves, so everything under that parent slides together.
RectTransform* PageToolBar::slidePanel() const {
    if (!_colorPalette) return nullptr;
    Object* parent = _colorPalette->parentObject();
    return parent ? dynamic_cast<RectTransform*>(&parent->transform()) : nullptr;
}

void PageToolBar::slide(float x, float delay) {
    RectTransform* panel = slidePanel();
    if (!panel) return;
    Ref<RectTransform> ref(panel);
    // The callbacks hold a Ref and test it, since the panel may be destroyed while the tween is
    // delayed or running. Only x is animated; y is read afresh at each step and kept.
    tween::toFloat([ref] { return ref ? ref->anchoredPosition().x : 0.f; },
                   [ref](const float& v) {
                       if (ref) ref->setAnchoredPosition({v, ref->anchoredPosition().y});
                   },
                   x, kSlideSeconds)
        .setDelay(delay)
        .setTarget(AnyRef(static_cast<HandleBase*>(panel)));
}

// The stack tells which painter was touched last, and that painter's layer then undoes its own
// step. The entry moves to the redo stack only if the layer reports something to redo.
void PageToolBar::OnUndoButtonClick() {
    PlayButtonClickSound();
    if (_undoStack.empty()) return;
    Ref<Painter> p = _undoStack.back();
    _undoStack.pop_back();
    // The entry is popped before this test, so a painter that no longer exists uses up one press
    // instead of blocking the older entries.
    if (!p) return;
    if (p->layer().canUndo()) p->layer().undo();
    if (p->layer().canRedo()) _redoStack.push_back(p);
}

// Mirror of undo: the layer redoes its step and the painter returns to the undo stack if it can be
// undone again.
void PageToolBar::OnRedoButtonClick() {
    PlayButtonClickSound();
    if (_redoStack.empty()) return;
    Ref<Painter> p = _redoStack.back();
    _redoStack.pop_back();
    if (!p) return;
    if (p->layer().canRedo()) p->layer().redo();
    if (p->layer().canUndo()) _undoStack.push_back(p);
}

void PageToolBar::DustbinButtonClick() {
    PlayButtonClickSound();
    if (!_coloringManger) return;
    const auto& children = _coloringManger->object().transform().children();
    // The last child is the line layer, which the set-up creates last.
    for (size_t i = 0; i + 1 < children.size(); ++i) {
        Object& child = children[i]->object();
        if (settings_.logSizesAndParts) log::info("PART " + child.name());
        // Children without a Painter are skipped; the others are filled with white, the same
        // colour the eraser paints.
        if (Painter* p = child.getComponent<Painter>()) p->layer().fill(Color::white());
    }
}

// Loads the active scene again by its build index, so the page is set up from the start. Without
// an active scene nothing happens.
void PageToolBar::ReloadScene() {
    Scene* s = World::get().activeScene();
    if (s) SceneManager::get().loadSceneAsync(s->buildIndex());
}

void PageToolBar::SaveThumbnail(const std::string& fileName) {
    PaintableScreenshot::Save("BlankColoring_Thumbnails", fileName, Color(0, 0, 0, 0));
}

// ---- Back

void PageToolBar::BackFromBlankColoring() {
    PlayButtonClickSound();
    // The save has to begin before the switch is requested, so that its hold is in place when
    // SwitchScene is called.
    if (_coloringManger) SavePageHoldingSwitch(*this, *_coloringManger);
    if (PluginManager* pm = facade()) {
        // The advert is requested in the callback handed to SwitchScene rather than here, and its
        // handler is looked up only when that callback runs.
        pm->SwitchScene(GameScenes::SubSelectionScene, [] {
            if (auto* ads = World::get().findFirst<IAdsHandler>(true))
                ads->ShowInterstitialAd();
            else
                log::warning("AdsHandler missing");
        });
    }
    if (!settings_.selfContained) return;
    if (auto* counter = World::get().findFirst<IRateUsCounter>(true))
        counter->CheckRateUSCondition();
    else
        log::warning("RateUsCounterHanlder missing");
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
