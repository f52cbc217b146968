// Virtual cameras driving a real camera: which one is live, blends and cuts, projection switches,
// warps, the position lock, and the real camera given back when none is live.
#include <gtest/gtest.h>

#include "engine/core/Object.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/VirtualCamera.hpp"
#include "engine/render/VirtualCameraBrain.hpp"
#include "gamekit/templates/utility/CameraPositionLock.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {

// Drives one real camera through a brain: tests add virtual cameras at chosen positions and
// priorities, step frames, then read the real camera's pose and lens. SetUp leaves the blend time
// at zero, so a change is a cut until a test raises it, and the blend tests first run one frame so
// that there is a live camera to blend from. cam and brain are raw pointers that SetUp fills in,
// so a test that resets the engine must call SetUp again before it uses them.
class VirtualCameraTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Object* o = Object::create("Main Camera");
        o->setTag("MainCamera");
        o->transform().setPosition({0, 0, -10});
        cam = o->addComponent<Camera>();
        cam->orthographic = true;
        // 5.4 differs from the 3 that vcam() gives, so a check can tell the real camera's own lens
        // from a virtual one's.
        cam->orthographicSize = 5.4f;
        brain = o->addComponent<VirtualCameraBrain>();
        brain->defaultBlendTime = 0.f;
    }
    VirtualCamera* vcam(const char* name, Vec3 pos, int priority,
                        LensProjection p = LensProjection::Inherit) {
        Object* o = Object::create(name);
        o->transform().setPosition(pos);
        auto* v = o->addComponent<VirtualCamera>();
        // Written to the field, not through setPriority, because that call also moves a camera
        // ahead of its equals.
        v->priority = priority;
        v->lens.projection = p;
        // Both lens sizes are set whatever the projection, so a test chooses between them with p
        // alone.
        v->lens.orthographicSize = 3.f;
        v->lens.fieldOfView = 40.f;
        return v;
    }
    Vec3 camPos() const { return cam->transform().position(); }
    Camera* cam = nullptr;
    VirtualCameraBrain* brain = nullptr;
};

TEST_F(VirtualCameraTest, TheLiveCameraIsTheHighestPriorityAndTiesGoToTheLastActivated) {
    struct Case {
        const char* what;
        int pa, pb;
        bool reactivateA, reprioritiseA;
        const char* expected;
    };
    const Case cases[] = {
        {"higher priority wins", 20, 10, false, false, "A"},
        {"higher priority wins whatever the order", 10, 20, false, false, "B"},
        {"a tie goes to the last activated", 10, 10, false, false, "B"},
        {"re-activating makes it the last", 10, 10, true, false, "A"},
        {"re-prioritising at the same value makes it the last", 10, 10, false, true, "A"},
    };
    for (const Case& c : cases) {
        // The reset clears the cameras of the previous case, and SetUp then builds a new real
        // camera and brain for this one.
        resetAll();
        SetUp();
        VirtualCamera* a = vcam("A", {1, 0, -10}, c.pa);
        VirtualCamera* b = vcam("B", {2, 0, -10}, c.pb);
        frames(1);
        if (c.reactivateA) {
            a->object().setActive(false);
            // The frame in between lets the brain run with A inactive before A comes back.
            frames(1);
            a->object().setActive(true);
        }
        // The value is the same on purpose: the call itself, not a changed number, puts A last
        // among equals.
        if (c.reprioritiseA) a->setPriority(c.pa);
        frames(1);
        ASSERT_NE(brain->activeCamera(), nullptr) << c.what;
        EXPECT_EQ(brain->activeCamera()->object().name(), c.expected) << c.what;
        // A stands at x 1 and B at x 2, so this shows that the real camera went to the winner, not
        // only that the brain names it.
        EXPECT_FLOAT_EQ(camPos().x, c.expected[0] == 'A' ? 1.f : 2.f) << c.what;
        (void)b;
    }
}

