/*
 * Follows analytics events from the call that raises them to the in-memory list and the event log
 * on disk, and checks the usage figures and labels built on top. Events wait in a queue until the
 * analytics module is ready, then go out in order with the user type added, so most tests first
 * start the module and step until it reports ready. The usage tests add play-time averages kept in
 * preferences, and the last ones look at the crash report and at how the log file rolls over.
 */
#include <cmath>
#include <limits>

#include "engine/platform/DeviceInfo.hpp"
#include "foundation/ServiceHandlers.hpp"
#include "services/ServicesTestSupport.hpp"
#include "services/analytics/AnalyticsHandler.hpp"
#include "services/analytics/AnalyticsModuleInitializer.hpp"
#include "services/analytics/AppUsageDataHandler.hpp"
#include "services/analytics/RemoteConfigValues.hpp"

using namespace engine;

namespace {
class Analytics_ : public ServicesTest {
  protected:
    AnalyticsModuleInitializer* module = nullptr;
    bool succeeded = false, failed = false;
    // Separate from startModule() so that a test can have a module that exists but is not yet
    // ready, and raise events in between.
    void makeModule() { module = Object::create("Modules")->addComponent<AnalyticsModuleInitializer>(); }
    void startModule() {
        if (!module) makeModule();
        // Both callbacks write to the fixture through this, so the fixture has to outlive the
        // module's start.
        module->Initialize([this] { succeeded = true; }, [this] { failed = true; });
    }
};
}  // namespace

TEST_F(Analytics_, EventsRaisedBeforeReadinessGoOutInOrderWithTheUserTypeOfSendingTime) {
    makeModule();
    AnalyticsHandler::LogEvent("first", {{"a", "1"}});
    AnalyticsHandler::LogEvent("second", {});
    frames(3);
    EXPECT_TRUE(Analytics::events().empty());
    EXPECT_EQ(AnalyticsHandler::EventQueue().size(), 2u);

    // Stored after the two events were raised, yet the first of them must carry it: the user type
    // is read when an event is sent and not when it is queued.
    Preferences::setString("UserType", "Premium User");
    startModule();
    ASSERT_TRUE(stepUntil([&] { return module->IsInitialized(); }));
    AnalyticsHandler::LogEvent("third", {});
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(stringParam(Analytics::events()[0], "user_type"), "Premium User");
    EXPECT_TRUE(AnalyticsHandler::EventQueue().empty());
}

TEST_F(Analytics_, AnEventWithoutParametersCarriesExactlyTheUserType) {
    startModule();
    ASSERT_TRUE(stepUntil([&] { return module->IsInitialized(); }));
    AnalyticsHandler::LogEvent("play_button_clicked", {});
    ASSERT_EQ(Analytics::events().size(), 1u);
    const auto& params = Analytics::events()[0].parameters;
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].name, "user_type");
    // "Free User" is what an event carries when no user type is stored.
    EXPECT_EQ(std::get<std::string>(params[0].value), "Free User");
}

TEST_F(Analytics_, TheEventLogKeepsTypesOrderAndRepeatedNames) {
    startModule();
    ASSERT_TRUE(stepUntil([&] { return module->IsInitialized(); }));
    // The name "n" is used twice on purpose. The log writes parameters as an array of small
    // objects, so both values survive, where a JSON object keyed by name could hold only one. The
    // second value, 2^40, does not fit in 32 bits and would come back changed if it were narrowed
    // on the way.
    AnalyticsHandler::LogEvent("mixed", {{"n", 2}, {"d", 12.5}, {"s", "x"}, {"n", std::int64_t{1} << 40}});
    auto lines = logLines();
    ASSERT_FALSE(lines.empty());
    const nlohmann::json& p = lines.back()["parameters"];
    // Four parameters from the call plus the user type, which is put in front; the caller's own
    // therefore begin at index 1.
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0], (nlohmann::json{{"name", "user_type"}, {"string", "Free User"}}));
    EXPECT_EQ(p[1], (nlohmann::json{{"name", "n"}, {"int", 2}}));
    // Checked apart from the value, because a double that was written as an integer could still
    // compare equal.
    EXPECT_TRUE(p[2]["double"].is_number_float());
    EXPECT_DOUBLE_EQ(p[2]["double"].get<double>(), 12.5);
    EXPECT_EQ(p[3]["string"], "x");
    EXPECT_EQ(p[4]["int"].get<int64_t>(), int64_t{1} << 40);
    EXPECT_EQ(lines.back()["event"], "mixed");
    EXPECT_TRUE(lines.back()["time"].is_number());
}

