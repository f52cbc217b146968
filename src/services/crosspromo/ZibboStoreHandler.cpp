/*
 * Builds the store page from the cached list and switches it between open and closed. start sets
 * up protocol_ and runs its version check; LoadStore waits for _canLoadZibboStore and then calls
 * LoadZibboStore, which parses the list and creates one tile per usable entry. A canvas must be
 * given through SetStoreCanvas before that build, as tiles go into its content. ShowZibboStore and
 * HideZibboStore swap the button listeners and the back key callback between them, so each undoes
 * the other's wiring.
 */
#include "services/crosspromo/ZibboStoreHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/platform/Preferences.hpp"
#include "engine/scene/Instantiate.hpp"
#include "foundation/StorageManager.hpp"
#include "foundation/SystemBackHandler.hpp"
#include "services/crosspromo/CachedSprite.hpp"
#include "services/crosspromo/PromoLinks.hpp"
#include "services/crosspromo/PromoNames.hpp"
#include "services/crosspromo/ZibboStoreItem.hpp"

using Library::Extensions::StorageManager;
using namespace engine;

namespace Plovik::Modules::ZibboStore::NEW {

// protocol_ is given members of this object, and it is declared after them, so they are already
// constructed here. Keep that order in the class.
ZibboStoreHandler::ZibboStoreHandler()
    : protocol_({crosspromo::ListKind::Store, VersionPath, JsonPath, ZibboStoreDir,
                 "ZibboStore_%20Cooking_Andriod.json", ZibboStoreVersionPref},
                *this, _canLoadZibboStore, _latestVersion, _jsonLocalPath) {}

void ZibboStoreHandler::start() {
    protocol_.setUp();
    // Test mode skips the version check, so the flag is set by hand; otherwise LoadZibboStore
    // would return at once and waits begun by LoadStore would not end. With no canvas set yet,
    // this call builds nothing, and a later LoadStore does the work.
    if (useTestJson) {
        _canLoadZibboStore = true;
        LoadZibboStore();
        return;
    }
    startRoutine(protocol_.CheckVersion());
}

std::string ZibboStoreHandler::GetCurrentVersion() {
    return Preferences::getString(ZibboStoreVersionPref, "");
}

std::string ZibboStoreHandler::GetFileName(const std::string& link) { return crosspromo::fileNameOf(link); }

std::shared_ptr<Sprite> ZibboStoreHandler::LoadSprite(const std::string& path, int, int) {
    // Decoding gives the picture its stored size, whatever the tile's cell size.
    return crosspromo::loadCachedSprite(path);
}

// Accepts null, which leaves the same state as RemoveStoreCanvas.
void ZibboStoreHandler::SetStoreCanvas(ZibboStoreCanvas* canvas) {
    _storeCanvas = canvas;
    showStoreButtonGO = canvas ? canvas->showButton.get() : nullptr;
    hideStoreButtonGO = canvas ? canvas->hideButton.get() : nullptr;
    if (Button* b = showStoreButtonGO.get()) {
        // Clearing first keeps a canvas that is set twice from opening the page twice on one tap.
        b->onClick.removeAllListeners();
        b->onClick.addListener([this] { ShowZibboStore(); });
    }
    _isStoreCanvasSet = canvas != nullptr;
}

// Drops the references only. Tiles already built stay under their content, and a build that runs
// later finds no content and stops with a warning.
void ZibboStoreHandler::RemoveStoreCanvas() {
    _storeCanvas.reset();
    showStoreButtonGO.reset();
    hideStoreButtonGO.reset();
    _isStoreCanvasSet = false;
}

namespace {
// LoadZibboStore gives up at once when the flag is false, so a request made before the list is
// ready has to wait here instead.
Routine waitForStore(ZibboStoreHandler* self) {
    co_await waitUntil([self] { return self->_canLoadZibboStore; });
    self->LoadZibboStore();
}
}  // namespace

void ZibboStoreHandler::LoadStore() {
    // Stops the wait of an earlier call, so repeated calls don't each build the page.
    stopRoutine(_storeLoadingRoutine);
    _storeLoadingRoutine = startRoutine(waitForStore(this));
}

void ZibboStoreHandler::ClearContent() {
    ZibboStoreCanvas* c = _storeCanvas.get();
    RectTransform* content = c ? c->content.get() : nullptr;
    if (!content) return;
    // Runs from the last child down because setParent(nullptr) takes the child out of the list.
    // Going up from 0, the old child 1 would move to index 0 and be passed over.
    for (int i = content->childCount(); i-- > 0;)
        if (Transform* child = content->child(i)) {
            // Deferred destruction: take it out of the layout now so the rebuilt page is counted alone.
            child->object().setActive(false);
            child->setParent(nullptr);
            engine::destroy(&child->object());
        }
}

void ZibboStoreHandler::DestroyStore() {
    // Stopped before the clearing, so a pending load can't fill the page again afterwards.
    stopRoutine(_storeLoadingRoutine);
    ClearContent();
}

void ZibboStoreHandler::LoadZibboStore() {
    if (!_canLoadZibboStore) return;
    log::info("Loading Zibbo Store");
    std::string text;
    if (useTestJson)
        text = testJson ? testJson->text : "";
    else
        text = StorageManager::ReadNow(_jsonLocalPath, "");
    std::string error;
    auto list = crosspromo::parseZibboStoreData(text, error);
    // A valid list without data leaves error empty, and the warning then ends without a reason.
    // Returning before ClearContent keeps the page built earlier in place.
    if (!list || list->data.empty()) {
        log::warning("ZibboStore: no valid store list" + (error.empty() ? std::string() : ": " + error));
        return;
    }
    log::info("Zibbo Store json parsed successfully");
    ZibboStoreCanvas* c = _storeCanvas.get();
    RectTransform* content = c ? c->content.get() : nullptr;
    if (!content) {
        log::warning("ZibboStore: no store canvas with a content is set; the page is not built");
        return;
    }
    ClearContent();
    log::info("content.childCount: " + std::to_string(content->childCount()));
    // Counts the build as soon as the old tiles are gone, even if every entry below is skipped.
    ++builds_;
    for (size_t i = 0; i < list->data.size(); ++i) {
        const ZibboStoreItemSerializable& item = list->data[i];
        log::info("zibboStoreDataItem: " + item.title);
        log::info(format("blockDimension: {0}", format("({0}, {1})", item.blockWidth, item.blockHeight)));
        // Stays null for a size without a template, such as 3x1. The test below also dereferences
        // it, to catch a template that was not assigned.
        const AssetRef<TemplateData>* t = nullptr;
        if (item.blockWidth == 1 && item.blockHeight == 1) t = &_1x1Template;
        if (item.blockWidth == 1 && item.blockHeight == 2) t = &_1x2Template;
        if (item.blockWidth == 2 && item.blockHeight == 1) t = &_2x1Template;
        if (item.blockWidth == 2 && item.blockHeight == 2) t = &_2x2Template;
        if (!t || !*t) {
            log::warning(format("ZibboStore: data[{0}] of size {1}x{2} has no tile template and is skipped",
                                i, item.blockWidth, item.blockHeight));
            continue;
        }
        log::info(t->reference);
        Ref<Object> tile = instantiate(t->reference, static_cast<Transform*>(content));
        if (!tile) {
            log::warning(
                format("ZibboStore: data[{0}]: the tile template {1} could not be built", i, t->reference));
            continue;
        }
        if (auto* z = tile->getComponent<ZibboStoreItem>()) {
            const std::string name = GetFileName(item.imageURL);
            // The name comes from the list and goes into a path, so it is checked first. With
            // version "1.2" and name "a.png" the path is "ZibboStore/1.2/a.png". An imageURL
            // ending in "/" gives an empty name and so a null picture, but the tile still gets its
            // link and badges.
            z->SetImage(crosspromo::isSafeFileName(name)
                            ? LoadSprite(std::string(ZibboStoreDir) + "/" + _latestVersion + "/" + name,
                                         item.blockWidth, item.blockHeight)
                            : nullptr);
            z->SetAppLink(item.appLink);
            z->ApplyTags(item.tags);
        }
        log::info(tile->name());
    }
    // Reached only after a build, so the early returns above leave the show button as it was.
    if (Button* b = showStoreButtonGO.get()) b->object().setActive(true);
}

void ZibboStoreHandler::ShowZibboStore() {
    ZibboStoreCanvas* c = _storeCanvas.get();
    if (!_isStoreCanvasSet || !c) return;
    if (Object* o = c->canvas.get()) o->setActive(true);
    crosspromo::logPromoEvent("zibbo_store", {{"open_count", "count"}});
    // The show button has no run-time listener while the page is open; HideZibboStore gives it
    // back.
    if (Button* b = showStoreButtonGO.get()) b->onClick.removeAllListeners();
    if (Button* b = hideStoreButtonGO.get()) {
        b->onClick.removeAllListeners();
        b->onClick.addListener([this] { HideZibboStore(); });
    }
    if (SystemBackHandler* back = SystemBackHandler::Instance()) {
        // A handle of 0 means no callback is registered. Removing the old one first keeps a second
        // opening without a close from answering one back press twice.
        if (backHandle_) back->OnZibboStoreBackPress.remove(backHandle_);
        backHandle_ = back->OnZibboStoreBackPress.add([this] { OnBackPress(); });
        back->SetCurrentPage(SystemBackHandler::Page::ZibboStore);
    }
}

void ZibboStoreHandler::OnBackPress() {
    // The close button's tap, with the listeners scene data bound to it (they hide the canvas).
    if (Button* b = hideStoreButtonGO.get()) b->onClick.invoke();
}

// Restores the show button's listener and the back key state but doesn't deactivate the canvas;
// that is left to the close button's scene-bound listeners. OnBackPress therefore invokes the
// button instead of calling this method.
void ZibboStoreHandler::HideZibboStore() {
    if (!_isStoreCanvasSet || !_storeCanvas) return;
    if (Button* b = hideStoreButtonGO.get()) b->onClick.removeAllListeners();
    if (Button* b = showStoreButtonGO.get()) {
        b->onClick.removeAllListeners();
        b->onClick.addListener([this] { ShowZibboStore(); });
    }
    if (SystemBackHandler* back = SystemBackHandler::Instance()) {
        if (backHandle_) back->OnZibboStoreBackPress.remove(backHandle_);
        backHandle_ = 0;
        back->SetCurrentPage(SystemBackHandler::Page::None);
    }
}

void ZibboStoreSerializer::Deserialize(const std::string& json) {
    std::string error;
    auto list = crosspromo::parseZibboStoreData(json, error);
    if (!list) {
        log::error("ZibboStoreData parsing failed: " + error);
        return;
    }
    if (!list->data.empty()) log::info(list->data.front().ToString());
}

}  // namespace Plovik::Modules::ZibboStore::NEW

