/*
 * Runs the colouring of a vehicle split into part engines, each with its own undo and redo list.
 * CurrentSpriteIndex picks the part that undo, redo, clearing and the look changes act on, while
 * saving covers the whole set. The lists are sized before the tool bar and the engines are bound,
 * because a press on a part files its painter under that part's index. Moving past the last part
 * waits for the saves to end, and leaving the page starts them one part per frame while a hold
 * delays the scene switch.
 */
#include "coloring/screens/ColoringManagerForCar.hpp"

#include <memory>

#include "coloring/ColoringMultipleSprites.hpp"
#include "coloring/SaveFilePaths.hpp"
#include "coloring/screens/SaveHold.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/image/PngTasks.hpp"
#include "engine/paint/Painter.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Button.hpp"
#include "foundation/HandOver.hpp"
#include "foundation/PluginManager.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

using namespace engine;

namespace {
// Tint for a part that is not open for painting; setPartLook multiplies nothing itself, it simply
// assigns this colour to the region renderers.
const Color kGrey(0.5f, 0.5f, 0.5f, 1.f);
// Shared empty list for a bad index. undoList and redoList return references, so they need an
// object that outlives the call.
const std::vector<Ref<Painter>> kNoList;
}  // namespace

// Fields not set here keep the ToolBarSettings defaults.
ToolBarSettings ColoringManagerForCar::Settings() {
    ToolBarSettings s;
    s.otherSize = 0.15f;
    s.undoCap = 249;
    s.logSizesAndParts = false;
    s.sizePressDisablesBucketMode = true;
    s.sprayUsesPattern = true;
    s.pencilPatternTexture = true;
    return s;
}

void ColoringManagerForCar::awake() {
    // Scene data sets the list before creation; a screen made in code sets it before the first frame.
    if (!_coloringMangerList.empty()) makePartLists();
}

// Gives every part an empty undo and redo list, so a second call would drop the history. A list of
// the wrong length is only logged: the lists follow the real size, and the other methods check
// their index against that size rather than kParts.
void ColoringManagerForCar::makePartLists() {
    listsMade_ = true;
    undoLists_.assign(_coloringMangerList.size(), {});
    redoLists_.assign(_coloringMangerList.size(), {});
    if (_coloringMangerList.size() != kParts)
        log::error(format("{0}: the vehicle needs {1} part engines, the list holds {2}", object().path(),
                          kParts, _coloringMangerList.size()));
}

// Empty entries are left out, so positions here may differ from part indices: a list of A, empty,
// C gives A, C, where C sits at 1 but is still part 2. Use part() when the index matters.
std::vector<ColoringMultipleSprites*> ColoringManagerForCar::brushEngines() const {
    std::vector<ColoringMultipleSprites*> out;
    for (const Ref<ColoringMultipleSprites>& e : _coloringMangerList)
        if (e) out.push_back(e.get());
    return out;
}

// Null means either an index out of range or an empty entry, so callers need only one check.
// CurrentSpriteIndex can be -1 or one past the end after OnIndexChanged.
ColoringMultipleSprites* ColoringManagerForCar::part(int index) const {
    if (index < 0 || index >= static_cast<int>(_coloringMangerList.size())) return nullptr;
    return _coloringMangerList[static_cast<size_t>(index)].get();
}

const std::vector<Ref<Painter>>& ColoringManagerForCar::undoList(int p) const {
    return p >= 0 && p < static_cast<int>(undoLists_.size()) ? undoLists_[static_cast<size_t>(p)] : kNoList;
}
const std::vector<Ref<Painter>>& ColoringManagerForCar::redoList(int p) const {
    return p >= 0 && p < static_cast<int>(redoLists_.size()) ? redoLists_[static_cast<size_t>(p)] : kNoList;
}

// ---- First frame

void ColoringManagerForCar::start() {
    // Covers a list that was still empty in awake. It has to come before SetListeners, since
    // OnPartStrokeStart ignores presses on a part that has no undo list.
    if (!listsMade_) makePartLists();
    SetListeners();
    SetColorListeners();
}

void ColoringManagerForCar::SetListeners() {
    log::info(format("{0}: {1} vehicle parts", object().path(), _coloringMangerList.size()));
    // The core binds sizes, tools, engines, undo, redo and palettes, and selects the colour tool.
    bindToolBar();
}

