/*
 * Starts the analytics module against different remote config sources and checks which value a key
 * ends up with: the fetched one, the one stored in the preferences or the built-in default. Most
 * tests write or queue an answer, call runModule and then read RemoteConfigValues. The module
 * reports success even when the fetch fails or stays silent, so success and FetchComplete are
 * checked separately. Tests that start the module more than once must clear the succeeded flag
 * between runs, since it ends the wait.
 */
#include <httplib.h>

#include <thread>

#include "engine/platform/Http.hpp"
#include "services/ServicesTestSupport.hpp"
#include "services/analytics/AnalyticsHandler.hpp"
#include "services/analytics/AnalyticsModuleInitializer.hpp"
#include "services/analytics/RemoteConfigValues.hpp"

using namespace engine;

namespace {
class Remote : public ServicesTest {
  protected:
    AnalyticsModuleInitializer* module = nullptr;
    bool succeeded = false;
    // Engine clock times, with -1 for not reached yet. They are not cleared between runs, so they
    // suit a test that runs the module once.
    double analyticsUpAt = -1, succeededAt = -1;
    void runModule() {
        module = Object::create("Modules")->addComponent<AnalyticsModuleInitializer>();
        // The failure callback is empty, so a failure shows up as succeeded still being false when
        // stepUntil runs out of time.
        module->Initialize(
            [this] {
                succeeded = true;
                succeededAt = Time::realtimeAsDouble();
            },
            [] {});
        // The condition also notes the first frame at which the module reports itself initialized.
        // That check comes before the return, so the time is recorded even if success arrives in
        // the same frame.
        stepUntil([&] {
            if (analyticsUpAt < 0 && module->IsInitialized()) analyticsUpAt = Time::realtimeAsDouble();
            return succeeded;
        });
    }
    void source(const std::string& text) {
        TempFolders::write(folders.data / "remote-config.json", text);
        RemoteConfig::setSource("remote-config.json");
    }
};
}  // namespace

