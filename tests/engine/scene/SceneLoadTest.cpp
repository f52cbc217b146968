// Scene loading by build index: life-cycle order, failures, queueing, survivors and file content.
#include <algorithm>

#include "Probes.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/scene/SceneManager.hpp"
#include "engine/scene/TemplateLibrary.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
using probe::hookLog;
using probe::ProbeCounter;
using probe::ProbeLinker;
using probe::ProbeRecorder;

namespace {

// Gives each test its own content folder and default project settings, so a build list or project
// file from one test cannot affect the next. Tests write scene text with scenes(), request a load
// by index and step frames until it has been applied.
class SceneLoadTest : public EngineTest {
  protected:
    probe::TempContent content;
    void SetUp() override {
        EngineTest::SetUp();
        ProjectSettings::get().restoreDefaults();
    }
    void TearDown() override {
        ProjectSettings::get().restoreDefaults();
        EngineTest::TearDown();
    }
    // Writes scenes and lists them in the build list in this order.
    void scenes(std::initializer_list<std::pair<std::string, std::string>> files) {
        // The list is emptied first, so the position of a file in the call is its build index.
        auto& list = ProjectSettings::get().buildList;
        list.clear();
        for (auto& [path, text] : files) {
            content.write(path, text);
            list.push_back(path);
        }
    }
    // For tests that want just the result: a request is never finished when it is made, so one
    // frame is run before the handle is returned.
    SceneLoadHandle loadAndStep(int index) {
        auto h = SceneManager::get().loadSceneAsync(index);
        frames(1);
        return h;
    }
    // An entry that is not in the log gives the size of the log, which places it after every entry
    // that is present.
    static size_t indexOf(const std::string& entry) {
        auto& l = hookLog();
        return static_cast<size_t>(std::find(l.begin(), l.end(), entry) - l.begin());
    }
};

// The text is joined without escaping, so names and labels must not contain quotes or backslashes.
// The children argument is itself the text of a JSON array, which lets calls be nested.
std::string recorderObject(const std::string& name, const std::string& label,
                           const std::string& children = "[]") {
    return R"({"name": ")" + name + R"(", "components": [{"type": "ProbeRecorder", "fields": {"label": ")" +
           label + R"("}}], "children": )" + children + "}";
}

// The scene name is the file name without folder and extension, spaces included. An index outside
// the list gives an empty name, and an unknown name gives -1, so neither lookup needs a check
// beforehand.
TEST_F(SceneLoadTest, BuildListGivesCountPathAndNameByIndex) {
    scenes({{"Scenes/Start.json", R"({"objects": []})"}, {"Scenes/Home Screen.json", R"({"objects": []})"}});
    auto& sm = SceneManager::get();
    EXPECT_EQ(sm.sceneCount(), 2);
    EXPECT_EQ(sm.scenePath(1), "Scenes/Home Screen.json");
    EXPECT_EQ(sm.sceneName(1), "Home Screen");
    EXPECT_EQ(sm.sceneName(0), "Start");
    EXPECT_EQ(sm.sceneName(5), "");
    EXPECT_EQ(sm.buildIndexOf("Home Screen"), 1);
    EXPECT_EQ(sm.buildIndexOf("Nowhere"), -1);
}

