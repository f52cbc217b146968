#pragma once
// One tile of the store page: its picture, its link and its badges.
#include <memory>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"

namespace Plovik::Modules::ZibboStore::NEW {

class ZibboStoreItem : public engine::Component {
  public:
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Object> popularGameImage;
    engine::Ref<engine::Object> trendingImageObject;
    engine::Ref<engine::Object> favouriteImageObject;
    engine::Ref<engine::Object> youtubeImageObject;
    engine::Ref<engine::Object> newGameImageObject;

    void SetImage(std::shared_ptr<engine::Sprite> sprite);
    // Replaces the run-time tap listeners with one that opens the link behind the parental gate
    // (https or the store scheme only; anything else is logged and not opened).
    void SetAppLink(const std::string& link);
    void ToggleNewGameImage(bool on);
    void TogglePopularImage();
    void ToggleTrendingImage();
    void ToggleFavouriteImage();
    void ToggleYoutubeImage();
    void ToggleAllImagesOff();
    // The badges of a tile's tags (case-sensitive substrings): "new" shows the new badge; the first
    // of "popular", "trending", "favourite", "youtube" shows its badge alone among those four.
    void ApplyTags(const std::string& tags);

  private:
    void ShowOnly(engine::Object* shown);
};

}  // namespace Plovik::Modules::ZibboStore::NEW
