/*
 * Shifts screen elements, the ad panel and list content according to whether ads are visible. The
 * start methods of the updater and palette components hide the panel, ask AdsVisible, store the
 * answer in isAdVisible and then lay out from that flag, so the flag must be set before the layout
 * helpers run. Both share the free functions in ads_layout for moving elements and for changing
 * the panel's image. The colouring-pages component stands apart: its start reads the banner size
 * from the ads service, and its two operations move and scale on request.
 */
#include "foundation/ads_layout/AdsPositionChangers.hpp"

#include "engine/anim/TweenAnimation.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/image/HtmlColor.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "foundation/ads_layout/AdsVisibility.hpp"

namespace ads_layout {

// The relative move starts from the current position, so it accumulates with each call. With ads,
// a banner height of 10 and an element 60 high at y 100, the first call gives 100 - 10 + 30 = 120
// and a second gives 140. The fixed move gives the same result however often it runs.
void AdjustUIPositions(const std::vector<engine::Ref<engine::RectTransform>>& uiElements,
                       bool placeUIOnFixedPosition, const std::vector<engine::Vec2>& uiElementsPos,
                       bool isAdVisible, float bannerHeight) {
    const float a = isAdVisible ? bannerHeight : 0.f;
    size_t k = 0;
    for (const auto& ref : uiElements) {
        engine::RectTransform* e = ref.get();
        // An empty handle is skipped before k advances, so uiElementsPos pairs with the non-empty
        // elements only. For elements A, empty, B, the second position belongs to B.
        if (!e) continue;
        engine::Vec2 p = e->anchoredPosition();
        if (placeUIOnFixedPosition) {
            // Only y is taken from the list. Without ads, or when the list is shorter than the
            // elements, the element stays where it is.
            if (isAdVisible && k < uiElementsPos.size()) e->setAnchoredPosition({p.x, uiElementsPos[k].y});
        } else {
            e->setAnchoredPosition({p.x, p.y - a + e->size().y / 2});
        }
        ++k;
    }
}

// Expects the digits without the leading hash, which is added here. Parsing comes before the panel
// check, so a bad colour is logged even when there is no panel, and the old tint stays.
void ChangeBgColor(engine::Object* adsPanel, const std::string& hex) {
    auto c = engine::parseHtmlColor("#" + hex);
    if (!c) {
        engine::log::warning("Ad panel colour \"" + hex + "\" is not an HTML colour; ignored");
        return;
    }
    // A null panel or one with no Image is passed over silently.
    if (engine::Image* img = adsPanel ? adsPanel->getComponent<engine::Image>() : nullptr) img->setColor(*c);
}

// With setSprite false the image is cleared whatever sprite holds. With setSprite true an empty
// sprite changes nothing, so the current picture stays.
void ChangeBgSprite(engine::Object* adsPanel, bool setSprite,
                    const engine::AssetRef<engine::Sprite>& sprite) {
    engine::Image* img = adsPanel ? adsPanel->getComponent<engine::Image>() : nullptr;
    if (!img) return;
    if (!setSprite)
        img->clearSprite();
    else if (sprite)
        img->sprite = sprite;
}

}  // namespace ads_layout

void UIPositionUpdaterForAds::start() {
    // The panel goes off first and comes back only after the ads service has answered.
    if (engine::Object* p = adsPanelObject.get()) p->setActive(false);
    isAdVisible = ads_layout::AdsVisible();
    if (engine::Object* p = adsPanelObject.get()) p->setActive(isAdVisible);
    ads_layout::AdjustUIPositions(uiElements, placeUIOnFixedPosition, uiElementsPos, isAdVisible,
                                  bannerHeight);
    adjustScroll();
}

// Applies the move again for the current isAdVisible and does not flip the flag. In relative mode
// each call therefore shifts the elements further.
void UIPositionUpdaterForAds::ToggleAdVisibility() {
    ads_layout::AdjustUIPositions(uiElements, placeUIOnFixedPosition, uiElementsPos, isAdVisible,
                                  bannerHeight);
}

// Runs after isAdVisible is set, because the last step depends on it. A missing scroll rect or
// content ends it quietly.
void UIPositionUpdaterForAds::adjustScroll() {
    engine::ScrollRect* sr = scrollRect.get();
    engine::RectTransform* content = sr ? sr->content.get() : nullptr;
    if (!content) return;
    auto* grid = content->object().getComponent<engine::GridLayoutGroup>();
    // The grid's top padding counts towards the offset; content with no grid counts as 0.
    const float t = grid ? static_cast<float>(grid->padding.top) : 0.f;
    if (changeScrollScale) content->setLocalScale({contentScale, contentScale, 0.f});
    if (changeTopOffsetOfContent) {
        // The computed form subtracts the padding and the extra offset from the wanted one: 25
        // wanted, 10 padding and 5 extra give -(25 - 15) = -10. The fixed form just negates y, so
        // 30 becomes -30.
        const float top = fixedTopOffsetPositionOfScroll ? -fixedTopOffsetUIPosition.y
                                                         : -(topOffsetOfContent - (t + extraTopOffset));
        content->setOffsetMax({content->offsetMax().x, top});
        // Only the fixed form has a separate no-ads value, which overwrites the one just set. The
        // computed form gives the same top with and without ads.
        if (fixedTopOffsetPositionOfScroll && !isAdVisible)
            content->setOffsetMax({content->offsetMax().x, -fixedTopOffsetUIPositionWithNoAds.y});
    }
}

