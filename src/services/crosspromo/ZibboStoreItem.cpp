/*
 * Fills one store tile with its picture, its tap action and its badges. ApplyTags sets the new
 * badge by itself and passes the choice among the other four to ShowOnly, which shows at most one
 * of them. A reference that is not set makes its step do nothing, so a template may lack parts.
 */
#include "services/crosspromo/ZibboStoreItem.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "services/crosspromo/PromoLinks.hpp"

namespace Plovik::Modules::ZibboStore::NEW {

void ZibboStoreItem::SetImage(std::shared_ptr<engine::Sprite> sprite) {
    if (engine::Image* i = image.get()) i->setSprite(std::move(sprite));
}

void ZibboStoreItem::SetAppLink(const std::string& link) {
    engine::Button* b = button.get();
    if (!b) return;
    b->onClick.removeAllListeners();
    // Link and name are captured by value, because the caller's record is gone long before a tap.
    b->onClick.addListener(
        [link, name = object().name()] { crosspromo::openBehindGate(link, "ZibboStore tile " + name); });
}

void ZibboStoreItem::ToggleNewGameImage(bool on) {
    if (engine::Object* o = newGameImageObject.get()) o->setActive(on);
}

// Null hides all four badges. The same happens when the wanted badge is not set, as null equals
// none of the objects left after the test.
void ZibboStoreItem::ShowOnly(engine::Object* shown) {
    for (engine::Object* o : {popularGameImage.get(), trendingImageObject.get(), favouriteImageObject.get(),
                              youtubeImageObject.get()})
        if (o) o->setActive(o == shown);
}

void ZibboStoreItem::TogglePopularImage() { ShowOnly(popularGameImage.get()); }
void ZibboStoreItem::ToggleTrendingImage() { ShowOnly(trendingImageObject.get()); }
void ZibboStoreItem::ToggleFavouriteImage() { ShowOnly(favouriteImageObject.get()); }
void ZibboStoreItem::ToggleYoutubeImage() { ShowOnly(youtubeImageObject.get()); }
void ZibboStoreItem::ToggleAllImagesOff() { ShowOnly(nullptr); }

void ZibboStoreItem::ApplyTags(const std::string& tags) {
    auto has = [&](const char* word) { return tags.find(word) != std::string::npos; };
    ToggleNewGameImage(has("new"));
    // The order of these tests decides, not the order in the text: "trending,new,popular" shows
    // the new and popular badges.
    if (has("popular"))
        TogglePopularImage();
    else if (has("trending"))
        ToggleTrendingImage();
    else if (has("favourite"))
        ToggleFavouriteImage();
    else if (has("youtube"))
        ToggleYoutubeImage();
    else
        ToggleAllImagesOff();
}

}  // namespace Plovik::Modules::ZibboStore::NEW

using Plovik::Modules::ZibboStore::NEW::ZibboStoreItem;
ENGINE_COMPONENT(ZibboStoreItem, "Plovik.Modules.ZibboStore.NEW.ZibboStoreItem") {
    t.field("image", &ZibboStoreItem::image);
    t.field("button", &ZibboStoreItem::button);
    t.field("popularGameImage", &ZibboStoreItem::popularGameImage);
    t.field("trendingImageObject", &ZibboStoreItem::trendingImageObject);
    t.field("favouriteImageObject", &ZibboStoreItem::favouriteImageObject);
    t.field("youtubeImageObject", &ZibboStoreItem::youtubeImageObject);
    t.field("newGameImageObject", &ZibboStoreItem::newGameImageObject);
}
