// Lit and unlit meshes through offscreen GL: lighting per face, scale and mirroring, depth against 2D
// items, submesh materials.
#include <glm/gtc/quaternion.hpp>

#include "Mesh3DFixtures.hpp"
#include "RenderFixtures.hpp"
#include "engine/core/Screen.hpp"
#include "engine/render/Graphics.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
using namespace rendertest;

namespace {

class LitMeshTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (!render::useOffscreenGL())
            GTEST_SKIP() << "offscreen OpenGL ES 3.0 (EGL surfaceless) is not available here";
        Screen::setSize(32, 32);
        cam_ = cameraAt("Cam", {0, 0}, 8);  // one unit is two pixels; world (0, 0) is pixel (16, 16)
    }
    Color32 centre() { return render::captureScreen().picture.pixel(16, 16); }
    Camera* cam_ = nullptr;
};

int expected(float lit) { return static_cast<int>(std::lround(std::min(1.f, lit) * 255.f)); }

}  // namespace

TEST_F(LitMeshTest, FaceFacingTheCameraIsAmbientPlusIntensityTimesCosine) {
    struct Case {
        float degrees;  // between the face normal and the way back to the light
        Vec3 scale;
    };
    const Case cases[] = {{0, {1, 1, 1}},  {60, {1, 1, 1}}, {90, {1, 1, 1}},
                          {60, {3, 1, 1}}, {0, {-1, 1, 1}}, {60, {-1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees, scale " << c.scale.x);
        resetAll();
        render::useOffscreenGL();
        Screen::setSize(32, 32);
        cameraAt("Cam", {0, 0}, 8);
        float a = glm::radians(c.degrees);
        // The front face's normal is -z; the light travels towards +z tilted by the angle about y.
        lightAlong({std::sin(a), 0, std::cos(a)}, 0.8f, {0.2f, 0.2f, 0.2f, 1});
        meshAt("cube", {0, 0, 0}, cubeMesh(4))->transform().setLocalScale(c.scale);
        frames(1);
        Color32 p = centre();
        int want = expected(0.2f + 0.8f * std::cos(a));
        EXPECT_NEAR(p.r, want, 2);
        EXPECT_NEAR(p.g, want, 2);
        EXPECT_NEAR(p.b, want, 2);
    }
}

TEST_F(LitMeshTest, UnlitNoLightVertexColoursAndTiling) {
    // Unlit: the colour as given, whatever the light.
    lightAlong({0, 0, 1}, 0.8f, {0.2f, 0.2f, 0.2f, 1});
    auto* unlit = meshAt("unlit", {-4, 0, 0}, cubeMesh(4), "Mesh/Unlit", {0.5f, 0.25f, 1, 1});
    frames(1);
    Color32 p = render::captureScreen().picture.pixel(8, 16);
    EXPECT_NEAR(p.r, 128, 1);
    EXPECT_NEAR(p.g, 64, 1);
    EXPECT_EQ(p.b, 255);
    destroyImmediate(&unlit->object());

    // Vertex colours multiply the albedo.
    meshAt("tinted", {0, 0, 0}, cubeMesh(4, {1, 0.5f, 0, 1}));
    frames(1);
    p = centre();
    EXPECT_NEAR(p.r, 255, 2);
    EXPECT_NEAR(p.g, 128, 2);
    EXPECT_EQ(p.b, 0);
}

TEST_F(LitMeshTest, WithoutALightOnlyTheAmbientColourLights) {
    Object::create("Ambient")->addComponent<RenderSettings>()->ambientLight = {0.25f, 0.5f, 1, 1};
    meshAt("cube", {0, 0, 0}, cubeMesh(4));
    frames(1);
    Color32 p = centre();
    EXPECT_NEAR(p.r, 64, 2);
    EXPECT_NEAR(p.g, 128, 2);
    EXPECT_NEAR(p.b, 255, 2);
}

TEST_F(LitMeshTest, TilingRepeatsTheMainTexture) {
    Picture pic(2, 2, PixelFormat::RGBA8, {255, 255, 255, 255});
    pic.setPixel(0, 0, {255, 0, 0, 255});
    auto tex = Texture::create(std::move(pic));
    tex->setFilterMode(FilterMode::Point);
    tex->setWrapMode(TextureWrapMode::Repeat);
    auto* r = meshAt("cube", {0, 0, 0}, cubeMesh(8), "Mesh/Unlit");
    r->material()->setTexture("_MainTex", tex);
    r->material()->setTextureScale(PropertySet::propertyToId("_MainTex"), {2, 2});
    frames(1);
    Picture shot = render::captureScreen().picture;
    // The front face spans pixels 8..23; with tiling 2 each texel covers 4 pixels: red at 0 and 8 apart.
    int reds = 0;
    for (int x = 8; x < 24; ++x) reds += shot.pixel(x, 9).g == 0;
    EXPECT_EQ(reds, 8);
}

TEST_F(LitMeshTest, DepthDecidesBetweenCubesInEitherOrderAndSpritesSitBetween) {
    Picture first, second;
    for (int order = 0; order < 2; ++order) {
        resetAll();
        render::useOffscreenGL();
        Screen::setSize(32, 32);
        cameraAt("Cam", {0, 0}, 8);
        auto nearCube = [] { meshAt("near", {-1, 0, -2}, cubeMesh(4), "Mesh/Unlit", {1, 0, 0, 1}); };
        auto farCube = [] { meshAt("far", {2, 0, 3}, cubeMesh(4), "Mesh/Unlit", {0, 0, 1, 1}); };
        if (order == 0)
            nearCube(), farCube();
        else
            farCube(), nearCube();
        // A sprite between the two: over the far cube, under the near one.
        spriteAt("between", {1, 0, 0}, solidSprite(2, 8, {0, 255, 0, 255}));
        frames(1);
        (order == 0 ? first : second) = render::captureScreen().picture;
    }
    EXPECT_TRUE(first == second);
    EXPECT_EQ(first.pixel(17, 16), (Color32{255, 0, 0, 255}));  // the near cube over the sprite
    EXPECT_EQ(first.pixel(19, 16), (Color32{0, 255, 0, 255}));  // the sprite over the far cube
    EXPECT_EQ(first.pixel(23, 16), (Color32{0, 0, 255, 255}));  // the far cube
}

TEST_F(LitMeshTest, EachSubmeshDrawsWithItsOwnMaterialAndOneWithoutDrawsNothing) {
    auto mesh = cubeMesh(8);
    // Split the cube's triangles: the front face (-z) in submesh 1.
    std::vector<uint32_t> rest, front;
    for (size_t i = 0; i < mesh->triangles.size(); i += 3) {
        bool isFront = mesh->normals[mesh->triangles[i]].z < -0.5f;
        auto& to = isFront ? front : rest;
        to.insert(to.end(), mesh->triangles.begin() + static_cast<long>(i),
                  mesh->triangles.begin() + static_cast<long>(i) + 3);
    }
    mesh->setSubMeshCount(2);
    mesh->setSubmesh(0, rest);
    mesh->setSubmesh(1, front);
    auto* r = meshAt("cube", {0, 0, 0}, mesh, "Mesh/Unlit", {1, 0, 0, 1});
    auto green = Material::create("Mesh/Unlit");
    green->setColor("_Color", {0, 1, 0, 1});
    r->materials = {nullptr, green};
    frames(1);
    EXPECT_EQ(centre(), (Color32{0, 255, 0, 255}));
    r->materials = {nullptr, nullptr};
    frames(1);
    // The front face is gone; back faces are culled, so the camera sees the clear colour.
    EXPECT_EQ(centre(), (Color32{0, 0, 0, 255}));
}
