/*
 * Builds the world the framework tests run in and turns what happens there into a list of text
 * notes. SetUp writes the scenes, registers the confetti animator and adds the services. Tests
 * then describe activities with the add methods, which merely collect JSON text in templates; play
 * writes that text to disk with a catalogue and asks for the game scene. From there stepUntil runs
 * frames while GameProbe notes the events of each game, and count and matching read the notes by
 * prefix.
 */
#include "FrameworkFixture.hpp"

#include "engine/core/TypeRegistry.hpp"

using namespace engine;

// Hooks the probe to the MiniGame on the same object; without one it does nothing. The listeners
// hold a Ref and look it up on each call, so they fall silent if the probe is gone before the game
// raises an event.
void GameProbe::awake() {
    MiniGame* g = object().getComponent<MiniGame>();
    if (!g) return;
    Ref<GameProbe> self(this);
    auto note = [self](const char* what) {
        return [self, what] {
            if (GameProbe* p = self.get()) fake::note(std::string(what) + " " + p->label());
        };
    };
    g->onGameInit.addListener(note("init"));
    // onInit is read when the game is initialised and not here, so a test may set it after the
    // game has been created.
    g->onGameInit.addListener([self] {
        if (GameProbe* p = self.get(); p && onInit) onInit(p->label());
    });
    g->onGameComplete.addListener(note("complete"));
    g->onGameBack.addListener(note("back"));
    g->onGameUnload.addListener(note("unload"));
}

void GameProbe::onDestroy() { fake::note("destroyed " + label()); }

// addGame names "GameProbe" as a component type in its JSON, so the two spellings must stay the
// same.
ENGINE_COMPONENT(GameProbe, "GameProbe") {}
ENGINE_COMPONENT(mg::Ads, "TestAds") {}
ENGINE_COMPONENT(mg::RateCounter, "TestRateCounter") {}
ENGINE_COMPONENT(mg::SoundsSource, "TestSoundsSource") {}

void FrameworkTest::SetUp() {
    ServicesTest::SetUp();
    GameProbe::onInit = nullptr;
    engine::Random::setSeed(1234);
    GameSequenceHandlerStatics::rateUsCounter = 0;
    writeScenes(4);
    std::ofstream(dir / "Scenes/Game.json") << R"({"format": 1, "objects": [
        {"name": "GameLoader", "components": [{"type": "GameLoader"}]},
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
         "components": [{"type": "Camera", "fields": {"orthographic": true}}]}]})";
    ProjectSettings::get().buildList.push_back("Scenes/Game.json");
    // The file streams in play do not create directories, so this one must exist before the first
    // call.
    std::filesystem::create_directories(dir / "Templates");
    // Confetti whose "victory" trigger switches its animator to the "Victory" state.
    auto controller = AnimatorController::fromJson(
        nlohmann::json::parse(R"({"name": "Confetti", "parameters": [{"name": "victory", "type": "trigger"}],
            "states": [{"name": "Idle"}, {"name": "Victory"}], "defaultState": "Idle",
            "anyState": [{"to": "Victory", "conditions": [{"parameter": "victory", "mode": "if"}],
                          "duration": 0, "canTransitionToSelf": true}]})"),
        "test confetti");
    // The Confetti_1 template refers to the controller by this name, so it has to be registered
    // before that template is loaded.
    AnimatorController::registerNamed("test/Confetti", controller);
    addTemplate("Confetti_1", R"({"name": "Confetti_1", "children": [{"name": "Burst", "components": [
        {"type": "Animator", "fields": {"controller": "test/Confetti"}}]}]})");
    bringUp();
    services->addComponent<fake::PopUp>();
    services->addComponent<fake::RateUs>();
    services->addComponent<SystemBackHandler>();
    services->addComponent<mg::RateCounter>();
    ads = services->addComponent<mg::Ads>();
    services->addComponent<fake::Source>();
    soundsSource = services->addComponent<mg::SoundsSource>();
    auto* audio = services->addComponent<Plovik::Modules::AudioHandler::AudioHandler>();
    audio->commonSounds = {{CommonSound::MainAppBgMusic, {}, fake::clip("theme")},
                           {CommonSound::ButtonClick, {}, fake::clip("click")}};
    frames(1);
    pm->start();
    // The locator gets the address of a fixture member. TearDown resets the locator while the
    // member still exists.
    ServiceLocator::analytics = &analytics;
    // Two silent samples are enough, since the tests look at the clip's name, which is noted as
    // "sound victory".
    victoryClip = AudioClip::fromSamples({0.f, 0.f}, 1, 44100, "victory");
}

