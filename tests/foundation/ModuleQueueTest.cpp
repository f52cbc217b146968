// The start-up queue's runs, the connectivity retry against one probe chain, and the online-services
// module's outcomes with the stand-in's scripted behaviours.
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/OnlineServices.hpp"
#include "foundation/InternetConnectivityInitializer.hpp"
#include "foundation/TheInitializer.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {
// Runs start-up modules through TheInitializer and checks their order, retries and outcomes. The
// scripted modules append their id to this shared list when started, so a missing, repeated or
// early start shows up in one comparison. Queue tests set the connectivity flag by hand, while the
// probe tests use a local server or a refused host. Frames advance the game clock without waiting,
// so tests that need a server thread or worker to answer also sleep for short stretches of real
// time.
std::vector<std::string> g_calls;

// A module that answers only when told to.
struct HeldModule : ModuleInitializer {
    std::string id;
    Action success;
    // The failure callback is ignored and the success callback kept, so a queue run stays waiting
    // on this module until Answer is called.
    void Initialize(Action onSuccess, Action) override {
        g_calls.push_back(id);
        success = std::move(onSuccess);
    }
    void Answer() {
        // The member is cleared before the callback runs: a second Answer does nothing, and a
        // callback stored by a restart from inside this call is not wiped.
        auto s = std::move(success);
        success = nullptr;
        if (s) OnSuccess(s);
    }
};

// Reports success from inside Initialize, so the queue has to cope with an answer that arrives
// before the call returns.
struct InstantModule : ModuleInitializer {
    std::string id;
    void Initialize(Action onSuccess, Action) override {
        g_calls.push_back(id);
        OnSuccess(onSuccess);
    }
};

class ModuleQueue : public EngineTest {
  protected:
    TheInitializer* init = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        // The list is global to the file and would otherwise carry ids over from the previous
        // test.
        g_calls.clear();
        init = Object::create("Services")->addComponent<TheInitializer>();
    }
    // M needs an id member, which is why tests add the real modules by hand. The id and the
    // internet flag are set before the module enters the list.
    template <class M>
    M* add(const std::string& id, bool needsInternet = false) {
        auto* m = init->object().addComponent<M>();
        m->id = id;
        m->RequiresInternet = needsInternet;
        init->_moduleInitializers.push_back(m);
        return m;
    }
};
}  // namespace

TEST_F(ModuleQueue, ParkedModulesJoinTheRunningQueueInsteadOfStartingASecondRun) {
    InternetConnectivityInitializer::SetHasInternetForTests(false);
    add<InstantModule>("Ads", true);
    auto* slow = add<HeldModule>("Slow");
    frames(2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Slow"}));
    InternetConnectivityInitializer::SetHasInternetForTests(true);
    seconds(31);  // the check moves the parked module while the run still waits for Slow
    // Nothing parked and one module queued shows that Ads has moved; the unchanged call list shows
    // that it did not start beside Slow.
    EXPECT_EQ(init->OfflineQueueSize(), 0u);
    EXPECT_EQ(init->MainQueueSize(), 1u);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Slow"}));
    slow->Answer();
    frames(2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Slow", "Ads"}));
    EXPECT_FALSE(init->QueueRunActive());
}

TEST_F(ModuleQueue, AFinishedRunIsStartedAgainByTheOfflineCheck) {
    InternetConnectivityInitializer::SetHasInternetForTests(false);
    add<InstantModule>("Consent", true);
    add<InstantModule>("Local");
    frames(2);
    // Consent is parked and the run is over, so a later start of Consent has to come from the
    // periodic check.
    EXPECT_FALSE(init->QueueRunActive());
    InternetConnectivityInitializer::SetHasInternetForTests(true);
    seconds(30.5);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Local", "Consent"}));
}

namespace {
class ProbeRetry : public EngineTest {
  protected:
    httplib::Server server;
    std::thread thread;
    int port = 0;
    void SetUp() override {
        EngineTest::SetUp();
        server.Get("/late", [](const httplib::Request&, httplib::Response& r) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1200));
            r.set_content("ok", "text/plain");
        });
        // The server closes a connection after one answer, so shutting down does not have to wait
        // out an idle keep-alive connection.
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        // Listening blocks its thread until stop is called. The port is bound beforehand, so it is
        // known here, and the loop below keeps a test from sending before the server runs.
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        // Requests are aborted and a frame is stepped while the server still exists; stop then
        // ends the listening call, without which join would not return.
        Http::abortAll();
        frames(1);
        server.stop();
        thread.join();
        EngineTest::TearDown();
    }
};
}  // namespace

