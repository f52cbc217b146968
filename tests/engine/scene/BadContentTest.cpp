// Damaged scene, template and project files: a clear log line naming the file and field, a failed
// load that keeps the current scene, and no throw, hang or undefined conversion.
#include <cmath>

#include "Probes.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/Time.hpp"
#include "engine/scene/SceneManager.hpp"
#include "engine/scene/TemplateLibrary.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {

// Writes damaged files into a temporary content folder, loads them as scenes, templates or project
// settings, and checks both the log and the state left behind. loadOverGoodScene is the path for
// broken scenes: it loads a good scene first, so a failed load has something to lose. Project
// settings outlive a test, so they are restored before and after each one, which keeps a lowered
// limit or a changed build list from leaking. A log capture has to exist before the load it
// watches.
class BadContentTest : public EngineTest {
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
    // Loads a good scene 0 first, then scene 1 with the given text; returns the second handle.
    SceneLoadHandle loadOverGoodScene(const std::string& text) {
        content.write("Scenes/Good.json", R"({"objects": [{"name": "Keeper"}]})");
        content.write("Scenes/Bad.json", text);
        // A scene's number is its index in this list, so 0 is the good scene and 1 the bad one.
        ProjectSettings::get().buildList = {"Scenes/Good.json", "Scenes/Bad.json"};
        auto good = SceneManager::get().loadSceneAsync(0);
        frames(1);
        // EXPECT rather than ASSERT, because a gtest ASSERT can't be used in a function that
        // returns a value.
        EXPECT_TRUE(good.succeeded());
        auto bad = SceneManager::get().loadSceneAsync(1);
        frames(2);
        return bad;
    }
};

TEST_F(BadContentTest, WronglyTypedStructuralFieldFailsTheLoadAndKeepsTheCurrentScene) {
    struct Case {
        const char* scene;
        const char* field;  // the JSON path the log line names
    };
    const Case cases[] = {
        {R"({"objects": [{"name": 5}]})", "/objects/0/name"},
        {R"({"objects": [{"name": "A", "survive": "yes"}]})", "/objects/0/survive"},
        {R"({"format": "one", "objects": []})", "/format"},
        {R"({"objects": [{"name": "A", "children": [{"name": ["x"]}]}]})", "/objects/0/children/0/name"},
        {R"({"objects": [{"template": "Templates/T"}]})", "/objects/0/survive"},
    };
    // Only the last case uses this. Its wrong type sits in the template, yet the log still has to
    // name the scene that refers to it, as well as the field.
    content.write("Templates/T.json", R"({"objects": [{"name": "T", "survive": 1}]})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        // Created anew for each case, so a line logged for an earlier case can't satisfy this one.
        log::Capture logs;
        auto h = loadOverGoodScene(c.scene);
        EXPECT_TRUE(h.failed());
        EXPECT_TRUE(logs.contains(LogLevel::Error, "Bad.json")) << h.error();
        EXPECT_TRUE(logs.contains(LogLevel::Error, c.field)) << h.error();
        // The old scene's object must outlive the failed load, so the current scene can't be
        // dropped before the new one is known to be good.
        EXPECT_NE(world().findObject("Keeper", true), nullptr);
        EXPECT_EQ(world().activeScene()->name(), "Good");
        // The library is shared between cases, so it is emptied before the next one.
        TemplateLibrary::get().clear();
    }
}

TEST_F(BadContentTest, TooManyObjectsIsAClearError) {
    // A with its three children makes four objects, one over the limit, while the good scene's
    // single object still fits.
    ProjectSettings::get().maxSceneObjects = 3;
    log::Capture logs;
    auto h = loadOverGoodScene(R"({"objects": [{"name": "A", "children": [{}, {}, {}]}]})");
    EXPECT_TRUE(h.failed());
    EXPECT_TRUE(logs.contains(LogLevel::Error, "more than 3 objects"));
    EXPECT_NE(world().findObject("Keeper", true), nullptr);
}

TEST_F(BadContentTest, OutOfRangeNumbersInFieldsAreClampedNotUndefined) {
    // Converting a double that doesn't fit to an int is undefined in C++, so the loader has to
    // check the range first. 3e18 would fit a 64-bit integer but not an int.
    content.write("Scenes/Good.json", R"({"objects": [{"name": "P", "components": [{"type": "ProbeLinker",
        "fields": {"value": 1e300, "speed": -1e300, "mode": 3e18}}]}]})");
    ProjectSettings::get().buildList = {"Scenes/Good.json"};
    log::Capture logs;
    auto h = SceneManager::get().loadSceneAsync(0);
    frames(1);
    ASSERT_TRUE(h.succeeded());
    auto* p = world().findObject("P", true)->getComponent<probe::ProbeLinker>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->value, std::numeric_limits<int>::max());
    // The lowest finite float, not minus infinity.
    EXPECT_EQ(p->speed, -std::numeric_limits<float>::max());
    // A number that is no enum value is not clamped to a nearest one; the field ends up as Off.
    EXPECT_EQ(p->mode, probe::ProbeMode::Off);
    EXPECT_TRUE(logs.contains("out of range"));
    EXPECT_TRUE(logs.contains("enum value"));
}

