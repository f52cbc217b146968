/*
 * Prepares a colouring engine for one chosen sticker and saves the result when the player goes
 * back. start() launches SetUp, which checks the static hand-over values, fills and initialises
 * the engine, waits, and then binds the buttons. The outcome of the check stays in valid_, which
 * also decides whether BackFromBlankColoring saves anything. name_ is built once in SetUp and
 * reused for the page file and its thumbnail, so the two stay matched.
 */
#include "coloring/screens/StickerColoringManager.hpp"

#include <memory>

#include "coloring/ColoringMultipleSprites.hpp"
#include "coloring/screens/PageGalleryCapture.hpp"
#include "coloring/screens/PictureCapture.hpp"
#include "coloring/screens/SaveHold.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Button.hpp"
#include "foundation/HandOver.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/ServiceHandlers.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

using namespace engine;

// Static because the constructor passes the result to PageToolBar before this object's own members
// exist.
ToolBarSettings StickerColoringManager::Settings() {
    ToolBarSettings s;
    s.sizes[0] = 0.2f, s.sizes[1] = 0.2f, s.sizes[2] = 0.6f;
    s.otherSize = 0.2f;
    s.chosenTint = Color::white();
    s.otherTint = Color(0, 0, 0, 0.5f);
    s.stampPerTool = false;
    s.engineSpray = false;
    s.hasEraser = false;
    s.soundPerTool = false;
    s.paletteSlide = true;
    s.selfContained = true;
    s.bucketStrokeSound = CommonSound::ExtraButtonClick1;
    s.itemPickSound = false;
    s.initColorAlwaysClicks = true;
    return s;
}

void StickerColoringManager::start() { startRoutine(SetUp()); }

// Checks each item without stopping at the first gap, so one run logs everything that is missing.
// Sticker index 0 is valid; a negative one means nothing was chosen.
bool StickerColoringManager::readHandOver() {
    bool ok = true;
    auto missing = [&](const char* field) {
        log::error(format("{0}: the sticker hand-over has no {1}; the sticker is not set up", object().path(),
                          field));
        ok = false;
    };
    if (!StickerManager::selectedStickerSprite) missing("selectedStickerSprite");
    if (!StickerManager::selectedBorderSprite) missing("selectedBorderSprite");
    if (StickerManager::selectedStickerIndex < 0) missing("selectedStickerIndex");
    if (!NonTemplateSubSelectionHandlerStatics::SelectedPageIndex) missing("SelectedPageIndex");
    if (!_coloringManger) missing("colouring engine");
    return ok;
}

// A sticker packed in an atlas is copied out by its rect, so the engine's page is the sticker alone.
static std::shared_ptr<Sprite> standalone(const std::shared_ptr<Sprite>& s) {
    if (!s || !s->texture()) return s;
    const Rect r = s->rect();
    const auto& tex = s->texture();
    // A sprite that already covers its whole texture is used as it is, which avoids a pixel copy.
    if (r.x == 0 && r.y == 0 && static_cast<int>(r.width) == tex->width() &&
        static_cast<int>(r.height) == tex->height())
        return s;
    // A 256 x 256 sprite at (512, 0) of a larger sheet becomes a 256 x 256 texture whose rect
    // starts at (0, 0). The pixels per unit are carried over, so its size in the world does not
    // change.
    Picture pic = tex->pixels().subPicture(RectInt{static_cast<int>(r.x), static_cast<int>(r.y),
                                                   static_cast<int>(r.width), static_cast<int>(r.height)});
    auto copy = Texture::create(std::move(pic), s->name());
    return Sprite::create(copy, Rect{0, 0, r.width, r.height}, {0.5f, 0.5f}, s->pixelsPerUnit(), s->name());
}

