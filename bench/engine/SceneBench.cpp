// Loading a scene file of 5,000 objects: read, parse, build, resolve references, activate.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/scene/SceneManager.hpp"

namespace {

// A small component with one number, one vector and one object reference, so loading has different
// kinds of field to fill.
class BenchMover : public engine::Component {
  public:
    float speed = 1;
    engine::Vec3 direction{0, 0, 0};
    engine::Ref<engine::Object> target;
};

// The field names must match the keys that sceneText writes. The scene text uses the type's short
// name, without the "Bench." prefix.
ENGINE_COMPONENT(BenchMover, "Bench.BenchMover") {
    t.field("speed", &BenchMover::speed);
    t.field("direction", &BenchMover::direction);
    t.field("target", &BenchMover::target);
}

// 500 roots with 9 children each; every object has a transform and one component with a reference.
std::string sceneText() {
    std::string s = R"({"format": 1, "objects": [)";
    for (int r = 0; r < 500; ++r) {
        if (r) s += ",";
        std::string root = "Root" + std::to_string(r);
        s += R"({"name": ")" + root +
             R"(", "layer": "Default", "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0]},)";
        // The root refers to a child that comes later in the text, and each child refers back to
        // its root, so references can be resolved only once the objects exist.
        s +=
            R"("components": [{"type": "BenchMover", "fields": {"speed": 2.5, "direction": [0, 1, 0], "target": ")" +
            root + R"(/Child"}}], "children": [)";
        for (int c = 0; c < 9; ++c) {
            if (c) s += ",";
            s +=
                R"({"name": "Child", "transform": {"position": [0, 1, 0]}, "components": [{"type": "BenchMover",)";
            s += R"( "fields": {"speed": 1, "target": ")" + root + R"("}}]})";
        }
        s += "]}";
    }
    return s + "]}";
}

void BM_LoadScene5k(benchmark::State& state) {
    namespace fs = std::filesystem;
    // The process id keeps two runs at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("bench_scene_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is loaded.
    std::ofstream(dir / "Big.json") << sceneText();
    engine::resetAll();
    engine::SceneManager::get().setContentRoot(dir.string());
    // A single entry, which makes it index 0 for the load below.
    engine::ProjectSettings::get().buildList = {"Big.json"};
    for (auto _ : state) {
        auto h = engine::SceneManager::get().loadSceneAsync(0);
        engine::World::get().step(1.0 / 60.0);
        // Checked after exactly one step, so the load has to finish within that frame to count as
        // a success.
        if (!h.succeeded()) state.SkipWithError(h.error().c_str());
    }
    engine::resetAll();
    // Puts back the changed build list, since the settings are shared by the whole program.
    engine::ProjectSettings::get().restoreDefaults();
    fs::remove_all(dir);
}
BENCHMARK(BM_LoadScene5k)->Unit(benchmark::kMillisecond);

}  // namespace
