// The template utilities: anchoring and scaling to the screen, bounds, masks, world-space rows and
// columns, the A-to-B trail and the objects that burst and fall.
#include <gtest/gtest.h>

#include "../kit/KitFixture.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/SpriteMask.hpp"
#include "engine/render/TrailRenderer.hpp"
#include "gamekit/templates/utility/A2BTrail.hpp"
#include "gamekit/templates/utility/ObjectController.hpp"
#include "gamekit/templates/utility/UtilityScripts.hpp"

using namespace engine;
using namespace kit;
using namespace OrvoBase::GameTemplates::UtilityScripts;
using OrvoBase::GameTemplates::_Helper::A2BTrail::Scripts::A2BTrail;
using OrvoBase::GameTemplates::_Helper::A2BTrail::Scripts::SlerpAboutOrigin;

namespace {
// Every expected number below rests on this screen: its right edge lies at x = 10 and its top at y
// = 5, with the left and bottom at -10 and -5.
class TemplateUtilityTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        Screen::setSize(2000, 1000);  // orthographic size 5, aspect 2: 20 x 10 visible
    }
};
}  // namespace

// The anchor picks an edge, half the box pulls the object inward, and the offset is added last.
// For the 2 x 1 box at the left bottom with offset (0.5, 1), x is -10 + 1 + 0.5 = -8.5 and y is -5
// + 0.5 + 1 = -3.5. In the centre the box plays no part, so the offset alone gives (1, 2).
TEST_F(TemplateUtilityTest, AnchorToSideTable) {
    struct Case {
        AnchorToSide::AnchorX x;
        AnchorToSide::AnchorY y;
        bool box;
        Vec2 offset;
        Vec2 want;
    };
    using X = AnchorToSide::AnchorX;
    using Y = AnchorToSide::AnchorY;
    const Case cases[] = {
        {X::Right, Y::Top, false, {0, 0}, {10, 5}},
        {X::Right, Y::Top, true, {0, 0}, {9, 4.5f}},
        {X::Left, Y::Bottom, true, {0.5f, 1}, {-8.5f, -3.5f}},
        {X::Center, Y::Middle, true, {1, 2}, {1, 2}},
    };
    for (const Case& c : cases) {
        Object* o = Object::create("Anchored");
        o->transform().setPosition({3, 3, 7});
        // The object stays inactive while its fields are filled in, because activation is what
        // anchors it. The position is read straight after setActive(true) with no frame in
        // between, so a late anchoring would fail here.
        o->setActive(false);
        auto* box = o->addComponent<BoxCollider2D>();
        box->size = {2, 1};
        auto* a = o->addComponent<AnchorToSide>();
        a->_anchorX = c.x;
        a->_anchorY = c.y;
        a->_offset = c.offset;
        a->_useBoxColliderForOffset = c.box;
        a->_boxCollider = box;
        o->setActive(true);
        const Vec3 p = o->transform().position();
        EXPECT_NEAR(p.x, c.want.x, 1e-4f) << static_cast<int>(c.x) << c.box;
        EXPECT_NEAR(p.y, c.want.y, 1e-4f) << static_cast<int>(c.y) << c.box;
        // Depth is not part of the anchoring: the z of 7 set above must come through unchanged.
        EXPECT_EQ(p.z, 7.f);
        destroyImmediate(o);
    }
}

TEST_F(TemplateUtilityTest, AutoScaleFitsClampsAndAnchorsAHundredMillisecondsLater) {
    struct Case {
        Vec2 size;
        float match, percent;
        float want;
    };
    const Case cases[] = {
        {{10, 5}, 0, 1, 1},                                      // fit 2, clamped to the maximum
        {{40, 5}, 0, 1, 0.5f},                                   // width fit
        {{40, 5}, 1, 0.25f, 0.5f},                               // height fit 2 x 0.25
        {{40, 40}, 0.5f, 1, 0.375f}, {{400, 400}, 0, 1, 0.25f},  // clamped to the minimum
    };
    for (const Case& c : cases) {
        Object* o = Object::create("Scaled");
        o->setActive(false);
        auto* s = o->addComponent<AutoScale>();
        s->_size = c.size;
        s->_matchWidthOrHeight = c.match;
        s->_scalePercent = c.percent;
        o->setActive(true);
        // The scale is read only after a frame, unlike the anchor's position in the test above,
        // which is there on activation.
        frames(1);
        EXPECT_NEAR(s->GetScaleValue(), c.want, 1e-5f) << c.size.x << " " << c.match;
        EXPECT_NEAR(o->transform().localScale().x, c.want, 1e-5f);
        destroyImmediate(o);
    }

    // With an anchor beside it: not anchored at creation, anchored 100 ms after the scaling.
    Object* o = Object::create("Both");
    o->setActive(false);
    auto* a = o->addComponent<AnchorToSide>();
    a->_anchorX = AnchorToSide::AnchorX::Right;
    auto* s = o->addComponent<AutoScale>();
    s->_size = {10, 5};
    s->_scalePercent = 1;
    o->setActive(true);
    // An anchor on its own would already have moved to x = 10 at this point, so 0 shows that the
    // scaling component beside it holds it back. The checks at 50 ms and 150 ms bracket the 100 ms
    // delay with room for frame steps.
    EXPECT_EQ(o->transform().position().x, 0.f);
    seconds(0.05);
    EXPECT_EQ(o->transform().position().x, 0.f);
    seconds(0.1);
    EXPECT_NEAR(o->transform().position().x, 10.f, 1e-4f);
}