// Layers are keyed by their index, so the list may have gaps. The pair with "*" turns off layer 9
// against the others, and the result must be the same whichever layer is asked about first.
TEST_F(SceneLoadTest, ProjectFileFillsTheSettings) {
    content.write("project.json", R"({
        "tags": ["Untagged", "Player", "Sticker"],
        "layers": {"0": "Default", "5": "UI", "9": "Interaction Layer"},
        "sortingLayers": ["Background", "Default", "UI"],
        "collision2D": {"disable": [["Interaction Layer", "*"]]},
        "gravity2D": [0, -5], "fixedDeltaTime": 0.01, "dragThreshold": 12,
        "buildList": ["Scenes/A.json", "Scenes/B.json"]})");
    ASSERT_TRUE(SceneManager::get().loadProjectSettings());
    auto& ps = ProjectSettings::get();
    EXPECT_TRUE(ps.hasTag("Sticker"));
    EXPECT_FALSE(ps.hasTag("Wall"));
    EXPECT_EQ(ps.layerIndex("Interaction Layer"), 9);
    EXPECT_FALSE(ps.layersCollide2D(9, 0));
    EXPECT_FALSE(ps.layersCollide2D(0, 9));
    // A pair that the file does not mention keeps colliding.
    EXPECT_TRUE(ps.layersCollide2D(0, 5));
    EXPECT_EQ(ps.gravity2D, Vec2(0, -5));
    EXPECT_FLOAT_EQ(ps.fixedDeltaTime, 0.01f);
    EXPECT_EQ(SceneManager::get().sceneName(1), "B");
}

// Hooks run object by object, a parent before its children and each root with its whole subtree
// before the next root. The awake and enable of one object follow each other directly; there is no
// separate pass for enable.
TEST_F(SceneLoadTest, CreatedAndEnabledHooksAllRunBeforeAnyFirstFrame) {
    scenes({{"S0.json", "{\"objects\": [" + recorderObject("A", "a", "[" + recorderObject("A1", "a1") + "]") +
                            "," + recorderObject("B", "b") + "]}"}});
    std::vector<std::string> events;
    world().sceneLoaded.add([&](Scene* s, LoadSceneMode) {
        events.push_back("loaded " + s->name());
        // The event is also written to the hook log, so its place after the last enable can be
        // checked in one list.
        probe::logHook("event:loaded");
    });
    world().activeSceneChanged.add([&](Scene*, Scene* s) { events.push_back("active " + s->name()); });

    auto h = SceneManager::get().loadSceneAsync(0);
    EXPECT_FALSE(h.isDone()) << "a load never completes inside the call";
    EXPECT_TRUE(hookLog().empty());
    frames(1);
    ASSERT_TRUE(h.succeeded()) << h.error();
    // No start appears yet: the frame that applies the load runs awake and enable only.
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"a:awake", "a:enable", "a1:awake", "a1:enable", "b:awake",
                                                   "b:enable", "event:loaded"}));
    // The loaded event comes before the change of active scene.
    EXPECT_EQ(events, (std::vector<std::string>{"loaded S0", "active S0"}));
    EXPECT_EQ(world().activeScene()->buildIndex(), 0);
    EXPECT_EQ(world().activeScene()->name(), "S0");

    frames(1);
    for (const char* l : {"a", "a1", "b"}) {
        std::string s(l);
        EXPECT_LT(indexOf(s + ":start"), indexOf(s + ":update")) << s;
        // b is the last object built, so a start that follows its enable follows the enable of
        // each object in the scene.
        EXPECT_LT(indexOf("b:enable"), indexOf(s + ":start")) << s;
    }
}

// The order matters to objects that use shared state: the old ones finish their disable and
// destroy hooks, and the unload event is sent, before the first new awake.
TEST_F(SceneLoadTest, OldSceneIsDestroyedBeforeTheNewOneIsBuilt) {
    scenes({{"S0.json", "{\"objects\": [" + recorderObject("Old", "old") + "]}"},
            {"S1.json", "{\"objects\": [" + recorderObject("New", "new") + "]}"}});
    // Writing the event to the hook log puts it in one sequence with the hooks around it.
    world().sceneUnloaded.add([](Scene* s) { probe::logHook("event:unloaded " + s->name()); });
    ASSERT_TRUE(loadAndStep(0).succeeded());
    frames(1);
    // Drops the hooks of the first load and its first frame, so the comparison holds the scene
    // change alone.
    hookLog().clear();
    ASSERT_TRUE(loadAndStep(1).succeeded());
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"old:disable", "old:destroy", "event:unloaded S0",
                                                   "new:awake", "new:enable"}));
    EXPECT_EQ(world().findObject("Old"), nullptr);
    EXPECT_NE(world().findObject("New"), nullptr);
}