TEST_F(Analytics_, BothCallFormsWorkThroughTheServiceLocator) {
    startModule();
    ASSERT_TRUE(stepUntil([&] { return module->IsInitialized(); }));
    ASSERT_NE(ServiceLocator::analytics, nullptr);
    // One call passes a named list and the others braces in place; both have to resolve to a valid
    // LogEvent() through the locator's interface.
    AnalyticsParameters pairs{{"from_screen", "game_screen"}};
    ServiceLocator::analytics->LogEvent("back_button", pairs);
    ServiceLocator::analytics->LogEvent("app_open", {{"app_open_counter", 2}, {"app_name", "Coloring"}});
    ServiceLocator::analytics->LogEvent("settings_prv", {});
    ASSERT_EQ(Analytics::events().size(), 3u);
    EXPECT_EQ(stringParam(Analytics::events()[0], "from_screen"), "game_screen");
    // Index 1 is the caller's first parameter, after the user type, and the plain int 2 has been
    // widened to 64 bits.
    EXPECT_EQ(std::get<int64_t>(Analytics::events()[1].parameters[1].value), 2);
    EXPECT_EQ(Analytics::events()[2].parameters.size(), 1u);
}

// A failed check calls the failure callback and leaves the module uninitialized. The event raised
// meanwhile stays in the queue instead of being lost, so it could still go out if a later attempt
// succeeded.
TEST_F(Analytics_, AFailedDependencyCheckFailsTheModuleAndEventsKeepQueueing) {
    ServiceStandIn::push("Analytics.dependencies", {.value = "UnavailableUpdaterequired"});
    log::Capture cap;
    startModule();
    AnalyticsHandler::LogEvent("queued", {});
    ASSERT_TRUE(stepUntil([&] { return failed; }));
    EXPECT_TRUE(cap.contains("UnavailableUpdaterequired"));
    EXPECT_FALSE(module->IsInitialized());
    EXPECT_EQ(AnalyticsHandler::EventQueue().size(), 1u);
}

TEST_F(Analytics_, TheModuleTurnsOnCollectionAndFatalCrashReports) {
    startModule();
    ASSERT_TRUE(stepUntil([&] { return succeeded; }));
    EXPECT_TRUE(Analytics::collectionEnabled());
    EXPECT_TRUE(CrashReporting::reportUncaughtExceptionsAsFatal());
}

// Each bound belongs to the label above it: 14.99 is still "sec_0_15" and 15 is already
// "sec_15_30". Negative times go to the lowest label. NaN compares false with every bound and ends
// in the highest one.
TEST(AnalyticsLabels, TimeGroupsPutEachBoundInTheUpperLabel) {
    struct Case {
        float seconds;
        const char* label;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {-5, "sec_0_15"},       {0, "sec_0_15"},        {14.99f, "sec_0_15"},   {15, "sec_15_30"},
        {29.99f, "sec_15_30"},  {30, "sec_30_60"},      {59.99f, "sec_30_60"},  {60, "min_1_5"},
        {299.9f, "min_1_5"},    {300, "min_5_10"},      {599.9f, "min_5_10"},   {600, "min_10_15"},
        {899.9f, "min_10_15"},  {900, "min_15_20"},     {1199.9f, "min_15_20"}, {1200, "min_20_30"},
        {1799.9f, "min_20_30"}, {1800, "min_30_45"},    {2699.9f, "min_30_45"}, {2700, "min_45_60"},
        {3599.9f, "min_45_60"}, {3600, "hour_1_above"}, {1e9f, "hour_1_above"}, {nan, "hour_1_above"}};
    for (const Case& c : cases) EXPECT_EQ(AnalyticsHandler::GetTimeGroups(c.seconds), c.label) << c.seconds;
}

