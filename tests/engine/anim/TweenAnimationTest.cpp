/*
 * Checks the component that describes a tween through plain fields and creates it when it is
 * needed. Its fields are read at creation, so a test sets them first and then lets a frame pass,
 * plays by id or restarts. The later tests cover listeners that act on the new tween and kinds
 * whose factory is registered from outside.
 */
#include "engine/anim/TweenAnimation.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {
class TweenAnimationTest : public EngineTest {
  protected:
    // The component is filled in before any frame has run, because autoplay creates the tween on
    // the first one. Linear easing over 0.5 s means that the 0.6 s waits in the tests end past
    // completion.
    TweenAnimation* make(const char* name, Vec3 end, const char* id = "", bool autoPlay = true) {
        auto* o = Object::create(name);
        auto* a = o->addComponent<TweenAnimation>();
        a->kind = TweenKind::LocalMove;
        a->endValueV3 = end;
        a->duration = 0.5f;
        a->ease = Ease::Linear;
        a->id = id;
        a->autoPlay = autoPlay;
        return a;
    }
};
}  // namespace

TEST_F(TweenAnimationTest, AutoplayCreatesAtFirstFrameAndRaisesComplete) {
    auto* a = make("a", Vec3(2, 0, 0));
    int completes = 0;
    a->onComplete.add([&] { ++completes; });
    EXPECT_TRUE(a->hasOnCompleteListeners());
    EXPECT_FALSE(a->tween());
    frames(1);
    ASSERT_TRUE(a->tween());
    seconds(0.6);
    EXPECT_EQ(a->transform().localPosition().x, 2.f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenAnimationTest, PlayByIdAcrossComponentsAndRestartRecreates) {
    auto* a = make("a", Vec3(1, 0, 0), "Hay1", false);
    auto* b = make("b", Vec3(3, 0, 0), "Hay1", false);
    auto* c = make("c", Vec3(5, 0, 0), "Other", false);
    frames(2);
    EXPECT_EQ(a->transform().localPosition().x, 0.f);
    OpArg arg;
    arg.kind = ArgKind::String;
    arg.s = "Hay1";
    // The op is invoked on a alone but starts every component with the id, so b moves too while c
    // stays.
    EXPECT_TRUE(TypeRegistry::get().invoke(a->object(), "TweenAnimation", "PlayById", arg));
    seconds(0.6);
    EXPECT_EQ(a->transform().localPosition().x, 1.f);
    EXPECT_EQ(b->transform().localPosition().x, 3.f);
    EXPECT_EQ(c->transform().localPosition().x, 0.f);

    // With relative set, the end value is added to the position at creation: 1 + 1 = 2. Replaying
    // the old tween would end at 1 again.
    a->relative = true;
    a->restart();  // recreated with the current end value, from where it is now
    seconds(0.6);
    EXPECT_EQ(a->transform().localPosition().x, 2.f);
}

TEST_F(TweenAnimationTest, CreatedListenerCanKillTheTween) {
    auto* a = make("a", Vec3(1, 0, 0));
    // The listener runs once tween() is available and before the first value is written, so x
    // never leaves 0.
    a->onTweenCreated.add([a] { a->tween().kill(); });
    seconds(0.6);
    EXPECT_EQ(a->transform().localPosition().x, 0.f);
}

TEST_F(TweenAnimationTest, KindsFromOtherModulesAndMissingOnes) {
    auto* a = make("a", Vec3(0));
    a->kind = TweenKind::Fade;
    log::Capture cap;
    frames(1);
    EXPECT_TRUE(cap.contains(LogLevel::Error, "not available"));

    float alpha = 1;
    // The table of kinds outlasts this test, and the factory refers to the local alpha. That is
    // why an empty factory replaces it at the end.
    TweenAnimation::registerKind(TweenKind::Fade, [&alpha](TweenAnimation& s, Object&) -> Tween* {
        return &tween::toFloat([&alpha] { return alpha; }, [&alpha](const float& v) { alpha = v; },
                               s.endValueFloat, s.duration);
    });
    auto* b = make("b", Vec3(0));
    b->kind = TweenKind::Fade;
    b->endValueFloat = 0;
    seconds(0.6);
    EXPECT_EQ(alpha, 0.f);
    TweenAnimation::registerKind(TweenKind::Fade, {});
}
