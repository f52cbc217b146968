// Which renderers any camera sees, on the null backend: frustum, layers, disabled cameras, bounds by hand;
// and the camera's 3D helpers.
#include <glm/gtc/quaternion.hpp>

#include "Mesh3DFixtures.hpp"
#include "engine/core/Screen.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
using namespace rendertest;

// Checks which objects a camera sees by rendering one frame per table row and asking twice: the
// renderer's own visible flag, and the objects listed as drawn in the frame's camera passes. Each
// row resets the engine, selects the null backend again and builds camera and cube afresh, so no
// row sees another's objects. The second test renders nothing and reads a turned camera's yaw and
// near plane corners directly.
TEST_F(EngineTest, VisibilityFollowsTheFrustumTheMaskAndEnabledCameras) {
    struct Case {
        const char* what;
        Vec3 position;
        bool orthographic;
        int layer;
        uint32_t mask;
        bool cameraEnabled;
        bool growBounds;
        bool visible;
    };
    const Case cases[] = {
        {"inside", {0, 0, 10}, false, 0, ~0u, true, false, true},
        {"outside to the side", {60, 0, 10}, false, 0, ~0u, true, false, false},
        {"behind", {0, 0, -20}, false, 0, ~0u, true, false, false},
        {"camera disabled", {0, 0, 10}, false, 0, ~0u, false, false, false},
        {"layer not in the mask", {0, 0, 10}, false, 7, ~(1u << 7), true, false, false},
        {"layer in the mask", {0, 0, 10}, false, 7, 1u << 7, true, false, true},
        {"orthographic, inside", {4, 0, 10}, true, 0, ~0u, true, false, true},
        {"orthographic, outside", {14, 0, 10}, true, 0, ~0u, true, false, false},
        {"bounds grown by hand reach in", {60, 0, 10}, false, 0, ~0u, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::resetAll();
        render::useNullBackend();
        Screen::setSize(64, 64);
        Object* camObj = Object::create("Cam");
        // Unrotated, the camera looks along +z, so a cube at z 10 is ahead of it and one at z -20
        // is behind.
        camObj->transform().setPosition({0, 0, -10});
        auto* cam = camObj->addComponent<Camera>();
        cam->orthographic = c.orthographic;
        // On the square screen a size of 5 reaches 5 units to each side, so x 4 is in view and x
        // 14 is not.
        cam->orthographicSize = 5;
        cam->cullingMask = c.mask;
        if (!c.cameraEnabled) cam->setEnabled(false);
        auto mesh = cubeMesh(1);
        // The box starts at x -100 and is 200 wide. With the cube at x 60 it covers -40 to 160 and
        // crosses the view, though the cube itself does not.
        if (c.growBounds) mesh->setBounds({-100, -1, -1}, {200, 2, 2});
        MeshRenderer* r = meshAt("cube", c.position, mesh);
        r->object().setLayer(c.layer);
        frames(1);
        EXPECT_EQ(r->isVisible(), c.visible);
        // The same test leaves the draw out.
        int drawn = 0;
        for (const auto& pass : render::lastFrame().cameras)
            for (const Object* o : pass.drawn) drawn += o == &r->object();
        EXPECT_EQ(drawn > 0, c.visible);
    }
}

TEST_F(EngineTest, CameraYawAndNearPlaneCorners) {
    Object* o = Object::create("Cam");
    o->transform().setRotation(glm::angleAxis(glm::radians(-90.f), Vec3(0, 1, 0)));
    auto* cam = o->addComponent<Camera>();
    cam->orthographic = false;
    cam->nearClipPlane = 1;
    // A turn of -90 degrees is reported as 270, not as a negative angle.
    EXPECT_NEAR(cam->yaw(), 270.f, 1e-3f);
    auto corners = cam->nearPlaneCorners();
    // Looking along -x: the near plane sits at x = -1.
    for (const Vec3& p : corners) EXPECT_NEAR(p.x, -1.f, 1e-4f);
    // Corner 0 lies below corner 3, so the order of the corners counts as well as their plane.
    EXPECT_LT(corners[0].y, corners[3].y);
}
