#include "AppRuntime.hpp"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <memory>

#include "ScriptRunner.hpp"
#include "engine/assets/Catalog.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/platform/Paths.hpp"
#include "engine/platform/Preferences.hpp"
#include "engine/scene/SceneManager.hpp"

#ifndef ENGINE_DEFAULT_CONTENT_DIR
#define ENGINE_DEFAULT_CONTENT_DIR "content"
#endif

using namespace engine;
namespace fs = std::filesystem;

std::function<bool(int)>& appSceneSwitch() {
    static std::function<bool(int)> fn;
    return fn;
}

namespace {

bool parseIndex(const std::string& s, int& out) {
    return !s.empty() && std::from_chars(s.data(), s.data() + s.size(), out).ec == std::errc() &&
           std::to_string(out) == s;
}

ScriptRunner::Hooks scriptHooks() {
    ScriptRunner::Hooks h;
    h.sceneReady = [](int n) {
        Scene* s = World::get().activeScene();
        return s && s->buildIndex() == n && !SceneManager::get().loadPending();
    };
    h.activeScene = [] {
        Scene* s = World::get().activeScene();
        return s ? s->buildIndex() : -1;
    };
    // Through the app's scene switch when one is installed, else straight to the scene manager.
    h.switchScene = [](int n) {
        if (n < 0 || n >= SceneManager::get().sceneCount()) return false;
        if (appSceneSwitch()) return appSceneSwitch()(n);
        SceneManager::get().loadSceneAsync(n);
        return true;
    };
    h.fileExists = [](const std::string& rel) { return FileSystem::fileExists(rel); };
    h.setScreen = [](int w, int h) { Screen::setSize(w, h); };
    h.quit = [] { World::get().quit(); };
    return h;
}

}  // namespace

int runApp(const AppOptions& options) {
    log::setStderrLevel(LogLevel::Info);
    std::string content = options.contentDir.empty() ? std::string(ENGINE_DEFAULT_CONTENT_DIR) : options.contentDir;
    std::string data = options.dataDir.empty() ? Paths::desktopDataFolder(DeviceInfo::packageId()) : options.dataDir;
    std::error_code ec;
    fs::create_directories(data, ec);
    data = fs::absolute(data, ec).lexically_normal().string();
    content = fs::absolute(content, ec).lexically_normal().string();
    Paths::setPersistentDataPath(data);
    Paths::setStreamingAssetsPath(content + "/streaming");
    Preferences::reload();

    bool headless = options.headless;
    if (headless) {
        // Two headless runs of the same script give the same logs and files.
        Random::setSeed(20261227u);
        text::setFixedNow(text::DateTime{2026, 1, 15, 10, 30, 0});
    }
    Screen::setSize(options.width, options.height);

    if (!Catalog::get().open(content)) log::error("Starting without an asset catalogue from " + content);
    SceneManager& scenes = SceneManager::get();
    scenes.setContentRoot(content);
    if (!scenes.loadProjectSettings()) log::error("Starting with default project settings");

    int index = 0;
    SceneLoadHandle first;
    if (options.scene.empty()) first = scenes.loadSceneAsync(0);
    else if (parseIndex(options.scene, index)) first = scenes.loadSceneAsync(index);
    else first = scenes.loadSceneFileAsync(options.scene);

    std::unique_ptr<ScriptRunner> script;
    if (!options.script.empty()) {
        fs::create_directories(options.captureDir, ec);
        script = std::make_unique<ScriptRunner>(scriptHooks(), options.captureDir);
        if (!script->load(options.script)) return 1;
    }

    World& world = World::get();
    long frame = 0;
    int status = 0;
    auto last = std::chrono::steady_clock::now();
    while (!world.quitRequested()) {
        if (options.frames && frame >= *options.frames) break;
        double dt = 1.0 / 60.0;
        if (!headless) {
            auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
        }
        world.step(dt);
        ++frame;
        if (first.failed()) {
            log::error("The first scene could not be loaded: " + first.error());
            status = 1;
            break;
        }
        if (script) {
            auto st = script->step();
            if (st == ScriptRunner::State::Failed) {
                status = 1;
                break;
            }
            if (st == ScriptRunner::State::Finished) break;
        }
    }
    world.quit();
    Preferences::save();
    log::info(engine::format("Stopped after {0} frames", frame));
    return status;
}
