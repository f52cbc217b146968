/*
 * Feeds synthetic touches to a TouchFeedbackHandler and checks the bursts, the dragged trail and
 * the camera masks that result. Each test calls build() first, which leaves a started handler, its
 * camera and its trail in the fixture's pointers. Touches are queued through input:: and take
 * effect when frames() or seconds() advances the world, so every check comes after such a step.
 * The last two tests replace the camera and announce a scene load; they share the static
 * IsLoadAnimationComplete flag and put it back to false.
 */
#include <cmath>

#include "KitFixture.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "foundation/SceneTransitionEventHandler.hpp"
#include "foundation/feedback/TouchFeedbackHandler.hpp"

using namespace engine;
using Plovik::Modules::TouchFeedback::Scripts::TouchFeedbackHandler;

namespace {

// The pointers are valid only after build(). Tests that destroy the camera must not use cam or
// worldOf() afterwards.
class TouchFeedbackTest : public KitTest {
  protected:
    Camera* cam = nullptr;
    TouchFeedbackHandler* fb = nullptr;
    Object* trail = nullptr;
    ParticleSystem* trailPs = nullptr;
    // One layer bit, 1 << 12 = 4096, so a mask can be checked for exactly this layer.
    static constexpr uint32_t kParticles = 1u << 12;

