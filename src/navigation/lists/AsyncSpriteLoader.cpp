/*
 * Gives three picture loaders, one per colouring list, the parts in which they differ: the
 * category behind a tab, the file of a saved picture, the object of a slot, the first tab button
 * and what happens when a tab is done. Tab indexes follow the order of Categories() in the
 * matching list handler, so the two must stay in step. The first two loaders report the finished
 * category to their list. The third stores the finished pictures per tab instead, and replayCached
 * shows them again when that tab is asked for.
 */
#include "navigation/lists/AsyncSpriteLoader.hpp"

#include "coloring/SaveFilePaths.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/Paths.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "navigation/lists/ColoringPagesSubselectionHandler.hpp"
#include "navigation/lists/NornalCPSubselectionHandler.hpp"

using namespace engine;
using OrvoBase::Core::GameTemplates::Coloring::SaveFilePaths;

namespace {

// Gives null for an index outside the list as well as for an entry that is unset, so callers need
// a single test.
Object* objectAt(const std::vector<Ref<Object>>& list, int i) {
    if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(i)].get();
}

// Works for each list type that has tabButtons. The result is null when the list is not found, has
// no tabs or has an unset first entry.
template <class List>
Object* firstTabOf() {
    auto* list = World::get().findFirst<List>(true);
    if (!list || list->tabButtons.empty() || !list->tabButtons[0]) return nullptr;
    return &list->tabButtons[0]->object();
}

// A coloured page: SaveFiles/<set>\<category>/<category>_<n>.png, the backslash part of the folder name.
std::optional<std::string> pagePath(const std::string& set, const std::string& category, int n) {
    // With set "ColoringPagesNormal", category "Cats" and n = 3 the two parts are the folder
    // "ColoringPagesNormal\Cats" and the file "Cats_3.png". The backslash must stay, or pages
    // already stored under that name are no longer found.
    return SaveFilePaths::absolute({set + "\\" + category, category + "_" + std::to_string(n) + ".png"});
}

}  // namespace

// ---------------------------------------------------------------- characters

void AsyncSpriteLoader::onDestroy() {
    // Loads are stopped before the base class takes the component down, so that none goes on for a
    // loader that is being destroyed. The base call is needed because this method replaces it.
    stopLoads();
    SingletonComponent::onDestroy();
}

// An index outside the category list gives an empty name instead of reading past its end.
std::string AsyncSpriteLoader::categoryOf(int tabIndex) {
    const auto& c = ColoringPagesSubselectionHandler::Categories();
    if (tabIndex < 0 || tabIndex >= static_cast<int>(c.size())) return {};
    return c[static_cast<size_t>(tabIndex)];
}

// Category "Cats" and n = 3 give Thumbnails/Cats/Cats_3.png below the data folder. Without a data
// folder there is no path at all, as the text would otherwise start at the root of the file
// system.
std::optional<std::string> AsyncSpriteLoader::savedPath(const std::string& category, int n) {
    const std::string& root = Paths::persistentDataPath();
    if (root.empty()) return std::nullopt;
    return root + "/Thumbnails/" + category + "/" + category + "_" + std::to_string(n) + ".png";
}

Object* AsyncSpriteLoader::slotObject(int i) { return objectAt(ColoringPagesButtonImages, i); }

// The category is a field of the list object here, so the list has to be found first; if there is
// none, nothing is recorded.
void AsyncSpriteLoader::tabDone(int, const std::string& category, std::vector<SlotPicture>&) {
    if (auto* list = World::get().findFirst<ColoringPagesSubselectionHandler>(true))
        list->selectedCategory = category;
}

Object* AsyncSpriteLoader::firstTabButton() { return firstTabOf<ColoringPagesSubselectionHandler>(); }

// ---------------------------------------------------------------- normal pages

void NormalCPAsyncSpriteLoader::onDestroy() {
    stopLoads();
    SingletonComponent::onDestroy();
}

std::string NormalCPAsyncSpriteLoader::categoryOf(int tabIndex) {
    const auto& c = NornalCPSubselectionHandler::Categories();
    if (tabIndex < 0 || tabIndex >= static_cast<int>(c.size())) return {};
    return c[static_cast<size_t>(tabIndex)];
}

std::optional<std::string> NormalCPAsyncSpriteLoader::savedPath(const std::string& category, int n) {
    return pagePath("ColoringPagesNormal", category, n);
}

Object* NormalCPAsyncSpriteLoader::slotObject(int i) { return objectAt(ColoringPagesButtonImages, i); }

// This list keeps its category in a static field, so it is recorded whether or not a list object
// exists.
void NormalCPAsyncSpriteLoader::tabDone(int, const std::string& category, std::vector<SlotPicture>&) {
    NornalCPSubselectionHandler::selectedCategory = category;
}

Object* NormalCPAsyncSpriteLoader::firstTabButton() { return firstTabOf<NornalCPSubselectionHandler>(); }

// ---------------------------------------------------------------- second page set