TEST_F(BadContentTest, ProjectSettingsOutOfRangeAreLoggedAndDefaulted) {
    struct Case {
        const char* text;
        const char* key;
    };
    const Case cases[] = {
        {R"({"fixedDeltaTime": 0})", "fixedDeltaTime"},
        {R"({"fixedDeltaTime": -1})", "fixedDeltaTime"},
        {R"({"fixedDeltaTime": "fast"})", "fixedDeltaTime"},
        {R"({"dragThreshold": -5})", "dragThreshold"},
        {R"({"tags": "Player"})", "tags"},
        {R"({"buildList": ["Scenes/A.json", 7]})", "buildList/1"},
        {R"({"settings": []})", "settings"},
        {R"({"maxSceneObjects": 0})", "maxSceneObjects"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this, a value left by the previous case could pass for a default.
        ProjectSettings::get().restoreDefaults();
        content.write("project.json", c.text);
        log::Capture logs;
        // A bad key doesn't fail the whole file: the load succeeds and the key is logged.
        EXPECT_TRUE(SceneManager::get().loadProjectSettings());
        EXPECT_TRUE(logs.contains(LogLevel::Error, "project.json"));
        // For an array the key includes the zero-based index, so buildList/1 is the 7 after the
        // valid path.
        EXPECT_TRUE(logs.contains(LogLevel::Error, c.key));
        EXPECT_EQ(ProjectSettings::get().fixedDeltaTime, 0.02f);
        // The clock holds its own copy of the step, so it is checked apart from the settings.
        EXPECT_EQ(Time::fixedDeltaTime(), 0.02f);
        EXPECT_EQ(ProjectSettings::get().dragThreshold, 10.f);
        EXPECT_EQ(ProjectSettings::get().maxSceneObjects, ProjectSettings::kDefaultMaxSceneObjects);
    }
}

TEST_F(BadContentTest, FixedStepsPerFrameAreBoundedWhateverTheStep) {
    // Set past every clamp, as a damaged setting once did: the frame still ends.
    world().clock().fixedDeltaTime = 0;
    frames(1);
    // Comparisons with NaN are false, so a plain lower or upper limit may let it through.
    world().clock().fixedDeltaTime = std::nanf("");
    frames(1);
    world().clock().fixedDeltaTime = 0.0001f;
    double before = world().clock().fixedTime;
    world().step(100.0);  // a long stall: the maximum delta rule bounds the steps
    // Steps are worked out from how far the fixed time moved. The full 100 seconds would take a
    // million steps of 0.0001; the 2 spare ones leave room for rounding.
    double steps = (world().clock().fixedTime - before) / 0.0001;
    EXPECT_LE(steps, Time::maximumDeltaTime() / 0.0001 + 2);
}

TEST_F(BadContentTest, ContentPathsOutsideTheContentFolderAreRefused) {
    content.write("project.json", R"({"buildList": ["Scenes/A.json", "../evil.json", "/etc/hostname"]})");
    // A valid scene really is written outside the folder, so the load can't fail merely because
    // the file is absent.
    content.write("../evil.json", R"({"objects": [{"name": "Evil"}]})");
    log::Capture logs;
    ASSERT_TRUE(SceneManager::get().loadProjectSettings());
    EXPECT_TRUE(logs.contains(LogLevel::Error, "../evil.json"));
    // Index 1 is the place the build list gave to the outside path.
    auto h = SceneManager::get().loadSceneAsync(1);
    frames(1);
    EXPECT_TRUE(h.failed());
    EXPECT_EQ(world().findObject("Evil", true), nullptr);
    // The last path begins inside the folder and climbs out later, so looking at the first
    // characters alone would not catch it.
    for (const char* ref : {"/etc/hostname", "../../etc/hostname", "Templates/../../evil"}) {
        SCOPED_TRACE(ref);
        EXPECT_EQ(TemplateLibrary::get().find(ref), nullptr);
        EXPECT_TRUE(logs.contains(LogLevel::Error, "leaves the content folder"));
    }
    // The file lies beside the content folder rather than in it, so it is removed by hand.
    std::filesystem::remove(content.root.parent_path() / "evil.json");
}

}  // namespace