    // The services object with one burst template (no particle system of its own) and a trail.
    void build(bool withTemplate = true) {
        cam = makeCamera();
        // All bits are set so that the narrowing done when the handler starts is visible.
        cam->cullingMask = 0xFFFFFFFFu;
        Object* host = Object::create("Services");
        // The host stays inactive while the handler is wired, so that it does not start with half
        // of its fields empty.
        host->setActive(false);
        Object* burst = Object::create("Burst", &host->transform());
        burst->setActive(false);
        trail = Object::create("Trail", &host->transform());
        trailPs = trail->addComponent<ParticleSystem>();
        // Without this the trail could play by itself, and isPlaying() would say nothing about the
        // handler.
        trailPs->playOnAwake = false;
        fb = host->addComponent<TouchFeedbackHandler>();
        if (withTemplate) fb->_tapEffectGO = {Ref<Object>(burst)};
        fb->_dragEffectTransform = trail;
        fb->_dragParticleSystems = {Ref<ParticleSystem>(trailPs)};
        fb->_cam = cam;
        fb->_particleLayers.value = kParticles;
        host->setActive(true);
        frames(1);
    }
    Vec3 worldOf(Vec2 screen) const {
        Vec3 p = cam->screenToWorldPoint({screen.x, screen.y, 0});
        // The depth is replaced by 2, the plane on which the handler places its effects.
        return {p.x, p.y, 2};
    }
    // Counts the bursts on show. Copies are matched by the start of their name, and the inactive
    // ones, such as the template and those back in the pool, are left out.
    int activeEffects() const {
        int n = 0;
        for (Transform* c : fb->transform().children())
            if (c->object().name().starts_with("Burst") && c->object().activeSelf()) ++n;
        return n;
    }
};

TEST_F(TouchFeedbackTest, StartRestrictsTheCameraToTheParticleLayersAndStopsTheTrail) {
    build();
    EXPECT_EQ(cam->cullingMask, kParticles);
    EXPECT_FALSE(trailPs->isPlaying());
}

TEST_F(TouchFeedbackTest, ABeganTouchPutsABurstUnderTheFingerAtDepthTwoAndPlaysTheTrail) {
    build();
    input::touchDown({600, 450});
    frames(1);
    ASSERT_EQ(activeEffects(), 1);
    Transform* effect = nullptr;
    for (Transform* c : fb->transform().children())
        if (c->object().activeSelf() && c->object().name().starts_with("Burst")) effect = c;
    Vec3 at = worldOf({600, 450});
    EXPECT_NEAR(effect->position().x, at.x, 1e-4f);
    EXPECT_NEAR(effect->position().y, at.y, 1e-4f);
    EXPECT_FLOAT_EQ(effect->position().z, 2.f);
    EXPECT_TRUE(trailPs->isPlaying());
    EXPECT_NEAR(trail->transform().position().x, at.x, 1e-4f) << "the trail starts under the finger";
}

TEST_F(TouchFeedbackTest, TheTrailCoversOneMinusNinetyPercentToTheKOfTheDistance) {
    build();
    input::touchDown({400, 300});
    frames(1);
    // Taken after the first frame, when the trail has already been put under the finger; the
    // easing applies only to later movement.
    const Vec3 start = trail->transform().position();
    input::touchMove({700, 300});
    const Vec3 target = worldOf({700, 300});
    for (int k = 1; k <= 5; ++k) {
        frames(1);
        const float covered = (trail->transform().position().x - start.x) / (target.x - start.x);
        EXPECT_NEAR(covered, 1 - std::pow(0.9f, static_cast<float>(k)), 1e-4f) << "after " << k << " frames";
    }
}

TEST_F(TouchFeedbackTest, EffectsOffLeaveNoBurstAndAStillTrail) {
    build();
    fb->SetTouchEffectStatus(false);
    const Vec3 before = trail->transform().position();
    input::touchDown({600, 450});
    frames(3);
    EXPECT_EQ(activeEffects(), 0);
    EXPECT_EQ(trail->transform().position(), before);
    EXPECT_FALSE(trailPs->isPlaying());
}

TEST_F(TouchFeedbackTest, OnlyTheFirstTouchCounts) {
    build();
    // Both fingers have to be delivered, otherwise the test would pass without the handler
    // ignoring anything.
    Input::setMultiTouchEnabled(true);
    input::touchDown({100, 100}, 0);
    frames(1);
    input::touchDown({700, 500}, 1);
    frames(1);
    EXPECT_EQ(activeEffects(), 1) << "a second finger makes no burst";
    // A touch that begins places the trail at once, so a second finger that counted would have
    // pulled it over to x 700.
    EXPECT_LT(trail->transform().position().x, 0) << "the trail stays with the first finger";
}

TEST_F(TouchFeedbackTest, EndedAndCancelledTouchesStopTheTrail) {
    build();
    input::touchDown({400, 300});
    frames(1);
    input::touchUp();
    frames(1);
    EXPECT_FALSE(trailPs->isPlaying()) << "ended";
    input::touchDown({400, 300});
    frames(1);
    // Proves that the trail runs again, so that the check after the cancel cannot pass on the
    // earlier stop.
    ASSERT_TRUE(trailPs->isPlaying());
    input::onTouchCancel(0);
    frames(1);
    EXPECT_FALSE(trailPs->isPlaying()) << "cancelled counts as ended";
}

// The second tap comes two frames after the first, while that burst is still out, so a second
// object has to be created. After 2.1 s both are back in the pool and the third tap takes one of
// them, leaving the created count at 2.
TEST_F(TouchFeedbackTest, TwoQuickTapsPutTwoEffectsOutAndALaterTapReusesOne) {
    build();
    input::tap({200, 200});
    frames(2);
    input::tap({300, 300});
    frames(2);
    EXPECT_EQ(activeEffects(), 2);
    EXPECT_EQ(fb->createdEffects(), 2);
    seconds(2.1);
    EXPECT_EQ(activeEffects(), 0) << "each goes back after 2 s";
    EXPECT_EQ(fb->pooledEffects(), 2u);
    input::tap({400, 300});
    frames(2);
    EXPECT_EQ(activeEffects(), 1);
    EXPECT_EQ(fb->createdEffects(), 2) << "no new object";
}

TEST_F(TouchFeedbackTest, NoTemplateGivesOneErrorAndNoEffects) {
    // Capturing starts before build() so that an error raised while the handler starts is counted
    // too.
    log::Capture logs;
    build(false);
    input::tap({200, 200});
    frames(3);
    EXPECT_EQ(logs.count(LogLevel::Error), 1);
    EXPECT_TRUE(logs.contains(LogLevel::Error, "_tapEffectGO"));
    EXPECT_EQ(fb->createdEffects(), 0);
}

TEST_F(TouchFeedbackTest, AfterALoadOnlyTheNewMainCameraDrawsTheLayersOnceRevealedAndASecondPassed) {
    build();
    Camera* other = Object::create("Other")->addComponent<Camera>();
    other->cullingMask = 0xFFFFFFFFu;
    SceneTransitionEventHandler::IsLoadAnimationComplete = false;
    // The old camera goes with its scene; the new scene's camera is the main one.
    destroy(&cam->object());
    // Lets the destruction finish before the new camera is made.
    frames(1);
    Camera* fresh = makeCamera("New Camera");
    fresh->cullingMask = 1u;
    World::get().sceneLoaded(nullptr, LoadSceneMode::Single);
    input::tap({200, 200});
    frames(3);
    EXPECT_EQ(fb->createdEffects(), 0) << "the old camera is gone: silent, no crash";
    // This is longer than the one-second wait, so only the reveal flag can still be holding the
    // change back.
    seconds(1.5);
    EXPECT_EQ(fresh->cullingMask, 1u) << "not before the reveal";
    SceneTransitionEventHandler::IsLoadAnimationComplete = true;
    frames(2);
    // The layer bit is added to the camera's own mask, 1 | 4096 = 4097, and does not replace it.
    EXPECT_EQ(fresh->cullingMask, 1u | kParticles);
    EXPECT_EQ(other->cullingMask & kParticles, 0u);
    SceneTransitionEventHandler::IsLoadAnimationComplete = false;
}

// The counterpart of the test above: the reveal is already complete, so only the delay holds.
// Nothing has changed at 0.8 s, and the layers have moved by 1.2 s.
TEST_F(TouchFeedbackTest, TheHandOverWaitsASecondAfterTheLoad) {
    build();
    Camera* fresh = makeCamera("New Camera");
    fresh->cullingMask = 0;
    destroy(&cam->object());
    SceneTransitionEventHandler::IsLoadAnimationComplete = true;
    World::get().sceneLoaded(nullptr, LoadSceneMode::Single);
    seconds(0.8);
    EXPECT_EQ(fresh->cullingMask, 0u);
    seconds(0.4);
    EXPECT_EQ(fresh->cullingMask, kParticles);
    // The flag is static and would otherwise stay true for the tests that follow.
    SceneTransitionEventHandler::IsLoadAnimationComplete = false;
}

}  // namespace