TEST_F(ProbeRetry, ATimedOutProbeModuleWaitsForTheOneChainsFirstAnswer) {
    InternetConnectivityInitializer::WEB_REQUEST_TARGET() =
        "http://127.0.0.1:" + std::to_string(port) + "/late";
    auto* init = Object::create("Services")->addComponent<TheInitializer>();
    auto* probe = init->object().addComponent<InternetConnectivityInitializer>();
    init->_moduleInitializers.push_back(probe);
    log::Capture cap;
    // The game clock runs ahead of the answer: more than 3 s of game time pass first.
    frames(200);
    EXPECT_TRUE(cap.contains("Timeout"));
    // The time-out leaves the module unfinished. The first request is still open, as its handler
    // sleeps 1.2 s of real time while 200 frames pass almost at once.
    EXPECT_FALSE(probe->IsInitialized());
    // At 5 ms a frame the limit is about 3 s of real time, enough for the 1.2 s answer and still
    // an end if none comes.
    for (int i = 0; i < 600 && !probe->IsInitialized(); ++i) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    frames(2);
    ASSERT_TRUE(probe->IsInitialized());
    // One chain means that the retry after the time-out waited for the request already under way
    // and did not send another.
    EXPECT_EQ(probe->ProbeChains(), 1);
    EXPECT_EQ(init->MainQueueSize(), 0u);
    EXPECT_FALSE(init->QueueRunActive());
    EXPECT_TRUE(InternetConnectivityInitializer::HasInternet());
    EXPECT_TRUE(cap.contains("resulted in Success."));
}

// There is no fixture here, so the test resets the engine itself before each case and at the end,
// and steps the world directly.
TEST(OnlineServicesModule, OutcomesOfTheStartUpTask) {
    struct Case {
        const char* name;
        OnlineServices::Behaviour behaviour;
        bool success;
        const char* reason;
    };
    OnlineServices::Behaviour failing;
    failing.fail = true;
    OnlineServices::Behaviour raising;
    raising.raiseOnStart = true;
    OnlineServices::Behaviour silent;
    silent.neverAnswers = true;
    OnlineServices::Behaviour slow;
    slow.latencySeconds = 0.05;
    const Case cases[] = {
        {"answers", {}, true, "initialised successfully"},
        {"slow answer", slow, true, "initialised successfully"},
        {"task fails", failing, false, "Internal error"},
        {"start raises", raising, false, "Internal error"},
        {"never answers", silent, false, "Timeout"},
    };
    for (const Case& c : cases) {
        resetAll();
        // The behaviour is scripted after the reset and before Initialize, so that it is in place
        // when the task starts.
        OnlineServices::pushBehaviour(c.behaviour);
        auto* m = Object::create("Online")->addComponent<OnlineServicesInitializer>();
        std::string outcome;
        log::Capture cap;
        m->Initialize([&] { outcome = "success"; }, [&] { outcome = "failure"; });
        // Real time passes too, for the worker's answer; 11 s of game time cover the time-out.
        for (int i = 0; i < 700 && outcome.empty(); ++i) {
            World::get().stepFrames(1, 1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(outcome, c.success ? "success" : "failure") << c.name;
        EXPECT_TRUE(cap.contains(c.reason)) << c.name;
        EXPECT_EQ(m->IsInitialized(), c.success) << c.name;
        EXPECT_EQ(OnlineServices::lastEnvironment(), "production") << c.name;
    }
    resetAll();
}

// One failing behaviour is pushed, so the second start falls back to the default and succeeds. Two
// starts and a single "After" show that the retry did not run the other module again.
TEST_F(ModuleQueue, AFailingOnlineServicesTaskGoesBackIntoTheQueue) {
    OnlineServices::Behaviour failing;
    failing.fail = true;
    OnlineServices::pushBehaviour(failing);
    auto* online = init->object().addComponent<OnlineServicesInitializer>();
    init->_moduleInitializers.push_back(online);
    add<InstantModule>("After");
    for (int i = 0; i < 200 && !online->IsInitialized(); ++i) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(online->IsInitialized());
    EXPECT_EQ(OnlineServices::startCount(), 2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"After"}));
}

TEST_F(ProbeRetry, AProbeTheHttpLayerRefusesCountsAsOffline) {
    ASSERT_TRUE(Http::loopbackOnly());
    InternetConnectivityInitializer::WEB_REQUEST_TARGET() =
        InternetConnectivityInitializer::DEFAULT_WEB_REQUEST_TARGET;
    auto* probe = Object::create("Probe")->addComponent<InternetConnectivityInitializer>();
    std::string outcome;
    probe->Initialize([&] { outcome = "success"; }, [&] { outcome = "failure"; });
    frames(3);
    // Being offline is a finding, not a failed module: Initialize reports success and the flag
    // carries the answer.
    EXPECT_EQ(outcome, "success");
    EXPECT_FALSE(InternetConnectivityInitializer::HasInternet());
}

TEST_F(ModuleQueue, ASecondInitializerFromAReloadedStartUpSceneRemovesItself) {
    add<InstantModule>("Once");
    frames(2);
    // Built inactive and then activated, as the scene loader does, so the fields are set first.
    Object* raw = Object::create("StartUpAgain");
    raw->setActive(false);
    // The Ref turns false once the object is destroyed, whereas the raw pointer could no longer be
    // used to check that.
    Ref<Object> again = raw;
    auto* m = raw->addComponent<InstantModule>();
    m->id = "Again";
    raw->addComponent<TheInitializer>()->_moduleInitializers.push_back(m);
    raw->setActive(true);
    frames(2);
    EXPECT_FALSE(again);
    // "Again" is absent, so the second initializer went away without starting its own module.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Once"}));
}
