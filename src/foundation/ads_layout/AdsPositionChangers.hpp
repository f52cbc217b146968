#pragma once
// Screens that show a banner make room for it once, when they are built: elements move down by the
// banner height (or to fixed places), a coloured ad panel fills the strip behind the banner, and
// lists get a smaller scale and a top offset.
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Types.hpp"
#include "engine/render/Sprite.hpp"
#include "foundation/SingletonComponent.hpp"

namespace engine {
class Object;
class RectTransform;
class ScrollRect;
class TweenAnimation;
}  // namespace engine

namespace ads_layout {
// y = y - a + h / 2 for each non-empty element (a = banner height with ads, else 0), or the fixed
// y with ads when placeUIOnFixedPosition; the h / 2 shift applies with no ads too, as the screens
// built with these layouts expect.
void AdjustUIPositions(const std::vector<engine::Ref<engine::RectTransform>>& uiElements,
                       bool placeUIOnFixedPosition, const std::vector<engine::Vec2>& uiElementsPos,
                       bool isAdVisible, float bannerHeight);
// Tints the ad panel's image with "#" + hex when it parses as an HTML colour; else logged.
void ChangeBgColor(engine::Object* adsPanel, const std::string& hex);
void ChangeBgSprite(engine::Object* adsPanel, bool setSprite, const engine::AssetRef<engine::Sprite>& sprite);
}  // namespace ads_layout

class UIPositionUpdaterForAds : public SingletonComponent<UIPositionUpdaterForAds> {
  public:
    std::vector<engine::Ref<engine::RectTransform>> uiElements;
    bool placeUIOnFixedPosition = false;
    std::vector<engine::Vec2> uiElementsPos;
    engine::Ref<engine::Object> adsPanelObject;
    engine::Ref<engine::ScrollRect> scrollRect;
    bool changeScrollScale = false;
    float contentScale = 0.95f;
    bool changeTopOffsetOfContent = false;
    float topOffsetOfContent = 25.f;
    float extraTopOffset = 0.f;
    bool fixedTopOffsetPositionOfScroll = false;
    engine::Vec2 fixedTopOffsetUIPosition{0, 0};
    engine::Vec2 fixedTopOffsetUIPositionWithNoAds{0, 0};
    float bannerHeight = 10.f;
    bool isAdVisible = false;
    engine::AssetRef<engine::Sprite> adsPanelDefaultSprite;

    void ShowAdPanel(bool show);
    void ChangeBgColor(std::string hex) { ads_layout::ChangeBgColor(adsPanelObject.get(), hex); }
    void ChangeBgSprite(bool setSprite) {
        ads_layout::ChangeBgSprite(adsPanelObject.get(), setSprite, adsPanelDefaultSprite);
    }
    void ToggleAdVisibility();
    void start() override;

  private:
    void adjustScroll();
};

class ColorPalletPositionChangerForAds : public engine::Component {
  public:
    std::vector<engine::Ref<engine::RectTransform>> uiElements;
    bool placeUIOnFixedPosition = false;
    std::vector<engine::Vec2> uiElementsPos;
    bool isAdVisible = false;
    bool changeVerticalGroupSpacing = true;
    float bannerHeight = 40.f;
    engine::Ref<engine::Object> adsPanelObject;
    engine::Ref<engine::Object> brushesPanelAnimationForMovement;
    engine::AssetRef<engine::Sprite> adsPanelDefaultSprite;

    void ShowAdPanel(bool show);
    void ChangeBgColor(std::string hex);
    void ChangeBgSprite(bool setSprite);
    void ToggleAdVisibility();
    void start() override;

  private:
    void adjust();
};

class ColoringPagesUIPositionChanger : public SingletonComponent<ColoringPagesUIPositionChanger> {
  public:
    engine::Ref<engine::RectTransform> tabButtonContent;
    engine::Ref<engine::RectTransform> scrollView;
    float tabBtnScale = 1.f;
    bool isAdVisible = false;
    float bannerHeight = 30.f;

    void ChangePosition();
    void ChangeScaleOfTabButtons();
    void start() override;
};