TEST_F(Remote, FetchedStoredAndDefaultValues) {
    struct Case {
        const char* name;
        const char* stored;   // previous run's preference, or null
        const char* fetched;  // this run's source text, or null for no source
        const char* country;  // what "Country" reads after start-up
    };
    const Case cases[] = {
        {"fetched wins", "france", R"({"Country": "russia", "config_test_string": "t"})", "russia"},
        {"stored when the fetch fails", "france", nullptr, "france"},
        {"default on a first run without a fetch", nullptr, nullptr, "global"},
        {"default when the source lacks the key", nullptr, R"({"other": "x"})", "global"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        ServiceStandIn::setHeadless(true);
        // Both files go before the reload, so neither the source nor a preference from an earlier
        // case can decide this one. Otherwise the "france" of the second case could pass for the
        // default in the third.
        std::filesystem::remove(folders.data / "remote-config.json");
        std::filesystem::remove(folders.data / "preferences.json");
        Preferences::reload();
        succeeded = false;
        if (c.stored) Preferences::setString("Country", c.stored);
        if (c.fetched) source(c.fetched);
        runModule();
        ASSERT_TRUE(succeeded);
        // A source without the key still counts as a complete fetch: the last case completes and
        // yet reads "global".
        EXPECT_EQ(RemoteConfigValues::FetchComplete(), c.fetched != nullptr);
        EXPECT_EQ(RemoteConfigValues::GetString("Country"), c.country);
        ASSERT_NE(ServiceLocator::remoteConfig, nullptr);
        EXPECT_EQ(ServiceLocator::remoteConfig->GetString("Country"), c.country);
    }
}

TEST_F(Remote, ASuccessWritesEveryDefaultKeyToThePreferences) {
    source(R"({"Country": "russia", "config_test_string": "from server"})");
    runModule();
    EXPECT_EQ(Preferences::getString("Country"), "russia");
    EXPECT_EQ(Preferences::getString("config_test_string"), "from server");
    // Both default keys are listed, and not in byte order, which would put the capital C first.
    ASSERT_EQ(RemoteConfigValues::ActualValues().size(), 2u);
    EXPECT_EQ(RemoteConfigValues::ActualValues()[0].first, "config_test_string");
    EXPECT_EQ(RemoteConfigValues::ActualValues()[1].first, "Country");
}

// The module gives a silent fetch about three seconds after analytics is up, then succeeds without
// it. The stored "france" stays in use and the fetch remains incomplete.
TEST_F(Remote, AFetchThatNeverAnswersLetsTheModuleSucceedAboutThreeSecondsLater) {
    Preferences::setString("Country", "france");
    ServiceStandIn::push("RemoteConfig.fetch", {.neverAnswers = true});
    runModule();
    ASSERT_TRUE(succeeded);
    EXPECT_NEAR(succeededAt - analyticsUpAt, 3.0, 0.1);
    EXPECT_FALSE(RemoteConfigValues::FetchComplete());
    EXPECT_EQ(RemoteConfigValues::GetString("Country"), "france");
}

TEST_F(Remote, ALateFetchReplacesTheStoredValueWhenItLands) {
    source(R"({"Country": "russia", "config_test_string": "t"})");
    // Six seconds outlast the three the module waits, so runModule returns first. Nothing was
    // stored, so Country reads the default "global" until the answer lands.
    ServiceStandIn::push("RemoteConfig.fetch", {.latencySeconds = 6});
    runModule();
    EXPECT_EQ(RemoteConfigValues::GetString("Country"), "global");
    ASSERT_TRUE(stepUntil([] { return RemoteConfigValues::FetchComplete(); }, 10));
    EXPECT_EQ(RemoteConfigValues::GetString("Country"), "russia");
}

TEST_F(Remote, ThrottledPendingAndErrorFetchesAreLoggedAndLeaveFetchIncomplete) {
    struct Case {
        ServiceStandIn::Answer answer;
        const char* first;
        const char* second;
    };
    // The pending case logs a completed fetch and still leaves FetchComplete false, so the log
    // line alone does not tell whether values arrived.
    const Case cases[] = {
        {{.value = "throttled"}, "Fetch encountered an error.", "Fetch throttled until "},
        {{.value = "pending"}, "Fetch completed successfully!", "Latest Fetch call still pending."},
        {{.fail = true, .error = "server down"},
         "Fetch encountered an error.",
         "Fetch failed for unknown reason"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        resetAll();
        ServiceStandIn::setHeadless(true);
        succeeded = false;
        // The source itself is good, so the queued answer is what keeps the fetch from completing.
        source(R"({"Country": "russia"})");
        ServiceStandIn::push("RemoteConfig.fetch", c.answer);
        log::Capture cap;
        runModule();
        EXPECT_TRUE(cap.contains("Fetching data..."));
        EXPECT_TRUE(cap.contains(c.first));
        EXPECT_TRUE(cap.contains(c.second));
        EXPECT_FALSE(RemoteConfigValues::FetchComplete());
    }
}

TEST_F(Remote, BadSourcesFaultTheFetchWithALineNamingSourceAndKey) {
    struct Case {
        const char* text;  // null: no file
        const char* logged;
    };
    // One value of the wrong type faults the whole fetch: with Country set to 7 the key falls back
    // to "global", as it does when the file is missing.
    const Case cases[] = {{nullptr, "source missing"},
                          {"{not json", "not JSON"},
                          {"[1, 2]", "not a JSON object"},
                          {R"({"Country": 7})", "key \"Country\" is not a string"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        resetAll();
        ServiceStandIn::setHeadless(true);
        succeeded = false;
        std::filesystem::remove(folders.data / "remote-config.json");
        if (c.text) source(c.text);
        log::Capture cap;
        runModule();
        EXPECT_TRUE(cap.contains("Fetch encountered an error."));
        EXPECT_TRUE(cap.contains(std::string("remote-config.json: ") + c.logged));
        EXPECT_FALSE(RemoteConfigValues::FetchComplete());
        EXPECT_EQ(RemoteConfigValues::GetString("Country"), "global");
    }
}

TEST_F(Remote, ValuesComeFromALoopbackServerAndAnHttpErrorFaults) {
    httplib::Server server;
    server.Get("/config", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(R"({"Country": "russia", "config_test_string": "served"})", "application/json");
    });
    server.Get("/broken", [](const httplib::Request&, httplib::Response& r) { r.status = 500; });
    const int port = server.bind_to_any_port("127.0.0.1");
    // The port is bound before the thread starts, so it is known to the code below.
    // listen_after_bind blocks until server.stop, which must therefore come before the join. Use
    // EXPECT rather than ASSERT up to that point: an early return would destroy a joinable
    // std::thread, which ends the program.
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto runAgainst = [&](const std::string& path) {
        resetAll();
        ServiceStandIn::setHeadless(true);
        succeeded = false;
        RemoteConfig::setSource("http://127.0.0.1:" + std::to_string(port) + path);
        module = Object::create("Modules")->addComponent<AnalyticsModuleInitializer>();
        module->Initialize([this] { succeeded = true; }, [] {});
        // The server answers in real time while frames move the engine clock, so each turn also
        // sleeps 2 ms. The 2000 turns give it at least 4 seconds before the loop gives up.
        for (int i = 0; i < 2000 && !RemoteConfigValues::FetchComplete() && !succeeded; ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    runAgainst("/config");
    EXPECT_TRUE(RemoteConfigValues::FetchComplete());
    EXPECT_EQ(RemoteConfigValues::GetString("config_test_string"), "served");
    {
        log::Capture cap;
        runAgainst("/broken");
        EXPECT_FALSE(RemoteConfigValues::FetchComplete());
        EXPECT_TRUE(cap.contains("HTTP status 500"));
    }
    // Requests are aborted and a frame is run while the server is still up, then the server stops
    // and its thread is joined.
    Http::abortAll();
    frames(1);
    server.stop();
    thread.join();
}
