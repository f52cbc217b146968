// Virtual cameras in 3D scenes: framing a target with the rotation kept, values the games write at run
// time (tracked offset, follow offset, field of view, priorities, the brain's blend time) and the brain
// found on the main camera.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/MathUtil.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/VirtualCamera.hpp"
#include "engine/render/VirtualCameraBrain.hpp"
#include "engine/render/VirtualCameraFraming.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {

// Runs a function in its object's update or late update: the games write camera values there.
class Writer : public Component {
  public:
    std::function<void()> onUpdate, onLateUpdate;
    void update() override {
        // Calling an empty std::function throws, so a hook that is not set is passed over.
        if (onUpdate) onUpdate();
    }
    void lateUpdate() override {
        if (onLateUpdate) onLateUpdate();
    }
};

// Gives each test a perspective main camera with a brain, and a target at (3, 0, 2). vcam() adds a
// virtual camera and framing() makes it follow the target; the brain then carries the live one's
// pose and lens to the real camera when a frame runs, so tests write values, call frames() and
// read cam.
class VirtualCamera3DTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Object* o = Object::create("Main Camera");
        o->setTag("MainCamera");
        o->transform().setPosition({0, 4, -11});
        cam = o->addComponent<Camera>();
        cam->orthographic = false;
        cam->fieldOfView = 50.f;
        brain = o->addComponent<VirtualCameraBrain>();
        // No blending by default, so a change of camera shows in full after one frame. Tests of
        // blends set their own time.
        brain->defaultBlendTime = 0.f;
        target = Object::create("Farmer");
        target->transform().setPosition({3, 0, 2});
    }
    VirtualCamera* vcam(const char* name, Vec3 pos, int priority, Vec3 euler = {0, 0, 0}) {
        Object* o = Object::create(name);
        o->transform().setPosition(pos);
        o->transform().setRotation(math::euler(euler));
        auto* v = o->addComponent<VirtualCamera>();
        v->priority = priority;
        v->lens.projection = LensProjection::Perspective;
        v->lens.fieldOfView = 40.f;
        return v;
    }
    // Sets follow as well, since the framing has nothing to track without a target.
    VirtualCameraFraming* framing(VirtualCamera* v, Vec3 offset, float distance) {
        v->follow = &target->transform();
        auto* f = v->object().addComponent<VirtualCameraFraming>();
        f->trackedObjectOffset = offset;
        f->cameraDistance = distance;
        return f;
    }
    static void expectNear(Vec3 a, Vec3 b, const char* what, float eps = 1e-3f) {
        EXPECT_NEAR(a.x, b.x, eps) << what;
        EXPECT_NEAR(a.y, b.y, eps) << what;
        EXPECT_NEAR(a.z, b.z, eps) << what;
    }
    Vec3 camPos() const { return cam->transform().position(); }
    Camera* cam = nullptr;
    VirtualCameraBrain* brain = nullptr;
    Object* target = nullptr;
};

TEST_F(VirtualCamera3DTest, FramingKeepsTheRotationAndStandsTheDistanceBehindTheTrackedPoint) {
    struct Case {
        const char* what;
        Vec3 euler, offset;
        float distance;
        Vec3 expected;  // target (3, 0, 2)
    };
    // The expected position is target + offset - forward * distance. Looking straight down,
    // forward is (0, -1, 0): the tracked point (3, 1, 2) and distance 5 give (3, 6, 2). Turned 45
    // degrees about y, forward is (s45, 0, s45).
    const float s45 = std::sqrt(0.5f);
    const Case cases[] = {
        {"looking along +z", {0, 0, 0}, {0, 0, 0}, 10, {3, 0, -8}},
        {"the offset is added in world axes", {0, 0, 0}, {0, 55, 70}, 10, {3, 55, 62}},
        {"looking down 90 degrees", {90, 0, 0}, {0, 1, 0}, 5, {3, 6, 2}},
        {"turned 45 degrees about y", {0, 45, 0}, {0, 0, 0}, 2, {3 - 2 * s45, 0, 2 - 2 * s45}},
        {"distance 0 sits on the tracked point", {30, 20, 0}, {1, 2, 3}, 0, {4, 2, 5}},
        {"a negative distance counts as 0", {0, 0, 0}, {0, 0, 0}, -4, {3, 0, 2}},
    };
    for (const Case& c : cases) {
        // Starts each case with an empty scene, so the camera of the previous case can't compete
        // at the same priority. SetUp() also renews cam, brain and target, which pointed into the
        // old scene.
        resetAll();
        SetUp();
        VirtualCamera* v = vcam("Framed", {100, 100, 100}, 10, c.euler);
        framing(v, c.offset, c.distance);
        v->followOffset = {9, 9, 9};  // not used while framing
        const Quat rot = v->transform().rotation();
        frames(1);
        expectNear(camPos(), c.expected, c.what);
        // The absolute value is needed because q and -q are the same rotation.
        EXPECT_GT(std::abs(glm::dot(cam->transform().rotation(), rot)), 0.99999f) << c.what;
        expectNear(v->transform().position(), c.expected, c.what);
    }
}

