/*
 * Brings the engine's shared services up from the options, then drives the world frame by frame
 * until something ends the run. Setup goes from paths and preferences to content roots, then the
 * request for the first scene, and last the window or offscreen GL. In the loop each frame is
 * stepped first and the script, if there is one, is advanced after it through hooks that translate
 * its calls into engine calls. Signals, the frame limit and a finished script ask the world to
 * quit instead of leaving the loop directly. Window geometry and preferences are stored after the
 * loop.
 */
#include "AppRuntime.hpp"

#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "GallerySetup.hpp"
#include "ScriptRunner.hpp"
#include "ServicesFile.hpp"
#include "Window.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/assets/Catalog.hpp"
#include "engine/audio/AudioBackend.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/WorkerPool.hpp"
#include "engine/core/World.hpp"
#include "engine/image/Png.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/OpenUrl.hpp"
#include "engine/platform/Paths.hpp"
#include "engine/platform/Preferences.hpp"
#include "engine/platform/ServiceStandIn.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/scene/SceneManager.hpp"
#include "foundation/LoadingSceneHandler.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/SceneHandler.hpp"

#ifndef ENGINE_DEFAULT_CONTENT_DIR
// A fallback for builds that do not define it. It is relative, so it is resolved against the
// working directory when runApp() makes the content path absolute.
#define ENGINE_DEFAULT_CONTENT_DIR "content"
#endif

using namespace engine;
namespace fs = std::filesystem;

namespace {

// SIGINT and SIGTERM: the first asks for the quit path, a second quits at once.
std::atomic<int> g_stopSignals{0};
// A handler may do very little within a signal, so it just counts; the main loop compares the
// count with the number it has already handled.
extern "C" void onStopSignal(int) { g_stopSignals.fetch_add(1); }

// The zeroed structure leaves sa_flags at 0, so SA_RESTART is off and a blocking system call may
// return early with EINTR.
void installStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

LogLevel logLevelOf(const AppOptions& o) {
    if (o.logLevel == "error") return LogLevel::Error;
    if (o.logLevel == "warn") return LogLevel::Warning;
    if (o.logLevel == "debug") return LogLevel::Debug;
    if (o.logLevel == "info") return LogLevel::Info;
    return o.headless ? LogLevel::Warning : LogLevel::Info;
}

// One of the two variables is enough, and one that is set but empty counts as unset.
bool hasDisplay() {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* d = std::getenv(v);
        if (d && d[0]) return true;
    }
    return false;
}

// The window's place, size and full-screen state are remembered between runs.
constexpr const char* kWindowX = "window.x";
constexpr const char* kWindowY = "window.y";
constexpr const char* kWindowWidth = "window.width";
constexpr const char* kWindowHeight = "window.height";
constexpr const char* kWindowFullscreen = "window.fullscreen";

// Combines the options with the geometry stored by rememberWindow(). --size fixes the logical
// screen, not the window's own size, which comes from the preferences or stays at the default.
WindowOptions windowOptions(const AppOptions& options) {
    WindowOptions wo;
    wo.title = "Colouring";
    if (options.sizeGiven)
        wo.logicalSize = {options.width, options.height};
    else
        wo.referenceHeight = options.height;
    // A stored size is used only from 200x150 up to 16384x16384, and the stored position only
    // together with such a size. With a stored 100x80, both size and position keep their defaults.
    if (Preferences::hasKey(kWindowWidth) && Preferences::hasKey(kWindowHeight)) {
        int w = Preferences::getInt(kWindowWidth), h = Preferences::getInt(kWindowHeight);
        if (w >= 200 && h >= 150 && w <= 16384 && h <= 16384) {
            wo.width = w;
            wo.height = h;
            if (Preferences::hasKey(kWindowX) && Preferences::hasKey(kWindowY))
                wo.position = Vec2i{Preferences::getInt(kWindowX), Preferences::getInt(kWindowY)};
        }
    }
    wo.fullscreen = options.fullscreen || Preferences::getInt(kWindowFullscreen) == 1;
    return wo;
}

