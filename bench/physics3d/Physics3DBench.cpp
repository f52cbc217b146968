// The 3D world: a step of 500 awake bodies settling on a 2,000-triangle mesh (callbacks included), the
// same pile asleep, one ray through it, and a 1,000-triangle mesh collider whose vertices move every
// frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "engine/physics3d/Collider.hpp"
#include "engine/physics3d/Physics3D.hpp"
#include "engine/physics3d/Rigidbody.hpp"

using namespace engine;

namespace {

// Filled by pile() and read by awakeCount(). Each rebuild empties it first, so it holds just the
// 500 bodies of the current pile.
std::vector<Rigidbody*> g_bodies;

// Starts from resetAll(), so it can be called again in the middle of a benchmark without bodies of
// the last pile staying in the list.
void pile() {
    resetAll();
    g_bodies.clear();
    // A 50 x 20 grid of quads on y = 0 (2,000 triangles) over 60 x 60.
    Object* g = Object::create("ground");
    auto* ground = g->addComponent<MeshCollider>();
    const int nx = 50, nz = 20;
    // Both loops include their upper bound: 50 x 20 quads need 51 x 21 = 1,071 vertices.
    for (int z = 0; z <= nz; ++z)
        for (int x = 0; x <= nx; ++x)
            ground->vertices.push_back(
                {static_cast<float>(x) * 60.f / nx - 30.f, 0, static_cast<float>(z) * 60.f / nz - 30.f});
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
            // Corners of one quad, with nx + 1 vertices to a row. For the first quad a, b, d, e
            // are 0, 1, 51, 52, giving triangles (0, 51, 52) and (0, 52, 1), whose cross products
            // point up, towards the bodies.
            uint32_t a = static_cast<uint32_t>(z * (nx + 1) + x), b = a + 1, d = a + nx + 1, e = d + 1;
            for (uint32_t i : {a, d, e, a, e, b}) ground->triangles.push_back(i);
        }
    ground->rebuild();
    for (int i = 0; i < 500; ++i) {
        Object* o = Object::create("b" + std::to_string(i));
        // Five layers of 10 x 10. Body 234 is at x = 4 * 1.1 - 5 = -0.6, y = 0.5 + 2 * 1.1 = 2.7,
        // z = 3 * 1.1 - 5 = -1.7. Boxes of 0.9 at a spacing of 1.1 start 0.2 apart, and the lowest
        // ones 0.05 above the ground.
        o->transform().setPosition({static_cast<float>(i % 10) * 1.1f - 5.f,
                                    0.5f + static_cast<float>(i / 100) * 1.1f,
                                    static_cast<float>((i / 10) % 10) * 1.1f - 5.f});
        g_bodies.push_back(o->addComponent<Rigidbody>());
        o->addComponent<BoxCollider>()->size = {0.9f, 0.9f, 0.9f};
    }
    // The first step over the new objects runs here, outside the timed part of each benchmark that
    // calls pile().
    Physics3D::step(0.02f);
}

int awakeCount() {
    int awake = 0;
    for (Rigidbody* b : g_bodies) awake += !b->isSleeping();
    return awake;
}

// The pile is built again every 25 steps (half a second), so the bodies are always settling.
void BM_Physics3DStep500(benchmark::State& state) {
    int n = 0, awake = 0;
    for (auto _ : state) {
        // The test sees n before the increment, so steps 0, 25, 50 rebuild. The check after the
        // step sees it incremented, so it counts each pile after its 25th timed step, just before
        // the next rebuild.
        if (n++ % 25 == 0) {
            state.PauseTiming();
            pile();
            state.ResumeTiming();
        }
        Physics3D::step(0.02f);
        if (n % 25 == 0) awake += awakeCount();
    }
    // Mean over the completed piles: after 60 steps two counts were added and 60 / 25 = 2. A run
    // shorter than 25 steps has no count yet and would divide by zero, so it reports the current
    // pile.
    state.counters["awake"] = n >= 25 ? static_cast<double>(awake) / (n / 25) : awakeCount();
}
BENCHMARK(BM_Physics3DStep500)->Unit(benchmark::kMillisecond);

void BM_Physics3DStep500Asleep(benchmark::State& state) {
    pile();
    // 400 steps of 0.02 are 8 simulated seconds for the pile to come to rest. The awake counter
    // shows how far that succeeded.
    for (int i = 0; i < 400; ++i) Physics3D::step(0.02f);
    for (auto _ : state) Physics3D::step(0.02f);
    state.counters["awake"] = awakeCount();
}
BENCHMARK(BM_Physics3DStep500Asleep)->Unit(benchmark::kMillisecond);

void BM_Raycast3D(benchmark::State& state) {
    pile();
    for (auto _ : state) benchmark::DoNotOptimize(Physics3D::raycast({{0, 10, 0}, {0, -1, 0}}));
}
BENCHMARK(BM_Raycast3D)->Unit(benchmark::kMicrosecond);

// A 25 x 20 grid of quads (1,000 triangles) rippling: each frame moves every vertex and refits the mesh.
void BM_MeshColliderRefit(benchmark::State& state) {
    resetAll();
    Object* g = Object::create("ground");
    auto* mesh = g->addComponent<MeshCollider>();
    const int nx = 25, nz = 20;
    for (int z = 0; z <= nz; ++z)
        for (int x = 0; x <= nx; ++x)
            mesh->vertices.push_back({static_cast<float>(x), 0, static_cast<float>(z)});
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
            uint32_t a = static_cast<uint32_t>(z * (nx + 1) + x), b = a + 1, d = a + nx + 1, e = d + 1;
            for (uint32_t i : {a, d, e, a, e, b}) mesh->triangles.push_back(i);
        }
    mesh->rebuild();
    Object* crate = Object::create("crate");
    crate->transform().setPosition({12, 0.6f, 10});
    crate->addComponent<Rigidbody>();
    crate->addComponent<BoxCollider>();
    Physics3D::syncTransforms();
    float t = 0;
    for (auto _ : state) {
        t += 0.02f;
        // The height depends on x, z and t alone, not on the old y, so it stays within 0.1 of zero
        // however many frames run.
        for (Vec3& v : mesh->vertices) v.y = 0.1f * std::sin(v.x * 0.5f + t) * std::cos(v.z * 0.5f);
        mesh->rebuild();
        Physics3D::syncTransforms();
    }
    // Three indices per triangle: 25 * 20 * 2 * 3 = 3,000.
    if (mesh->triangles.size() != 3000) state.SkipWithError("not 1,000 triangles");
}
BENCHMARK(BM_MeshColliderRefit)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
