/*
 * Times three engine paths: routing a tap through raycasters to pointer handlers, stepping many
 * physics bodies, and a point query over many colliders. Each benchmark clears the global engine
 * state, builds its scene from objects and components, does its preparation outside the timed
 * loop, and clears the state again at the end. That clearing matters because the world and the
 * physics are shared by the whole process, so leftovers of one benchmark would weigh on the next.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Object.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/World.hpp"
#include "engine/input/EventHandlers.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/Raycaster.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/physics2d/Physics2DRaycaster.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/render/Camera.hpp"

using namespace engine;

namespace {
struct Region : Component, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler {
    int clicks = 0;
    void onPointerDown(PointerEventData&) override {}
    void onPointerUp(PointerEventData&) override {}
    void onPointerClick(PointerEventData&) override { ++clicks; }
};

// A canvas of buttons along the screen edges, as a UI caster would report them.
struct ButtonCaster : Raycaster {
    std::vector<std::pair<Object*, Rect>> buttons;
    RaycasterKind kind() const override { return RaycasterKind::UI; }
    void raycast(const PointerEventData& e, std::vector<RaycastResult>& out) override {
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].second.contains(e.position)) {
                // The index serves as depth, so where rects overlap, the button added later
                // carries the larger depth.
                RaycastResult r;
                r.object = buttons[i].first;
                r.depth = static_cast<int>(i);
                out.push_back(r);
            }
    }
};
}  // namespace

// A tap (press frame and release frame) over a page of 400 region colliders under a canvas of 30 buttons.
static void BM_PointerRouting(benchmark::State& state) {
    resetAll();
    Screen::setSize(1000, 1000);
    Object* camObj = Object::create("Main Camera");
    camObj->setTag("MainCamera");
    camObj->transform().setPosition({0, 0, -10});
    camObj->addComponent<Camera>()->orthographicSize = 5;
    camObj->addComponent<Physics2DRaycaster>();
    Object* page = Object::create("Page");
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            Object* r = Object::create("Region", &page->transform());
            // Centres run from -4.75 to 4.75 in steps of 0.5. The outline radius of 0.3 is more
            // than half a step, so neighbouring outlines overlap and one point can lie in more
            // than one region.
            r->transform().setPosition({-4.75f + 0.5f * x, -4.75f + 0.5f * y, 0});
            auto* poly = r->addComponent<PolygonCollider2D>();
            // An octagon-ish outline of 24 points per region.
            std::vector<Vec2> pts;
            for (int k = 0; k < 24; ++k) {
                float a = 6.2831853f * k / 24.f;
                pts.push_back(Vec2(std::cos(a), std::sin(a)) * 0.3f);
            }
            poly->setPaths({pts});
            r->addComponent<Region>();
        }
    Object* canvas = Object::create("Canvas");
    auto* caster = canvas->addComponent<ButtonCaster>();
    for (int i = 0; i < 30; ++i) {
        Object* b = Object::create("Button", &canvas->transform());
        b->addComponent<Region>();
        // The rects sit side by side from x 0 to 987 and y 940 to 1000. The tap at y 488 misses
        // them all, so the caster tests 30 rects and the regions below still get the tap.
        caster->buttons.push_back({b, Rect{static_cast<float>(i * 33), 940, 30, 60}});
    }
    World::get().step(1.0 / 60.0);
    for (auto _ : state) {
        input::tap({512, 488});
        World::get().step(1.0 / 60.0);
        World::get().step(1.0 / 60.0);
    }
    resetAll();
}
BENCHMARK(BM_PointerRouting);

// One fixed step of 200 dynamic bodies resting and tumbling on a static ground.
static void BM_Physics2DStep(benchmark::State& state) {
    resetAll();
    Object* ground = Object::create("Ground");
    ground->transform().setPosition({0, -1, 0});
    ground->addComponent<BoxCollider2D>()->size = {60, 1};
    for (int i = 0; i < 200; ++i) {
        Object* o = Object::create("Body");
        // Bodies span x from -25 to 24.75, inside the 60 wide ground. Heights cycle through 1 to
        // 5, so bodies at the same height start 1.25 apart and none overlap.
        o->transform().setPosition(
            {-25.f + 0.25f * static_cast<float>(i % 200), 1.f + static_cast<float>(i % 5), 0});
        if (i % 2)
            o->addComponent<BoxCollider2D>()->size = {0.4f, 0.4f};
        else
            o->addComponent<CircleCollider2D>()->radius = 0.2f;
        o->addComponent<Rigidbody2D>();
    }
    // Runs 0.4 simulated seconds untimed. The timed loop then goes on with the same world, so
    // later iterations see the bodies further settled.
    for (int i = 0; i < 20; ++i) Physics2D::simulate(0.02f);
    for (auto _ : state) Physics2D::simulate(0.02f);
    state.SetItemsProcessed(state.iterations() * 200);
    resetAll();
}
BENCHMARK(BM_Physics2DStep);

// A point query among 1,000 colliders.
static void BM_Physics2DPointQuery(benchmark::State& state) {
    resetAll();
    for (int i = 0; i < 1000; ++i) {
        Object* o = Object::create("C");
        o->transform().setPosition({static_cast<float>(i % 40), static_cast<float>(i / 40), 0});
        o->addComponent<BoxCollider2D>()->size = {0.8f, 0.8f};
    }
    Physics2D::syncTransforms();
    // The point lies in the box at column 12, row 7 (index 292), which covers x 11.6 to 12.4 and y
    // 6.6 to 7.4.
    for (auto _ : state) benchmark::DoNotOptimize(Physics2D::overlapPoint({12.1f, 7.2f}));
    resetAll();
}
BENCHMARK(BM_Physics2DPointQuery);

BENCHMARK_MAIN();