// The scale of 3 would falsify a size read from the collider, so it is first reset to 1, which is
// visible at once, and the box is measured later. With the old scale the width fit would be 20 /
// 120, clamped to 0.25 instead of 0.5.
TEST_F(TemplateUtilityTest, AutoScaleReadsTheColliderAFrameAfterUnscaling) {
    Object* o = Object::create("Sized");
    o->transform().setLocalScale({3, 3, 3});
    o->setActive(false);
    auto* box = o->addComponent<BoxCollider2D>();
    box->size = {40, 5};
    auto* s = o->addComponent<AutoScale>();
    s->_getSizeFromBoxCollider = true;
    s->_boxCollider = box;
    s->_scalePercent = 1;
    o->setActive(true);
    EXPECT_EQ(o->transform().localScale().x, 1.f);
    frames(2);
    EXPECT_NEAR(s->GetScaleValue(), 0.5f, 1e-5f);  // from 40 x 5, not 120 x 15
}

// A width of 0 has no usable fit, as 20 / 0 is not finite. The component reports the size and
// keeps its hands off the transform, so the scale of 2 stays. The capture is created before the
// activation so that an error logged during it is caught too.
TEST_F(TemplateUtilityTest, AutoScaleLeavesTheScaleForANonPositiveSize) {
    log::Capture cap;
    Object* o = Object::create("Zero");
    o->transform().setLocalScale({2, 2, 2});
    o->setActive(false);
    auto* s = o->addComponent<AutoScale>();
    s->_size = {0, 5};
    s->_scalePercent = 1;
    o->setActive(true);
    frames(1);
    EXPECT_EQ(o->transform().localScale().x, 2.f);
    EXPECT_TRUE(cap.contains(LogLevel::Error, "_size (0, 5) is not positive"));
}

// With the minimum applied first, y = 5 stays 5 against the minimum of 2 and then drops to the
// maximum of 1. The other order would end at 2. The z of 3 has no limits and stays.
TEST_F(TemplateUtilityTest, RestrictMovementClampsAfterTheFramesMovementMinimumFirst) {
    Object* parent = Object::create("Parent");
    parent->transform().setPosition({10, 0, 0});
    Object* o = Object::create("Bounded", &parent->transform());
    auto* r = o->addComponent<RestrictMovement>();
    r->MinimumX = -1;
    r->MaximumX = 1;
    r->MinimumY = 2;
    r->MaximumY = 1;  // inverted: the maximum wins
    o->transform().setPosition({5, 5, 3});
    frames(1);
    EXPECT_EQ(o->transform().position(), (Vec3{1, 1, 3}));
    // The parent stands at x = 10, which keeps the two modes apart: a local x of -1 is a world x
    // of 9, so clamping in the wrong space could not give the expected result. For y, -5 is raised
    // to 2 and then cut to 1.
    r->UseLocalPosition = true;
    o->transform().setLocalPosition({-5, -5, 3});
    frames(1);
    EXPECT_EQ(o->transform().localPosition(), (Vec3{-1, 1, 3}));
}

