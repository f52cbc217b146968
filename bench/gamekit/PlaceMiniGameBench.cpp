// Placing a loaded mini-game template of about 200 objects under a sequence, created hooks
// included: the work a sequence does in the frame its load completes.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "engine/scene/TemplateLibrary.hpp"
#include "foundation/TemplateSpawner.hpp"
#include "gamekit/framework/GameSequenceHandler.hpp"

namespace {

// A root with MiniGame and 20 panels of 9 pieces: 201 objects, each with a transform, most with a
// component that has fields and a callback list bound inside the tree.
std::shared_ptr<engine::TemplateData> gameTemplate() {
    nlohmann::json root = {{"name", "BenchGame"},
                           {"components",
                            {{{"type", "MiniGame"}, {"fields", {{"playConfettiOnEnd", true}}}},
                             {{"type", "MiniGameAudioHandler"}}}}};
    nlohmann::json panels = nlohmann::json::array();
    for (int p = 0; p < 20; ++p) {
        const std::string name = "Panel" + std::to_string(p);
        nlohmann::json pieces = nlohmann::json::array();
        for (int c = 0; c < 9; ++c)
            pieces.push_back(
                {{"name", "Piece" + std::to_string(c)},
                 {"transform", {{"position", {c, p, 0}}}},
                 {"components",
                  {{{"type", "MiniGameAudioHandler"}, {"fields", {{"CanPlaySound", c % 2 == 0}}}}}}});
        panels.push_back(
            {{"name", name},
             {"components",
              {{{"type", "StarProgressPanel"},
                {"fields",
                 {{"TargetStars", 0},
                  {"onTargetReached",
                   {{{"target", "BenchGame"}, {"component", "MiniGame"}, {"op", "EndGame"}}}}}}}}},
             {"children", pieces}});
    }
    root["children"] = panels;
    auto t = std::make_shared<engine::TemplateData>();
    t->source = "BenchGame";
    t->root = std::move(root);
    return t;
}

void BM_PlaceMiniGame(benchmark::State& state) {
    engine::resetAll();
    auto data = gameTemplate();
    engine::Object* seqObject = engine::Object::create("BenchSequence");
    seqObject->setActive(false);
    seqObject->addComponent<GameSequenceHandler>();
    seqObject->setActive(true);
    for (auto _ : state) {
        engine::Ref<engine::Object> game =
            TemplateSpawner::Spawn(*data, "BenchGame", &seqObject->transform());
        benchmark::DoNotOptimize(game.get());
        state.PauseTiming();
        engine::destroyImmediate(game.get());
        state.ResumeTiming();
    }
    engine::resetAll();
}
BENCHMARK(BM_PlaceMiniGame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
