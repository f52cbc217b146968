// The reminder service's start sequence, ids, texts and fire times, and the schedule file.
#include <filesystem>
#include <fstream>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Random.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/platform/Notifications.hpp"
#include "foundation/dialogs/DialogsFixture.hpp"
#include "services/notifications/LocalNotificationHandler.hpp"

using namespace engine;
namespace N = engine::Notifications;

namespace {
// Plays app starts against a fixed clock and a temporary folder, then reads back what the
// notification service was asked to do. A test either calls start(), which runs a handler through
// its frames and destroys it, or calls CreateNewNotification directly to look at a single
// reminder. Only the schedule outlives a handler, so tests with two starts show what is carried
// over, cancelled or numbered on. The clock stands at 09:00 on 10 March 2026 unless a test moves
// it.
class Reminders : public EngineTest {
  protected:
    std::unique_ptr<TempFolders> folders;
    fake::Analytics analytics;
    void SetUp() override {
        EngineTest::SetUp();
        folders = std::make_unique<TempFolders>("reminders");
        // The locator is given the address of a fixture member, so TearDown must clear it before
        // the fixture is destroyed.
        ServiceLocator::analytics = &analytics;
        text::setFixedNow(text::DateTime{2026, 3, 10, 9, 0, 0});
        Random::global().setSeed(7);
    }
    void TearDown() override {
        ServiceLocator::analytics = nullptr;
        text::setFixedNow(std::nullopt);
        folders.reset();
        EngineTest::TearDown();
    }
    // The id counts only when custom is true; otherwise the service numbers the reminder itself.
    static NotificationData entry(int minutes, bool custom = false, int id = 0) {
        NotificationData d;
        d.useCustomID = custom;
        d.customID = id;
        d.defaultTitle = "Title";
        d.defaultBody = "Body";
        d.scheduleTimeInMinutes = minutes;
        return d;
    }
    // One app start: a new handler with the pool runs its first frame and the permission wait.
    void start(std::vector<NotificationData> pool, int frameCount = 5) {
        Object* o = Object::create("Notifications");
        auto* h = o->addComponent<LocalNotificationHandler>();
        // The pool has to be filled before the first frame is stepped, because the handler works
        // through its start sequence during the frames.
        h->notificationDataPool = std::move(pool);
        frames(frameCount);
        destroy(o);
        // One more frame after destroy, so that the old handler is gone before a test makes the
        // next start.
        frames(1);
    }
};
}  // namespace

TEST_F(Reminders, TheStartSequenceInOrder) {
    // The answer is held back for a while and is a refusal. The reminder is still scheduled below,
    // so a denied permission does not stop the sequence.
    N::setPermissionAnswer(N::PermissionStatus::Denied, 3);
    N::setOpenedFromNotification(41);
    log::Capture logs;
    Object* o = Object::create("Notifications");
    o->addComponent<LocalNotificationHandler>()->notificationDataPool = {entry(60)};
    // After three frames the request is out but no answer has been logged, and nothing may be
    // scheduled until it has.
    frames(3);
    EXPECT_TRUE(logs.contains("Requested Perms"));
    EXPECT_FALSE(logs.contains("Notification Permission Status"));
    EXPECT_TRUE(N::scheduled().empty());
    frames(2);
    EXPECT_TRUE(logs.contains("Notification Permission Status: Denied"));
    EXPECT_TRUE(logs.contains("App is opened from notification."));
    EXPECT_EQ(analytics.events, std::vector<std::string>{"notification_clicked notification_id=41"});
    ASSERT_EQ(analytics.typed.size(), 1u);
    // The notification id must reach analytics as an integer, which the flattened event text above
    // cannot show.
    EXPECT_TRUE(analytics.typed[0].at(0).isInt());
    // The cancel calls must come before the schedule call, or they would remove the reminder that
    // was just made. The fifth call is compared by its beginning only, since its text goes on
    // after the time: 09:00 plus 60 minutes is 10:00.
    const std::vector<std::string> expected = {
        "register channel default_id \"Default Channel\" importance 3 \"Channel for General notifications\"",
        "request permission", "cancel all scheduled", "cancel all displayed"};
    ASSERT_EQ(N::calls().size(), 5u);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(N::calls()[i], expected[i]);
    EXPECT_EQ(N::calls()[4].rfind("schedule 1 on default_id at 2026-03-10T10:00:00", 0), 0u);
    auto list = N::scheduled();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].smallIcon, "sm_icon_0");
    EXPECT_EQ(list[0].largeIcon, "lg_icon_0");
    EXPECT_EQ(list[0].style, N::Style::BigText);
    EXPECT_TRUE(list[0].autoCancel);
}

TEST_F(Reminders, ExactlyOneReminderStaysScheduledAndIdsCountUp) {
    start({entry(60), entry(120)});
    start({entry(60), entry(120)});
    auto list = N::scheduled();
    ASSERT_EQ(list.size(), 1u);
    // The first start used id 1 and the second cancelled that reminder. Its number is not given
    // out again, even though a new handler did the counting.
    EXPECT_EQ(list[0].id, 2);
    // Neither start was opened from a notification, so no click is reported.
    EXPECT_TRUE(analytics.events.empty());
}