// Each bad request must be found out before the current scene is touched: afterwards Keep still
// exists, S0 is still active and exactly one error was logged.
TEST_F(SceneLoadTest, FailedLoadsLeaveTheCurrentSceneAndLogOneError) {
    scenes({{"S0.json", "{\"objects\": [" + recorderObject("Keep", "keep") + "]}"},
            {"Broken.json", "{\"objects\": [\n  {\"name\": \"X\",, }\n]}"},
            {"Future.json", R"({"format": 99, "objects": []})"}});
    ASSERT_TRUE(loadAndStep(0).succeeded());
    struct Case {
        const char* what;
        // The request is stored as a function so that it is made inside the capture of its own
        // case.
        std::function<SceneLoadHandle()> request;
        const char* message;
    };
    // In the invalid file the doubled comma is on the second line, which the message must report.
    // The last two cases name a scene that is not in the build list, once by index and once by
    // name.
    std::vector<Case> cases = {
        {"invalid JSON", [] { return SceneManager::get().loadSceneAsync(1); }, "Broken.json: line 2, column"},
        {"newer format", [] { return SceneManager::get().loadSceneAsync(2); }, "format 99"},
        {"unknown index", [] { return SceneManager::get().loadSceneAsync(9); }, "build index 9"},
        {"unknown name", [] { return SceneManager::get().loadSceneAsync(std::string_view("Nope")); },
         "\"Nope\""},
    };
    for (auto& c : cases) {
        log::Capture cap;
        auto h = c.request();
        // Even a request that cannot succeed fails at the next frame and not inside the call, so
        // callers handle a single pattern.
        EXPECT_FALSE(h.isDone()) << c.what;
        frames(1);
        EXPECT_TRUE(h.failed()) << c.what;
        EXPECT_NE(h.error().find(c.message), std::string::npos) << c.what << ": " << h.error();
        EXPECT_EQ(cap.count(LogLevel::Error), 1) << c.what;
        EXPECT_NE(world().findObject("Keep"), nullptr) << c.what;
        EXPECT_EQ(world().activeScene()->name(), "S0") << c.what;
    }
    // The file is missing on disk.
    std::filesystem::remove(content.path("S0.json"));
    // Index 0 loaded well before, but the file is read again for each request, so the load now
    // fails and the running scene stays.
    auto h = loadAndStep(0);
    EXPECT_TRUE(h.failed());
    EXPECT_NE(world().findObject("Keep"), nullptr);
}

