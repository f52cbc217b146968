// Instantiation from templates and live objects: references, listeners, hook timing, placement.
#include "Probes.hpp"
#include "engine/core/Log.hpp"
#include "engine/scene/Instantiate.hpp"
#include "engine/scene/TemplateLibrary.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
using probe::hookLog;
using probe::ProbeLinker;
using probe::ProbeRecorder;

namespace {

// Registers templates as JSON text, instantiates them or clones live objects, and checks the
// copies' references, callbacks, hook timing and placement. kGame is the shared template: its root
// sits at x 1, holds a linker that points at its Board child by path, and has an onFire entry that
// switches that Board off; a second child, Hidden, is inactive. SetUp must register it before a
// test can instantiate it. The recorders write their hooks to hookLog, which is how the tests see
// what ran and when.
const char* kGame = R"({"format": 1, "objects": [
    {"name": "Game", "transform": {"position": [1, 0, 0], "rotation": [0, 0, 90]},
     "components": [{"type": "ProbeRecorder", "fields": {"label": "game"}},
                    {"type": "ProbeLinker", "fields": {"target": "Game/Board", "recorder": "Game/Board",
                        "onFire": [{"target": "Game/Board", "component": "Object", "op": "SetActive", "arg": false}]}}],
     "children": [{"name": "Board", "components": [{"type": "ProbeRecorder", "fields": {"label": "board"}}]},
                  {"name": "Hidden", "active": false,
                   "components": [{"type": "ProbeRecorder", "fields": {"label": "hidden"}}]}]}]})";

class InstantiateTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without
        // the template.
        ASSERT_TRUE(TemplateLibrary::get().add("Games/Game", kGame));
    }
};

TEST_F(InstantiateTest, TemplateCopyRemapsItsReferencesAndRunsHooksBeforeReturning) {
    Ref<Object> a = instantiate("Games/Game");
    ASSERT_TRUE(a);
    // Awake and enable run inside the call, each object's pair together and the parent before its
    // child. Hidden is inactive, so it adds nothing.
    EXPECT_EQ(hookLog(),
              (std::vector<std::string>{"game:awake", "game:enable", "board:awake", "board:enable"}));
    // With two copies alive, the path Game/Board could match either board; the checks below
    // require each copy to find its own.
    Ref<Object> b = instantiate("Games/Game");
    ASSERT_TRUE(b);
    EXPECT_EQ(a->name(), "Game(Clone)");
    Object* boardA = &a->transform().findChild("Board")->object();
    Object* boardB = &b->transform().findChild("Board")->object();
    EXPECT_EQ(a->getComponent<ProbeLinker>()->target.get(), boardA);
    EXPECT_EQ(b->getComponent<ProbeLinker>()->target.get(), boardB);
    // The template gives the recorder field an object's path, and it resolves to the component of
    // the right type on that object.
    EXPECT_EQ(b->getComponent<ProbeLinker>()->recorder.get(), boardB->getComponent<ProbeRecorder>());
    b->getComponent<ProbeLinker>()->onFire.invoke();
    EXPECT_TRUE(boardA->activeSelf());
    EXPECT_FALSE(boardB->activeSelf());
    EXPECT_EQ(std::count(hookLog().begin(), hookLog().end(), "game:start"), 0) << "first frame comes later";
    frames(1);
    // Start waits for a frame and then runs once for each of the two copies.
    EXPECT_EQ(std::count(hookLog().begin(), hookLog().end(), "game:start"), 2);
    EXPECT_EQ(std::count(hookLog().begin(), hookLog().end(), "hidden:awake"), 0);
}

TEST_F(InstantiateTest, CloneOfALiveObjectKeepsOutsideReferencesAndDropsRunTimeListeners) {
    Object* outside = Object::create("Outside");
    Ref<Object> original = instantiate("Games/Game");
    auto* link = original->getComponent<ProbeLinker>();
    // One target outside the copied tree and one inside it: the first must stay as it is and the
    // second must move to the copy.
    link->targets = {outside, &original->transform().findChild("Hidden")->object()};
    // Changed after instantiation, so the clone has to take the live values and not those in the
    // template text.
    link->value = 99;
    link->speed = 0.1f;
    int runTime = 0;
    link->onFire.addListener([&] { ++runTime; });
    original->transform().findChild("Board")->object().setLayer(8);

    Ref<Object> copy = instantiate(*original);
    ASSERT_TRUE(copy);
    // The suffix is added to the original's current name, so a clone of a clone carries it twice.
    EXPECT_EQ(copy->name(), "Game(Clone)(Clone)");
    auto* copied = copy->getComponent<ProbeLinker>();
    ASSERT_NE(copied, link);
    EXPECT_EQ(copied->value, 99);
    // Compared exactly: 0.1f has to come through the copy without any rounding.
    EXPECT_EQ(copied->speed, 0.1f);
    ASSERT_EQ(copied->targets.size(), 2u);
    EXPECT_EQ(copied->targets[0].get(), outside) << "references outside the copy are kept";
    Object* hiddenCopy = &copy->transform().findChild("Hidden")->object();
    EXPECT_EQ(copied->targets[1].get(), hiddenCopy) << "inactive children are copied and remapped";
    EXPECT_FALSE(hiddenCopy->activeSelf());
    EXPECT_EQ(copy->transform().findChild("Board")->object().layer(), 8);
    // The run-time listener stays with the original, while the entry from the template is copied.
    EXPECT_EQ(copied->onFire.listenerCount(), 0u);
    EXPECT_EQ(copied->onFire.entryCount(), 1u);
    // The copied entry has been pointed at the copy's own Board, so the original's stays active.
    copied->onFire.invoke();
    EXPECT_EQ(runTime, 0);
    EXPECT_FALSE(copy->transform().findChild("Board")->object().activeSelf());
    EXPECT_TRUE(original->transform().findChild("Board")->object().activeSelf());

    // Given a component, instantiate returns the matching one on the copy; the label shows that it
    // is the root's recorder and not a child's.
    Ref<ProbeRecorder> rec = instantiate(*original->getComponent<ProbeRecorder>());
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->label, "game");
}

