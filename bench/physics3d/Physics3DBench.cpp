// The 3D world: a step of 500 awake bodies settling on the ground (callbacks included), the same pile
// asleep, and one ray through it.
#include <benchmark/benchmark.h>

#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "engine/physics3d/Collider.hpp"
#include "engine/physics3d/Physics3D.hpp"
#include "engine/physics3d/Rigidbody.hpp"

using namespace engine;

namespace {

void pile() {
    resetAll();
    Object* g = Object::create("ground");
    g->transform().setPosition({0, -0.5f, 0});
    g->addComponent<BoxCollider>()->size = {60, 1, 60};
    for (int i = 0; i < 500; ++i) {
        Object* o = Object::create("b" + std::to_string(i));
        o->transform().setPosition({static_cast<float>(i % 10) * 1.1f - 5.f,
                                    0.5f + static_cast<float>(i / 100) * 1.1f,
                                    static_cast<float>((i / 10) % 10) * 1.1f - 5.f});
        o->addComponent<Rigidbody>();
        o->addComponent<BoxCollider>()->size = {0.9f, 0.9f, 0.9f};
    }
    Physics3D::step(0.02f);
}

void BM_Physics3DStep500(benchmark::State& state) {
    pile();
    for (auto _ : state) Physics3D::step(0.02f);
}
BENCHMARK(BM_Physics3DStep500)->Unit(benchmark::kMillisecond);

void BM_Physics3DStep500Asleep(benchmark::State& state) {
    pile();
    for (int i = 0; i < 400; ++i) Physics3D::step(0.02f);
    for (auto _ : state) Physics3D::step(0.02f);
}
BENCHMARK(BM_Physics3DStep500Asleep)->Unit(benchmark::kMillisecond);

void BM_Raycast3D(benchmark::State& state) {
    pile();
    for (auto _ : state) benchmark::DoNotOptimize(Physics3D::raycast({{0, 10, 0}, {0, -1, 0}}));
}
BENCHMARK(BM_Raycast3D)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