// The requests are made in the order 2, 0, 1, which differs from the index order, so a queue
// sorted by index would be noticed.
TEST_F(SceneLoadTest, QueuedLoadsApplyInRequestOrder) {
    scenes({{"S0.json", "{\"objects\": [" + recorderObject("Zero", "zero") + "]}"},
            {"S1.json", "{\"objects\": [" + recorderObject("One", "one") + "]}"},
            {"S2.json", "{\"objects\": [" + recorderObject("Two", "two") + "]}"}});
    std::vector<int> loaded;
    world().sceneLoaded.add([&](Scene* s, LoadSceneMode) { loaded.push_back(s->buildIndex()); });
    auto& sm = SceneManager::get();
    auto h2 = sm.loadSceneAsync(2);
    auto h0 = sm.loadSceneAsync(0);
    auto h1 = sm.loadSceneAsync(std::string_view("S1"));
    frames(1);
    // One load is applied per frame: after the first frame just the first request is done.
    EXPECT_TRUE(h2.isDone());
    EXPECT_FALSE(h0.isDone());
    frames(3);
    EXPECT_TRUE(h0.succeeded() && h1.succeeded() && h2.succeeded());
    // Every queued scene is really loaded in turn; a later request does not cancel an earlier one.
    // Only the last one, S1, remains at the end.
    EXPECT_EQ(loaded, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(world().activeScene()->buildIndex(), 1);
    EXPECT_EQ(world().findObject("Two"), nullptr);
    EXPECT_NE(world().findObject("One"), nullptr);
}

// Waits for a load from inside a routine. The wait ends on failure as well as on success, so the
// handle is asked afterwards. The list is held by raw pointer and must outlive the routine.
Routine awaitLoad(int index, std::vector<std::string>* out) {
    auto h = SceneManager::get().loadSceneAsync(index);
    out->push_back("requested");
    co_await h;
    out->push_back(h.succeeded() ? "loaded" : "failed");
}

// An object marked "survive" moves to the survivors scene together with its children, so replacing
// the scene it came from does not destroy it.
TEST_F(SceneLoadTest, SurvivorsAndTheirRoutinesOutliveASingleLoad) {
    scenes({{"S0.json", R"({"objects": [
                {"name": "Services", "survive": true, "components": [{"type": "ProbeCounter"}],
                 "children": [{"name": "Inner"}]},
                {"name": "Local"}]})"},
            {"S1.json", R"({"objects": [{"name": "Next"}]})"}});
    ASSERT_TRUE(loadAndStep(0).succeeded());
    frames(3);
    Object* services = world().findObject("Services");
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(services->scene(), &world().survivors());
    auto* counter = services->getComponent<ProbeCounter>();
    // The count is taken before the scene change and compared afterwards, to show that the routine
    // went on during the load.
    int before = counter->frames;
    EXPECT_GT(before, 0);

    std::vector<std::string> steps;
    // The waiting routine is started on a surviving object, since it has to be resumed after the
    // scene that started the load is gone.
    auto* runner = services->addComponent<ProbeCounter>();
    runner->startRoutine(awaitLoad(1, &steps));
    frames(3);
    EXPECT_EQ(steps, (std::vector<std::string>{"requested", "loaded"}));
    // Looked up again by name, so the check does not rest on the pointer from before the load.
    Ref<ProbeCounter> still = world().findObject("Services")->getComponent<ProbeCounter>();
    ASSERT_TRUE(still);
    EXPECT_EQ(still->awakes, 1) << "survivors get no hooks from a load";
    // Three frames have passed, so a counter that missed none of them has risen by three.
    EXPECT_GT(still->frames, before + 2) << "its routine kept running";
    EXPECT_NE(services->transform().findChild("Inner"), nullptr);
    // Local came from the same file without the survive flag and went with its scene.
    EXPECT_EQ(world().findObject("Local"), nullptr);
    EXPECT_NE(world().findObject("Next"), nullptr);
    auto roots = world().survivors().roots();
    EXPECT_NE(std::find(roots.begin(), roots.end(), services), roots.end());
}

// Mistakes in content cost only the part that is wrong: an unknown component is left out, an
// unknown field is skipped, and the objects after them are still built.
TEST_F(SceneLoadTest, UnknownTypesAndFieldsAreLoggedWithFileAndTheRestLoads) {
    scenes({{"Scenes/Mixed.json", R"({"objects": [
        {"name": "Holder", "components": [
            {"type": "NoSuchComponent", "fields": {"x": 1}},
            {"type": "ProbeLinker", "fields": {"value": 42, "colour": 3, "colour2": 1}},
            {"type": "ProbeLinker", "fields": {"colour": 4}}]},
        {"name": "After", "components": [{"type": "ProbeRecorder", "fields": {"label": "after"}}]}]})"}});
    log::Capture cap;
    ASSERT_TRUE(loadAndStep(0).succeeded());
    EXPECT_TRUE(cap.contains(LogLevel::Error, "Mixed.json: Holder"));
    EXPECT_TRUE(cap.contains(LogLevel::Error, "unknown component type \"NoSuchComponent\""));
    // The message names file, object, field and component type, which is enough to find the place
    // in a scene file.
    EXPECT_TRUE(cap.contains(LogLevel::Warning,
                             "Mixed.json: Holder field colour: unknown field \"colour\" of ProbeLinker"));
    int colourWarnings = 0;
    for (auto& l : cap.lines())
        if (l.text.find("\"colour\"") != std::string::npos) ++colourWarnings;
    EXPECT_EQ(colourWarnings, 1) << "one warning per type and field name";
    Object* holder = world().findObject("Holder");
    ASSERT_NE(holder, nullptr);
    auto linkers = holder->getComponents<ProbeLinker>();
    // The unknown component leaves no placeholder, so the first linker here is the second entry in
    // the file.
    ASSERT_EQ(linkers.size(), 2u);
    EXPECT_EQ(linkers[0]->value, 42);
    EXPECT_EQ(linkers[1]->value, 7) << "missing fields keep their defaults";
    EXPECT_NE(world().findObject("After"), nullptr);
}