// Can hide the panel at any time but shows it only when ads were visible at start.
void UIPositionUpdaterForAds::ShowAdPanel(bool show) {
    engine::log::info("SHOW AD PANEL------");
    if (engine::Object* p = adsPanelObject.get()) p->setActive(show && isAdVisible);
}

// The flag has to be stored before ToggleAdVisibility, which reads it for the moves and the
// tweens.
void ColorPalletPositionChangerForAds::start() {
    if (engine::Object* p = adsPanelObject.get()) p->setActive(false);
    isAdVisible = ads_layout::AdsVisible();
    if (engine::Object* p = adsPanelObject.get()) p->setActive(isAdVisible);
    ToggleAdVisibility();
}

void ColorPalletPositionChangerForAds::adjust() {
    ads_layout::AdjustUIPositions(uiElements, placeUIOnFixedPosition, uiElementsPos, isAdVisible,
                                  bannerHeight);
}

// Moves the elements, plays the panel tweens when ads are visible, then moves again. In relative
// mode the shifts add up: with ads, a banner height of 40 and an element 60 high, each pass
// changes y by -40 + 30 = -10, so one call gives -20.
void ColorPalletPositionChangerForAds::ToggleAdVisibility() {
    adjust();
    if (isAdVisible) {
        engine::log::info("CHANGESPACING " + std::string(changeVerticalGroupSpacing ? "True" : "False"));
        if (engine::Object* panel = brushesPanelAnimationForMovement.get()) {
            // Tweens are matched by id, and each one with the id is played. An id with no match is
            // logged, and the loop goes on to the next.
            for (const char* id : {"ChangePositionForAds", "ChangeHeightForAds"}) {
                bool found = false;
                for (auto* t : panel->getComponents<engine::TweenAnimation>())
                    if (t->id == id) {
                        t->play();
                        found = true;
                    }
                if (!found)
                    engine::log::warning("Tween \"" + std::string(id) + "\" missing on " + panel->name());
            }
            // Spacing changes only with ads visible and a panel set; a panel with no vertical
            // group keeps its layout.
            if (changeVerticalGroupSpacing)
                if (auto* v = panel->getComponent<engine::VerticalLayoutGroup>()) {
                    v->spacing = 5.f;
                    engine::log::info("SPACING CHANGED ====");
                }
        }
    }
    // The move is applied a second time, as the palette screens were laid out for.
    adjust();
}

// Logs the request even when no panel is set, then applies the same rule as the updater: the panel
// shows only if both show and isAdVisible hold.
void ColorPalletPositionChangerForAds::ShowAdPanel(bool show) {
    engine::Object* p = adsPanelObject.get();
    engine::log::info("ShowAdPanel show=" + std::string(show ? "True" : "False") +
                      " isAdVisible=" + std::string(isAdVisible ? "True" : "False") +
                      " panel=" + (p ? p->name() : std::string("none")));
    if (p) p->setActive(show && isAdVisible);
}

void ColorPalletPositionChangerForAds::ChangeBgColor(std::string hex) {
    ads_layout::ChangeBgColor(adsPanelObject.get(), hex);
}

void ColorPalletPositionChangerForAds::ChangeBgSprite(bool setSprite) {
    // With no panel of its own, the component borrows the updater's and keeps the handle, so later
    // ShowAdPanel and ChangeBgColor calls act on that panel too.
    if (!adsPanelObject)
        if (auto* u = engine::World::get().findFirst<UIPositionUpdaterForAds>(true))
            adsPanelObject = u->adsPanelObject;
    ads_layout::ChangeBgSprite(adsPanelObject.get(), setSprite, adsPanelDefaultSprite);
}

// Replaces the configured bannerHeight with the size the service reports, or with 0 when there is
// no service.
void ColoringPagesUIPositionChanger::start() {
    IAdsHandler* ads = ads_layout::FindAds();
    bannerHeight = ads ? ads->BannerSize() : 0.f;
}

// Sets y to an absolute value and keeps x, so repeated calls do not move the view further.
void ColoringPagesUIPositionChanger::ChangePosition() {
    engine::log::info("SHIFT HO POSITION ------------------");
    if (engine::RectTransform* s = scrollView.get())
        s->setAnchoredPosition({s->anchoredPosition().x, -345.f});
}