void ColoringManagerForCar::SetColorListeners() {
    if (_deleteButton) _deleteButton->onClick.addListener(this, [this] { DustbinButtonClick(); });
}

void ColoringManagerForCar::bindEngineCallbacks() {
    // With no page selected the id is the empty string, and every engine gets the same one.
    const std::string id = NonTemplateSubSelectionHandlerStatics::SelectedPageIndex.value_or("");
    for (size_t i = 0; i < _coloringMangerList.size(); ++i) {
        ColoringMultipleSprites* e = _coloringMangerList[i].get();
        if (!e) continue;
        e->UniqueId = id;
        // Captured by value, so each handler keeps its own part number after the loop has moved
        // on.
        const int index = static_cast<int>(i);
        e->OnPointerDown.addListener(this, [this, index](Painter* p) { OnPartStrokeStart(index, p); });
        e->OnPointerUp.addListener(this, [this](Painter* p) { OnStrokeEnd(p); });
    }
}

// ---- Tools of their own

void ColoringManagerForCar::DisableBucketMode() {
    forEngines([](ColoringMultipleSprites& e) { e.SetIsBucketColoring(false); });
}

// Records the painter at press time, in the list of the pressed part, which need not be the
// current one. A press during a running bucket fill returns before the sound and the push, so it
// leaves no history entry.
void ColoringManagerForCar::OnPartStrokeStart(int index, Painter* painter) {
    ColoringMultipleSprites* e = part(index);
    if (!e || index >= static_cast<int>(undoLists_.size())) return;
    // One fill finishes before the next starts.
    if (e->IsBucketColoring() && e->IsBucketFilling()) return;
    strokeSounds();
    pushUndo(undoLists_[static_cast<size_t>(index)], painter);
}

// The list holds painters, not pixels: it tells which layer to step back, and the layer keeps its
// own states. After presses on layers A, B, A the first undo pops A and steps it back, the next
// does B, and the redo list then reads A, B.
void ColoringManagerForCar::OnUndoButtonClick() {
    PlayButtonClickSound();
    const int i = CurrentSpriteIndex;
    if (i < 0 || i >= static_cast<int>(undoLists_.size())) return;
    std::vector<Ref<Painter>>& list = undoLists_[static_cast<size_t>(i)];
    if (list.empty()) return;
    Ref<Painter> p = list.back();
    list.pop_back();
    // The layer's painter is gone; its entry is already popped, so this press changes no picture.
    if (!p) return;
    if (p->layer().canUndo()) p->layer().undo();
    // The entry moves across only if the layer really has a step to redo, so the redo list gains
    // no entry that would do nothing.
    if (p->layer().canRedo()) redoLists_[static_cast<size_t>(i)].push_back(p);
}

// Mirror of undo: the painter undone last comes back first, and it returns to the undo list if its
// layer can step back again.
void ColoringManagerForCar::OnRedoButtonClick() {
    PlayButtonClickSound();
    const int i = CurrentSpriteIndex;
    if (i < 0 || i >= static_cast<int>(redoLists_.size())) return;
    std::vector<Ref<Painter>>& list = redoLists_[static_cast<size_t>(i)];
    if (list.empty()) return;
    Ref<Painter> p = list.back();
    list.pop_back();
    if (!p) return;
    if (p->layer().canRedo()) p->layer().redo();
    if (p->layer().canUndo()) undoLists_[static_cast<size_t>(i)].push_back(p);
}

void ColoringManagerForCar::DustbinButtonClick() {
    PlayButtonClickSound();
    ColoringMultipleSprites* e = part(CurrentSpriteIndex);
    if (!e) return;
    const auto& children = e->object().transform().children();
    // The last child is left untouched: with five children, indices 0 to 3 are visited. Writing i
    // + 1 on the left also keeps an empty list from wrapping the unsigned size.
    for (size_t i = 0; i + 1 < children.size(); ++i) {
        Object& child = children[i]->object();
        Painter* p = child.getComponent<Painter>();
        if (!p) continue;
        log::info("PART " + child.name());
        p->layer().fill(Color::white());
    }
}

// ---- Saving

void ColoringManagerForCar::SaveTexture() {
    forEngines([](ColoringMultipleSprites& e) { e.SaveTexture(); });
}