// References may be a plain path, an object with "ref", or one that also picks a component by type
// and index. Indices start at 0, so Button#1 is the second child called Button, and index 1 with a
// type is the second such component on one object.
TEST_F(SceneLoadTest, ObjectFieldsAndReferencesResolveAcrossTheFile) {
    scenes({{"Refs.json", R"({"objects": [
        {"name": "Panel", "tag": "Player", "layer": "UI", "active": true,
         "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
         "components": [{"type": "ProbeLinker", "enabled": false, "fields": {
            "target": "Panel/Button#1",
            "recorder": {"ref": "Panel/Button", "type": "ProbeRecorder", "index": 1},
            "targets": ["Later", {"ref": "Panel/Button"}, "Missing/Thing", null],
            "mode": "Fast", "speed": 0.25, "text": "hi"}}],
         "children": [
            {"name": "Button", "components": [{"type": "ProbeRecorder", "fields": {"label": "first"}},
                                               {"type": "ProbeRecorder", "fields": {"label": "second"}}]},
            {"name": "Button", "layer": 8, "active": false}]},
        {"name": "Later"}]})"}});
    log::Capture cap;
    ASSERT_TRUE(loadAndStep(0).succeeded());
    Object* panel = world().findObject("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->tag(), "Player");
    // A layer may be given by name or by number: UI is 5 here, and the second Button below uses 8
    // directly.
    EXPECT_EQ(panel->layer(), 5);
    EXPECT_NEAR(panel->transform().localPosition().y, 2.f, 1e-6);
    // Rotation is given in degrees; the looser tolerance allows for rounding in the conversion to
    // angles.
    EXPECT_NEAR(panel->transform().localEulerAngles().y, 90.f, 1e-3);
    EXPECT_EQ(panel->transform().localScale(), Vec3(2, 2, 2));
    auto* linker = panel->getComponent<ProbeLinker>();
    EXPECT_FALSE(linker->enabled());
    Object* second = panel->transform().child(1)->object().isMarkedDestroyed()
                         ? nullptr
                         : &panel->transform().child(1)->object();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->activeSelf());
    EXPECT_EQ(second->layer(), 8);
    EXPECT_EQ(linker->target.get(), second) << "#1 picks the second same-named sibling";
    ASSERT_TRUE(linker->recorder);
    // The path without a number means the first Button, and the index then selects its second
    // recorder.
    EXPECT_EQ(linker->recorder->label, "second");
    // The missing object and the null both keep a slot, so the list has four elements and the
    // other targets stay in place.
    ASSERT_EQ(linker->targets.size(), 4u);
    EXPECT_EQ(linker->targets[0].get(), world().findObject("Later"))
        << "references resolve after the whole file";
    EXPECT_EQ(linker->targets[1].get(), &panel->transform().child(0)->object());
    EXPECT_FALSE(linker->targets[2]);
    EXPECT_FALSE(linker->targets[3]);
    EXPECT_EQ(linker->mode, probe::ProbeMode::Fast);
    EXPECT_FLOAT_EQ(linker->speed, 0.25f);
    EXPECT_TRUE(cap.contains(LogLevel::Error,
                             "Refs.json: Panel field targets: unresolved reference \"Missing/Thing\""));
}