// The component switches on the mask's custom range when it is added, before a frame runs. Once it
// has a target, it copies the layer to both ends of the range and sets the orders to the target's
// own and one below, here 7 and 6.
TEST_F(TemplateUtilityTest, SpriteMaskFollowsItsTargetsLayerAndOrder) {
    Object* o = Object::create("Mask");
    auto* mask = o->addComponent<SpriteMask>();
    auto* m = o->addComponent<SpriteMaskManager>();
    EXPECT_TRUE(mask->isCustomRangeActive);
    auto* target = Object::create("Target")->addComponent<SpriteRenderer>();
    target->sortingLayerName = "Foreground";
    target->sortingOrder = 7;
    frames(1);
    EXPECT_EQ(mask->frontSortingOrder, 0);  // no target yet
    m->SetMaskTarget(target);
    frames(1);
    EXPECT_EQ(mask->frontSortingLayerName, "Foreground");
    EXPECT_EQ(mask->backSortingLayerName, "Foreground");
    EXPECT_EQ(mask->frontSortingOrder, 7);
    EXPECT_EQ(mask->backSortingOrder, 6);
}

// Child i of n sits at (i - (n - 1) / 2) x item size along the group's axis: three items of size 2
// give -2, 0, 2 and four give -3, -1, 1, 3. In the vertical group the first child is therefore the
// lowest. It derives from the horizontal one, so one pointer type serves both passes.
TEST_F(TemplateUtilityTest, LayoutGroupsCentreTheirChildrenWhenTheCountChanges) {
    for (bool vertical : {false, true}) {
        Object* row = Object::create("Row");
        WorldSpaceHorizontalLayoutGroup* g = vertical ? row->addComponent<WorldSpaceVerticalLayoutGroup>()
                                                      : row->addComponent<WorldSpaceHorizontalLayoutGroup>();
        g->_itemSize = 2;
        std::vector<Object*> kids;
        for (int i = 0; i < 3; ++i) kids.push_back(Object::create("Item", &row->transform()));
        // If inactive children were skipped, the other two would sit at -1 and 1, and the checks
        // below would fail.
        kids[1]->setActive(false);  // counted all the same
        frames(1);
        auto along = [&](Object* k) {
            Vec3 p = k->transform().localPosition();
            return vertical ? p.y : p.x;
        };
        EXPECT_EQ(along(kids[0]), -2.f);
        EXPECT_EQ(along(kids[1]), 0.f);
        EXPECT_EQ(along(kids[2]), 2.f);
        // The layout is redone when the child count changes and not each frame, so a child moved
        // by hand keeps its place until then. Adding the fourth child brings this one back into
        // line at -3.
        kids[0]->transform().setLocalPosition({9, 9, 0});
        frames(1);
        EXPECT_EQ(kids[0]->transform().localPosition().x, 9.f);  // same count: left alone
        kids.push_back(Object::create("Item", &row->transform()));
        frames(1);
        const float want[] = {-3, -1, 1, 3};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(along(kids[static_cast<size_t>(i)]), want[i]) << i << vertical;
        destroyImmediate(row);
    }
}

// Direction and length are interpolated separately: halfway between lengths 2 and 4 is 3, at 45
// degrees, while a straight line would pass through (1, 2). At t = 1 the end point must come out
// exactly, hence the comparison without tolerance.
TEST(A2BTrailPath, SlerpAboutTheOrigin) {
    EXPECT_NEAR(glm::length(SlerpAboutOrigin({2, 0, 0}, {0, 4, 0}, 0.5f)), 3.f, 1e-4f);
    const Vec3 mid = SlerpAboutOrigin({2, 0, 0}, {0, 4, 0}, 0.5f);
    EXPECT_NEAR(mid.x, mid.y, 1e-4f);  // 45 degrees
    EXPECT_EQ(SlerpAboutOrigin({2, 0, 0}, {0, 4, 0}, 1.f), (Vec3{0, 4, 0}));
    // Opposite vectors define no plane to turn in, and a straight blend would collapse to zero
    // length halfway. The result must keep length 1 and be perpendicular to x, but which
    // perpendicular is left open.
    const Vec3 opposite = SlerpAboutOrigin({1, 0, 0}, {-1, 0, 0}, 0.5f);
    EXPECT_NEAR(glm::length(opposite), 1.f, 1e-4f);
    EXPECT_NEAR(opposite.x, 0.f, 1e-4f);
}

