// The generated interaction collider: its placement, kind, shape, layer; reuse; bad entities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "KitFixture.hpp"

using namespace engine;
using namespace kit;

// Checks the child collider that adding an Entity generates from the touch collider already on the
// same object. Entities are added after their collider and the child is inspected without running
// a frame, so it has to exist as soon as addComponent returns. Reuse of an existing child,
// entities with no collider and project settings that lack the kit's layers are covered as well.
TEST_F(KitTest, InteractionColliderCopiesTheTouchColliderOnTheInteractionLayer) {
    Object* parent = Object::create("Parent");
    // The piece ends up turned by 30 + 15 = 45 degrees in a parent scaled by 2. The child keeps an
    // identity local transform and so inherits both; copying world values onto it would apply them
    // twice.
    parent->transform().setEulerAngles({0, 0, 30});
    parent->transform().setLocalScale({2, 2, 1});
    Object* o = Object::create("Piece", &parent->transform());
    o->transform().setLocalEulerAngles({0, 0, 15});
    auto* touch = o->addComponent<BoxCollider2D>();
    touch->size = {1.5f, 0.5f};
    touch->offset = {0.25f, -0.5f};
    // Set so that the copy has to differ from its source here, while size and offset match.
    touch->isTrigger = true;
    auto* e = o->addComponent<Entity>();

    Transform* child = o->transform().findChild("Interaction Collider");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->object().layer(), ProjectSettings::get().layerIndex("Interaction Layer"));
    EXPECT_EQ(child->localPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(child->localScale(), Vec3(1, 1, 1));
    EXPECT_NEAR(child->eulerAngles().z, o->transform().eulerAngles().z, 1e-3f);
    auto* copy = child->object().getComponent<BoxCollider2D>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->size, Vec2(1.5f, 0.5f));
    EXPECT_EQ(copy->offset, Vec2(0.25f, -0.5f));
    EXPECT_FALSE(copy->isTrigger);  // the overlap filter leaves triggers out
    EXPECT_EQ(e->InteractionCollider(), copy);
    EXPECT_EQ(e->GetTouchCollider(), touch);
    EXPECT_FALSE(e->InteractionContactFilter().useTriggers);
    EXPECT_EQ(e->InteractionContactFilter().layerMask,
              ProjectSettings::get().layerMask({"Interaction Layer"}));
}

TEST_F(KitTest, InteractionColliderHasTheTouchCollidersKind) {
    Object* c = Object::create("Circle");
    // The collider comes before the Entity, because its kind decides which collider the child
    // receives.
    c->addComponent<CircleCollider2D>()->radius = 0.75f;
    c->addComponent<Entity>();
    auto* cc = c->transform().findChild("Interaction Collider")->object().getComponent<CircleCollider2D>();
    ASSERT_NE(cc, nullptr);
    EXPECT_FLOAT_EQ(cc->radius, 0.75f);

    Object* p = Object::create("Polygon");
    auto* poly = p->addComponent<PolygonCollider2D>();
    poly->setPath(0, {{0, 0}, {1, 0}, {0, 1}});
    p->addComponent<Entity>();
    auto* pc = p->transform().findChild("Interaction Collider")->object().getComponent<PolygonCollider2D>();
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->paths, poly->paths);
}

TEST_F(KitTest, AnExistingInteractionColliderIsReused) {
    // What an instantiated copy of an entity carries: its generated child.
    Object* o = Object::create("Copy");
    o->addComponent<BoxCollider2D>();
    Object* child = Object::create("Interaction Collider", &o->transform());
    auto* existing = child->addComponent<BoxCollider2D>();
    auto* e = o->addComponent<Entity>();
    // A count of one shows that the child was recognised and no second one generated beside it.
    EXPECT_EQ(o->transform().childCount(), 1);
    EXPECT_EQ(e->InteractionCollider(), existing);
}

TEST_F(KitTest, AnEntityWithoutAColliderIsReportedAndTakesPartInNoOverlap) {
    log::Capture cap;
    Object* parent = Object::create("Board");
    Object* o = Object::create("Bare", &parent->transform());
    auto* d = o->addComponent<Draggable>();
    // The message gives the path from the parent, which tells apart objects of the same name.
    EXPECT_TRUE(cap.contains(LogLevel::Error, "Board/Bare"));
    EXPECT_EQ(d->InteractionCollider(), nullptr);
    EXPECT_EQ(o->transform().childCount(), 0);
    // Home lies at the origin like the bare piece, so the overlap query has a container nearby and
    // must still cope with having no collider.
    place("Home", {0, 0}, "");
    EXPECT_TRUE(d->OverlappingContainers().empty());
}

TEST_F(KitTest, MissingKitLayersAreReportedOnceEach) {
    // The settings are shared by the whole program. Restoring them in a destructor covers each way
    // out of the test, so later tests find the layers again.
    struct Restore {
        ~Restore() { ProjectSettings::get().restoreDefaults(); }
    } restore;
    ProjectSettings::get().layers[9] = "";
    auto& sorting = ProjectSettings::get().sortingLayers;
    sorting.erase(std::remove(sorting.begin(), sorting.end(), "Selection"), sorting.end());
    log::Capture cap;
    // Two entities meet the same gaps in the settings, so a count of one below means the second
    // stayed silent.
    place("A", {0, 0}, "t");
    place("B", {3, 0}, "t");
    int layerLines = 0, sortingLines = 0;
    for (auto& l : cap.lines()) {
        // The comparison adds 0 or 1 for each captured line.
        layerLines += l.text.find("no layer \"Interaction Layer\"") != std::string::npos;
        sortingLines += l.text.find("no sorting layer \"Selection\"") != std::string::npos;
    }
    EXPECT_EQ(layerLines, 1);
    EXPECT_EQ(sortingLines, 1);
}