TEST_F(Reminders, ACustomIdIsReturnedAndReusedByTwoStarts) {
    NotificationData d = entry(30, true, 7001);
    d.useCustomIcon = true;
    d.customLargeIconID = "lg_icon_1";
    // This flag ends up as autoCancel on the scheduled notification, which is checked below.
    d.hideNotificationOnClick = false;
    start({d});
    start({d});
    auto list = N::scheduled();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, 7001);
    EXPECT_EQ(list[0].largeIcon, "lg_icon_1");
    EXPECT_FALSE(list[0].autoCancel);
    Object* o = Object::create("Direct");
    auto* h = o->addComponent<LocalNotificationHandler>();
    EXPECT_EQ(h->CreateNewNotification(d), 7001);
    log::Capture logs;
    EXPECT_GT(h->CreateNewNotification(entry(5, true, 0)), 0);  // not positive: the service assigns
    EXPECT_TRUE(logs.contains(LogLevel::Warning, "customID 0"));
}

TEST_F(Reminders, TextsFallBackToTheDefaultsAndEmptyTextsStayEmpty) {
    NotificationData d = entry(10);
    // Neither key has a text, so title and body must come from the defaults and not show the key
    // itself.
    d.localizedTitleKey = "no-such-key";
    d.localizedBodyKey = "another-missing-key";
    Object* o = Object::create("Direct");
    auto* h = o->addComponent<LocalNotificationHandler>();
    h->CreateNewNotification(d);
    NotificationData empty = entry(10);
    empty.defaultTitle = "";
    empty.defaultBody = "";
    h->CreateNewNotification(empty);
    auto list = N::scheduled();
    // Direct calls do not cancel earlier reminders as a start does, so both are in the list, in
    // the order they were made.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].title, "Title");
    EXPECT_EQ(list[0].body, "Body");
    EXPECT_EQ(list[1].title, "");
    EXPECT_EQ(list[1].body, "");
}

TEST_F(Reminders, FireTimeIsNowPlusTheMinutes) {
    struct Case {
        text::DateTime now;
        int minutes;
        const char* fire;
    };
    // 1500 minutes are 25 hours, one day and one hour on. The other rows cross the end of a year,
    // reach 29 February in a leap year, and go back 20 minutes into a February of 28 days.
    const Case cases[] = {
        {{2026, 3, 10, 9, 0, 0}, 1500, "2026-03-11T10:00"},
        {{2026, 12, 31, 23, 30, 0}, 45, "2027-01-01T00:15"},
        {{2028, 2, 28, 12, 0, 0}, 1440, "2028-02-29T12:00"},
        {{2026, 3, 1, 0, 10, 0}, -20, "2026-02-28T23:50"},
    };
    Object* o = Object::create("Direct");
    auto* h = o->addComponent<LocalNotificationHandler>();
    for (const Case& c : cases) {
        text::setFixedNow(c.now);
        log::Capture logs;
        int id = h->CreateNewNotification(entry(c.minutes));
        EXPECT_EQ(logs.contains(LogLevel::Warning, "negative"), c.minutes < 0);
        // Reminders from earlier rows can still be in the list, so the one just made is picked out
        // by its id.
        for (const N::Notification& n : N::scheduled())
            if (n.id == id)
                EXPECT_EQ(text::formatDateTime(n.fireTime, "yyyy-MM-ddTHH:mm"), c.fire) << c.minutes;
    }
}

TEST_F(Reminders, AReminderWhoseTimePassedCountsAsShownAndGoesAtTheNextStart) {
    // Five minutes before the fixed clock is 08:55, so the fire time has already passed when it is
    // scheduled.
    start({entry(-5)});
    ASSERT_EQ(N::scheduled().size(), 1u);
    // The empty pool adds nothing new, so an empty list afterwards shows that this start cleared
    // the old reminder.
    start({});
    EXPECT_TRUE(N::scheduled().empty());
}

TEST_F(Reminders, AnEmptyPoolSchedulesNothing) {
    log::Capture logs;
    start({});
    EXPECT_TRUE(N::scheduled().empty());
    EXPECT_TRUE(logs.contains(LogLevel::Warning, "pool is empty"));
}

TEST_F(Reminders, ADamagedScheduleFileIsLoggedTreatedAsEmptyAndRewritten) {
    // The first text is not JSON, the second has a nextId of the wrong type, and the third has an
    // entry with nothing but an id.
    for (const char* damaged : {"{not json", R"({"nextId": "x", "notifications": []})",
                                R"({"nextId": 3, "notifications": [{"id": 1}]})"}) {
        SCOPED_TRACE(damaged);
        ASSERT_TRUE(FileSystem::writeText(N::kFileName, damaged));
        log::Capture logs;
        EXPECT_TRUE(N::scheduled().empty());
        EXPECT_TRUE(logs.contains(LogLevel::Error, "notifications.json"));
        start({entry(60)});
        auto list = N::scheduled();
        ASSERT_EQ(list.size(), 1u);
        // Numbering begins again at 1, even after the third text, whose nextId was 3: nothing is
        // kept from a damaged file.
        EXPECT_EQ(list[0].id, 1);
    }
}
