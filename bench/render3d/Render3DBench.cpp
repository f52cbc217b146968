// Lit meshes: 200 renderers of a 960-triangle sphere (half textured), drawn at 1920 x 1080 offscreen and
// synced by a one-pixel read; and the same scene's submission on the null backend (culling, sorting,
// commands).
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/Object.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "tests/support/SphereMeshes.hpp"

using namespace engine;

namespace {

// Does not choose a backend: each benchmark selects its own before the call, so that the scene is
// built on it.
void buildScene() {
    resetAll();
    Screen::setSize(1920, 1080);
    Object* camObj = Object::create("Cam");
    camObj->transform().setPosition({0, 0, -30});
    auto* cam = camObj->addComponent<Camera>();
    cam->orthographic = false;
    Object::create("Sun")->addComponent<Light>();
    auto mesh = spheremeshes::uvSphere(0.5f, 24, 20);  // 960 triangles
    auto texture = Texture::create(Picture(64, 64, PixelFormat::RGBA8, {200, 180, 160, 255}));
    // All the renderers share one mesh and two materials. Odd spheres take the textured one and
    // even spheres the plain one, 100 each.
    auto plain = Material::create("Mesh/Lit");
    auto textured = Material::create("Mesh/Lit");
    textured->setTexture("_MainTex", texture);
    for (int i = 0; i < 200; ++i) {
        Object* o = Object::create("S" + std::to_string(i));
        // 20 columns by 10 rows. Sphere 57 is at x = 17 * 1.4 - 13 = 10.8, y = 2 * 1.4 - 6 = -3.2.
        // With a diameter of 1 and a spacing of 1.4 no two overlap.
        o->transform().setPosition(
            {static_cast<float>(i % 20) * 1.4f - 13.f, static_cast<float>(i / 20) * 1.4f - 6.f, 0});
        auto* r = o->addComponent<MeshRenderer>();
        r->mesh = mesh;
        r->setMaterial(i % 2 ? textured : plain);
    }
}

void BM_Frame200LitMeshes(benchmark::State& state) {
    resetAll();
    if (!render::useOffscreenGL()) {
        state.SkipWithError("offscreen OpenGL ES 3.0 is not available");
        return;
    }
    buildScene();
    // Two untimed frames keep the first-use work on the mesh and texture out of the result.
    World::get().stepFrames(2, 1.0 / 60.0);
    for (auto _ : state) {
        World::get().stepFrames(1, 1.0 / 60.0);
        benchmark::DoNotOptimize(render::readPixels(nullptr, {0, 0, 1, 1}));
    }
}
BENCHMARK(BM_Frame200LitMeshes)->Unit(benchmark::kMillisecond);

// Needs no OpenGL, so it has no skip path. The loop calls renderFrame() directly, which leaves the
// rest of a world step out of the timing.
void BM_Submit200LitMeshes(benchmark::State& state) {
    render::useNullBackend();
    buildScene();
    World::get().stepFrames(2, 1.0 / 60.0);
    for (auto _ : state) render::renderFrame();
}
BENCHMARK(BM_Submit200LitMeshes)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
