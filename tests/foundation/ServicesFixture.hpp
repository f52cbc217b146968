/*
 * Each fake writes to one shared log of event names and game times, so a test can check both the
 * order of calls and the delay between them. The pop-up and quit fakes also change the state of
 * SystemBackHandler, which lets back-key code run against them. The fixture empties the log,
 * restores the project settings and points the scene manager at a new folder before each test. A
 * test then normally calls writeScenes to fill the build list and bringUp to create the services
 * object, and after that drives frames and reads the log.
 */
#pragma once
// Fakes of the handlers the facade forwards to, a recording audio source, and a fixture that writes
// tiny scenes into a build list and brings up the persistent services object.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Object.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/Time.hpp"
#include "engine/scene/SceneManager.hpp"
#include "foundation/AudioHandler.hpp"
#include "foundation/LoadingSceneHandler.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/SceneHandler.hpp"
#include "foundation/SceneTransitionEventHandler.hpp"
#include "foundation/ServiceHandlers.hpp"
#include "foundation/SystemBackHandler.hpp"
#include "support/EngineTest.hpp"

namespace fake {

// What the fakes were asked to do, in order, with the game time of each.
inline std::vector<std::string>& events() {
    // A local static inside an inline function gives one list for the whole program, whichever
    // source files include this header.
    static std::vector<std::string> e;
    return e;
}
inline std::vector<float>& times() {
    static std::vector<float> t;
    return t;
}
inline void note(const std::string& what) {
    // The two lists grow together, so times()[i] belongs to events()[i]. timeOf depends on this,
    // so nothing should be pushed to one list alone.
    events().push_back(what);
    times().push_back(engine::Time::time());
}
inline void clear() {
    // Both lists must be emptied together to keep their indexes matched.
    events().clear();
    times().clear();
}
// Game time of the first event with this name, or -1.
inline float timeOf(const std::string& what) {
    // Compares the whole name, so an event logged with an argument, such as "rateus-open 2", needs
    // the argument here too.
    for (size_t i = 0; i < events().size(); ++i)
        if (events()[i] == what) return times()[i];
    return -1;
}
// Index of the first event starting with a prefix, or -1.
inline int find(const std::string& prefix) {
    // rfind with position 0 can match only at the start of the string. The prefix "popup"
    // therefore finds "popup1" as well as "popup-hide", whichever came first.
    for (size_t i = 0; i < events().size(); ++i)
        if (events()[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
}

struct TouchBlocker : engine::Component, ITouchBlockHandler {
    bool blocked = false;
    void BlockTouch(bool value) override {
        blocked = value;
        note(value ? "block" : "unblock");
    }
    bool IsTouchEnabled() const override { return blocked; }
};

// Each show call keeps its texts and actions so that a test can read them or call an action as if
// a button had been pressed.
struct PopUp : engine::Component, IPopUpDialogHandler {
    std::string title, message, button;
    Action positive, negative;
    bool shown = false;
    void ShowPopUpWithNoButton(const std::string& t, const std::string& m, bool) override {
        title = t;
        message = m;
        shown = true;
        // This variant leaves DefaultActionOnBackPress and the stored button and actions as an
        // earlier pop-up set them.
        SystemBackHandler::EnabledPopupType = SystemBackHandler::PopupType::WithoutButtons;
        note("popup0");
    }
    void ShowPopUpWithSingleButton(const std::string& t, const std::string& m, const std::string& b, Action a,
                                   bool) override {
        title = t;
        message = m;
        button = b;
        positive = a;
        shown = true;
        SystemBackHandler::EnabledPopupType = SystemBackHandler::PopupType::WithButtons;
        // With one button, the back key gets the same action as that button.
        SystemBackHandler::DefaultActionOnBackPress = a;
        note("popup1");
    }
    void ShowPopUpWithDoubleButton(const std::string& t, const std::string& m, const std::string& p,
                                   Action pa, const std::string&, Action na, bool) override {
        title = t;
        message = m;
        button = p;
        positive = pa;
        negative = na;
        shown = true;
        SystemBackHandler::EnabledPopupType = SystemBackHandler::PopupType::WithButtons;
        // With two buttons, the back key gets the negative action. The label of the negative
        // button is not recorded.
        SystemBackHandler::DefaultActionOnBackPress = na;
        note("popup2");
    }
    void HidePopUpDialog() override {
        // Hiding resets the back-key state but keeps the stored actions, so a test can still call
        // them after the pop-up closes.
        shown = false;
        SystemBackHandler::EnabledPopupType = SystemBackHandler::PopupType::None;
        SystemBackHandler::DefaultActionOnBackPress = nullptr;
        note("popup-hide");
    }
};

struct Quit : engine::Component, IApplicationQuitHandler {
    void ShowPopup() override {
        note("quit-show");
        // bringUp adds no SystemBackHandler, so the instance is checked before its page is
        // changed.
        if (auto* b = SystemBackHandler::Instance())
            b->SetCurrentPage(SystemBackHandler::Page::ApplicationQuit);
    }
    void HidePopup() override {
        note("quit-hide");
        if (auto* b = SystemBackHandler::Instance()) b->SetCurrentPage(SystemBackHandler::Page::None);
    }
};

struct Settings : engine::Component, ISettingsHandler {
    void ShowSettings() override { note("settings-show"); }
    void HideSettings() override { note("settings-hide"); }
};

struct RateUs : engine::Component, IRateUsDialogHandler {
    // The index becomes part of the event name: index 2 logs "rateus-open 2". Use
    // find("rateus-open") when the index does not matter.
    void OpenRateUsDialog(int index) override { note("rateus-open " + std::to_string(index)); }
    void CloseRateUsDialog() override { note("rateus-close"); }
};

struct Gate : engine::Component, IParentalGateHandler {
    Action granted;
    void ShowParentalGate(Action onAccessGranted) override {
        // The callback is stored and not run. A test calls granted itself to act out a passed
        // gate.
        granted = std::move(onAccessGranted);
        note("gate-show");
    }
    void HideParentalGate() override { note("gate-hide"); }
};

// A handle that carries only a name, so sounds can be told apart without any audio data.
struct Clip : engine::HandleBase {
    std::string name;
    explicit Clip(std::string n) : name(std::move(n)) {}
};
inline SoundClip clip(const std::string& name) { return std::make_shared<Clip>(name); }
inline std::string nameOf(const SoundClip& c) {
    // A dynamic_cast of a null pointer gives null, so an empty clip and a handle of another type
    // both yield an empty name.
    auto* k = dynamic_cast<Clip*>(c.get());
    return k ? k->name : "";
}

// An audio source that records what it was asked to do, with the volume and pitch of each play.
struct Source : engine::Component, ISoundSource {
    std::string label;
    SoundClip clip_;
    float volume = 1, pitch = 1;
    // playing and paused are separate flags: Pause leaves playing set, and IsPlaying needs playing
    // without paused.
    bool playing = false, paused = false, loop = false, playOnAwake = true;
    std::vector<std::string> plays;  // "clip v=<volume> p=<pitch>"
    void SetClip(SoundClip c) override { clip_ = std::move(c); }
    SoundClip Clip() const override { return clip_; }
    void Play() override {
        playing = true;
        paused = false;
        plays.push_back("play " + nameOf(clip_));
    }
    void Pause() override { paused = true; }
    void Stop() override {
        playing = false;
        plays.push_back("stop");
    }
    void PlayOneShot(const SoundClip& c) override {
        // A one-shot leaves the assigned clip and the paused flag alone. No timer ends it, so
        // playing stays true until Stop.
        playing = true;
        char buf[64];
        // Two fixed decimals make the text easy to compare: clip "click" at volume 0.5 and pitch 1
        // is stored as "shot click v=0.50 p=1.00".
        std::snprintf(buf, sizeof buf, " v=%.2f p=%.2f", volume, pitch);
        plays.push_back("shot " + nameOf(c) + buf);
    }
    bool IsPlaying() const override { return playing && !paused; }
    float Volume() const override { return volume; }
    void SetVolume(float v) override { volume = v; }
    float Pitch() const override { return pitch; }
    void SetPitch(float p) override { pitch = p; }
    void SetLoop(bool l) override { loop = l; }
    void SetPlayOnAwake(bool on) override { playOnAwake = on; }
};

}  // namespace fake

// Writes scenes (build index = position) into a temporary content folder and brings up the
// persistent services object the way the start-up scene does.
class ServicesTest : public EngineTest {
  protected:
    std::filesystem::path dir;
    // These pointers are null until bringUp fills them, and the fixture does not delete the
    // objects behind them.
    engine::Object* services = nullptr;
    PluginManager* pm = nullptr;
    SceneHandler* scenes = nullptr;
    LoadingSceneHandler* loading = nullptr;
    fake::TouchBlocker* blocker = nullptr;
    engine::Object* overlay = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        fake::clear();
        // The project settings are shared by the whole process, so they are restored here and
        // again in TearDown to keep one test's build list out of the next.
        engine::ProjectSettings::get().restoreDefaults();
        static int counter = 0;
        // The process id separates test runs going on at the same time, and the counter separates
        // tests within one process.
        dir = std::filesystem::temp_directory_path() /
              ("services_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        // A process id can be reused, so a folder left by an earlier run is removed first.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "Scenes");
        engine::SceneManager::get().setContentRoot(dir.string());
    }
    void TearDown() override {
        engine::ProjectSettings::get().restoreDefaults();
        EngineTest::TearDown();
        // The folder goes last, after the base class has finished its own teardown.
        std::filesystem::remove_all(dir);
    }
    // count scenes named S0..S<count-1>, each holding one object named after its scene.
    void writeScenes(int count) {
        // The old list is replaced, not extended, so that the position in the list equals the
        // number in the scene name.
        auto& list = engine::ProjectSettings::get().buildList;
        list.clear();
        for (int i = 0; i < count; ++i) {
            std::string path = "Scenes/S" + std::to_string(i) + ".json";
            // The temporary stream closes at the end of the statement, so the file is complete
            // before its path is listed. For i = 1 the object is named "InScene1".
            std::ofstream(dir / path)
                << R"({"format": 1, "objects": [{"name": "InScene)" + std::to_string(i) + R"("}]})";
            list.push_back(path);
        }
    }
    // The services object: facade, scene switching, touch blocker and the overlay (closing takes
    // closeSeconds; no overlay at all when closeSeconds < 0).
    void bringUp(float closeSeconds = 0.5f) {
        services = engine::Object::create("Services");
        pm = services->addComponent<PluginManager>();
        scenes = services->addComponent<SceneHandler>();
        blocker = services->addComponent<fake::TouchBlocker>();
        loading = services->addComponent<LoadingSceneHandler>();
        // Zero still creates an overlay, with a closing time of zero. A negative value leaves
        // overlay null and the transition list empty.
        if (closeSeconds >= 0) {
            overlay = engine::Object::create("Overlay", &services->transform());
            auto* anim = overlay->addComponent<TimedTransitionAnimation>();
            anim->closeDuration = closeSeconds;
            // The overlay starts hidden, so a test that sees it active knows that a transition
            // switched it on.
            overlay->setActive(false);
            loading->transitionDictionary.push_back({LoadingTransitionType::DefaultTransition, overlay});
        }
        frames(1);  // the facade takes its handlers at its first frame
    }
    static float now() { return engine::Time::time(); }
    int activeIndex() {
        // Gives -1 when there is no active scene, which cannot be mistaken for a position in the
        // build list.
        engine::Scene* s = world().activeScene();
        return s ? s->buildIndex() : -1;
    }
};