TEST_F(VirtualCamera3DTest, WithoutAFollowTargetOrWithTheFramingOffTheFollowRulesHold) {
    VirtualCamera* v = vcam("Framed", {1, 2, 3}, 10);
    VirtualCameraFraming* f = framing(v, {0, 5, 0}, 10);
    v->follow = {};
    frames(1);
    expectNear(camPos(), {1, 2, 3}, "no target: the camera's own position");
    v->follow = &target->transform();
    // Target (3, 0, 2) plus this offset gives (3, 1, -2). Once the framing is back on, the offset
    // is ignored and the result is (3, 5, 2) less 10 along z.
    v->followOffset = {0, 1, -4};
    f->setEnabled(false);
    frames(1);
    expectNear(camPos(), {3, 1, -2}, "framing off: the follow offset");
    f->setEnabled(true);
    frames(1);
    expectNear(camPos(), {3, 5, -8}, "framing on again");
    EXPECT_EQ(v->framing(), f);
}

TEST_F(VirtualCamera3DTest, ValuesWrittenAtRunTimeReachTheRealCameraInTheSameFrame) {
    // At distance 0 the pitch of 30 degrees has no effect on the position, so the camera sits at
    // target + offset.
    VirtualCamera* framed = vcam("Stack", {0, 0, 0}, 10, {30, 0, 0});
    VirtualCameraFraming* fr = framing(framed, {0, 55, 70}, 0);
    frames(1);
    auto* w = target->addComponent<Writer>();
    struct Case {
        const char* what;
        std::function<void()> write;
        std::function<void()> check;
    };
    // The cases build on each other and must stay in this order: the target moved to x = 10 in the
    // second stays there, and the framing switched off in the fourth stays off for the fifth.
    const Case cases[] = {
        {"the tracked offset, as items land in the hands",
         [&] {
             fr->setTrackedObjectOffset({0, 3 + 55.f, 70});
         },
         [&] {
             expectNear(camPos(), {3, 58, 72}, "");
         }},
        {"the target moving in late update is followed at once",
         [&] {
             target->transform().setPosition({10, 0, 2});
         },
         [&] { EXPECT_NEAR(camPos().x, 10.f, 1e-4); }},
        {"the field of view", [&] { framed->setFieldOfView(33.f); },
         [&] { EXPECT_FLOAT_EQ(cam->fieldOfView, 33.f); }},
        {"the follow offset, multiplied by the game at its start",
         [&] {
             fr->setEnabled(false);
             framed->setFollowOffset(framed->getFollowOffset() * 2.2f);
         },
         [&] {
             expectNear(camPos(), {10, 0, 2}, "a zero offset stays zero");
         }},
        {"a follow offset scaled from a non-zero value",
         [&] {
             framed->followOffset = {0, 10, -5};
             // (0, 10, -5) * 2.2 is (0, 22, -11); added to the target at (10, 0, 2) it gives (10,
             // 22, -9).
             framed->setFollowOffset(framed->getFollowOffset() * 2.2f);
         },
         [&] {
             expectNear(camPos(), {10, 22, -9}, "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool ran = false;
        w->onLateUpdate = [&] {
            // The write happens once, in the late update of the single frame that is run, so the
            // check passes only if the brain reads the values after that.
            if (!ran) c.write();
            ran = true;
        };
        frames(1);
        c.check();
    }
}

TEST_F(VirtualCamera3DTest, PrioritiesWrittenAtRunTimePickTheLiveCamera) {
    // Two views switched the way the colouring scene does, and three cameras cycled.
    VirtualCamera* coloring = vcam("Coloring", {0, 1, -5}, 10);
    VirtualCamera* farm = vcam("Farm", {0, 20, -30}, 12);
    frames(1);
    struct Step {
        int coloringPriority, farmPriority;
        const char* live;
    };
    // The last step is a tie at 12. Farm is expected although Coloring was live just before, so
    // being live does not win a tie.
    const Step steps[] = {{12, 10, "Coloring"}, {10, 12, "Farm"}, {12, 10, "Coloring"}, {12, 12, "Farm"}};
    for (const Step& s : steps) {
        coloring->setPriority(s.coloringPriority);
        farm->setPriority(s.farmPriority);
        frames(1);
        ASSERT_NE(brain->activeCamera(), nullptr);
        EXPECT_EQ(brain->activeCamera()->object().name(), s.live)
            << s.coloringPriority << " / " << s.farmPriority;
    }
    destroy(&coloring->object());
    destroy(&farm->object());
    frames(1);
    std::vector<VirtualCamera*> cams = {vcam("C0", {0, 0, 0}, 10), vcam("C1", {1, 0, 0}, 0),
                                        vcam("C2", {2, 0, 0}, 0)};
    frames(1);
    int index = 0;
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        index = (index + 1) % 3;
        cams[index]->setPriority(10);
        // (index + 2) % 3 is the camera before index in the cycle: for index 1 it is 0, so C1
        // rises to 10 while C0 drops to 0. Both are written before the frame, so the brain sees
        // one clear winner.
        cams[(index + 2) % 3]->setPriority(0);
        frames(1);
        seen.push_back(brain->activeCamera()->object().name());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"C1", "C2", "C0", "C1"}));
}

