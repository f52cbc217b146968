#pragma once
// Small fixtures for the UI kit: an 800 x 600 screen, an overlay canvas, rect objects, a main
// camera, a recording ads service and objects built inactive so fields are set before creation.
#include <memory>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/Screen.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "foundation/ServiceHandlers.hpp"
#include "support/EngineTest.hpp"

namespace fake {
struct Ads : engine::Component, IAdsHandler {
    bool switchedOff = false;
    bool showing = true;
    float bannerPixels = 90.f;
    void ShowInterstitialAd() override {}
    void ShowBannerAd() override { showing = true; }
    void HideBannerAd() override { showing = false; }
    bool IsBannerAdShowing() const override { return showing; }
    float BannerSize() const override { return showing ? bannerPixels : 0.f; }
    bool AreAdsSwitchedOff() const override { return switchedOff; }
};
}  // namespace fake

class KitTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Screen::setSize(800, 600);
        auto& tags = engine::ProjectSettings::get().tags;
        for (const char* t : {"MainCamera", "Sticker", "Rotate Slider", "Scale Slider"})
            if (!engine::ProjectSettings::get().hasTag(t)) tags.push_back(t);
    }
    static engine::RectTransform* rectOf(engine::Object* o) {
        if (auto* r = dynamic_cast<engine::RectTransform*>(&o->transform())) return r;
        return static_cast<engine::RectTransform*>(
            o->replaceTransform(std::make_unique<engine::RectTransform>()));
    }
    static engine::RectTransform* makeRect(const std::string& name, engine::Transform* parent,
                                           engine::Vec2 size = {100, 100}) {
        engine::Object* o = engine::Object::create(name, parent);
        auto* r = rectOf(o);
        r->setSizeDelta(size);
        return r;
    }
    engine::Canvas* makeCanvas(const std::string& name = "Canvas") {
        engine::Object* o = engine::Object::create(name);
        return o->addComponent<engine::Canvas>();
    }
    // An orthographic main camera 10 units high at z = -10.
    engine::Camera* makeCamera(const std::string& name = "Main Camera") {
        engine::Object* o = engine::Object::create(name);
        o->setTag("MainCamera");
        o->transform().setPosition({0, 0, -10});
        return o->addComponent<engine::Camera>();
    }
    fake::Ads* makeAds(bool switchedOff) {
        auto* a = engine::Object::create("Ads")->addComponent<fake::Ads>();
        a->switchedOff = switchedOff;
        return a;
    }
    // An inactive holder: components added under it wait for activation before they are created.
    engine::Object* staging() {
        engine::Object* o = engine::Object::create("Staging");
        o->setActive(false);
        return o;
    }
};