void ColoringManagerForCar::SaveLoadedPartsHoldingSwitch() {
    // One part per frame, so the frame never copies every part's pixels at once; the hold is taken now so
    // a switch asked for right after this call waits for the last part.
    auto hold = std::make_shared<SaveHold>();
    // References rather than raw pointers, because the list is used over several frames and an
    // engine may be gone by its turn.
    std::vector<Ref<ColoringMultipleSprites>> loaded;
    forEngines([&loaded](ColoringMultipleSprites& e) {
        if (e.Loaded()) loaded.emplace_back(&e);
    });
    // The lambda captures nothing and takes its data as parameters: a coroutine copies parameters
    // into its frame, whereas captures would die with this temporary lambda at the end of the
    // statement.
    startRoutine([](ColoringManagerForCar* self, std::vector<Ref<ColoringMultipleSprites>> list,
                    std::shared_ptr<SaveHold> h) -> Routine {
        for (size_t i = 0; i < list.size(); ++i) {
            if (i > 0) co_await nextFrame();
            if (list[i]) SavePageHoldingSwitch(*self, *list[i]);
        }
        // Dropped only after the last part has been handed to its save, which takes its own turn
        // at holding the switch.
        h.reset();
    }(this, std::move(loaded), std::move(hold)));
}

// The saves must be started before SwitchScene, so that the hold already exists when the switch is
// asked for.
void ColoringManagerForCar::BackFromBlankColoring() {
    PlayButtonClickSound();
    // Every part coloured so far is kept, not only the current one.
    SaveLoadedPartsHoldingSwitch();
    if (PluginManager* pm = PluginManager::Instance())
        pm->SwitchScene(GameScenes::SubSelectionScene);
    else
        log::warning("PluginManager missing");
}

void ColoringManagerForCar::LoadTexture(SpriteRenderer* renderer, int index) {
    startRoutine(LoadTextureRoutine(Ref<SpriteRenderer>(renderer), index));
}

// Reads a part's saved picture and puts it on the renderer as a new sprite. Each failure, from a
// missing part to a file that does not decode, ends the routine with the old sprite still in
// place.
Routine ColoringManagerForCar::LoadTextureRoutine(Ref<SpriteRenderer> renderer, int index) {
    ColoringMultipleSprites* e = part(index);
    if (!e) {
        log::error(format("{0}: no vehicle part {1} to load", object().path(), index));
        co_return;
    }
    if (e->categoryFolderName.empty()) {
        log::warning(format("{0}: part {1} has no save folder; nothing to load", object().path(), index));
        co_return;
    }
    const std::optional<std::string> path =
        SaveFilePaths::absolute({e->categoryFolderName, e->fileName + ".png"});
    if (!path) co_return;
    log::info(*path);
    if (!FileSystem::fileExists(*path)) {
        log::info("Save file not found");
        co_return;
    }
    TaskHandle<PngReadResult> task = readPngFileTask(*path);
    co_await waitUntil([task] { return task.done(); });
    const PngReadResult& r = task.result();
    if (!r.ok()) {
        log::warning(format("{0}: the saved part {1} does not decode: {2}", object().path(), *path, r.error));
        co_return;
    }
    // The renderer may have been destroyed while the file was being read.
    if (!renderer) co_return;
    Picture pic = *r.picture;
    // The size is read before the picture is moved into the texture; afterwards pic no longer
    // holds it.
    const float w = static_cast<float>(pic.width()), h = static_cast<float>(pic.height());
    std::shared_ptr<Texture> tex = Texture::create(std::move(pic), e->fileName);
    renderer->sprite = Sprite::create(tex, Rect{0, 0, w, h}, {0.5f, 0.5f}, 100.f, e->fileName);
}

// ---- Parts

Routine ColoringManagerForCar::OnIndexChanged(bool prev) {
    CurrentSpriteIndex += prev ? -1 : 1;
    if (CurrentSpriteIndex <= kParts - 1) {
        if (ColoringMultipleSprites* e = part(CurrentSpriteIndex)) e->object().setActive(true);
        co_return;
    }
    log::info("Game Over");
    const float started = Time::realtimeSinceStartup();
    // The game reads the files next: every save must have ended, and at least the fixed wait passed.
    for (const Ref<ColoringMultipleSprites>& e : _coloringMangerList)
        if (e) co_await e->SaveTextureAndWaitUntilCompleted();
    // Time spent on the saves counts towards the fixed wait: if they took 0.4 s, only
    // kPlaySaveSeconds minus 0.4 is left, and if they took longer the wait is zero.
    const float left = kPlaySaveSeconds - (Time::realtimeSinceStartup() - started);
    co_await waitSeconds(left > 0 ? left : 0.f);
}

