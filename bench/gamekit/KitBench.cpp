// The interaction kit's per-frame overlap work: 100 pieces, 50 places and 20 triggers spread over a
// board, every trigger querying its interaction collider and every place testing its hover bounds.
#include <benchmark/benchmark.h>

#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "gamekit/kit/Container.hpp"
#include "gamekit/kit/Draggable.hpp"
#include "gamekit/kit/Trigger.hpp"

using namespace engine;

namespace {

// The box is 0.8 wide, so neighbours one unit apart leave a gap of 0.2.
Object* boxAt(const std::string& name, float x, float y) {
    Object* o = Object::create(name);
    o->transform().setPosition({x, y, 0});
    o->addComponent<BoxCollider2D>()->size = {0.8f, 0.8f};
    return o;
}

void BM_KitOverlapFrame(benchmark::State& state) {
    resetAll();
    // A 10 x 10 grid: piece 37 stands at (2, -2).
    for (int i = 0; i < 100; ++i)
        boxAt("Piece" + std::to_string(i), static_cast<float>(i % 10) - 5.f, static_cast<float>(i / 10) - 5.f)
            ->addComponent<Draggable>()
            ->tagToCompare = "t";
    // Shifted by half a unit, so place 37 stands at (2.5, -1.5) and a place overlaps up to four
    // pieces.
    for (int i = 0; i < 50; ++i)
        boxAt("Place" + std::to_string(i), static_cast<float>(i % 10) - 4.5f,
              static_cast<float>(i / 10) - 4.5f)
            ->addComponent<Container>()
            ->tagToCompare = "t";
    // A 5 x 4 block on whole coordinates, so each trigger lies right on a piece. The shared tag
    // "t" makes the tag comparisons match.
    for (int i = 0; i < 20; ++i)
        boxAt("Trigger" + std::to_string(i), static_cast<float>(i % 5) - 2.f, static_cast<float>(i / 5) - 2.f)
            ->addComponent<Trigger>()
            ->tagToCompare = "t";
    // Two untimed frames take start-up work out of the measurement.
    World::get().stepFrames(2, 1.0 / 60.0);
    for (auto _ : state) World::get().stepFrames(1, 1.0 / 60.0);
    resetAll();
}
BENCHMARK(BM_KitOverlapFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