// The bounds work the same way in whole seconds: 59 is in the first group and 60 in the second,
// 3599 in the last closed group and 3600 in the open one.
TEST(AnalyticsLabels, SessionGroupsByWholeSeconds) {
    struct Case {
        int seconds;
        const char* label;
    };
    const Case cases[] = {{0, "0-60 seconds"},     {59, "0-60 seconds"},    {60, "1-5 minutes"},
                          {299, "1-5 minutes"},    {300, "5-15 minutes"},   {899, "5-15 minutes"},
                          {900, "15-25 minutes"},  {1500, "25-35 minutes"}, {2100, "35-45 minutes"},
                          {2700, "45-60 minutes"}, {3599, "45-60 minutes"}, {3600, "60+ minutes"}};
    for (const Case& c : cases)
        EXPECT_EQ(AppUsageDataHandler::SessionGroupOf(c.seconds), c.label) << c.seconds;
}

// Removal is by text and not by position: "a.json.json" loses both endings, and "Dots.jsonx" loses
// ".json" from the middle and keeps the x. Two different names can thus end up the same.
TEST(AnalyticsLabels, CleanObjectNameRemovesExtensionCloneMarkerAndSlashes) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {{"Maze.json(Clone)", "Maze"},
                          {"Games/Puzzle(Clone)", "GamesPuzzle"},
                          {"./Levels/Level1.json", ".LevelsLevel1"},  // "./" is gone with the "/" already
                          {"a.json.json", "a"},
                          {"Plain", "Plain"},
                          {"", ""},
                          {"Dots.jsonx", "Dotsx"}};
    for (const Case& c : cases) EXPECT_EQ(AnalyticsHandler::CleanObjectName(c.in), c.out) << c.in;
}

TEST_F(Analytics_, TheOlderPathSendsTheQueueTwoSecondsLaterWithoutGrowingIt) {
    // Raised with no analytics module in the world, so the event can only wait in the queue.
    // Sending it again from there must not add a second copy.
    AnalyticsHandler::LogEvent("early", {});
    auto* older = Object::create("Older")->addComponent<AnalyticsInitializer>();
    older->Initialize();
    seconds(3);
    EXPECT_TRUE(older->IsInitialized);
    // The module is not ready, so the event could not go out: it is queued once, not twice.
    EXPECT_EQ(AnalyticsHandler::EventQueue().size(), 1u);
    EXPECT_TRUE(Analytics::events().empty());
}

TEST_F(Analytics_, AnUnwritableEventLogIsLoggedOnceAndEventsStayInMemory) {
    // A plain file now holds the name that the log's folder needs, so the folder cannot be created
    // and every write to the log fails.
    TempFolders::write(folders.data / "analytics", "a file in the folder's place");
    startModule();
    ASSERT_TRUE(stepUntil([&] { return module->IsInitialized(); }));
    log::Capture cap;
    AnalyticsHandler::LogEvent("one", {});
    AnalyticsHandler::LogEvent("two", {});
    int warnings = 0;
    for (const auto& l : cap.lines()) warnings += l.text.find("events.jsonl") != std::string::npos;
    // The capture begins after the module is ready, so the single warning may already have been
    // logged before it; none or one is right, two would mean one warning per event.
    EXPECT_LE(warnings, 1);
    EXPECT_EQ(eventNames().size(), 2u);
}

// ---- app usage