// Nine entries are given for onFire and three are refused: an argument for an operation that takes
// none, an unknown operation, and text where a number is needed. A refused entry is logged and
// left out while the rest are bound.
TEST_F(SceneLoadTest, CallbackEntriesBindOperationsAndCheckArgumentKinds) {
    scenes({{"Calls.json", R"({"objects": [
        {"name": "Services", "components": [{"type": "ProbeLinker", "fields": {"onFire": [
            {"target": "Services", "component": "ProbeLinker", "op": "SetValue", "arg": 3},
            {"target": "Services/Star", "component": "Object", "op": "SetActive", "arg": false},
            {"target": "Services", "component": "SceneTest.ProbeLinker", "op": "Say", "arg": "hello"},
            {"target": "Services", "component": "ProbeLinker", "op": "SetMode", "arg": "Slow"},
            {"target": "Services", "component": "ProbeLinker", "op": "Point", "arg": {"ref": "Services/Star"}},
            {"target": "Services", "component": "ProbeLinker", "op": "SetSpeed", "arg": 2},
            {"target": "Services", "component": "ProbeLinker", "op": "Fire", "arg": 5},
            {"target": "Services", "component": "ProbeLinker", "op": "Vanish"},
            {"target": "Services", "component": "ProbeLinker", "op": "SetValue", "arg": "three"}],
          "onValue": [{"target": "Services", "component": "ProbeLinker", "op": "SetValue", "arg": {"dynamic": true}}]
         }}],
         "children": [{"name": "Star"}]}]})"}});
    log::Capture cap;
    ASSERT_TRUE(loadAndStep(0).succeeded());
    EXPECT_TRUE(cap.contains(LogLevel::Error,
                             "Calls.json: Services field onFire: argument of ProbeLinker.Fire is int but the "
                             "operation takes none"));
    EXPECT_TRUE(cap.contains(LogLevel::Error, "unknown operation ProbeLinker.Vanish"));
    EXPECT_TRUE(cap.contains(LogLevel::Error,
                             "argument of ProbeLinker.SetValue is string but the operation takes int"));
    Object* services = world().findObject("Services");
    auto* linker = services->getComponent<ProbeLinker>();
    EXPECT_EQ(linker->onFire.entryCount(), 6u);
    linker->onFire.invoke();
    // The calls follow file order. Six entries ran but five lines appear, because SetActive acts
    // on the Star object and not on the linker. The whole number 2 is accepted for the float of
    // SetSpeed, and the name Slow arrives as mode 1.
    EXPECT_EQ(linker->calls,
              (std::vector<std::string>{"SetValue 3", "Say hello", "SetMode 1", "Point Star", "SetSpeed"}));
    EXPECT_FLOAT_EQ(linker->speed, 2.f);
    EXPECT_FALSE(services->transform().findChild("Star")->object().activeSelf());
    // The entry marked "dynamic" passes on the value given at the call, so 11 arrives without
    // being written in the file.
    linker->onValue.invoke(11);
    EXPECT_EQ(linker->value, 11);
}

