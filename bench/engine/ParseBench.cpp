// Parsing scene text of n flat objects: the time per object should not grow with n.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/scene/Json.hpp"

namespace {

std::string flatScene(int n) {
    std::string s = R"({"format": 1, "objects": [)";
    for (int i = 0; i < n; ++i) {
        // The comma goes before each object but the first, as JSON allows none at the end.
        if (i) s += ",";
        s += R"({"name": "O)" + std::to_string(i) +
             R"(", "transform": {"position": [1, 2, 3]}, "components": [{"type": "T", "fields": {"v": 1}}]})";
    }
    return s + "]}";
}

void BM_ParseScene(benchmark::State& state) {
    const std::string text = flatScene(static_cast<int>(state.range(0)));
    engine::JsonLimits limits;
    // The limit follows the text, so the 100,000-object input is not turned away for its size.
    limits.maxBytes = text.size() + 1;
    for (auto _ : state) {
        // A fresh document per iteration, so freeing it is timed too.
        nlohmann::json j;
        engine::JsonError err;
        if (!engine::parseJson(text, j, err, "bench", limits)) state.SkipWithError(err.message.c_str());
        benchmark::DoNotOptimize(j);
    }
    // Counts objects, so equal rates for both sizes mean linear parsing.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseScene)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