Routine StickerColoringManager::SetUp() {
    valid_ = readHandOver();
    if (valid_) {
        // The page index may be dereferenced only because readHandOver has found it set. Page "3"
        // with sticker 7 gives the name "3_7".
        const std::string page = *NonTemplateSubSelectionHandlerStatics::SelectedPageIndex;
        name_ = page + "_" + std::to_string(StickerManager::selectedStickerIndex);
        ColoringMultipleSprites& e = *_coloringManger;
        e.categoryFolderName = kFolder;
        e.fileName = name_;
        e.UniqueId = page;
        std::shared_ptr<Sprite> sprite = standalone(StickerManager::selectedStickerSprite);
        log::info("SPRITE NAME ####" + sprite->name());
        // Only the region layers and the line layer show.
        if (auto* sr = e.object().getComponent<SpriteRenderer>()) {
            sr->sprite = AssetRef<Sprite>(sprite);
            sr->setEnabled(false);
        }
        e.BorderTexture = AssetRef<Texture>(StickerManager::selectedBorderSprite);
        // The names, sprite and border have to be in place before this call, which starts the
        // engine from them.
        e.Initialize();
        e.CurrentBrushData.PatternScale = {1, 1};
    }
    // The wait and the binding below also happen after a failed hand-over, so the player still
    // gets a working tool bar.
    co_await waitSeconds(kBindDelay);
    if (_screenshotButton) {
        // The click can come long after this routine has ended, so the handle is tested again
        // inside the listener.
        Ref<StickerColoringManager> self(this);
        _screenshotButton->onClick.addListener(this, [self] {
            if (!self) return;
            // A capture component on this object is preferred; the world is searched only when
            // there is none and an engine is set.
            auto* cap = self->object().getComponent<PageGalleryCapture>();
            if (!cap && self->_coloringManger) cap = World::get().findFirst<PageGalleryCapture>();
            if (cap)
                cap->SaveTextureCamera();
            else
                log::warning("StickerColoringManager: no gallery capture for the camera button");
        });
    }
    bindToolBar();
    bound_ = true;
}

void StickerColoringManager::BackFromBlankColoring() {
    PlayButtonClickSound();
    // Without a valid hand-over name_ is empty, so nothing is saved and only the scene switch
    // follows.
    if (valid_ && _coloringManger) {
        SavePageHoldingSwitch(*this, *_coloringManger);
        // The book reads the thumbnail right after the switch: hold it until written.
        auto hold = std::make_shared<SaveHold>();
        TaskHandle<PngWriteResult> task =
            PaintableScreenshot::Save(kThumbnailFolder, name_, Color(0, 0, 0, 0));
        // The task and the hold are parameters and not captures: a coroutine copies its parameters
        // into its own frame, while the captures of this temporary lambda would be gone after the
        // statement.
        startRoutine([](TaskHandle<PngWriteResult> t, std::shared_ptr<SaveHold> h) -> Routine {
            // An invalid task ends the wait too, so a save that did not start can't keep the hold.
            co_await waitUntil([t] { return !t.valid() || t.done(); });
            // The local hold goes when BackFromBlankColoring returns, so this routine carries the
            // last reference made here.
            h.reset();
        }(task, hold));
    }
    if (PluginManager* pm = PluginManager::Instance()) {
        // The advert is requested from the switch's callback and the handler is looked up at that
        // moment, so no pointer is kept across the scene change.
        pm->SwitchScene(GameScenes::StickerSelectionScene, [] {
            if (auto* ads = World::get().findFirst<IAdsHandler>(true))
                ads->ShowInterstitialAd();
            else
                log::warning("AdsHandler missing");
        });
    } else {
        log::warning("PluginManager missing");
    }
}

ENGINE_COMPONENT(StickerColoringManager, "OrvoBase.Core.GameTemplates.Coloring.StickerColoringManager") {
    t.base<PageToolBar>();
    t.field("stickerDatabase", &StickerColoringManager::stickerDatabase);
    t.field("stickerParent", &StickerColoringManager::stickerParent);
    // The lambda picks the version without arguments, which passes false on to the tool bar's
    // InitColor.
    t.opFn("InitColor", ArgKind::None, [](StickerColoringManager& c, const OpArg&) { c.InitColor(); });
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