// An override key reads path:Component.field, where the path starts below the instance root and is
// empty for the root itself. The field may go one step deeper, as in offset.y. A template may
// contain another template, and overrides reach into that one too.
TEST_F(SceneLoadTest, TemplateInstancesWithOverridesAndNesting) {
    content.write("Overlays/Default.json", R"({"format": 1, "objects": [
        {"name": "Default", "components": [{"type": "ProbeLinker", "fields": {"target": "Default/Panel"}}],
         "children": [{"name": "Panel", "components": [{"type": "ProbeShapes"}]},
                      {"template": "Parts/Badge", "name": "Badge"}]}]})");
    content.write("Parts/Badge.json", R"({"objects": [{"name": "BadgeRoot",
        "components": [{"type": "ProbeLinker", "fields": {"value": 1}}]}]})");
    scenes({{"WithTemplates.json", R"({"objects": [
        {"template": "Overlays/Default", "name": "Overlay", "transform": {"position": [0, 5, 0]},
         "overrides": {"Panel:ProbeShapes.tint": [0, 0, 0, 0.75], "Badge:ProbeLinker.value": 9,
                       ":ProbeLinker.text": "top", "Panel:ProbeShapes.offset.y": 4}},
        {"template": "Overlays/Default", "active": false},
        {"name": "User", "components": [{"type": "ProbeLinker", "fields": {"target": "Overlay/Badge"}}]}]})"}});
    ASSERT_TRUE(loadAndStep(0).succeeded());
    Object* overlay = world().findObject("Overlay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->transform().localPosition(), Vec3(0, 5, 0));
    auto* link = overlay->getComponent<ProbeLinker>();
    Object* panel = &overlay->transform().findChild("Panel")->object();
    // The template refers to Default/Panel, but this instance is called Overlay. The reference
    // must still find the panel of its own instance, although another instance in the scene keeps
    // the name Default.
    EXPECT_EQ(link->target.get(), panel) << "template references resolve inside the instance";
    EXPECT_EQ(link->text, "top");
    auto* shapes = panel->getComponent<probe::ProbeShapes>();
    EXPECT_EQ(shapes->tint, Color(0, 0, 0, 0.75f));
    // Only y was overridden; x and z keep their defaults.
    EXPECT_EQ(shapes->offset, Vec3(0, 4, 0));
    Object* badge = &overlay->transform().findChild("Badge")->object();
    // The nested template sets 1 and the outer override sets 9, so the outermost value wins.
    EXPECT_EQ(badge->getComponent<ProbeLinker>()->value, 9);
    // An instance without a name of its own takes that of the template's root object. It is
    // inactive, so the search is told to include inactive objects.
    Object* second = world().findObject("Default", true);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->activeSelf());
    // The nested root is called BadgeRoot in its own file, but paths use the name given where it
    // was placed.
    EXPECT_EQ(world().findObject("User")->getComponent<ProbeLinker>()->target.get(), badge);
}

// A contains B and B contains A. The second use of A is refused and the message spells out the
// chain, while the first A and its B are kept.
TEST_F(SceneLoadTest, TemplateCyclesAreRefusedAndTheRestLoads) {
    content.write("Loop/A.json", R"({"objects": [{"name": "A", "children": [{"template": "Loop/B"}]}]})");
    content.write("Loop/B.json", R"({"objects": [{"name": "B", "children": [{"template": "Loop/A"}]}]})");
    scenes({{"Cycle.json", R"({"objects": [{"template": "Loop/A"}, {"name": "Fine"}]})"}});
    log::Capture cap;
    ASSERT_TRUE(loadAndStep(0).succeeded());
    EXPECT_TRUE(cap.contains(LogLevel::Error, "template cycle Loop/A -> Loop/B -> Loop/A"));
    Object* a = world().findObject("A");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->transform().findChild("B"), nullptr);
    EXPECT_NE(world().findObject("Fine"), nullptr);
}

// Applies only when no RectTransform type is registered; with one registered the fallback is not
// taken, so the test is skipped.
TEST_F(SceneLoadTest, RectTransformWithoutAUiModuleBuildsAPlainTransform) {
    if (TypeRegistry::get().find("RectTransform")) GTEST_SKIP() << "a RectTransform type is registered";
    scenes({{"Ui.json", R"({"objects": [
        {"name": "Star3", "layer": "UI", "rectTransform": {"anchorMin": [0.5, 0.5], "position": [4, 0, 0]}},
        {"name": "Star4", "rectTransform": {"sizeDelta": [1, 1]}}]})"}});
    log::Capture cap;
    ASSERT_TRUE(loadAndStep(0).succeeded());
    int warnings = 0;
    for (auto& l : cap.lines())
        if (l.text.find("RectTransform") != std::string::npos) ++warnings;
    // Two objects use rectTransform, but the missing type is reported once for the whole load.
    EXPECT_EQ(warnings, 1);
    // The position is still applied to the plain transform, while the object itself is built as
    // usual.
    EXPECT_EQ(world().findObject("Star3")->transform().localPosition(), Vec3(4, 0, 0));
}

}  // namespace
