// A bounded piece's collider stays inside its box whatever path the finger takes.
#include <gtest/gtest.h>

#include <random>

#include "KitFixture.hpp"

using namespace engine;
using namespace kit;

TEST_F(KitTest, ABoundedPiecesColliderNeverLeavesItsBox) {
    Object* area = Object::create("Area");
    area->transform().setPosition({1, 0.5f, 0});
    auto* box = area->addComponent<BoxCollider2D>();
    box->size = {6, 4};  // x in [-2, 4], y in [-1.5, 2.5]
    Object* o = boxObject("Piece", {1, 0.5f}, {1, 0.5f});
    o->setActive(false);  // created on activation, with its box set
    auto* d = o->addComponent<Draggable>();
    d->tagToCompare = "t";
    d->boundingBox = box;
    d->onIncorrectHandle = Draggable::ObjectResetType::None;
    d->shouldScale = true;
    d->draggingScale = 1.5f;  // the bounds are taken before the press scaling
    o->setActive(true);
    frames(1);
    EXPECT_FALSE(box->enabled());  // it must not catch presses
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> any(-4.5f, 4.5f);
    for (int path = 0; path < 12; ++path) {
        Vec3 p = d->transform().position();
        down({p.x, p.y});
        for (int step = 0; step < 6; ++step) {
            move({any(rng), any(rng)});
            seconds(0.35);  // the follow move settles
            Vec3 q = d->transform().position();
            // The collider's extents at the press: 0.5 by 0.25.
            EXPECT_GE(q.x - 0.5f, -2.f - 1e-4f);
            EXPECT_LE(q.x + 0.5f, 4.f + 1e-4f);
            EXPECT_GE(q.y - 0.25f, -1.5f - 1e-4f);
            EXPECT_LE(q.y + 0.25f, 2.5f + 1e-4f);
        }
        Vec3 q = d->transform().position();
        up({q.x, q.y});
        seconds(0.6);
    }
}

TEST_F(KitTest, ABoxSmallerThanTheColliderPinsThePieceAndSaysSoOnce) {
    log::Capture cap;
    Object* area = Object::create("Area");
    auto* box = area->addComponent<BoxCollider2D>();
    box->size = {0.5f, 0.5f};
    Object* o = boxObject("Wide", {0, 0}, {2, 2});
    o->setActive(false);
    auto* d = o->addComponent<Draggable>();
    d->boundingBox = box;
    o->setActive(true);
    frames(1);
    dragTo({0, 0}, {3, 3});
    dragTo({0.75f, 0.75f}, {-3, -3});
    seconds(1);
    int warnings = 0;
    for (auto& l : cap.lines())
        if (l.text.find("smaller than the collider") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
    // Minimum first, then maximum: pinned at the lowered maximum.
    EXPECT_NEAR(o->transform().position().x, -0.75f, 1e-4f);
}