TEST_F(VirtualCameraTest, AChangeBlendsEasedInAndOutOverTheDefaultTimeAndZeroCuts) {
    VirtualCamera* a = vcam("A", {0, 0, -10}, 10);
    frames(1);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 3.f);  // the first live camera is cut to
    brain->defaultBlendTime = 1.f;
    VirtualCamera* b = vcam("B", {10, 0, -10}, 20);
    // A's size is 3, so the lens has a range of its own to blend over, with 4 at the midpoint.
    b->lens.orthographicSize = 5.f;
    frames(1);  // the change: the blend starts from A's pose
    EXPECT_TRUE(brain->isBlending());
    EXPECT_NEAR(camPos().x, 0.f, 1e-4);
    // The counts take sixty frames to the second, so 30 frames are half of the one-second blend.
    frames(30);  // half the time: the smoothstep's midpoint
    EXPECT_NEAR(camPos().x, 5.f, 1e-3);
    EXPECT_NEAR(cam->orthographicSize, 4.f, 1e-3);
    frames(15);  // three quarters: eased, past the linear point
    // Smoothstep is t * t * (3 - 2t): at 0.75 it gives 0.84375, so x is 8.4375 where a linear
    // blend would be at 7.5.
    EXPECT_NEAR(camPos().x, 10.f * (0.75f * 0.75f * (3 - 1.5f)), 1e-3);
    // 30 + 15 + 15 frames make up the full second, so the blend has to be over here.
    frames(15);
    EXPECT_FALSE(brain->isBlending());
    EXPECT_NEAR(camPos().x, 10.f, 1e-4);
    // A cut at 0.
    brain->defaultBlendTime = 0.f;
    // 30 beats B's 20, so A is live again and the pose goes straight back to x 0.
    a->setPriority(30);
    frames(1);
    EXPECT_FALSE(brain->isBlending());
    EXPECT_NEAR(camPos().x, 0.f, 1e-4);
}

TEST_F(VirtualCameraTest, AChangeDuringABlendStartsFromTheBlendedPose) {
    vcam("A", {0, 0, -10}, 10);
    frames(1);
    brain->defaultBlendTime = 1.f;
    VirtualCamera* b = vcam("B", {10, 0, -10}, 20);
    // One frame starts the blend at zero progress and thirty more bring it to the middle, at x 5.
    frames(31);
    const float mid = camPos().x;
    EXPECT_NEAR(mid, 5.f, 1e-3);
    // C differs from the blended pose in both axes: x has to fall back to 0 while y rises to 10.
    vcam("C", {0, 10, -10}, 30);
    frames(1);
    // Starting from B's own pose instead would make the camera jump to x 10 here.
    EXPECT_NEAR(camPos().x, mid, 1e-4);
    EXPECT_NEAR(camPos().y, 0.f, 1e-4);
    frames(30);
    // Halfway from x 5 to 0 is 2.5, and halfway from y 0 to 10 is 5.
    EXPECT_NEAR(camPos().x, mid * 0.5f, 1e-3);
    EXPECT_NEAR(camPos().y, 5.f, 1e-3);
    (void)b;
}

TEST_F(VirtualCameraTest, ABlendBetweenProjectionsTakesTheIncomingLensAtItsStart) {
    vcam("Ortho", {0, 0, -10}, 10, LensProjection::Orthographic);
    frames(1);
    EXPECT_TRUE(cam->orthographic);
    brain->defaultBlendTime = 1.f;
    vcam("Persp", {10, 0, -60}, 20, LensProjection::Perspective);
    frames(1);
    // A projection has no halfway state, so it switches on the first frame of the blend, while the
    // position is still the old camera's.
    EXPECT_FALSE(cam->orthographic);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 40.f);
    EXPECT_NEAR(camPos().x, 0.f, 1e-4);  // the pose still blends
    frames(30);
    // Halfway between the two depths, -10 and -60.
    EXPECT_NEAR(camPos().z, -35.f, 1e-3);
}

