// Painting on a 10,000-triangle UV sphere (radius 1) with a 1,024² paint texture: one frame of a stroke
// (8 dabs a quarter radius apart, uploaded and drawn at 64 x 64, synced by a one-pixel read), one dab, a
// fill, the paint ray through the triangle tree, and the bake (texel map and tree) on a worker.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/Object.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/WorkerPool.hpp"
#include "engine/core/World.hpp"
#include "engine/paint/MeshPaint.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "tests/support/SphereMeshes.hpp"

using namespace engine;

namespace {

constexpr float kRadius = 0.1f;

// 100 segments x 50 rings x 2 = 10,000 triangles, facing outward as models do (the dab's normal test
// reads the winding).
std::shared_ptr<Mesh> sphere10k() { return spheremeshes::uvSphere(1.f, 100, 50); }

// The sphere in front of a perspective main camera, painted at 1,024², ready.
MeshPaintable* paintScene(bool gl) {
    resetAll();
    if (gl)
        render::useOffscreenGL();
    else
        render::useNullBackend();
    WorkerPool::shared().setDeterministic(true);
    Screen::setSize(64, 64);
    Object* camObj = Object::create("Cam");
    camObj->setTag("MainCamera");
    camObj->transform().setPosition({0, 0, -4});
    auto* cam = camObj->addComponent<Camera>();
    cam->orthographic = false;
    Object* o = Object::create("Ball");
    auto* r = o->addComponent<MeshRenderer>();
    r->mesh = sphere10k();
    r->setMaterial(Material::create("Mesh/Unlit"));
    auto* p = o->addComponent<MeshPaintable>();
    p->textureSize = 1024;
    World::get().stepFrames(2, 1.0 / 60.0);
    return p;
}

Vec3 onSphere(float degrees) {
    float a = degrees * 3.14159265f / 180.f;
    return {std::sin(a), 0, -std::cos(a)};
}

void BM_MeshPaintStroke(benchmark::State& state) {
    bool gl = render::useOffscreenGL();
    MeshPaintable* p = paintScene(gl);
    if (!gl) state.SetLabel("null backend: no upload");
    // A quarter radius on the unit sphere is kRadius / 4 radians.
    float step = kRadius * 0.25f * 180.f / 3.14159265f, at = -60;
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) {
            Vec3 q = onSphere(at);
            p->dab(q, q, kRadius, 0.5f, {0.9f, 0.2f, 0.2f, 1});
            at += step;
            if (at > 60) at = -60;
        }
        World::get().stepFrames(1, 1.0 / 60.0);
        if (gl) benchmark::DoNotOptimize(render::readPixels(nullptr, {0, 0, 1, 1}));
    }
    WorkerPool::shared().setDeterministic(false);
    resetAll();
}
BENCHMARK(BM_MeshPaintStroke)->Unit(benchmark::kMillisecond);

void BM_MeshPaintDab(benchmark::State& state) {
    MeshPaintable* p = paintScene(false);
    Vec3 q = onSphere(10);
    // The dirty area of one dab, to show it paints.
    p->paintTexture()->clearPending();
    p->dab(q, q, kRadius, 0.5f, {0.9f, 0.2f, 0.2f, 1});
    double area = 0;
    for (const RectInt& r : p->paintTexture()->pending().rects) area += r.width * r.height;
    state.counters["dirtyTexels"] = area;
    for (auto _ : state) {
        p->dab(q, q, kRadius, 0.5f, {0.2f, 0.4f, 0.9f, 1});
        p->paintTexture()->clearPending();
    }
    WorkerPool::shared().setDeterministic(false);
    resetAll();
}
BENCHMARK(BM_MeshPaintDab)->Unit(benchmark::kMicrosecond);

void BM_MeshPaintFill(benchmark::State& state) {
    MeshPaintable* p = paintScene(false);
    int i = 0;
    for (auto _ : state) {
        p->fill(i++ % 2 ? Color{1, 0.8f, 0.2f, 1} : Color{0.2f, 0.8f, 1, 1});
        p->paintTexture()->clearPending();
    }
    WorkerPool::shared().setDeterministic(false);
    resetAll();
}
BENCHMARK(BM_MeshPaintFill)->Unit(benchmark::kMillisecond);

void BM_MeshPaintRay(benchmark::State& state) {
    MeshPaintable* p = paintScene(false);
    // Rays from the camera over the sphere's face, most hitting.
    int i = 0;
    for (auto _ : state) {
        float x = static_cast<float>(i % 17) / 8.f - 1.f, y = static_cast<float>(i % 13) / 6.f - 1.f;
        ++i;
        benchmark::DoNotOptimize(p->raycast({{0, 0, -4}, {x * 0.3f, y * 0.3f, 1}}));
    }
    WorkerPool::shared().setDeterministic(false);
    resetAll();
}
BENCHMARK(BM_MeshPaintRay)->Unit(benchmark::kMicrosecond);

void BM_MeshPaintBake(benchmark::State& state) {
    auto mesh = sphere10k();
    for (auto _ : state) {
        // A new revision each time, so nothing comes from the cache.
        ++mesh->revision;
        auto task = WorkerPool::shared().submit([m = *mesh] {
            auto tree = meshPaintTree(m);
            auto bake = bakeMeshPaint(m, 1024);
            return bake->triangle.size() + tree->nodeCount();
        });
        task.wait(60);
        benchmark::DoNotOptimize(task.result());
    }
}
BENCHMARK(BM_MeshPaintBake)->Unit(benchmark::kMillisecond);

}  // namespace