namespace {
class Usage : public Analytics_ {
  protected:
    // The device values are set before the module starts, and the module is ready before any test
    // launches the usage handler, so usage events go straight out instead of into the queue.
    void SetUp() override {
        Analytics_::SetUp();
        setDevice();
        startModule();
        stepUntil([&] { return module->IsInitialized(); });
    }
    static void setDevice() {
        DeviceInfoValues d = DeviceInfo::detected();
        d.productName = "Coloring";
        d.versionName = "2.1";
        d.installerName = "store.installer";
        d.installMode = "Store";
        DeviceInfo::set(d);
    }
    AppUsageDataHandler* launch() {
        // The frame matters: the launch is counted and reported in it, not when the component is
        // added.
        auto* u = Object::create("Usage")->addComponent<AppUsageDataHandler>();
        frames(1);
        return u;
    }
    static double doubleParam(const Analytics::Event& e, const std::string& name) {
        for (const auto& p : e.parameters)
            if (p.name == name) return std::get<double>(p.value);
        // -1 marks a missing parameter. One that exists with another type makes std::get throw
        // instead, which fails the test.
        return -1;
    }
};
}  // namespace

TEST_F(Usage, FirstAndSecondLaunch) {
    launch();
    const auto* first = lastEvent("first_app_open");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(stringParam(*first, "app_installer_name", 0), "store.installer");
    // The installer name is sent twice under one name, so the last argument picks the occurrence.
    EXPECT_EQ(stringParam(*first, "app_installer_name", 1), "store.installer");
    EXPECT_EQ(stringParam(*first, "install_mode"), "Store");
    EXPECT_EQ(AppUsageDataHandler::AppOpenCounter(), 1);

    // Preferences are saved, the world is reset and the preferences are read back, which imitates
    // closing and reopening the app. The open counter must survive this for the second launch to
    // be told from the first.
    ASSERT_TRUE(Preferences::save());
    resetAll();
    ServiceStandIn::setHeadless(true);
    Preferences::reload();
    setDevice();
    // Cleared so that startModule() makes a new module; it would otherwise reuse the pointer from
    // before the reset.
    module = nullptr;
    startModule();
    stepUntil([&] { return module->IsInitialized(); });
    launch();
    const auto* open = lastEvent("app_open");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(stringParam(*open, "app_name"), "Coloring");
    EXPECT_EQ(stringParam(*open, "app_version"), "2.1");
    // The counter is the last parameter of the event, and the second launch has raised it from 1
    // to 2.
    EXPECT_EQ(std::get<int64_t>(open->parameters.back().value), 2);
    EXPECT_EQ(lastEvent("first_app_open"), nullptr);
}

TEST_F(Usage, PauseThenResumeAppliesTheRunningAverageTwice) {
    // A stored counter of 1 becomes 2 at launch, so the new average here is (old average +
    // session) / 2, starting from 10.
    Preferences::setInt("AppOpenCounter", 1);
    Preferences::setFloat("AveragePlayTimeInSeconds", 10);
    launch();  // counter 2
    const double t0 = Time::realtimeAsDouble();
    // Subtracting the time already passed brings the session to about 20 s however long the set-up
    // took.
    seconds(20 - t0);
    Analytics::clearEvents();
    world().raisePause(true);
    world().raisePause(false);
    EXPECT_EQ(eventNames(),
              (std::vector<std::string>{"app_paused", "game_length", "app_resumed", "game_length"}));
    const int s = AppUsageDataHandler::SessionDuration();
    const float once = (10.f + static_cast<float>(s)) / 2.f;
    // Pausing and resuming each apply the average with the same session length. With 20 s it goes
    // from 10 to (10 + 20) / 2 = 15, then to (15 + 20) / 2 = 17.5.
    const float twice = (once + static_cast<float>(s)) / 2.f;
    EXPECT_FLOAT_EQ(AppUsageDataHandler::AveragePlayTimeInSeconds(), twice);
    // The pause event carries the average after its own update, 15 in that example, and not the
    // stored value from before.
    EXPECT_FLOAT_EQ(static_cast<float>(doubleParam(Analytics::events()[0], "average_play_duration")), once);
    EXPECT_FLOAT_EQ(static_cast<float>(doubleParam(Analytics::events()[2], "highest_play_duration")),
                    static_cast<float>(s));
    EXPECT_EQ(stringParam(Analytics::events()[1], "length"), "0-60 seconds");
}