// A size of zero or less writes nothing, so the geometry of an earlier run stays stored. The
// values reach the disk with the Preferences::save() at the end of runApp().
void rememberWindow() {
    WindowGeometry g = DesktopWindow::geometry();
    if (g.size.x <= 0 || g.size.y <= 0) return;
    Preferences::setInt(kWindowX, g.position.x);
    Preferences::setInt(kWindowY, g.position.y);
    Preferences::setInt(kWindowWidth, g.size.x);
    Preferences::setInt(kWindowHeight, g.size.y);
    Preferences::setInt(kWindowFullscreen, g.fullscreen ? 1 : 0);
}

// from_chars stops at the first character that is no digit, so "3.scene" alone would give 3.
// Comparing the number's own text with the input refuses that, and "007" too; both then count as
// file names.
bool parseIndex(const std::string& s, int& out) {
    return !s.empty() && std::from_chars(s.data(), s.data() + s.size(), out).ec == std::errc() &&
           std::to_string(out) == s;
}

// Script points have their origin at the top-left, like screenshots; the engine's at the bottom-left.
Vec2 fromTopLeft(Vec2 p) { return {p.x, static_cast<float>(Screen::height()) - p.y}; }

// Builds the table through which ScriptRunner reaches the engine. Points cross this border in the
// script's top-left system and are flipped here, so no code in the runner has to know the engine's
// origin.
ScriptRunner::Hooks scriptHooks() {
    ScriptRunner::Hooks h;
    h.tap = [](Vec2 p) {
        input::tap(fromTopLeft(p));
        return true;
    };
    // The flip is its own inverse. On a screen 1080 high an object at engine y 980 is reported as
    // 100, and when the runner passes that to the tap hook it becomes 980 again.
    h.objectScreenPoint = [](const std::string& path) -> std::optional<Vec2> {
        Vec2 p;
        if (!input::screenPointOf(path, p)) return std::nullopt;
        return fromTopLeft(p);
    };
    h.drag = [](const std::vector<Vec2>& points, float seconds) {
        std::vector<Vec2> flipped;
        for (Vec2 p : points) flipped.push_back(fromTopLeft(p));
        // The duration becomes a count at 60 per second, the rate of headless stepping: 0.5 s
        // gives 30. The lower bound of 1 covers very short drags, since 0.01 s would be cut to 0.
        input::dragPath(flipped, std::max(1, static_cast<int>(seconds * 60.f)));
        return true;
    };
    h.back = [] {
        input::backKey();
        return true;
    };
    // Fails when the capture itself or the writing of the file fails. A picture without pixels is
    // still written, with a warning, so scripts also run where there is no GL.
    h.capture = [](const std::string& file) {
        render::Capture c = render::captureScreen();
        if (!c.ok()) return false;
        if (!c.hasPixels) log::warning("Capture " + file + " has no pixels: rendering runs without GL");
        return writePngFile(file, c.picture);
    };
    // Loaded, its first frame run, and revealed: no switch running and the loading overlay gone.
    static int64_t loadedFrame = 0;
    // The counter is static, so it outlives this function and the lambdas can use it without
    // capturing it.
    World::get().sceneLoaded.add([](Scene*, LoadSceneMode) { loadedFrame = Time::frameCount(); });
    h.sceneReady = [](int n) {
        Scene* s = World::get().activeScene();
        if (!s || s->buildIndex() != n || SceneManager::get().loadPending()) return false;
        // A scene loaded during frame 100 counts as ready from frame 102 on, which leaves it one
        // whole frame to run.
        if (Time::frameCount() <= loadedFrame + 1) return false;
        // The switch handler and the overlay are optional: a scene opened directly may have
        // neither, and then they do not hold readiness back.
        if (auto* sh = World::get().findFirst<SceneHandler>(); sh && sh->IsSwitching()) return false;
        auto* overlay = World::get().findFirst<LoadingSceneHandler>();
        return !overlay || overlay->State() == LoadingSceneHandler::OverlayState::Hidden;
    };
    h.activeScene = [] {
        Scene* s = World::get().activeScene();
        return s ? s->buildIndex() : -1;
    };
    // Behind the loading overlay through the services facade when the start-up scene brought it up.
    h.switchScene = [](int n) {
        // The script's own check lets -1 and numbers up to a million through; the real bound, 0 to
        // sceneCount() - 1, is known only here.
        if (n < 0 || n >= SceneManager::get().sceneCount()) return false;
        if (PluginManager* pm = PluginManager::Instance())
            pm->SwitchScene(n);
        else
            SceneManager::get().loadSceneAsync(n);
        return true;
    };
    h.switchSceneFile = [](const std::string& file) {
        SceneManager::get().loadSceneFileAsync(file);
        return true;
    };
    h.fileExists = [](const std::string& rel) { return FileSystem::fileExists(rel); };
    h.setScreen = [](int w, int h) { Screen::setSize(w, h); };
    h.quit = [] { World::get().requestQuit(); };
    h.pause = [](bool paused) { World::get().raisePause(paused); };
    h.focus = [](bool focused) { World::get().raiseFocus(focused); };
    return h;
}

}  // namespace

