// Callback lists: bound entries before run-time listeners, failures contained, changes during a call.
#include "Probes.hpp"
#include "engine/core/CallbackList.hpp"
#include "engine/core/Log.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
using probe::ProbeLinker;

namespace {

// Builds callback lists by hand, invokes them, and reads what ran from the probe's recorded calls
// and from captured local variables. A list holds bound entries, which name a target object, a
// component and an operation, and listeners, which are functions added at run time. One invoke
// runs the entries first and then the listeners, and a failure in one does not stop the others.
// The entry helper gives the argument and the operation the same kind, which a test with a
// passed-through argument has to change afterwards.
class CallbackListTest : public EngineTest {
  protected:
    CallbackEntry entry(Object* target, std::string component, std::string op, ArgKind kind = ArgKind::None,
                        int i = 0) {
        CallbackEntry e;
        e.target = target;
        // The name is kept as text so that a log line can still name a target that has been
        // destroyed.
        e.targetPath = target ? target->name() : "gone";
        e.component = std::move(component);
        e.op = std::move(op);
        e.arg.kind = kind;
        e.arg.i = i;
        e.opArgKind = kind;
        return e;
    }
};

TEST_F(CallbackListTest, BoundEntriesRunFirstThenListenersInOrderAdded) {
    Object* o = Object::create("Target");
    auto* linker = o->addComponent<ProbeLinker>();
    std::vector<std::string> order;
    CallbackList<> list;
    // Listeners and entries are added in turn, so the order of adding can't by itself give the
    // expected result.
    list.addListener([&] { order.push_back("listener 1"); });
    list.addEntry(entry(o, "ProbeLinker", "SetValue", ArgKind::Int, 4));
    // Reads the value when called, so seeing 4 proves that the SetValue entry ran before this
    // listener, though the listener's neighbours were added around it.
    list.addListener([&] { order.push_back("listener 2 sees " + std::to_string(linker->value)); });
    list.addEntry(entry(o, "ProbeLinker", "Fire"));
    list.invoke();
    EXPECT_EQ(linker->calls, (std::vector<std::string>{"SetValue 4", "Fire"}));
    EXPECT_EQ(order, (std::vector<std::string>{"listener 1", "listener 2 sees 4"}));
}

TEST_F(CallbackListTest, RemoveAllListenersKeepsBoundEntries) {
    Object* o = Object::create("Target");
    auto* linker = o->addComponent<ProbeLinker>();
    int calls = 0;
    CallbackList<> list;
    list.addEntry(entry(o, "ProbeLinker", "Fire"));
    auto h = list.addListener([&] { ++calls; });
    list.addListener([&] { ++calls; });
    EXPECT_TRUE(list.removeListener(h));
    // A handle works once: with its listener gone, a second removal reports false.
    EXPECT_FALSE(list.removeListener(h));
    list.invoke();
    EXPECT_EQ(calls, 1);
    list.removeAllListeners();
    list.invoke();
    EXPECT_EQ(calls, 1);
    // The entry ran in both invocations, while the listener count stayed at 1 after the listeners
    // were removed.
    EXPECT_EQ(linker->calls.size(), 2u);
    EXPECT_EQ(list.entryCount(), 1u);
}

TEST_F(CallbackListTest, ListenersByIdentityRemoveTheMostRecentMatch) {
    Object* o = Object::create("Target");
    auto* linker = o->addComponent<ProbeLinker>();
    CallbackList<int> list;
    list.addListener(linker, &ProbeLinker::SetValue);
    // Adding the same object and method twice gives two listeners, not one, and each removal takes
    // away one of them.
    list.addListener(linker, &ProbeLinker::SetValue);
    EXPECT_TRUE(list.removeListener(linker, &ProbeLinker::SetValue));
    list.invoke(8);
    EXPECT_EQ(linker->calls, (std::vector<std::string>{"SetValue 8"}));
    EXPECT_TRUE(list.removeListener(linker, &ProbeLinker::SetValue));
    EXPECT_FALSE(list.removeListener(linker, &ProbeLinker::SetValue));
    list.invoke(9);
    EXPECT_EQ(linker->calls.size(), 1u);
}

TEST_F(CallbackListTest, FailuresAreLoggedAndTheRestRuns) {
    Object* o = Object::create("Target");
    auto* linker = o->addComponent<ProbeLinker>();
    Object* bare = Object::create("Bare");
    Object* doomed = Object::create("Doomed");
    // Doomed does have the component, so its entry fails only because the object is gone.
    doomed->addComponent<ProbeLinker>();
    CallbackList<> list;
    list.addEntry(entry(doomed, "ProbeLinker", "Fire"));
    list.addEntry(entry(bare, "ProbeLinker", "Fire"));   // no such component
    list.addEntry(entry(o, "ProbeLinker", "NoSuchOp"));  // no such operation
    list.addEntry(entry(o, "ProbeLinker", "Boom"));      // throws
    // The working entry comes after four that fail, so it runs only if each failure is contained.
    list.addEntry(entry(o, "ProbeLinker", "Fire"));
    int after = 0;
    list.addListener([] { throw std::runtime_error("listener failed"); });
    list.addListener([&] { ++after; });
    // Destroyed after its entry was made, so the entry already holds the name that the log line is
    // checked for.
    destroy(doomed);
    log::Capture cap;
    list.invoke();
    EXPECT_EQ(linker->calls, (std::vector<std::string>{"Fire"}));
    EXPECT_EQ(after, 1);
    // An empty target is logged at Debug level, while the other failures are errors.
    EXPECT_TRUE(cap.contains(LogLevel::Debug, "target \"Doomed\" is empty"));
    EXPECT_TRUE(cap.contains(LogLevel::Error, "No ProbeLinker on Bare"));
    EXPECT_TRUE(cap.contains(LogLevel::Error, "NoSuchOp"));
    EXPECT_TRUE(cap.contains(LogLevel::Error, "boom"));
    EXPECT_TRUE(cap.contains(LogLevel::Error, "listener failed"));
}

TEST_F(CallbackListTest, ChangesDuringAnInvocationApplyFromTheNextOne) {
    CallbackList<int> list;
    std::vector<std::string> seen;
    // Declared ahead of the first listener, which captures it by reference; it gets the real
    // handle before the list is invoked.
    ListenerHandle second = 0;
    list.addListener([&](int n) {
        seen.push_back("first " + std::to_string(n));
        // An added listener waits for a later invocation; otherwise "added 1" would show up in
        // this one.
        list.addListener([&](int m) { seen.push_back("added " + std::to_string(m)); });
        // A removal acts at once: the second listener has not had its turn yet, and it is skipped
        // in this same invocation.
        list.removeListener(second);
    });
    second = list.addListener([&](int n) { seen.push_back("second " + std::to_string(n)); });
    list.invoke(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"first 1"}));
    seen.clear();
    list.removeAllListeners();
    list.addListener([&](int n) { seen.push_back("only " + std::to_string(n)); });
    list.invoke(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"only 2"}));
}

TEST_F(CallbackListTest, OwnedListenersStopWithTheirOwnerAndTargetsMayBeInactive) {
    Object* owner = Object::create("Owner");
    Object* sleeping = Object::create("Sleeping");
    auto* linker = sleeping->addComponent<ProbeLinker>();
    linker->setEnabled(false);
    sleeping->setActive(false);
    int calls = 0;
    CallbackList<int> list;
    // Tied to an owner, so the listener's life ends with that object without a call to remove it.
    list.addListener(AnyRef(owner), [&](int) { ++calls; });
    list.addEntry(entry(sleeping, "ProbeLinker", "SetValue", ArgKind::Dynamic));
    // Dynamic says that the argument comes from invoke, not what type it has, so the operation's
    // own kind must be set to Int for SetValue to receive the 5.
    list.entries().back().opArgKind = ArgKind::Int;
    list.invoke(5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(linker->value, 5) << "disabled components on inactive objects are still invoked";
    destroy(owner);
    list.invoke(6);
    EXPECT_EQ(calls, 1);
    // The dead owner's listener is dropped from the list, not just skipped.
    EXPECT_EQ(list.listenerCount(), 0u);
    CallbackList<> empty;
    empty.invoke();
}

}  // namespace
