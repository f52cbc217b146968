#pragma once
// Small pieces screens assemble in scene data: the more-apps screen's pulsing play button, the
// gallery-permission dialog that asks once, and a switch that silences touch feedback while its
// object is shown.
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

namespace engine {
class Button;
class Object;
}  // namespace engine

class MoreAppSceneHandler : public engine::Component {
  public:
    engine::Ref<engine::Button> playButton;
    float playBtnSpeed = 0.2f;

    // The pulse: 1 + 0.04 - |r - 0.04|, r = (t speed) mod 0.08 (1 to 1.04 and back in 0.4 s).
    static float PulseScale(float t, float speed);
    void awake() override;
    void update() override;
};

class ImageSavePermissionDailogHandler : public engine::Component {
  public:
    static constexpr const char* ImagePermissionKey = "ImagePermissionGranted";
    engine::Ref<engine::Object> _ImageSavePermissionDailog;
    engine::Ref<engine::Button> _yesButton, _noButton;

    void ShowPopup();
    void HidePopup();
    void GrantedPermission();
    // Exactly 1 is granted; a value of another type reads as not granted (logged).
    static bool HasUserGrantedPermission();
    static bool IsAndroid29OrAbove();
    void start() override;
};

// While its object is shown, touch feedback is off. Not counted: two such objects shown and one
// hidden turn the feedback back on although the other is still shown.
class ToggleTouchEffectFromSelf : public engine::Component {
  public:
    void onEnable() override;
    void onDisable() override;
};
