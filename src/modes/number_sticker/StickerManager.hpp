#pragma once
// The sticker book's hand-over to the sticker colouring screen, and a small book page: a row of
// stickers, each shown as its coloured thumbnail ("Sticker_Thumbnails/<page>_<index>.png", 1024 x 1024)
// when one exists, whose press chooses it for colouring and switches to the sticker colouring scene.
// The book's own pages, placing and saving are the sticker book's (not here yet).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/Texture.hpp"

namespace engine {
class Image;
}

// The sticker book's data asset; the colouring screen holds it and reads nothing of it.
struct StickerDatabase {
    std::vector<engine::AssetRef<engine::Sprite>> stickerSprites;
    std::vector<engine::AssetRef<engine::Sprite>> borderSprites;  // outlines (their textures)
};

class StickerManager : public engine::Component {
  public:
    static constexpr const char* kThumbnailFolder = "Sticker_Thumbnails";

    // ---- Hand-over to the colouring screen (written just before the switch)
    static inline int selectedStickerIndex = -1;
    static inline std::shared_ptr<engine::Sprite> selectedStickerSprite{};
    static inline std::shared_ptr<engine::Texture> selectedBorderSprite{};

    // ---- Scene data of the book page
    engine::AssetRef<StickerDatabase> stickerDatabase;
    // The page's sticker images, in sticker order.
    std::vector<engine::Ref<engine::Image>> stickerImages;

    // Chooses sticker index of the current page for colouring and opens the colouring scene.
    void EditSticker(int index);
    // The thumbnail name of a sticker of the chosen page.
    static std::string thumbnailName(int index);

    void start() override;
};