// Returns 1 when there is no display, the script cannot be loaded, the window cannot be opened,
// the first scene fails to load or the script fails, and 0 otherwise. The early returns during
// setup skip the saving at the end.
int runApp(const AppOptions& options) {
    log::setStderrLevel(logLevelOf(options));
    if (!options.headless && !hasDisplay()) {
        log::error("no display: run with --headless, or set DISPLAY");
        return 1;
    }
    std::string content =
        options.contentDir.empty() ? std::string(ENGINE_DEFAULT_CONTENT_DIR) : options.contentDir;
    std::string data =
        options.dataDir.empty() ? Paths::desktopDataFolder(DeviceInfo::packageId()) : options.dataDir;
    // The error_code overloads report a failure through ec instead of throwing. The absolute paths
    // no longer depend on the working directory.
    std::error_code ec;
    fs::create_directories(data, ec);
    data = fs::absolute(data, ec).lexically_normal().string();
    content = fs::absolute(content, ec).lexically_normal().string();
    Paths::setPersistentDataPath(data);
    FileSystem::sweepStaleTemporaries();
    Paths::setStreamingAssetsPath(content + "/streaming");
    // Must come before windowOptions() reads the stored window keys further down.
    Preferences::reload();

    bool headless = options.headless;
    if (options.offline) Http::setLoopbackOnly(true);
    if (headless) {
        // Headless runs are tests and automation: no request leaves this machine.
        Http::setLoopbackOnly(true);
        // Two headless runs of the same script give the same logs and files.
        Random::setSeed(20261227u);
        text::setFixedNow(text::DateTime{2026, 1, 15, 10, 30, 0});
        // Worker results are taken at fixed points of the frame (work runs inside submit).
        WorkerPool::shared().setDeterministic(true);
    }
    Screen::setSize(options.width, options.height);
    if (auto& r = options.safeArea) Screen::setSafeArea({(*r)[0], (*r)[1], (*r)[2], (*r)[3]});
    setUpGallery(options.galleryDir, data, content, headless);
    // The outside services' stand-ins: headless defaults (consent not required, cards close
    // themselves) in headless runs, then this run's settings.
    ServiceStandIn::setHeadless(headless);
    if (!options.servicesFile.empty()) applyServicesFile(options.servicesFile);

    // A missing catalogue or missing project settings are logged and the run goes on.
    if (!Catalog::get().open(content)) log::error("Starting without an asset catalogue from " + content);
    AudioClip::setContentRoot(content);
    AnimatorController::setContentRoot(content);
    if (!headless) audio::setBackend(audio::Backend::Sdl);
    SceneManager& scenes = SceneManager::get();
    scenes.setContentRoot(content);
    if (!scenes.loadProjectSettings()) log::error("Starting with default project settings");

    int index = 0;
    SceneLoadHandle first;
    // With "3" the build index 3 is loaded, with "3.scene" the file, and with nothing index 0. The
    // load is only requested here; its failure shows up in the handle, which the loop checks after
    // each frame.
    if (options.scene.empty())
        first = scenes.loadSceneAsync(0);
    else if (parseIndex(options.scene, index))
        first = scenes.loadSceneAsync(index);
    else
        first = scenes.loadSceneFileAsync(options.scene);

    // Every object is destroyed, with its hooks, when the run ends by any road, and before the window
    // and its GL context close: nothing the world owns outlives it.
    app::Window window;
    // Locals are destroyed in reverse order, so this has to stay declared after the window for the
    // world to go first, on the early returns too.
    struct WorldTeardown {
        ~WorldTeardown() { World::get().reset(); }
    } teardown;

    // Declared after the teardown guard, so the runner is gone before the world is reset.
    std::unique_ptr<ScriptRunner> script;
    if (!options.script.empty()) {
        fs::create_directories(options.captureDir, ec);
        script = std::make_unique<ScriptRunner>(scriptHooks(), options.captureDir);
        if (!script->load(options.script)) return 1;
    }

    // Without offscreen GL a headless run still goes on, as captures cope with missing pixels. A
    // window that cannot open ends the run.
    if (headless) {
        if (!render::useOffscreenGL())
            log::warning("Offscreen GL is not available; rendering without pixels");
    } else {
        if (!window.open(windowOptions(options))) {
            // The window layer has logged what failed (the video system, the window or the GL context).
            log::error("the window could not be opened: run with --headless on machines without a display");
            return 1;
        }
        Input::setProfile(InputProfile::Desktop);
        Time::setWallClockBudgets(true);
        OpenUrl::setBackend(OpenUrl::Backend::System);
    }
    auto onWindowEvent = [](const WindowEvent& e) {
        using T = WindowEvent::Type;
        switch (e.type) {
            case T::MouseDown:
            case T::MouseUp: {
                // Button 1 becomes 0 and 3 becomes 1; the rest, 2 included, become 2, so extra
                // mouse buttons act like button 2.
                int button = e.button == 1 ? 0 : e.button == 3 ? 1 : 2;
                input::onMouseButton(e.position.x, e.position.y, button, e.type == T::MouseDown);
                break;
            }
            case T::MouseMove:
                input::onMouseMove(e.position.x, e.position.y);
                break;
            case T::MouseWheel:
                input::onMouseWheel(e.wheel.x, e.wheel.y);
                break;
            case T::KeyDown:
            case T::KeyUp:
                // Repeats of a held key are dropped, so the input layer sees one press and one
                // release.
                if (!e.repeat) input::onKey(e.key, e.type == T::KeyDown);
                break;
            case T::TouchDown:
            case T::TouchUp:
                input::onTouch(static_cast<int>(e.touchId), e.position.x, e.position.y,
                               e.type == T::TouchDown);
                break;
            case T::TouchMove:
                input::onTouchMove(static_cast<int>(e.touchId), e.position.x, e.position.y);
                break;
            default:
                break;
        }
    };

    World& world = World::get();
    // sigaction replaces handlers set during the setup above. A signal that arrives before this
    // call is not counted by the loop.
    installStopSignals();
    long frame = 0;
    int status = 0;
    int signalsSeen = 0;
    while (!world.quitRequested()) {
        // Signals that arrive between two checks are handled together: a count going from 0 to 2
        // calls requestQuit() once. The request may leave the quit pending, and then the loop
        // keeps stepping frames so it can complete.
        if (int n = g_stopSignals.load(); n != signalsSeen) {
            signalsSeen = n;
            world.requestQuit();
            if (world.quitRequested()) break;
        }
        // The frame limit and a finished script end the run through the quit path, so pages are saved.
        if (options.frames && frame >= *options.frames && !world.quitPending()) {
            // With --frames 10 the request comes after ten frames, with 0 before the first. The
            // quitPending() test keeps it from being repeated on each frame while the quit is
            // under way.
            world.requestQuit();
            if (world.quitRequested()) break;
        }
        // Headless time moves by a fixed 1/60 s per frame, however long the frame really takes. In
        // a window, frame() returning false ends the run.
        if (headless)
            world.step(1.0 / 60.0);
        else if (!window.frame(onWindowEvent))
            break;
        ++frame;
        if (first.failed()) {
            log::error("The first scene could not be loaded: " + first.error());
            status = 1;
            break;
        }
        // The script sees the state the frame has just produced, and it stands still once a quit
        // is pending.
        if (script && !world.quitPending()) {
            auto st = script->step();
            if (st == ScriptRunner::State::Failed) {
                status = 1;
                break;
            }
            // The second quitPending() test is needed because a "quit" line may have asked for the
            // quit inside step() just now.
            if (st == ScriptRunner::State::Finished && !world.quitPending()) world.requestQuit();
        }
    }
    // Reached by each way out of the loop, failures included, while the window object still exists
    // and its geometry can be read.
    if (!headless) rememberWindow();
    world.quit();
    // Saved after quit(), so the window keys and whatever preferences are written during the quit
    // are included.
    Preferences::save();
    log::info(engine::format("Stopped after {0} frames", frame));
    return status;
}