TEST_F(Usage, APauseBeforeTheFirstFrameStoresAFiniteAverage) {
    auto* u = Object::create("Usage")->addComponent<AppUsageDataHandler>();
    // Called directly and without a frame, since launching would raise the counter. An average
    // taken over zero launches must still come out as a finite number.
    u->onApplicationPause(true);  // counter still 0
    EXPECT_TRUE(std::isfinite(Preferences::getFloat("AveragePlayTimeInSeconds", -1)));
    // Needed beside the check above, whose fallback of -1 is finite too and would pass if nothing
    // had been stored.
    EXPECT_TRUE(Preferences::hasKey("AveragePlayTimeInSeconds"));
}

// Infinity or NaN would spread into each later average, since neither can be averaged away, so
// such a stored value reads as 0 and the log names its key.
TEST_F(Usage, StoredNonFiniteValuesReadAsZeroWithALogLine) {
    Preferences::setFloat("AveragePlayTimeInSeconds", std::numeric_limits<float>::infinity());
    Preferences::setFloat("HighestPlayTimeInSeconds", std::numeric_limits<float>::quiet_NaN());
    log::Capture cap;
    EXPECT_EQ(AppUsageDataHandler::AveragePlayTimeInSeconds(), 0.f);
    EXPECT_EQ(AppUsageDataHandler::HighestPlayTimeInSeconds(), 0.f);
    EXPECT_TRUE(cap.contains("AveragePlayTimeInSeconds"));
    EXPECT_TRUE(cap.contains("HighestPlayTimeInSeconds"));
}

TEST_F(Usage, QuitSendsAppQuitThenGameLength) {
    launch();
    // Drops the launch events, so that the list holds only what quitting sends and its order can
    // be compared exactly.
    Analytics::clearEvents();
    world().quit();
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"app_quit", "game_length"}));
}

// ---- crash reporting

TEST(CrashReportingDeathTest, AnUncaughtExceptionLeavesTheFatalLine) {
    TempFolders folders("crash");
    const auto file = folders.data / "crash-reports.jsonl";
    // The block runs in a child process, as it ends in termination. Nothing it changes in memory
    // reaches this test; only the file it leaves behind does.
    EXPECT_DEATH(
        {
            CrashReporting::setReportUncaughtExceptionsAsFatal(true);
            try {
                throw std::runtime_error("paint bucket exploded");
            } catch (...) {
                // Called inside the handler, while the exception is still the current one, so that
                // the terminate handler can read its message. Letting it escape is no substitute,
                // because the test framework may catch it first.
                std::terminate();
            }
        },
        "");
    std::ifstream in(file);
    std::string line;
    ASSERT_TRUE(std::getline(in, line)) << "no crash line in " << file;
    auto j = nlohmann::json::parse(line);
    EXPECT_EQ(j["text"], "paint bucket exploded");
    EXPECT_EQ(j["fatal"], true);
}

TEST_F(Analytics_, TheEventLogRollsOverAtFourMebibytes) {
    startModule();
    ASSERT_TRUE(stepUntil([&] { return module->IsInitialized(); }));
    const std::string filler(1000, 'x');
    const auto log = folders.data / "analytics" / "events.jsonl";
    const auto rolled = folders.data / "analytics" / "events.1.jsonl";
    int n = 0;
    // Each line is a little over 1000 bytes, so 4 MiB is reached within about 4200 events. The cap
    // of 6000 only keeps the loop from running forever if the file never rolls over.
    while (!std::filesystem::exists(rolled) && n < 6000)
        AnalyticsHandler::LogEvent("filler", {{"f", filler}}), ++n;
    ASSERT_TRUE(std::filesystem::exists(rolled));
    EXPECT_GE(std::filesystem::file_size(rolled), Analytics::kRollOverBytes);
    // The rolled file has reached the limit but exceeds it by less than two lines, so the size is
    // checked around each write and not now and then.
    EXPECT_LT(std::filesystem::file_size(rolled), Analytics::kRollOverBytes + 2000);
    AnalyticsHandler::LogEvent("after", {});
    auto lines = logLines();
    // The line that crossed the limit went into the rolled file, and the new log starts empty; the
    // next event is therefore the only one in it.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "after");
}
