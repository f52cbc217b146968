/*
 * Checks how a camera converts between screen pixels and world points, with an orthographic view
 * where the numbers are worked out by hand and a perspective view where two conversions must
 * agree.
 */
#include "engine/core/Object.hpp"
#include "engine/core/Screen.hpp"
#include "engine/render/Camera.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

class CameraTest : public EngineTest {};

TEST_F(CameraTest, OrthographicScreenWorldRoundTrip) {
    Screen::setSize(1920, 1080);
    Object* o = Object::create("Main Camera");
    o->setTag("MainCamera");
    o->transform().setPosition({1, 2, -10});
    auto* cam = o->addComponent<Camera>();
    cam->orthographicSize = 5;
    EXPECT_EQ(Camera::main(), cam);
    // The third number is the distance in front of the camera: -10 + 10 = 0.
    Vec3 centre = cam->screenToWorldPoint({960, 540, 10});
    EXPECT_NEAR(centre.x, 1, 1e-4);
    EXPECT_NEAR(centre.y, 2, 1e-4);
    EXPECT_NEAR(centre.z, 0, 1e-4);
    Vec3 top = cam->screenToWorldPoint({960, 1080, 10});
    // The top edge lies orthographicSize above the camera: 2 + 5 = 7.
    EXPECT_NEAR(top.y, 7, 1e-4);
    Vec3 back = cam->worldToScreenPoint({3, -1, 0});
    Vec3 again = cam->screenToWorldPoint(back);
    EXPECT_NEAR(again.x, 3, 1e-3);
    EXPECT_NEAR(again.y, -1, 1e-3);
}

TEST_F(CameraTest, PerspectiveRayPassesThroughThePoint) {
    Object* o = Object::create("Cam");
    auto* cam = o->addComponent<Camera>();
    cam->orthographic = false;
    Vec3 p = cam->screenToWorldPoint({300, 200, 7});
    Ray r = cam->screenPointToRay({300, 200});
    // The point must lie along the ray of its own pixel; a dot product of 1 between unit vectors
    // means the same direction.
    Vec3 toP = glm::normalize(p - r.origin);
    EXPECT_NEAR(glm::dot(toP, r.direction), 1.f, 1e-4);
}