using namespace Plovik::Modules::ZibboStore::NEW;
ENGINE_COMPONENT(ZibboStoreCanvas, "Plovik.Modules.ZibboStore.NEW.ZibboStoreCanvas") {
    t.field("showButton", &ZibboStoreCanvas::showButton);
    t.field("hideButton", &ZibboStoreCanvas::hideButton);
    t.field("canvas", &ZibboStoreCanvas::canvas);
    t.field("content", &ZibboStoreCanvas::content);
}
ENGINE_COMPONENT(ZibboStoreHandler, "Plovik.Modules.ZibboStore.NEW.ZibboStoreHandler") {
    t.field("_1x1Template", &ZibboStoreHandler::_1x1Template);
    t.field("_2x2Template", &ZibboStoreHandler::_2x2Template);
    t.field("_1x2Template", &ZibboStoreHandler::_1x2Template);
    t.field("_2x1Template", &ZibboStoreHandler::_2x1Template);
    t.field("useTestJson", &ZibboStoreHandler::useTestJson);
    t.field("testJson", &ZibboStoreHandler::testJson);
    t.opFn("SetStoreCanvas", ArgKind::Object, [](ZibboStoreHandler& h, const OpArg& a) {
        // An operation without an object passes null and so clears the canvas.
        h.SetStoreCanvas(a.object ? a.object->getComponent<ZibboStoreCanvas>() : nullptr);
    });
    t.op("RemoveStoreCanvas", &ZibboStoreHandler::RemoveStoreCanvas);
    t.op("LoadStore", &ZibboStoreHandler::LoadStore);
    t.op("DestroyStore", &ZibboStoreHandler::DestroyStore);
    t.op("ShowZibboStore", &ZibboStoreHandler::ShowZibboStore);
    t.op("HideZibboStore", &ZibboStoreHandler::HideZibboStore);
}
ENGINE_COMPONENT(ZibboStoreSerializer, "Plovik.Modules.ZibboStore.NEW.ZibboStoreSerializer") {
    t.field("content", &ZibboStoreSerializer::content);
}
