#pragma once
// A 1000 x 1000 screen with an orthographic main camera (100 px per world unit, origin at the centre), a
// 2D ray caster that leaves out "Interaction Layer", and helpers to build kit pieces and to press, move
// and release a finger at world points.
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Physics2DRaycaster.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "gamekit/kit/Container.hpp"
#include "gamekit/kit/Draggable.hpp"
#include "gamekit/kit/HoverAction.hpp"
#include "gamekit/kit/SpriteRendererGroup.hpp"
#include "gamekit/kit/Tappable.hpp"
#include "gamekit/kit/Trigger.hpp"
#include "support/EngineTest.hpp"

namespace kit {

inline std::vector<std::string>& notes() {
    static std::vector<std::string> n;
    return n;
}
inline std::string joinedNotes() {
    std::string s;
    for (auto& n : notes()) s += (s.empty() ? "" : " ") + n;
    return s;
}

class RecordingHoverAction : public HoverAction {
  public:
    void OnPointerDown(Draggable&) override { notes().push_back("hover-down"); }
    void OnDrag(Draggable&, Container& c) override { notes().push_back("hover-drag:" + c.object().name()); }
    void OnPointerUp(Draggable&, Container* c) override {
        notes().push_back("hover-up:" + (c ? c->object().name() : std::string("none")));
    }
};

class KitTest : public EngineTest {
  protected:
    engine::Camera* cam = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        notes().clear();
        engine::Screen::setSize(1000, 1000);
        engine::Object* o = engine::Object::create("Main Camera");
        o->setTag("MainCamera");
        o->transform().setPosition({0, 0, -10});
        cam = o->addComponent<engine::Camera>();
        cam->orthographicSize = 5;
        auto* caster = o->addComponent<engine::Physics2DRaycaster>();
        caster->eventMask = ~engine::ProjectSettings::get().layerMask({"Interaction Layer"});
    }
    void TearDown() override {
        notes().clear();
        EngineTest::TearDown();
    }
    static engine::Vec2 px(engine::Vec2 world) { return {500 + world.x * 100, 500 + world.y * 100}; }

    // An object at a world point with a box collider and a sprite renderer on "Default".
    engine::Object* boxObject(const char* name, engine::Vec2 at, engine::Vec2 size = {1, 1}) {
        engine::Object* o = engine::Object::create(name);
        o->transform().setPosition({at.x, at.y, 0});
        o->addComponent<engine::BoxCollider2D>()->size = size;
        o->addComponent<engine::SpriteRenderer>();
        return o;
    }
    Draggable* piece(const char* name, engine::Vec2 at, const std::string& tag, engine::Vec2 size = {1, 1}) {
        engine::Object* o = boxObject(name, at, size);
        // Drawn above the places, so a press on a piece over a place reaches the piece.
        o->getComponent<engine::SpriteRenderer>()->sortingOrder = 5;
        auto* d = o->addComponent<Draggable>();
        d->tagToCompare = tag;
        return d;
    }
    Container* place(const char* name, engine::Vec2 at, const std::string& tag, engine::Vec2 size = {2, 2}) {
        engine::Object* o = boxObject(name, at, size);
        auto* c = o->addComponent<Container>();
        c->tagToCompare = tag;
        return c;
    }
    void down(engine::Vec2 w) {
        engine::input::touchDown(px(w));
        frames(1);
    }
    void move(engine::Vec2 w) {
        engine::input::touchMove(px(w));
        frames(1);
    }
    void up(engine::Vec2 w) {
        engine::input::touchUp(px(w));
        frames(1);
    }
    // Press at a, move to b in a few steps (well past the drag threshold), let the follow move arrive,
    // release at b.
    void dragTo(engine::Vec2 a, engine::Vec2 b, int steps = 5) {
        down(a);
        for (int i = 1; i <= steps; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(steps);
            move({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
        seconds(0.35);
        up(b);
    }
    static void note(engine::CallbackList<>& list, std::string what) {
        list.addListener([what] { notes().push_back(what); });
    }
};

}  // namespace kit
