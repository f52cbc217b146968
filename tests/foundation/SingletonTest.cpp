/*
 * Checks the rules of two families of singleton components. The first looks for a copy in the
 * world when Instance is read and creates one if it finds no active copy. The family in
 * Yondl::GameUtils keeps a slot instead: its plain form follows the newest copy, while its
 * persistent form keeps the first and removes later ones. Tests that destroy an object run a frame
 * before they look at the result.
 */
#include "foundation/SingletonComponent.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {
struct Manager : SingletonComponent<Manager> {
    int value = 1;
};
struct DataManager : SingletonComponent<DataManager> {
    bool needsSceneData() const override { return true; }
};
struct Keeper : Yondl::GameUtils::PersistentSingletonComponent<Keeper> {};
struct Latest : Yondl::GameUtils::SingletonComponent<Latest> {
    // Counts the calls on this copy, so a test can tell being replaced from being destroyed.
    int destroyedCalls = 0;
    void OnDestroyed() override { ++destroyedCalls; }
};
}  // namespace

class Singletons : public EngineTest {};

TEST_F(Singletons, FirstFoundCopyIsKeptAndDestroyingAnyCopyClearsIt) {
    auto* a = Object::create("A")->addComponent<Manager>();
    auto* b = Object::create("B")->addComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), a);
    EXPECT_EQ(Manager::Instance(), a);
    destroy(&b->object());
    frames(1);
    // Destroying the other copy cleared the registration; the next read finds the remaining copy again.
    EXPECT_FALSE(Manager::HasInstance());
    EXPECT_EQ(Manager::Instance(), a);
    EXPECT_TRUE(Manager::HasInstance());
    destroy(&a->object());
    frames(1);
    // No copy is left, so this read creates one, and value shows the member's default of 1.
    Manager* made = Manager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->value, 1);
}

TEST_F(Singletons, CopyOnInactiveObjectIsIgnoredAndABareOneIsMade) {
    Object* o = Object::create("Holder");
    o->addComponent<Manager>();
    o->setActive(false);
    Manager* m = Manager::Instance();
    // The inactive copy still exists but is passed over, and the new object's name contains the
    // type name.
    EXPECT_NE(&m->object(), o);
    EXPECT_NE(m->object().name().find("Manager"), std::string::npos);
}

TEST_F(Singletons, BareCopyOfDataDependentManagerWarns) {
    log::Capture cap;
    // The world holds no DataManager, so this read makes a bare one. Its needsSceneData override
    // is what leads to the warning.
    DataManager::Instance();
    EXPECT_TRUE(cap.contains(LogLevel::Warning, "DataManager"));
}

TEST_F(Singletons, PersistentDuplicateDestroysItsOwnObject) {
    auto* first = Object::create("First")->addComponent<Keeper>();
    Object* second = Object::create("Second");
    second->addComponent<Keeper>();
    frames(1);
    EXPECT_EQ(Keeper::Instance(), first);
    // The whole object of the second copy is gone, not just the component, while the first now
    // lives in the survivors scene.
    EXPECT_EQ(world().findObject("Second"), nullptr);
    EXPECT_EQ(first->object().scene(), &world().survivors());
}

// The other set's single instance is the newest copy; destroying it empties the slot.
TEST_F(Singletons, TheNewestCopyWinsInTheGameUtilsSet) {
    auto* first = Object::create("First")->addComponent<Latest>();
    EXPECT_EQ(Latest::Instance(), first);
    auto* second = Object::create("Second")->addComponent<Latest>();
    EXPECT_EQ(Latest::Instance(), second);
    EXPECT_EQ(second->Transform(), &second->transform());
    destroy(&second->object());
    frames(1);
    // The slot does not fall back to the first copy, although that one still exists. Its count of
    // 0 shows that being replaced did not call OnDestroyed.
    EXPECT_EQ(Latest::Instance(), nullptr);
    EXPECT_EQ(first->destroyedCalls, 0);
}