// MoveTo places the trail under the starting object's parent as the last child, puts it on the
// start position at once, and keeps the target's position as it was at the call. The odd position
// of (-7, -7) shows that the trail's own place has no influence on the path.
TEST_F(TemplateUtilityTest, TrailFliesFromAToBInOneSecond) {
    Object* holder = Object::create("Holder");
    Object* other = Object::create("Other", &holder->transform());
    (void)other;
    Object* a = Object::create("A", &holder->transform());
    a->transform().setPosition({2, 0, 0});
    Object* b = Object::create("B");
    b->transform().setPosition({0, 4, 0});
    Object* t = Object::create("Trail");
    t->transform().setPosition({-7, -7, 0});
    auto* trail = t->addComponent<A2BTrail>();
    t->addComponent<TrailRenderer>();
    trail->_fromTransform = &a->transform();
    frames(1);
    trail->MoveTo(&b->transform());
    EXPECT_EQ(t->transform().parent(), &holder->transform());
    EXPECT_EQ(holder->transform().child(holder->transform().childCount() - 1), &t->transform());
    EXPECT_EQ(t->transform().position(), (Vec3{2, 0, 0}));
    b->transform().setPosition({9, 9, 0});  // later movement is ignored
    seconds(0.5);
    // The path curves about the origin, so the distance from it grows from 2 to 4 and is 3
    // halfway. The tolerance of 0.15 leaves room for the flight not being sampled at exactly half
    // a second.
    EXPECT_NEAR(glm::length(t->transform().position()), 3.f, 0.15f);
    // This makes 1.1 seconds in total, just past the end of the flight, so the trail must rest on
    // the old target position and not on (9, 9).
    seconds(0.6);
    EXPECT_NEAR(t->transform().position().x, 0.f, 1e-4f);
    EXPECT_NEAR(t->transform().position().y, 4.f, 1e-4f);
}

namespace {
// The pointers are raw and stop being valid once the burst has destroyed the object and its
// effect. A test that looks past that point has to hold a Ref.
struct Burstable {
    Object* object;
    ObjectController* controller;
    ParticleSystem* particle;
};
// Builds an object with a sprite and a burst effect that has three child effects, enough to tell
// index 0 from the rest. A null parent puts it at the top level. The effects are short and do not
// loop, so a burst can come to an end within a test. The controller is wired up while the object
// is inactive and sees its fields complete on activation.
Burstable burstable(Transform* parent) {
    Object* o = Object::create("Balloon", parent);
    o->setActive(false);
    o->addComponent<BoxCollider2D>();
    auto* sprite = o->addComponent<SpriteRenderer>();
    Object* fx = Object::create("Burst", &o->transform());
    auto* ps = fx->addComponent<ParticleSystem>();
    ps->looping = false;
    ps->duration = 0.2f;
    ps->startLifetime = 0.2f;
    ps->playOnAwake = false;
    for (int i = 0; i < 3; ++i) {
        auto* k = Object::create("Child", &fx->transform())->addComponent<ParticleSystem>();
        k->looping = false;
        k->duration = 0.2f;
        k->startLifetime = 0.2f;
    }
    auto* c = o->addComponent<ObjectController>();
    c->_color = Color{1, 0, 0, 1};
    c->_particle = ps;
    c->_spriteRenderer = sprite;
    o->setActive(true);
    return {o, c, ps};
}
}  // namespace

