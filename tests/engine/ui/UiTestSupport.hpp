/*
 * Gives the UI tests a base fixture with an 800 x 600 screen and helpers to build a canvas and
 * rects below it. Tests create the canvas first and pass its transform to makeRect as the parent.
 */
#pragma once
// Small UI fixtures: a screen-overlay canvas of a known size and rect objects under it.
#include <memory>
#include <string>

#include "engine/core/Object.hpp"
#include "engine/core/Screen.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "support/EngineTest.hpp"

class UiTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Screen::setSize(800, 600);
    }
    engine::Canvas* makeCanvas(const std::string& name = "Canvas") {
        engine::Object* o = engine::Object::create(name);
        return o->addComponent<engine::Canvas>();
    }
    // Returns the object's RectTransform, replacing a plain transform if that is what it has, so a
    // second call changes nothing.
    static engine::RectTransform* rectOf(engine::Object* o) {
        if (auto* r = dynamic_cast<engine::RectTransform*>(&o->transform())) return r;
        return static_cast<engine::RectTransform*>(
            o->replaceTransform(std::make_unique<engine::RectTransform>()));
    }
    // The size is stored as a size delta: it is the real size while the anchors coincide, and is
    // added to the parent's size once they are stretched.
    static engine::RectTransform* makeRect(const std::string& name, engine::Transform* parent,
                                           engine::Vec2 size = {100, 100}) {
        engine::Object* o = engine::Object::create(name, parent);
        auto* r = rectOf(o);
        r->setSizeDelta(size);
        return r;
    }
};
