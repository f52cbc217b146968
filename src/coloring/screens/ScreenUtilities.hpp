#pragma once
// Small components of the colouring screens: a notch test, two safe-area fitters (anchors set once, on
// creation), a scale wobble between points, a keep-on-screen clamp and a sprite picked from an atlas.
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Types.hpp"

namespace engine {
class Camera;
class Renderer;
class SpriteAtlas;
}  // namespace engine

class NotchDetector : public engine::Component {
  public:
    static bool IsNotchDevice();
    // On a notch device the safe width minus the screen width (0 or negative), else 0.
    static float GetSafeAreaWidth();
    void start() override;
};

// The rectangle's anchors become the safe area in screen fractions, once.
class ScreenSafeArea2 : public engine::Component {
  public:
    void awake() override;
};
class GlowScreenSafeArea : public engine::Component {
  public:
    void awake() override;
};

class WobbleAnim : public engine::Component {
  public:
    float wobbleSpeed = 2.f;
    float wobbleDetectionDist = 0.05f;
    std::vector<engine::Vec3> scalePoints;
    bool isAnimating = false;
    bool setScaleAtStart = false;
    int curtScaleIndex = 0;
    int scaleDir = 0;

    void start() override;
    void update() override;
    void GetNextScale();
};

class ClampToScreen2D : public engine::Component {
  public:
    engine::Ref<engine::Camera> cam;
    engine::Ref<engine::Renderer> rend;
    engine::Vec3 offset{0, 0, 0};  // not read

    void start() override;
    void lateUpdate() override;
};

namespace _PudgoDino::_MainApp::Scripts {
class SpriteFromAtlas : public engine::Component {
  public:
    std::string spriteName;
    engine::AssetRef<engine::SpriteAtlas> spriteAtlas;
    void start() override { SetSpriteFromSPriteAtlas(); }
    void SetSpriteFromSPriteAtlas();
};
}  // namespace _PudgoDino::_MainApp::Scripts
