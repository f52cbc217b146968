/*
 * Shows coloured thumbnails on a sticker page and passes a chosen sticker to the colouring scene.
 * At start the images are matched with thumbnail files by page and index. EditSticker later checks
 * the index, stores the choice in static members, which outlive the scene's objects, and then asks
 * the plugin manager to switch scenes.
 */
#include "modes/number_sticker/StickerManager.hpp"

#include "coloring/screens/PictureCapture.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/platform/Paths.hpp"
#include "engine/ui/Image.hpp"
#include "foundation/HandOver.hpp"
#include "foundation/PluginManager.hpp"

using namespace engine;

// Without a chosen page the name uses page 0, so index 3 gives "0_3". The folder and ".png" are
// not part of it.
std::string StickerManager::thumbnailName(int index) {
    return NonTemplateSubSelectionHandlerStatics::SelectedPageIndex.value_or("0") + "_" +
           std::to_string(index);
}

void StickerManager::start() {
    // A coloured sticker shows as its thumbnail; the others keep their own picture.
    for (size_t i = 0; i < stickerImages.size(); ++i) {
        Image* img = stickerImages[i].get();
        // An unset entry is skipped but still uses up its index, so later images keep their own
        // thumbnails.
        if (!img) continue;
        const std::string name = thumbnailName(static_cast<int>(i));
        if (!FileSystem::fileExists(std::string(kThumbnailFolder) + "/" + name + ".png")) continue;
        using OrvoBase::Core::GameTemplates::Coloring::PaintableScreenshot;
        if (auto sprite = PaintableScreenshot::Load(kThumbnailFolder, name, PaintableScreenshot::kSize))
            img->setSprite(sprite);
    }
}

void StickerManager::EditSticker(int index) {
    const StickerDatabase* db = stickerDatabase.get();
    // Checked before the static members are written, so a refused index leaves the earlier choice
    // untouched.
    if (!db || index < 0 || index >= static_cast<int>(db->stickerSprites.size())) {
        log::error(format("{0}: no sticker {1} in the book's data", object().path(), index));
        return;
    }
    selectedStickerIndex = index;
    selectedStickerSprite = db->stickerSprites[static_cast<size_t>(index)].asset;
    // A border is optional: a shorter list or an empty entry gives null, which also clears the
    // border of the sticker chosen before.
    selectedBorderSprite =
        static_cast<size_t>(index) < db->borderSprites.size() && db->borderSprites[static_cast<size_t>(index)]
            ? db->borderSprites[static_cast<size_t>(index)]->texture()
            : nullptr;
    // The choice has to be complete before the switch is requested. Without a plugin manager it
    // stays stored, but no scene opens.
    if (PluginManager* pm = PluginManager::Instance())
        pm->SwitchScene(GameScenes::StickerColoringScene);
    else
        log::warning("PluginManager missing");
}

ENGINE_RECORD(StickerDatabase, "StickerDatabase") {
    t.field("stickerSprites", &StickerDatabase::stickerSprites);
    t.field("borderSprites", &StickerDatabase::borderSprites);
}

ENGINE_COMPONENT(StickerManager, "StickerManager") {
    t.field("stickerDatabase", &StickerManager::stickerDatabase);
    t.field("stickerImages", &StickerManager::stickerImages);
    t.op("EditSticker", &StickerManager::EditSticker);
}
