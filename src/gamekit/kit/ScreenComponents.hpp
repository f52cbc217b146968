#pragma once
// Small screen-facing components: an auto-scroll hint for scroll views (once per id per run), a sprite
// stretched to fill the visible area, a canvas that follows the main camera across scene changes, and the
// blur strength setter of materials.
#include <set>
#include <string>

#include "engine/anim/Tween.hpp"
#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Delegate.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/ScrollRect.hpp"

class AutoScroll : public engine::Component {
  public:
    std::string UniqueID;
    float _scrollSpeed = 1.f;
    float _startDelay = 0.5f;
    engine::Vec2 _forwardPosition{1, 1};
    bool _shouldReturn = true;
    float _returnDelay = 0.25f;
    engine::Vec2 _backwardPosition{0, 0};
    bool _scrollOnStart = false;
    engine::CallbackList<> OnScrollStartEvent;
    engine::CallbackList<> OnScrollEndEvent;

    // Ids whose hint has run in this app run.
    static std::set<std::string>& HasExecuted();
    static void ResetForTests() { HasExecuted().clear(); }

    void start() override;
    void update() override;
    void ScrollInit();
    void Scroll();

  private:
    engine::ValueTween<engine::Vec2>& scrollTo(engine::Vec2 to, float delay);
    engine::Ref<engine::ScrollRect> _scrollView;
};

class ScaleSpriteToScreen : public engine::Component {
  public:
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    float scaleFactor = 1.f;  // kept for scene data; the fit does not read it

    void start() override;
};

class CanvasCameraSetter : public engine::Component {
  public:
    bool updateCameraOnStart = true;

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void UpdateCamera();

  private:
    engine::Ref<engine::Canvas> _canvas;
    uint64_t _subscription = 0;
};

class SpriteBlurEffect : public engine::Component {
  public:
    static int BlurIntensity();
    static void SetBlurValue(engine::Material& material, int value);
};
