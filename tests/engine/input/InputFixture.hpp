#pragma once
// A scene for pointer tests: a 1000x1000 screen, an orthographic main camera showing 100 px per unit
// centred on the origin, a 2D ray caster on it, and recording handlers.
#include <string>
#include <vector>

#include "engine/core/Object.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/EventHandlers.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/Raycaster.hpp"
#include "engine/input/SortingKey.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Physics2DRaycaster.hpp"
#include "engine/render/Camera.hpp"
#include "support/EngineTest.hpp"

namespace testinput {

inline std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
}

// Which handler interfaces a recorder answers.
enum Kinds : unsigned {
    kEnter = 1,
    kExit = 2,
    kDown = 4,
    kUp = 8,
    kClick = 16,
    kBegin = 32,
    kDrag = 64,
    kEnd = 128,
    kDrop = 256,
    kInit = 512,
    kScroll = 1024,
    kAll = 2047,
    kEnterExit = kEnter | kExit,
    kPress = kDown | kUp | kClick,
    kDragAll = kBegin | kDrag | kEnd | kInit
};

// Implements every interface but answers only the chosen kinds: the event system sees it as a handler of a
// kind only through the matching wrapper below.
class Log : public engine::Component {
  public:
    void add(const char* what) { events().push_back(std::string(what) + ":" + object().name()); }
};

class PressLog : public Log, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
  public:
    void onPointerDown(engine::PointerEventData&) override { add("down"); }
    void onPointerUp(engine::PointerEventData&) override { add("up"); }
};
class ClickLog : public Log, public engine::IPointerClickHandler {
  public:
    void onPointerClick(engine::PointerEventData&) override { add("click"); }
};
class HoverLog : public Log, public engine::IPointerEnterHandler, public engine::IPointerExitHandler {
  public:
    void onPointerEnter(engine::PointerEventData&) override { add("enter"); }
    void onPointerExit(engine::PointerEventData&) override { add("exit"); }
};
class DragLog : public Log,
                public engine::IInitializePotentialDragHandler,
                public engine::IBeginDragHandler,
                public engine::IDragHandler,
                public engine::IEndDragHandler {
  public:
    void onInitializePotentialDrag(engine::PointerEventData&) override { add("init"); }
    void onBeginDrag(engine::PointerEventData&) override { add("begin"); }
    void onDrag(engine::PointerEventData&) override { add("drag"); }
    void onEndDrag(engine::PointerEventData&) override { add("end"); }
};
class DropLog : public Log, public engine::IDropHandler {
  public:
    void onDrop(engine::PointerEventData&) override { add("drop"); }
};
class Sorting : public engine::Component, public engine::ISortingKeySource {
  public:
    engine::SortingKey key;
    engine::SortingKey sortingKey() const override { return key; }
};

// Stands in for the UI module's graphics caster: hits registered screen rects, later ones drawn on top.
class FakeUICaster : public engine::Raycaster {
  public:
    struct Target {
        engine::Object* object;
        engine::Rect rect;
    };
    std::vector<Target> targets;
    int sortOrder = 0;
    engine::RaycasterKind kind() const override { return engine::RaycasterKind::UI; }
    void raycast(const engine::PointerEventData& e, std::vector<engine::RaycastResult>& out) override {
        for (size_t i = 0; i < targets.size(); ++i) {
            if (!targets[i].rect.contains(e.position)) continue;
            if (!targets[i].object->activeInHierarchy()) continue;
            engine::RaycastResult r;
            r.object = targets[i].object;
            r.kind = engine::RaycasterKind::UI;
            r.sortOrder = sortOrder;
            r.depth = static_cast<int>(i);
            out.push_back(r);
        }
    }
};

class InputTest : public EngineTest {
  protected:
    engine::Camera* cam = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        events().clear();
        engine::Screen::setSize(1000, 1000);
        engine::Object* o = engine::Object::create("Main Camera");
        o->setTag("MainCamera");
        o->transform().setPosition({0, 0, -10});
        cam = o->addComponent<engine::Camera>();
        cam->orthographicSize = 5;
        o->addComponent<engine::Physics2DRaycaster>();
    }
    void TearDown() override {
        events().clear();
        EngineTest::TearDown();
    }
    // A box collider of the given size centred at a world point.
    engine::Object* box(const char* name, engine::Vec2 at, engine::Vec2 size = {1, 1},
                        engine::Transform* parent = nullptr) {
        engine::Object* o = parent ? engine::Object::create(name, parent) : engine::Object::create(name);
        o->transform().setPosition({at.x, at.y, 0});
        o->addComponent<engine::BoxCollider2D>()->size = size;
        return o;
    }
    // Screen pixel of a world point (100 px per unit, origin at the screen centre).
    static engine::Vec2 px(engine::Vec2 world) { return {500 + world.x * 100, 500 + world.y * 100}; }
    std::string joined() const {
        std::string s;
        for (auto& e : events()) s += (s.empty() ? "" : " ") + e;
        return s;
    }
};

}  // namespace testinput