void NormalCPStarloAsyncSpriteLoader::onDestroy() {
    stopLoads();
    SingletonComponent::onDestroy();
}

// A tab without an atlas counts as having 0 pictures.
int NormalCPStarloAsyncSpriteLoader::GetAvailableSpriteCount(int tabIndex) const {
    const SpriteAtlas* a = atlasOf(tabIndex);
    return a ? a->spriteCount() : 0;
}

std::string NormalCPStarloAsyncSpriteLoader::categoryOf(int tabIndex) {
    const auto& c = NornalCPStarloSubselectionHandler::Categories();
    if (tabIndex < 0 || tabIndex >= static_cast<int>(c.size())) return {};
    return c[static_cast<size_t>(tabIndex)];
}

std::optional<std::string> NormalCPStarloAsyncSpriteLoader::savedPath(const std::string& category, int n) {
    return pagePath("ColoringPagesNormalStarlo", category, n);
}

// The slots of this loader are images and not objects, so objectAt does not fit and the image's
// own object is returned.
Object* NormalCPStarloAsyncSpriteLoader::slotObject(int i) {
    if (i < 0 || i >= static_cast<int>(ColoringPagesButtonImages.size())) return nullptr;
    Image* img = ColoringPagesButtonImages[static_cast<size_t>(i)].get();
    return img ? &img->object() : nullptr;
}

// Shows the stored pictures of a tab and returns true, or returns false without touching a slot
// when tabDone has not stored that tab yet.
bool NormalCPStarloAsyncSpriteLoader::replayCached(int tabIndex) {
    auto it = categorySpriteCache.find(tabIndex);
    log::info(format("LoadSpritesByCategoryAsync triggered for tabIndex={0}, cached? {1}", tabIndex,
                     it != categorySpriteCache.end() ? "True" : "False"));
    if (it == categorySpriteCache.end()) return false;
    const std::string category = categoryOf(tabIndex);
    SpriteAtlas* atlas = atlasOf(tabIndex);
    // The shorter of the two lists sets the limit: 12 stored pictures and 10 slots show 10, and
    // slots beyond the stored pictures are left as they are.
    const size_t n = std::min(it->second.size(), ColoringPagesButtonImages.size());
    for (size_t k = 0; k < n; ++k) {
        Object* slot = slotObject(static_cast<int>(k));
        if (!slot) continue;
        // A copy, so a picture filled in from the atlas below is not written back to the cache.
        SlotPicture p = it->second[k];
        if (!p.sprite && atlas) {
            // Sprite names count from 1 while slots count from 0: slot 0 of "Cats" takes "Cats_1".
            // A skipped slot still uses up its number, which keeps names and slots aligned.
            p.sprite = atlas->getSprite(format("{0}_{1}", category, k + 1));
            p.saved = false;
        }
        show(*slot, p);
    }
    log::info(format("Using cached sprites for tabIndex={0}", tabIndex));
    return true;
}

void NormalCPStarloAsyncSpriteLoader::tabDone(int tabIndex, const std::string&,
                                              std::vector<SlotPicture>& pictures) {
    // Copies the pictures and replaces what was stored for this tab before, so a later replay
    // shows the state of the last finished load.
    categorySpriteCache[tabIndex] = pictures;
}

Object* NormalCPStarloAsyncSpriteLoader::firstTabButton() {
    return firstTabOf<NornalCPStarloSubselectionHandler>();
}

// ---------------------------------------------------------------- registration

ENGINE_COMPONENT(AsyncSpriteLoader, "AsyncSpriteLoader") {
    using T = AsyncSpriteLoader;
    t.field<std::vector<AssetRef<SpriteAtlas>>>("spriteAtlasArray", &T::spriteAtlasArray);
    t.field("ColoringPagesButtonImages", &T::ColoringPagesButtonImages);
    t.field<Ref<Object>>("scrollViewContent", &T::scrollViewContent);
    t.field("poolSize", &T::poolSize);
}

ENGINE_COMPONENT(NormalCPAsyncSpriteLoader, "NormalCPAsyncSpriteLoader") {
    using T = NormalCPAsyncSpriteLoader;
    t.field<std::vector<AssetRef<SpriteAtlas>>>("spriteAtlasArray", &T::spriteAtlasArray);
    t.field("ColoringPagesButtonImages", &T::ColoringPagesButtonImages);
    t.field<Ref<Object>>("scrollViewContent", &T::scrollViewContent);
    t.field("poolSize", &T::poolSize);
}

// Unlike the two loaders above, this one registers no poolSize, so the value cannot be set through
// a field of that name.
ENGINE_COMPONENT(NormalCPStarloAsyncSpriteLoader, "NormalCPStarloAsyncSpriteLoader") {
    using T = NormalCPStarloAsyncSpriteLoader;
    t.field<std::vector<AssetRef<SpriteAtlas>>>("spriteAtlasArray", &T::spriteAtlasArray);
    t.field("ColoringPagesButtonImages", &T::ColoringPagesButtonImages);
    t.field<Ref<Object>>("scrollViewContent", &T::scrollViewContent);
}
