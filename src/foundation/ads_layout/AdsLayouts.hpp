/*
 * Declares components that carry alternative positions, sizes and scales for a screen's panels,
 * buttons, lists and camera, for use with a banner and in some cases without one. Each is driven
 * through the lifecycle methods it overrides, such as awake, start or onEnable, and works on the
 * engine objects named by its handles. The values are public members, while the engine types are
 * only forward-declared, so a source that dereferences a handle has to include the full header.
 */
#pragma once
// The rest of the banner-aware family: each applies its with-ads (or without-ads) values once,
// when its screen is built.
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"

namespace engine {
class Camera;
class Object;
class RectTransform;
class ScrollRect;
}  // namespace engine

// ShowWithAds and ShowWithoutAds only pick the argument, so a change to the layout itself belongs
// in Apply.
class ScrollRectAdsAdjuster : public engine::Component {
  public:
    engine::Ref<engine::ScrollRect> scrollRect;
    float contentScaleWithAds = 0.95f;
    float contentScaleWithoutAds = 1.f;
    int topPaddingWithAds = 25;
    int topPaddingWithoutAds = 0;

    void Apply(bool adsVisible);
    void ShowWithAds() { Apply(true); }
    void ShowWithoutAds() { Apply(false); }
    void start() override;
};

class ScrollRectAdsAdjusterHook : public engine::Component {
  public:
    engine::Ref<ScrollRectAdsAdjuster> scrollRectAdsAdjuster;
    void start() override;
};

class UIPositionWithAds : public engine::Component {
  public:
    engine::Ref<engine::Object> adsPanelObject;
    bool isAdVisible = false;
    engine::Ref<engine::Object> ToolPanel;
    engine::Ref<engine::Object> BackButton;
    engine::Vec2 BackButtonPositionWithAds{0, 0};
    void start() override;
};

class ButtonArt_AdsPosition : public engine::Component {
  public:
    engine::Ref<engine::RectTransform> cameraButton;
    float cameraButtonYWithAds = -135.f;
    void start() override;
};

// Also the base of Coloring_UIPositionIfADsPresent, so a change to these fields or to applyWithAds
// reaches both components.
class CP_Animated_UI_ADs_Position : public engine::Component {
  public:
    engine::Ref<engine::Object> adsPanelObject;
    bool isAdVisible = false;
    engine::Ref<engine::Object> brushPanel;
    engine::Vec2 positionWithAds{0, 0}, sizeWithAds{0, 0};
    engine::Ref<engine::Object> coloringPanel;
    // The scale starts at 1 because a zero scale would collapse the panel if the value were
    // applied unset.
    engine::Vec3 coloringPanelPositionWithAds{0, 0, 0}, coloringPanelScaleWithAds{1, 1, 1};
    engine::Ref<engine::Object> doneButton;
    engine::Vec2 doneButtonPositionWithAds{0, 0};
    void start() override;

  protected:
    // Protected, so that a subclass with its own start can still call it.
    void applyWithAds();
};

// Adds no data. Its start replaces the inherited one, which runs only if it is called by name.
class Coloring_UIPositionIfADsPresent : public CP_Animated_UI_ADs_Position {
  public:
    void start() override;
};

class FlowerBrushPanelPositionWithAds : public engine::Component {
  public:
    // Class constants, shared by every instance, unlike the per-instance values of the
    // neighbouring components.
    static constexpr float WIDTH_WITH_ADS = 147.78f;
    static constexpr float TOP_WITH_ADS = 170.f;
    static constexpr float BOTTOM_WITH_ADS = 0.f;
    engine::Ref<engine::RectTransform> brushPanel;
    void start() override;
};

class SetPositionAds : public engine::Component {
  public:
    engine::Vec3 positionIfAdsPresent{0, 0, 0}, positionIfAdsRemoved{0, 0, 0};
    // A plain pointer that starts null, so it has to be assigned before it is dereferenced.
    engine::RectTransform* rectTransform = nullptr;
    void awake() override;
};

class SetPositionInAwakeIfAdsand : public engine::Component {
  public:
    engine::Ref<engine::RectTransform> ColoringToolPanel, DeletePanel, EndPanel;
    bool isAdVisible = false;
    // Within each out/in pair x is equal and only y differs: the delete pair goes from -349 to
    // -265, a change of 84, and the other two go from 100 to -37.31, a change of -137.31.
    engine::Vec3 deleteOutPos{-210, -349, 0}, deleteInPos{-210, -265, 0};
    engine::Vec3 coloringOutPos{-202.495f, 100, 0}, coloringInPos{-202.495f, -37.31f, 0};
    engine::Vec3 EndOutPos{-300, 100, 0}, EndInPos{-300, -37.31f, 0};

    void OnTickButtonClicked();
    void awake() override;
    void start() override;
};

class CameraAdSettings : public engine::Component {
  public:
    engine::Ref<engine::Camera> targetCamera;
    float orthoSizeWithAds = 4.4f;
    engine::Vec3 cameraPositionWithAds{0, 0, 0};
    void start() override;
};

class MoreAppsOnOff : public engine::Component {
  public:
    engine::Ref<engine::Object> settingButton;
    engine::Vec2 positionOnEnable_settingBtn{0, 0}, positionOnDisable_settingBtn{0, 0};
    engine::RectTransform* rect_settingBtn = nullptr;
    void awake() override;
    void onEnable() override;
    void onDisable() override;
};
