#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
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

// A module that fails at once is retried no earlier than the next frame: the loop goes on and each
// attempt leaves one log line.
TEST_F(Initializer, AModuleThatFailsAtOnceIsRetriedOncePerFrame) {
    struct Case {
        const char* name;
        int others;  // modules that succeed, queued behind the failing one
    };
    for (const Case& c : {Case{"alone", 0}, Case{"with two behind", 2}}) {
        resetAll();  // one initializer at a time: a second would remove itself
        g_calls.clear();
        init = Object::create("Services")->addComponent<TheInitializer>();
        add("Ads", 1'000'000);
        for (int i = 0; i < c.others; ++i) add("M" + std::to_string(i));
        log::Capture cap;
        const int64_t first = Time::frameCount();
        frames(20);
        const int64_t ran = Time::frameCount() - first;
        const auto attempts = std::count(g_calls.begin(), g_calls.end(), "Ads");
        EXPECT_GE(attempts, ran - 1) << c.name;
        EXPECT_LE(attempts, ran) << c.name;
        int lines = 0;
        for (const auto& l : cap.lines()) lines += l.text == "Ads failed";
        EXPECT_EQ(lines, attempts) << c.name;
        EXPECT_EQ(init->MainQueueSize(), 1u) << c.name;
    }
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

// Any answer counts as online; no connection, or a host the HTTP layer refuses, as offline. The log names
// the request's result, or says the host was refused.
TEST_F(Probe, AnyAnswerCountsAsOnlineAndNoConnectionAsOffline) {
    struct Case {
        std::string target;
        bool online;
        std::string line;
    };
    const std::string local = "http://127.0.0.1:" + std::to_string(port);
    ASSERT_TRUE(Http::loopbackOnly());
    for (const Case& c : {Case{local + "/ok", true, "resulted in Success."},
                          Case{local + "/missing", true, "resulted in ProtocolError."},
                          // Nothing listens on the discard port.
                          Case{"http://127.0.0.1:9/", false, "resulted in ConnectionError."},
                          Case{"https://www.example.org/", false, "was refused: the host is not allowed."}}) {
        log::Capture cap;
        EXPECT_EQ(run(c.target, 2), "success") << c.target;
        EXPECT_EQ(InternetConnectivityInitializer::HasInternet(), c.online) << c.target;
        EXPECT_TRUE(cap.contains("Web request to " + c.target + " " + c.line)) << c.target;
        resetAll();
    }
}

TEST_F(Probe, ASlowFirstProbeReportsTimeoutOnTheGameClock) {
    log::Capture cap;
    EXPECT_EQ(run("http://127.0.0.1:" + std::to_string(port) + "/slow", 0), "failure");
    EXPECT_TRUE(cap.contains("Timeout"));
    EXPECT_TRUE(InternetConnectivityInitializer::HasInternet());  // no answer yet: still the start value
}