TEST_F(InstantiateTest, CallersReachTheCopyBeforeItsFirstFrame) {
    Ref<ProbeLinker> link = instantiateAs<ProbeLinker>("Games/Game");
    ASSERT_TRUE(link);
    link->SetValue(3);
    // The last hook so far is an enable, so the caller can set values before any start has run.
    EXPECT_EQ(hookLog().back(), "board:enable");
    frames(1);
    EXPECT_EQ(link->calls, (std::vector<std::string>{"SetValue 3"}));
}

TEST_F(InstantiateTest, PlacementVariants) {
    Object* parent = Object::create("Parent");
    parent->transform().setPosition({10, 0, 0});
    parent->transform().setLocalScale({2, 2, 2});
    struct Case {
        const char* what;
        // A function, so each copy is made inside the loop when its case is reached and not while
        // the table is built.
        std::function<Ref<Object>()> make;
        Transform* expectedParent;
        Vec3 worldPosition;
    };
    // The parent sits at x 10 with scale 2, so the template's x 1 taken as a local pose lands at
    // 10 + 2 * 1 = 12, while world placement keeps it at 1.
    std::vector<Case> cases = {
        {"template pose at the root", [] { return instantiate("Games/Game"); }, nullptr, {1, 0, 0}},
        {"world pose",
         [] { return instantiate("Games/Game", Vec3(0, 3, 0), Quat(1, 0, 0, 0)); },
         nullptr,
         {0, 3, 0}},
        {"world pose under a parent",
         [&] { return instantiate("Games/Game", Vec3(0, 3, 0), Quat(1, 0, 0, 0), &parent->transform()); },
         &parent->transform(),
         {0, 3, 0}},
        {"under a parent, local pose",
         [&] { return instantiate("Games/Game", &parent->transform()); },
         &parent->transform(),
         {12, 0, 0}},
        {"under a parent, world placement",
         [&] { return instantiate("Games/Game", &parent->transform(), true); },
         &parent->transform(),
         {1, 0, 0}},
    };
    for (auto& c : cases) {
        Ref<Object> o = c.make();
        ASSERT_TRUE(o) << c.what;
        EXPECT_EQ(o->transform().parent(), c.expectedParent) << c.what;
        Vec3 p = o->transform().position();
        EXPECT_NEAR(glm::distance(p, c.worldPosition), 0.f, 1e-4) << c.what;
        EXPECT_TRUE(o->activeInHierarchy()) << c.what;
    }
}

TEST_F(InstantiateTest, MissingTemplateGivesAnEmptyReference) {
    log::Capture cap;
    // An empty reference tests false, so a caller can check the result instead of catching an
    // exception.
    EXPECT_FALSE(instantiate("Games/Nowhere"));
    EXPECT_TRUE(cap.contains(LogLevel::Error, "Games/Nowhere"));
}

}  // namespace

namespace {

TEST_F(InstantiateTest, OverridesReachIntoRecordsAndArraysAndClonesKeepAssets) {
    ASSERT_TRUE(
        TemplateLibrary::get().add("Audio/Handler", R"({"objects": [{"name": "Handler", "components": [
        {"type": "ProbeSounds", "fields": {"sounds": [{"name": "Click"}, {"name": "Error"}]}}]}]})"));
    // The override path names a component, an array element and a field of that element, so it
    // should change only the second sound's name.
    ASSERT_TRUE(TemplateLibrary::get().add("Audio/Holder", R"({"objects": [{"name": "Holder", "children": [
        {"template": "Audio/Handler", "overrides": {":ProbeSounds.sounds[1].name": "Pop"}}]}]})"));
    Ref<Object> holder = instantiate("Audio/Holder");
    ASSERT_TRUE(holder);
    auto* sounds = holder->getComponentInChildren<probe::ProbeSounds>();
    ASSERT_NE(sounds, nullptr);
    ASSERT_EQ(sounds->sounds.size(), 2u);
    // The first sound keeps its name, which shows that the override edits one element and doesn't
    // replace the array.
    EXPECT_EQ(sounds->sounds[0].name, "Click");
    EXPECT_EQ(sounds->sounds[1].name, "Pop");

    auto data = std::make_shared<probe::ProbeSettings>();
    // The asset is made in code and nothing in this test registers Data/Shared, so the clone has
    // to carry the pointer over along with the reference text.
    sounds->sounds[0].data = AssetRef<probe::ProbeSettings>(data, "Data/Shared");
    log::Capture cap;
    Ref<Object> copy = instantiate(*holder);
    ASSERT_TRUE(copy);
    auto* copied = copy->getComponentInChildren<probe::ProbeSounds>();
    EXPECT_EQ(copied->sounds[0].data.asset, data) << "a clone shares the original's assets";
    EXPECT_EQ(copied->sounds[0].data.reference, "Data/Shared");
    // No warning or error also means that the clone didn't try to load the asset by its name and
    // fail.
    EXPECT_EQ(cap.count(LogLevel::Warning) + cap.count(LogLevel::Error), 0);
}

}  // namespace
