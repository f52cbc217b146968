// Queries between steps: once nothing has moved they skip re-reading every pose, so what must still hold
// is that any change made by code since the last query (no step between) is seen by the next one.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Object.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {

class QuerySync : public EngineTest {
  public:  // the change table reaches the objects through the fixture
    // Root > A > B > C > D > Box: deeper than the levels a pose watch keeps inline. The box is 1 x 1 at
    // the origin; a second box stands apart so unrelated colliders are synced too.
    void SetUp() override {
        EngineTest::SetUp();
        Transform* parent = nullptr;
        for (const char* n : {"Root", "A", "B", "C", "D"}) {
            Object* o = Object::create(n, parent);
            chain.push_back(o);
            parent = &o->transform();
        }
        box = Object::create("Box", parent);
        box->addComponent<BoxCollider2D>();
        Object* other = Object::create("Other");
        other->transform().setPosition({-20, 0, 0});
        other->addComponent<BoxCollider2D>();
        // Two queries in a row: the second takes the path where nothing changed.
        ASSERT_EQ(hitAt({0, 0}), "Box");
        ASSERT_EQ(hitAt({0, 0}), "Box");
    }
    static std::string hitAt(Vec2 p) {
        Collider2D* c = Physics2D::overlapPoint(p);
        return c ? c->object().name() : "";
    }
    // The first collider a ray straight down from high above the point meets.
    static std::string rayHit(Vec2 from) {
        RaycastHit2D h = Physics2D::raycast(from + Vec2(0, 20), {0, -1}, 100);
        return h ? h.collider->object().name() : "";
    }
    Object* at(const char* name) {
        for (Object* o : chain)
            if (o->name() == name) return o;
        return box;
    }
    std::vector<Object*> chain;
    Object* box = nullptr;
};

TEST_F(QuerySync, AQueryRightAfterAMoveSeesTheNewPose) {
    struct Case {
        const char* name;
        std::function<void(QuerySync&)> change;
        Vec2 hit, miss;  // a point inside the box after the change, and one it has left
    };
    const Case cases[] = {
        {"the box moved",
         [](QuerySync& t) {
             t.box->transform().setPosition({3, 0, 0});
         },
         {3, 0},
         {0, 0}},
        {"the box moved locally",
         [](QuerySync& t) {
             t.box->transform().setLocalPosition({0, 2, 0});
         },
         {0, 2},
         {0, 0}},
        {"the box scaled",
         [](QuerySync& t) {
             t.box->transform().setLocalScale({6, 1, 1});
         },
         {2.5f, 0},
         {0, 1}},
        {"the box turned",
         [](QuerySync& t) {
             t.box->transform().setLocalScale({4, 0.5f, 1});
             t.box->transform().setLocalEulerAngles({0, 0, 90});
         },
         {0, 1.8f},
         {1.8f, 0}},
        {"its parent moved",
         [](QuerySync& t) {
             t.at("D")->transform().setPosition({0, -5, 0});
         },
         {0, -5},
         {0, 0}},
        {"the root moved",
         [](QuerySync& t) {
             t.at("Root")->transform().setPosition({7, 7, 0});
         },
         {7, 7},
         {0, 0}},
        {"the root turned",
         [](QuerySync& t) {
             t.box->transform().setLocalPosition({2, 0, 0});
             t.at("Root")->transform().setLocalEulerAngles({0, 0, 90});
         },
         {0, 2},
         {2, 0}},
        {"an ancestor scaled",
         [](QuerySync& t) {
             t.at("B")->transform().setLocalScale({0.2f, 0.2f, 1});
         },
         {0, 0},
         {0.3f, 0}},
        {"the box went under a moved parent",
         [](QuerySync& t) {
             Object* p = Object::create("Elsewhere");
             p->transform().setPosition({0, 9, 0});
             t.box->transform().setParent(&p->transform(), false);
         },
         {0, 9},
         {0, 0}},
        {"its size was written",
         [](QuerySync& t) {
             t.box->getComponent<BoxCollider2D>()->size = {0.2f, 0.2f};
         },
         {0, 0},
         {0.3f, 0}},
        {"its offset was written",
         [](QuerySync& t) {
             t.box->getComponent<BoxCollider2D>()->offset = {0, 4};
         },
         {0, 4},
         {0, 0}},
    };
    for (const Case& c : cases) {
        TearDown();
        chain.clear();
        SetUp();
        c.change(*this);
        EXPECT_EQ(hitAt(c.hit), "Box") << c.name;
        EXPECT_EQ(hitAt(c.miss), "") << c.name;
        // A ray sees the same, and so does a second query.
        EXPECT_EQ(rayHit(c.hit), "Box") << c.name;
        EXPECT_EQ(hitAt(c.hit), "Box") << c.name;
        // Moving it away is seen too.
        box->transform().setPosition({40, 40, 0});
        EXPECT_EQ(hitAt(c.hit), "") << c.name;
    }
}

TEST_F(QuerySync, ABodyBelowAMovedAncestorIsFoundAndFollows) {
    Object* holder = Object::create("Holder");
    Object* car = Object::create("Car", &holder->transform());
    car->transform().setLocalPosition({10, 0, 0});
    car->addComponent<CircleCollider2D>()->radius = 0.5f;
    auto* rb = car->addComponent<Rigidbody2D>();
    rb->gravityScale = 0;
    EXPECT_EQ(hitAt({10, 0}), "Car");
    EXPECT_EQ(hitAt({10, 0}), "Car");
    holder->transform().setPosition({0, 30, 0});
    EXPECT_EQ(hitAt({10, 30}), "Car");
    EXPECT_EQ(hitAt({10, 0}), "");
    EXPECT_NEAR(rb->position().y, 30.f, 1e-4f);
    EXPECT_EQ(hitAt({0, 0}), "Box");  // the unmoved box is still where it was
}

}  // namespace