// The main effect fades from opaque white to the object's colour at zero alpha. The children from
// index 1 on get a gradient that stays opaque at its end.
TEST_F(TemplateUtilityTest, ObjectControllerBurstsOnceAndRecoloursItsEffects) {
    Object* root = Object::create("Level");
    Burstable b = burstable(&root->transform());
    frames(1);
    EXPECT_EQ(b.object->getComponent<SpriteRenderer>()->color, (Color{1, 0, 0, 1}));
    const Gradient& g = b.particle->colorOverLifetime;
    ASSERT_EQ(g.colorKeys.size(), 2u);
    EXPECT_EQ(g.colorKeys[0].color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(g.colorKeys[1].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(g.alphaKeys[1].alpha, 0.f);
    auto childGradient = [&](int i) -> const Gradient& {
        return b.particle->transform().child(i)->object().getComponent<ParticleSystem>()->colorOverLifetime;
    };
    EXPECT_TRUE(childGradient(0).colorKeys.empty());  // index 0 is left alone
    for (int i : {1, 2}) {
        ASSERT_EQ(childGradient(i).alphaKeys.size(), 2u);
        EXPECT_EQ(childGradient(i).alphaKeys[1].alpha, 1.f);
    }

    // A timed burst pending, then a press: at once; the timed one does nothing.
    Ref<Object> obj(b.object);
    // A Ref turns false when its object is destroyed, so the last two checks need not touch the
    // raw pointers.
    Ref<ParticleSystem> fx(b.particle);
    b.controller->DestroyObject(0.5f);
    b.controller->DestroyObject(0.f);
    EXPECT_TRUE(b.controller->Processed());
    EXPECT_FALSE(b.object->getComponent<SpriteRenderer>()->enabled());
    // The effect moves up to the object's parent at the burst. As a child it would vanish together
    // with the object before it had played.
    EXPECT_EQ(b.particle->transform().parent(), &root->transform());
    EXPECT_TRUE(b.particle->isPlaying());
    b.controller->DestroyObject(0.f);  // pressed again
    // One second covers both the pending 0.5 second burst and the effect's 0.2 seconds of emission
    // plus 0.2 of particle life.
    seconds(1);
    EXPECT_FALSE(obj);
    EXPECT_FALSE(fx);
}

// Press and release are given a frame each, so that the input system sees them as separate steps.
// The object has no parent, which also covers a burst at the top level.
TEST_F(TemplateUtilityTest, PressingTheObjectBurstsIt) {
    Burstable b = burstable(nullptr);
    frames(1);
    input::touchDown({1000, 500});  // the screen's centre: world (0, 0)
    frames(1);
    input::touchUp({1000, 500});
    frames(1);
    EXPECT_TRUE(b.controller->Processed());
}

// The area is a static trigger and the player a kinematic body that is moved into it by hand.
// Entering moves the listed bodies to the spawner's parent and makes them dynamic.
TEST_F(TemplateUtilityTest, SpawnerDropsItsBodiesOnceWhenThePlayerEnters) {
    Object* level = Object::create("Level");
    Object* area = Object::create("Spawner", &level->transform());
    area->addComponent<BoxCollider2D>()->setIsTrigger(true);
    area->addComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Static);
    auto* spawner = area->addComponent<ObjectSpawner>();
    spawner->_force = 2;
    std::vector<Rigidbody2D*> bodies;
    for (int i = 0; i < 3; ++i) {
        Object* o = Object::create("Rock", &area->transform());
        // The rocks stand at x = 10, 13 and 16, clear of the player's way from -5 to 0 and of one
        // another.
        o->transform().setPosition({static_cast<float>(i) * 3 + 10, 0, 0});
        auto* body = o->addComponent<Rigidbody2D>();
        body->setBodyType(RigidbodyType2D::Kinematic);
        o->addComponent<CircleCollider2D>();
        bodies.push_back(body);
        spawner->_rigidbodies.emplace_back(body);
    }
    Object* player = Object::create("Player");
    player->setTag("Player");
    player->transform().setPosition({-5, 0, 0});
    player->addComponent<BoxCollider2D>();
    player->addComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Kinematic);
    seconds(0.1);
    EXPECT_FALSE(spawner->Processed());
    player->transform().setPosition({0, 0, 0});
    seconds(0.5);
    EXPECT_TRUE(spawner->Processed());
    for (Rigidbody2D* body : bodies) {
        EXPECT_EQ(body->transform().parent(), &level->transform());
        EXPECT_EQ(body->bodyType, RigidbodyType2D::Dynamic);
    }
    // Leaving and entering again drops nothing more.
    for (Rigidbody2D* body : bodies) body->setBodyType(RigidbodyType2D::Kinematic);
    // The bodies were just made kinematic by hand, so a second drop would show as a change back to
    // dynamic. The waits give physics time to notice the exit and then the new entry.
    player->transform().setPosition({-5, 0, 0});
    seconds(0.2);
    player->transform().setPosition({0, 0, 0});
    seconds(0.5);
    for (Rigidbody2D* body : bodies) EXPECT_EQ(body->bodyType, RigidbodyType2D::Kinematic);
}

// The player overlaps the object from the start. The checks at 1.9 and 2.2 seconds bracket the
// limit of two seconds, and the lower bound of 1.7 on the elapsed time allows for the contact
// being noticed a few steps late.
TEST_F(TemplateUtilityTest, TwoSecondsOfContactWithThePlayerBurstTheObject) {
    Burstable b = burstable(nullptr);
    b.object->getComponent<BoxCollider2D>()->setIsTrigger(true);
    Object* player = Object::create("Player");
    player->setTag("Player");
    player->transform().setPosition({0.2f, 0, 0});
    player->addComponent<BoxCollider2D>();
    player->addComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Kinematic);
    seconds(1.9);
    EXPECT_FALSE(b.controller->Processed());
    EXPECT_GT(b.controller->TimeElapsed(), 1.7f);
    seconds(0.3);
    EXPECT_TRUE(b.controller->Processed());
}
