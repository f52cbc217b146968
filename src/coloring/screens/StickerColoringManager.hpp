#pragma once
// The sticker colouring screen: the sticker chosen in the sticker book becomes the page of a colouring
// engine, coloured with the blank-page tools (two sizes, the bucket as one large stamp), and on the way
// back is saved as "SaveFiles/Stickers/<page>_<sticker>.png" with a 1024 x 1024 thumbnail
// "Sticker_Thumbnails/<page>_<sticker>.png" for the book. The set-up fills the engine's fields from the
// book's hand-over, starts the engine and binds the tool bar one second later.
#include <string>

#include "coloring/screens/PageToolBar.hpp"
#include "modes/number_sticker/StickerManager.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

class StickerColoringManager : public PageToolBar {
  public:
    static constexpr float kBindDelay = 1.f;
    static constexpr const char* kFolder = "Stickers/";
    static constexpr const char* kThumbnailFolder = "Sticker_Thumbnails";
    static ToolBarSettings Settings();
    StickerColoringManager() : PageToolBar(Settings()) {}

    engine::AssetRef<StickerDatabase> stickerDatabase;
    engine::Ref<engine::Object> stickerParent;

    engine::Routine SetUp();
    void InitColor() { PageToolBar::InitColor(false); }
    void BackFromBlankColoring() override;
    // "<page>_<sticker>", or empty while the hand-over is incomplete.
    const std::string& stickerName() const { return name_; }
    bool handOverValid() const { return valid_; }
    bool bound() const { return bound_; }

    void start() override;

  private:
    bool readHandOver();
    std::string name_;
    bool valid_ = false;
    bool bound_ = false;
};

}  // namespace OrvoBase::Core::GameTemplates::Coloring