// Shared worker for the look changes, where each argument can mean "leave as is": a null tint, an
// empty layer, or -1 for paintable and colliders. For those two, 0 switches off and 1 switches on.
void ColoringManagerForCar::setPartLook(int index, const Color* tint, int paintable, int colliders,
                                        const std::string& layer, bool lineLayerToo) {
    ColoringMultipleSprites* e = part(index);
    if (!e) return;
    for (int r = 0; r < e->regionCount(); ++r) {
        Object* o = e->regionObject(r);
        if (!o) continue;
        if (auto* sr = o->getComponent<SpriteRenderer>()) {
            if (tint) sr->color = *tint;
            if (!layer.empty()) sr->sortingLayerName = layer;
        }
        if (paintable >= 0)
            if (Painter* p = e->painter(r)) p->setEnabled(paintable != 0);
        if (colliders >= 0)
            if (auto* c = o->getComponent<Collider2D>()) c->setEnabled(colliders != 0);
    }
    // The line art lies outside the region loop and takes only the sorting layer, never the tint.
    if (lineLayerToo && !layer.empty() && e->BorderObject)
        if (auto* sr = e->BorderObject->getComponent<SpriteRenderer>()) sr->sortingLayerName = layer;
}

// Greys and locks the current part. With prev set and index 3, part 2 first turns white and
// paintable on "Character" with its colliders untouched, then part 3 turns grey on "Midground"
// with painting and colliders off.
void ColoringManagerForCar::ChangeColorOfSpriteParts(bool prev) {
    const Color white = Color::white();
    if (prev) {
        log::info(format("PREV {0}", CurrentSpriteIndex - 1));
        setPartLook(CurrentSpriteIndex - 1, &white, 1, -1, "Character", false);
    }
    setPartLook(CurrentSpriteIndex, &kGrey, 0, 0, "Midground", false);
}

// Reopens the current part for painting; the empty layer name keeps its sorting layer.
void ColoringManagerForCar::ChangeColorOfSpritePartsToWhite() {
    const Color white = Color::white();
    setPartLook(CurrentSpriteIndex, &white, 1, 1, "", false);
}

void ColoringManagerForCar::ChangeToSelectedSpriteLayer(const std::string& name) {
    log::info(format("CHANGE INDEX {0} {1}", CurrentSpriteIndex, name));
    setPartLook(CurrentSpriteIndex, nullptr, -1, -1, name, true);
}

// Shows the whole vehicle in its own colours with painting and colliders off on every part, line
// art included in the layer move.
void ColoringManagerForCar::ChangeAllToSelectedSpriteLayer(const std::string& name) {
    const Color white = Color::white();
    for (int i = 0; i < static_cast<int>(_coloringMangerList.size()); ++i)
        setPartLook(i, &white, 0, 0, name, true);
}

// Fields and operations are registered under these strings, so renaming a C++ member does not
// change the name it is looked up by. The two layer operations go through opFn to unpack their
// string argument.
ENGINE_COMPONENT(ColoringManagerForCar, "OrvoBase.Core.GameTemplates.Coloring.ColoringManagerForCar") {
    t.base<PageToolBar>();
    t.field("_coloringMangerList", &ColoringManagerForCar::_coloringMangerList);
    t.field("CurrentSpriteIndex", &ColoringManagerForCar::CurrentSpriteIndex);
    t.field("_deleteButton", &ColoringManagerForCar::_deleteButton);
    t.op("DisableBucketMode", &ColoringManagerForCar::DisableBucketMode);
    t.op("SaveTexture", &ColoringManagerForCar::SaveTexture);
    t.op("ChangeColorOfSpritePartsToWhite", &ColoringManagerForCar::ChangeColorOfSpritePartsToWhite);
    t.opFn("ChangeToSelectedSpriteLayer", ArgKind::String,
           [](ColoringManagerForCar& c, const OpArg& a) { c.ChangeToSelectedSpriteLayer(a.s); });
    t.opFn("ChangeAllToSelectedSpriteLayer", ArgKind::String,
           [](ColoringManagerForCar& c, const OpArg& a) { c.ChangeAllToSelectedSpriteLayer(a.s); });
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