TEST_F(VirtualCamera3DTest, TheBrainIsFoundOnTheMainCameraAndItsBlendTimeIsWrittenAtRunTime) {
    EXPECT_EQ(VirtualCameraBrain::onMainCamera(), brain);
    VirtualCamera* a = vcam("A", {0, 0, 0}, 10);
    VirtualCamera* b = vcam("B", {12, 0, 0}, 5);
    frames(1);
    // The blend time and the priorities written in one call, as a view switch does: the new time counts.
    VirtualCameraBrain::onMainCamera()->setDefaultBlendTime(1.5f);
    b->setPriority(20);
    frames(1);
    EXPECT_TRUE(brain->isBlending());
    // The engine steps 60 frames a second, so 45 frames are 0.75 s. The frame before them started
    // the blend and still showed the old pose. Halfway between x = 0 and x = 12 is 6.
    frames(45);  // half of 1.5 s: the eased midpoint
    EXPECT_NEAR(camPos().x, 6.f, 1e-3);
    // A new time during the blend times the next blend only.
    brain->setDefaultBlendTime(0.f);
    // 45 + 44 = 89 frames, one short of the 90 that make 1.5 s. The next frame ends the blend,
    // which shows that the 0 written meanwhile did not cut it short.
    frames(44);
    EXPECT_TRUE(brain->isBlending());
    frames(1);
    EXPECT_FALSE(brain->isBlending());
    EXPECT_NEAR(camPos().x, 12.f, 1e-4);
    a->setPriority(30);  // now a cut
    frames(1);
    EXPECT_FALSE(brain->isBlending());
    EXPECT_NEAR(camPos().x, 0.f, 1e-4);

    // No brain on the main camera, or no main camera: null.
    cam->object().setTag("Untagged");
    EXPECT_EQ(VirtualCameraBrain::onMainCamera(), nullptr);
    // The tag now leads to a camera without a brain. The first brain still exists but must not be
    // returned.
    Object* other = Object::create("Other");
    other->setTag("MainCamera");
    other->addComponent<Camera>();
    EXPECT_EQ(VirtualCameraBrain::onMainCamera(), nullptr);
}

TEST_F(VirtualCamera3DTest, ABlendBetweenTwoFramedCamerasFollowsAMovingTarget) {
    // Both ends track the target: the blended pose moves with it and ends on the incoming framing.
    VirtualCamera* wide = vcam("Wide", {0, 0, 0}, 10, {20, 0, 0});
    framing(wide, {0, 0, 0}, 20);
    frames(1);
    brain->defaultBlendTime = 1.f;
    VirtualCamera* close = vcam("Close", {0, 0, 0}, 20, {20, 0, 0});
    framing(close, {0, 1, 0}, 5);
    auto* w = target->addComponent<Writer>();
    // Moves the target in update, 0.1 per frame, so the framing has a new point to follow
    // throughout the blend.
    w->onUpdate = [&] { target->transform().setPosition(target->transform().position() + Vec3(0.1f, 0, 0)); };
    frames(61);  // the blend's first frame shows the outgoing pose
    EXPECT_FALSE(brain->isBlending());
    const Vec3 expected =
        close->framing()->framedPosition(target->transform().position(), close->transform().rotation());
    expectNear(camPos(), expected, "on the close framing at the end");
    // Both virtual cameras use 40, so the blend must end there and not at the 50 the real camera
    // started with.
    EXPECT_NEAR(cam->fieldOfView, 40.f, 1e-4);
    (void)wide;
}

}  // namespace
