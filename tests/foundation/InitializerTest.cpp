#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Http.hpp"
#include "foundation/InternetConnectivityInitializer.hpp"
#include "foundation/TheInitializer.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {
std::vector<std::string> g_calls;

// A module that fails a given number of times, then succeeds, answering at once.
struct ScriptedModule : ModuleInitializer {
    std::string id;
    int failuresLeft = 0;
    void Initialize(Action onSuccess, Action onFailure) override {
        g_calls.push_back(id);
        if (failuresLeft-- > 0)
            OnFailure(id + " failed", onFailure);
        else
            OnSuccess(onSuccess);
    }
};

class Initializer : public EngineTest {
  protected:
    TheInitializer* init = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        g_calls.clear();
        init = Object::create("Services")->addComponent<TheInitializer>();
    }
    ScriptedModule* add(const std::string& id, int failures = 0, bool needsInternet = false) {
        auto* m = init->object().addComponent<ScriptedModule>();
        m->id = id;
        m->failuresLeft = failures;
        m->RequiresInternet = needsInternet;
        init->_moduleInitializers.push_back(m);
        return m;
    }
};
}  // namespace

TEST_F(Initializer, AFailedModuleComesBackAfterTheOthers) {
    add("A", 2);
    add("B");
    add("C");
    add("D");
    frames(10);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A", "B", "C", "D", "A", "A"}));
    EXPECT_EQ(init->MainQueueSize(), 0u);
    EXPECT_EQ(init->object().scene(), &world().survivors());
}

TEST_F(Initializer, OfflineModulesAreParkedAndRetriedEveryThirtySeconds) {
    InternetConnectivityInitializer::SetHasInternetForTests(false);
    add("Ads", 0, true);
    add("Local");
    frames(2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Local"}));
    EXPECT_EQ(init->OfflineQueueSize(), 1u);
    seconds(31);  // still offline: the check finds no internet
    EXPECT_EQ(init->OfflineQueueSize(), 1u);
    InternetConnectivityInitializer::SetHasInternetForTests(true);
    seconds(28);  // the next check is 30 s after the last one
    EXPECT_EQ(init->OfflineQueueSize(), 1u);
    seconds(1.5);
    EXPECT_EQ(init->OfflineQueueSize(), 0u);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Local", "Ads"}));
}

namespace {
class Probe : public EngineTest {
  protected:
    httplib::Server server;
    std::thread thread;
    int port = 0;
    void SetUp() override {
        EngineTest::SetUp();
        server.Get("/ok",
                   [](const httplib::Request&, httplib::Response& r) { r.set_content("ok", "text/plain"); });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
        server.Get("/slow", [](const httplib::Request&, httplib::Response& r) {
            std::this_thread::sleep_for(std::chrono::milliseconds(3500));
            r.set_content("late", "text/plain");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        Http::abortAll();
        frames(1);
        server.stop();
        thread.join();
        InternetConnectivityInitializer::WEB_REQUEST_TARGET() = "https://www.wikipedia.org/";
        EngineTest::TearDown();
    }
    // Runs the module until it reports, letting real time pass for the transfer.
    std::string run(const std::string& target, int realMsPerFrame) {
        InternetConnectivityInitializer::WEB_REQUEST_TARGET() = target;
        auto* m = Object::create("Probe")->addComponent<InternetConnectivityInitializer>();
        std::string outcome;
        m->Initialize([&] { outcome = "success"; }, [&] { outcome = "failure"; });
        for (int i = 0; i < 2000 && outcome.empty(); ++i) {
            frames(1);
            if (realMsPerFrame) std::this_thread::sleep_for(std::chrono::milliseconds(realMsPerFrame));
        }
        return outcome;
    }
};
}  // namespace

TEST_F(Probe, AnyAnswerCountsAsOnlineAndARefusedConnectionAsOffline) {
    struct Case {
        std::string path;
        bool online;
    };
    for (const Case& c : {Case{"/ok", true}, Case{"/missing", true}}) {
        EXPECT_EQ(run("http://127.0.0.1:" + std::to_string(port) + c.path, 2), "success") << c.path;
        EXPECT_EQ(InternetConnectivityInitializer::HasInternet(), c.online) << c.path;
        resetAll();
    }
    // Nothing listens on the discard port: the probe answers with a connection error.
    EXPECT_EQ(run("http://127.0.0.1:9/", 2), "success");
    EXPECT_FALSE(InternetConnectivityInitializer::HasInternet());
}

TEST_F(Probe, ASlowFirstProbeReportsTimeoutOnTheGameClock) {
    log::Capture cap;
    EXPECT_EQ(run("http://127.0.0.1:" + std::to_string(port) + "/slow", 0), "failure");
    EXPECT_TRUE(cap.contains("Timeout"));
    EXPECT_TRUE(InternetConnectivityInitializer::HasInternet());  // no answer yet: still the start value
}
