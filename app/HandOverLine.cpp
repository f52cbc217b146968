/*
 * Applies one object of a script line to static fields that other screens read. It goes over the
 * object twice: the first pass checks keys and kinds of value, the second writes, so a refused
 * line changes no field. Sprite fields arrive as catalogue addresses and are loaded at once during
 * the second pass.
 */
#include "HandOverLine.hpp"

#include <climits>
#include <cstdint>

#include "engine/assets/Catalog.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/Sprite.hpp"
#include "foundation/HandOver.hpp"
#include "modes/number_sticker/StickerManager.hpp"

bool applyHandOverLine(const nlohmann::json& fields, std::string& why) {
    if (!fields.is_object()) {
        why = "handOver needs an object";
        return false;
    }
    // Null is accepted besides text for the page index and the two sprites, where it clears the
    // field; the other text keys need a real string.
    auto isText = [](const nlohmann::json& v) { return v.is_string(); };
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const std::string& k = it.key();
        const nlohmann::json& v = it.value();
        bool ok = true;
        // Numbers must be whole and fit an int. Unsigned values are tested apart because reading
        // them as int64_t could wrap: 18446744073709551615 would turn into -1 and pass. A value
        // written as 2.0 is refused, since it is stored as a float.
        if (k == "SelectedPageIndex")
            ok = isText(v) || v.is_null();
        else if (k == "selectedCategory" || k == "gamePrefabName" || k == "categoryName")
            ok = isText(v);
        else if (k == "selectedStickerSprite" || k == "selectedBorderSprite")
            ok = isText(v) || v.is_null();
        else if (k == "selectedCategoryLevel" || k == "GameIndex" || k == "selectedStickerIndex")
            ok = (v.is_number_unsigned() && v.get<uint64_t>() <= uint64_t{INT_MAX}) ||
                 (!v.is_number_unsigned() && v.is_number_integer() && v.get<int64_t>() >= INT_MIN &&
                  v.get<int64_t>() <= INT_MAX);
        else {
            why = "unknown handOver key \"" + k + "\"";
            return false;
        }
        if (!ok) {
            why = "handOver key \"" + k + "\" has a value of the wrong kind: " + v.dump();
            return false;
        }
    }
    // The conversions below rely on the first pass and do not check the kinds again. A key added
    // to one loop has to be added to the other.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const std::string& k = it.key();
        const nlohmann::json& v = it.value();
        if (k == "SelectedPageIndex")
            NonTemplateSubSelectionHandlerStatics::SelectedPageIndex =
                v.is_null() ? std::nullopt : std::optional<std::string>(v.get<std::string>());
        else if (k == "selectedCategory")
            NornalCPSubselectionHandlerStatics::selectedCategory = v.get<std::string>();
        else if (k == "selectedCategoryLevel")
            NornalCPSubselectionHandlerStatics::selectedCategoryLevel = v.get<int>();
        else if (k == "gamePrefabName")
            SubSelectionScenePreference::GameData.gamePrefabName = v.get<std::string>();
        else if (k == "GameIndex")
            SubSelectionScenePreference::GameIndex = v.get<int>();
        else if (k == "categoryName")
            SelectionScenePreference::CategoryData.categoryName = v.get<std::string>();
        else if (k == "selectedStickerIndex")
            StickerManager::selectedStickerIndex = v.get<int>();
        else if (k == "selectedStickerSprite" || k == "selectedBorderSprite") {
            // Catalogue addresses; an unknown one hands over none, as the sticker screen reports.
            std::shared_ptr<engine::Sprite> sprite;
            // Null clears the slot silently; an address that cannot be loaded clears it too, but
            // with a warning, and the line still succeeds.
            if (v.is_string()) {
                std::string error;
                // The catalogue's result carries no static type, so the cast depends on Sprite
                // being the type asked for in the same call.
                sprite = std::static_pointer_cast<engine::Sprite>(
                    engine::Catalog::get().loadNow(typeid(engine::Sprite), v.get<std::string>(), error));
                if (!sprite)
                    engine::log::warning("handOver: " + k + " \"" + v.get<std::string>() + "\": " + error);
            }
            // The sticker slot keeps the sprite itself, the border slot only its texture.
            if (k == "selectedStickerSprite")
                StickerManager::selectedStickerSprite = sprite;
            else
                StickerManager::selectedBorderSprite = sprite ? sprite->texture() : nullptr;
        }
    }
    return true;
}
