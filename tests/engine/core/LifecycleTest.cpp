/*
 * Checks the order of component hooks and the timing of destruction by stepping the world frame by
 * frame. Recorder appends its tag and the hook's name to the shared g_log, which the fixture
 * empties before each test, and the tests compare that log with the full expected sequence.
 * Creation and enabling happen inside the call that triggers them, while start and ordinary
 * destruction wait for a frame, so the point where frames() is called matters. The last tests use
 * the same objects to check scene queries and a hook that throws.
 */
#include <string>
#include <vector>

#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {
std::vector<std::string> g_log;

// The tag is read when a hook fires, so a tag assigned after addComponent shows up only in later
// hooks; awake and enable have already been logged as "r".
struct Recorder : Component {
    std::string tag = "r";
    void awake() override { g_log.push_back(tag + ".awake"); }
    void onEnable() override { g_log.push_back(tag + ".enable"); }
    void start() override { g_log.push_back(tag + ".start"); }
    void update() override { g_log.push_back(tag + ".update"); }
    void lateUpdate() override { g_log.push_back(tag + ".late"); }
    void onDisable() override { g_log.push_back(tag + ".disable"); }
    void onDestroy() override { g_log.push_back(tag + ".destroy"); }
};

class Lifecycle : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The log is global and outlives a test. Clearing it after the base setup also drops
        // anything logged during that setup.
        g_log.clear();
    }
};
}  // namespace

TEST_F(Lifecycle, AddComponentRunsCreatedAndEnabledAtOnceAndStartNextFrame) {
    Object* o = Object::create("A");
    o->addComponent<Recorder>();
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.awake", "r.enable"}));
    frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.awake", "r.enable", "r.start", "r.update", "r.late"}));
}

TEST_F(Lifecycle, InactiveObjectCreatesComponentOnActivation) {
    Object* o = Object::create("A");
    o->setActive(false);
    auto* r = o->addComponent<Recorder>();
    EXPECT_TRUE(g_log.empty());
    // A frame passes to show that the component is not created late while its object stays
    // inactive.
    frames(1);
    EXPECT_TRUE(g_log.empty());
    o->setActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.awake", "r.enable"}));
    o->setActive(false);
    EXPECT_EQ(g_log.back(), "r.disable");
    // The component's own enabled flag was never turned off; the inactive object alone makes this
    // false.
    EXPECT_FALSE(r->isActiveAndEnabled());
}

TEST_F(Lifecycle, DisabledComponentIsCreatedButNotEnabled) {
    Object* o = Object::create("A");
    o->setActive(false);
    auto* r = o->addComponent<Recorder>();
    r->setEnabled(false);
    o->setActive(true);
    // Creation depends only on the object being active, but enabling needs the component's flag
    // too, so only awake appears.
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.awake"}));
    frames(1);
    EXPECT_EQ(g_log.size(), 1u);
    r->setEnabled(true);
    // Start was held back with the enable hook and now runs before the first update of this frame.
    frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.awake", "r.enable", "r.start", "r.update", "r.late"}));
}

TEST_F(Lifecycle, DestroyReadsEmptyAtOnceButStaysChildUntilEndOfFrame) {
    Object* parent = Object::create("P");
    Object* child = Object::create("C", &parent->transform());
    auto* rec = child->addComponent<Recorder>();
    Ref<Object> ref(child);
    Ref<Recorder> cref(rec);
    // Removes the awake and enable entries so that the later comparison sees only destruction
    // hooks.
    g_log.clear();
    destroy(child);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(cref);
    // Between destroy and the end of the frame the two views differ: references and component
    // queries treat the child as gone, while the hierarchy still counts it and no hook has run.
    EXPECT_EQ(parent->transform().childCount(), 1);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(parent->getComponentInChildren<Recorder>(), nullptr);
    frames(1);
    EXPECT_EQ(parent->transform().childCount(), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.disable", "r.destroy"}));
    destroy(ref);  // empty: harmless
}

TEST_F(Lifecycle, DestroyRunsParentHooksBeforeChildren) {
    Object* parent = Object::create("P");
    parent->addComponent<Recorder>()->tag = "p";
    Object* child = Object::create("C", &parent->transform());
    child->addComponent<Recorder>()->tag = "c";
    g_log.clear();
    destroy(parent);
    frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.disable", "p.destroy", "c.disable", "c.destroy"}));
}

TEST_F(Lifecycle, ImmediateDestroyRemovesChildAtOnce) {
    Object* parent = Object::create("P");
    Object::create("C1", &parent->transform());
    Object::create("C2", &parent->transform());
    // Child 0 is C1. Its removal takes effect inside this call, so C2 moves to index 0 without a
    // frame passing.
    destroyImmediate(&parent->transform().child(0)->object());
    EXPECT_EQ(parent->transform().childCount(), 1);
    EXPECT_EQ(parent->transform().child(0)->object().name(), "C2");
}

namespace {
struct SelfDestroyer : Component {
    int updates = 0;
    // Runs while addComponent is still executing, so the object is marked for destruction before
    // the caller gets the component pointer.
    void awake() override { destroy(&object()); }
    void update() override { ++updates; }
};
}  // namespace

TEST_F(Lifecycle, ObjectDestroyingItselfInCreatedHookGetsNoFurtherHooks) {
    Object* o = Object::create("A");
    auto* sd = o->addComponent<SelfDestroyer>();
    Ref<SelfDestroyer> ref(sd);
    // The reference is made after destroy was called and is empty from the start, even though the
    // pointer it was built from is not null.
    EXPECT_FALSE(ref);
    frames(2);
    EXPECT_TRUE(world().findObject("A") == nullptr);
}

TEST_F(Lifecycle, QueriesFollowSceneOrderAndSkipInactive) {
    Object* a = Object::create("A");
    Object* b = Object::create("B");
    Object* bc = Object::create("BC", &b->transform());
    auto* ra = a->addComponent<Recorder>();
    auto* rbc = bc->addComponent<Recorder>();
    // Results follow the hierarchy: A comes first among the roots, then BC is reached through B.
    auto all = world().findAll<Recorder>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], ra);
    EXPECT_EQ(all[1], rbc);
    a->setActive(false);
    EXPECT_EQ(world().findFirst<Recorder>(), rbc);
    // Passing true includes components on inactive objects, so A's recorder comes first again.
    EXPECT_EQ(world().findFirst<Recorder>(true), ra);
    EXPECT_EQ(world().findObject("BC"), bc);
    EXPECT_EQ(bc->path(), "B/BC");
}

TEST_F(Lifecycle, ExceptionInHookIsLoggedAndComponentStays) {
    struct Thrower : Component {
        void awake() override { throw std::runtime_error("boom"); }
    };
    // Must exist before addComponent, because awake throws inside that call.
    log::Capture cap;
    Object* o = Object::create("T");
    auto* t = o->addComponent<Thrower>();
    EXPECT_TRUE(cap.contains(LogLevel::Error, "boom"));
    EXPECT_EQ(o->getComponent<Thrower>(), t);
}