// Sets the scale outright rather than multiplying it, so calling it twice has the same effect as
// once.
void ColoringPagesUIPositionChanger::ChangeScaleOfTabButtons() {
    engine::RectTransform* t = tabButtonContent.get();
    if (!t) return;
    auto text = [](engine::Vec3 s) {
        return "(" + std::to_string(s.x) + ", " + std::to_string(s.y) + ", " + std::to_string(s.z) + ")";
    };
    engine::log::info("BEFORE " + text(t->localScale()));
    t->setLocalScale({tabBtnScale, tabBtnScale, 0.f});
    engine::log::info("AFTER " + text(t->localScale()));
}

// Registers the members under their quoted names, so a rename here must be matched wherever those
// names are used. isAdVisible is left out, as start works it out afresh.
ENGINE_COMPONENT(UIPositionUpdaterForAds, "UIPositionUpdaterForAds") {
    t.field("uiElements", &UIPositionUpdaterForAds::uiElements);
    t.field("placeUIOnFixedPosition", &UIPositionUpdaterForAds::placeUIOnFixedPosition);
    t.field("uiElementsPos", &UIPositionUpdaterForAds::uiElementsPos);
    t.field("adsPanelObject", &UIPositionUpdaterForAds::adsPanelObject);
    t.field("scrollRect", &UIPositionUpdaterForAds::scrollRect);
    t.field("changeScrollScale", &UIPositionUpdaterForAds::changeScrollScale);
    t.field("contentScale", &UIPositionUpdaterForAds::contentScale);
    t.field("changeTopOffsetOfContent", &UIPositionUpdaterForAds::changeTopOffsetOfContent);
    t.field("topOffsetOfContent", &UIPositionUpdaterForAds::topOffsetOfContent);
    t.field("extraTopOffset", &UIPositionUpdaterForAds::extraTopOffset);
    t.field("fixedTopOffsetPositionOfScroll", &UIPositionUpdaterForAds::fixedTopOffsetPositionOfScroll);
    t.field("fixedTopOffsetUIPosition", &UIPositionUpdaterForAds::fixedTopOffsetUIPosition);
    t.field("fixedTopOffsetUIPositionWithNoAds", &UIPositionUpdaterForAds::fixedTopOffsetUIPositionWithNoAds);
    t.field("bannerHeight", &UIPositionUpdaterForAds::bannerHeight);
    t.field("adsPanelDefaultSprite", &UIPositionUpdaterForAds::adsPanelDefaultSprite);
    t.op("ShowAdPanel", &UIPositionUpdaterForAds::ShowAdPanel);
    t.op("ChangeBgColor", &UIPositionUpdaterForAds::ChangeBgColor);
    t.op("ChangeBgSprite", &UIPositionUpdaterForAds::ChangeBgSprite);
}
// Here too isAdVisible is not registered, because start overwrites it.
ENGINE_COMPONENT(ColorPalletPositionChangerForAds, "ColorPalletPositionChangerForAds") {
    t.field("uiElements", &ColorPalletPositionChangerForAds::uiElements);
    t.field("placeUIOnFixedPosition", &ColorPalletPositionChangerForAds::placeUIOnFixedPosition);
    t.field("uiElementsPos", &ColorPalletPositionChangerForAds::uiElementsPos);
    t.field("changeVerticalGroupSpacing", &ColorPalletPositionChangerForAds::changeVerticalGroupSpacing);
    t.field("bannerHeight", &ColorPalletPositionChangerForAds::bannerHeight);
    t.field("adsPanelObject", &ColorPalletPositionChangerForAds::adsPanelObject);
    t.field("brushesPanelAnimationForMovement",
            &ColorPalletPositionChangerForAds::brushesPanelAnimationForMovement);
    t.field("adsPanelDefaultSprite", &ColorPalletPositionChangerForAds::adsPanelDefaultSprite);
    t.op("ShowAdPanel", &ColorPalletPositionChangerForAds::ShowAdPanel);
    t.op("ChangeBgColor", &ColorPalletPositionChangerForAds::ChangeBgColor);
    t.op("ChangeBgSprite", &ColorPalletPositionChangerForAds::ChangeBgSprite);
}
// A registered bannerHeight lasts only until start, which replaces it.
ENGINE_COMPONENT(ColoringPagesUIPositionChanger, "ColoringPagesUIPositionChanger") {
    t.field("tabButtonContent", &ColoringPagesUIPositionChanger::tabButtonContent);
    t.field("scrollView", &ColoringPagesUIPositionChanger::scrollView);
    t.field("tabBtnScale", &ColoringPagesUIPositionChanger::tabBtnScale);
    t.field("bannerHeight", &ColoringPagesUIPositionChanger::bannerHeight);
    t.op("ChangePosition", &ColoringPagesUIPositionChanger::ChangePosition);
    t.op("ChangeScaleOfTabButtons", &ColoringPagesUIPositionChanger::ChangeScaleOfTabButtons);
}
