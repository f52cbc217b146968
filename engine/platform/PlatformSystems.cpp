// HTTP transfers and worker continuations finish in the frame's asynchronous-completion phase;
// process-wide platform state goes back to its defaults between tests.
#include <optional>

#include "engine/core/MainThread.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/Preferences.hpp"
#include "engine/platform/Reachability.hpp"

namespace {
// Preferences are flushed when the app pauses or quits.
void subscribeSaves() {
    auto& w = engine::World::get();
    w.pauseChanged.add([](bool paused) {
        if (paused) engine::Preferences::save();
    });
    w.quitting.add([] { engine::Preferences::save(); });
}

[[maybe_unused]] const bool kRegistered = [] {
    auto& w = engine::World::get();
    w.addSystem(engine::Phase::Async, engine::SystemOrder::Http, "http", [] { engine::Http::poll(); });
    w.addSystem(engine::Phase::Async, engine::SystemOrder::Workers, "workers",
                [] { engine::MainThread::drainPosted(); });
    subscribeSaves();
    engine::registerStaticReset([] {
        engine::Random::setSeed(5489u);
        engine::Preferences::reload();
        engine::DeviceInfo::reset();
        engine::AppSettings::reset();
        engine::Reachability::set(engine::NetworkReachability::ViaLocalArea);
        engine::MainThread::clearPosted();
        engine::FileSystem::setWriteFaultForTests({});
        engine::text::setFixedNow(std::nullopt);
        subscribeSaves();
    });
    return true;
}();
}  // namespace