TEST_F(VirtualCameraTest, AWarpMidBlendMovesTheBlendAndTheCameraWithoutAJump) {
    vcam("A", {0, 0, -10}, 10);
    frames(1);
    brain->defaultBlendTime = 1.f;
    VirtualCamera* b = vcam("B", {10, 0, -10}, 20);
    frames(31);
    const float before = camPos().x;
    b->warp({-100, 0, 0});
    // No frame runs between the warp and this check, so warp itself has to move the real camera.
    EXPECT_NEAR(camPos().x, before - 100.f, 1e-3);  // in the same frame
    // Near the midpoint the smoothstep's slope is 1.5, so one frame adds about 10 * 1.5 / 60 =
    // 0.25 units, which is why the check below allows 0.3.
    frames(1);
    // One frame further along the blend, shifted by the warp: no jump.
    EXPECT_NEAR(camPos().x, before - 100.f, 0.3f);
    // Enough frames to pass the end of the blend; B then rests at 10 - 100 = -90.
    frames(40);
    EXPECT_NEAR(camPos().x, -90.f, 1e-3);
}

TEST_F(VirtualCameraTest, FollowOffsetAndThePositionLock) {
    Object* target = Object::create("Target");
    target->transform().setPosition({3, 2, 0});
    VirtualCamera* v = vcam("Follow", {0, 0, 0}, 10);
    v->follow = &target->transform();
    v->followOffset = {0, 1, -10};
    frames(1);
    // Target (3, 2, 0) plus offset (0, 1, -10) gives (3, 3, -10), and the camera's own starting
    // position no longer counts.
    EXPECT_NEAR(camPos().x, 3.f, 1e-4);
    EXPECT_NEAR(camPos().y, 3.f, 1e-4);
    EXPECT_NEAR(camPos().z, -10.f, 1e-4);
    using OrvoBase::GameTemplates::UtilityScripts::CameraPositionLock;
    auto* lock = v->object().addComponent<CameraPositionLock>();
    // X stays unlocked, so the 99 in the lock position must never reach the camera.
    lock->LockY = lock->LockZ = true;
    lock->CameraPosition = {99, 0.5f, -20};
    target->transform().setPosition({7, 9, 4});
    frames(1);
    EXPECT_NEAR(camPos().x, 7.f, 1e-4);  // unlocked: still follows
    EXPECT_NEAR(camPos().y, 0.5f, 1e-4);
    EXPECT_NEAR(camPos().z, -20.f, 1e-4);
    // The look-at comes after the lock: it aims from the locked position.
    v->lookAt = &target->transform();
    frames(1);
    const Vec3 f = cam->transform().forward();
    // The direction is (0, 8.5, 24) before normalising. From the unlocked follow position (7, 10,
    // -6) the camera would look slightly down instead, and the dot product would fall short of 1.
    const Vec3 d = glm::normalize(Vec3(7, 9, 4) - Vec3(7, 0.5f, -20));
    EXPECT_NEAR(glm::dot(f, d), 1.f, 1e-4);
}

TEST_F(VirtualCameraTest, TheRealCameraIsGivenBackWhenNoVirtualCameraIsLive) {
    // A perspective lens and a distant pose, so that both projection and position have to be
    // undone later.
    VirtualCamera* v = vcam("Car", {40, 3, -60}, 10, LensProjection::Perspective);
    frames(1);
    EXPECT_FALSE(cam->orthographic);
    EXPECT_NEAR(camPos().z, -60.f, 1e-4);
    destroy(&v->object());
    frames(2);
    EXPECT_TRUE(cam->orthographic);
    // Size and position are those SetUp gave the real camera, not the last virtual camera's.
    EXPECT_FLOAT_EQ(cam->orthographicSize, 5.4f);
    EXPECT_NEAR(camPos().x, 0.f, 1e-5);
    EXPECT_NEAR(camPos().y, 0.f, 1e-5);
    EXPECT_NEAR(camPos().z, -10.f, 1e-5);
    EXPECT_EQ(cam->object().tag(), "MainCamera");
    // A second game starts from the same pose.
    vcam("Next", {5, 0, -10}, 10);
    frames(1);
    EXPECT_NEAR(camPos().x, 5.f, 1e-4);
}

}  // namespace