// Nothing reaches the disk before play, so templates must be added first. A repeated name replaces
// the earlier text.
void FrameworkTest::addTemplate(const std::string& name, const std::string& objectJson) {
    templates[name] = R"({"format": 1, "objects": [)" + objectJson + "]}";
}

// extraFields is pasted directly behind the confetti value, so it must be empty or begin with a
// comma, as in , "showBannerAd": true. The same holds for addSequence and addEndless.
void FrameworkTest::addGame(const std::string& name, bool confetti, const std::string& extraFields) {
    addTemplate(name, R"({"name": ")" + name +
                          R"(", "components": [{"type": "MiniGame", "fields": {"playConfettiOnEnd": )" +
                          (confetti ? "true" : "false") + extraFields +
                          R"(}}, {"type": "GameProbe"}, {"type": "MiniGameAudioHandler"}]})");
}

namespace {
// GameA and GameB become ["GameA", "GameB"], and an empty vector becomes []. Nothing is escaped,
// so a quote inside an element would break the JSON.
std::string list(const std::vector<std::string>& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ", \"" : "\"") + v[i] + "\"";
    return s + "]";
}
}  // namespace

void FrameworkTest::addSequence(const std::string& name, const std::vector<std::string>& addresses,
                                const std::string& extraFields) {
    addTemplate(name,
                R"({"name": ")" + name +
                    R"(", "components": [{"type": "GameSequenceHandler", "fields": {"miniGameAddresses": )" +
                    list(addresses) + extraFields + R"(}}, {"type": "MiniGameAudioHandler"}]})");
}

void FrameworkTest::addEndless(const std::string& name, const std::vector<std::string>& addresses,
                               const std::string& extraFields) {
    addTemplate(
        name,
        R"({"name": ")" + name +
            R"(", "components": [{"type": "ActivitySequenceHandler", "fields": {"miniGameAddresses": )" +
            list(addresses) + extraFields + "}}]}");
}

// Rewrites all collected templates and the catalogue, then hands the activity over: by category
// name for index -1, by prefab name otherwise. No frame is stepped here, so the caller has to wait
// for the scene.
void FrameworkTest::play(const std::string& activity, int gameIndex) {
    nlohmann::json locations = nlohmann::json::array();
    for (auto& [name, text] : templates) {
        std::ofstream(dir / "Templates" / (name + ".json")) << text;
        locations.push_back({{"id", "Templates/" + name + ".json"},
                             {"address", name},
                             {"type", "template"},
                             {"labels", {"GameAssets"}}});
    }
    std::ofstream(dir / "catalog.json") << nlohmann::json{{"format", 1}, {"locations", locations}}.dump();
    // A failed assertion leaves play but not the test that called it.
    ASSERT_TRUE(Catalog::get().open(dir.string()));
    SubSelectionScenePreference::GameIndex = gameIndex;
    if (gameIndex == -1)
        SelectionScenePreference::CategoryData.categoryName = activity;
    else
        SubSelectionScenePreference::GameData.gamePrefabName = activity;
    pm->SwitchSceneAndWait(GameScenes::GameScene, true, {});
}

// The condition is checked before each frame, so one that already holds costs no time. Running out
// of time is not reported; callers must check the outcome themselves.
void FrameworkTest::stepUntil(const std::function<bool()>& cond, double maxSeconds) {
    for (double t = 0; t < maxSeconds && !cond(); t += 1.0 / 60.0) frames(1);
}

// Counts from the notes present at the call, so an init that has already happened does not end the
// wait.
MiniGame* FrameworkTest::waitForInit(const std::string& name) {
    const int before = count("init " + name);
    stepUntil([&] { return count("init " + name) > before; });
    return current();
}

int FrameworkTest::count(const std::string& prefix) { return static_cast<int>(matching(prefix).size()); }

// rfind with position 0 can match at the very start only, which makes it a starts-with test.
// "init" therefore finds all games and "init GameA" one of them.
std::vector<std::string> FrameworkTest::matching(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& e : fake::events())
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}
