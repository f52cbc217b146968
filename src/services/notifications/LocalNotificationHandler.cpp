/*
 * Replaces earlier reminders with one new one each time the component starts. StartUp registers
 * the channel, waits for the permission answer, logs a launch from a notification, cancels what is
 * scheduled or displayed, and schedules a random pool entry through CreateNewNotification. The
 * time is worked out on calendar fields by addMinutes, which knows nothing of time zones or clock
 * changes.
 */
#include "services/notifications/LocalNotificationHandler.hpp"

#include "engine/core/FieldCodec.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/platform/Notifications.hpp"
#include "foundation/Extensions.hpp"
#include "foundation/LocalizationManager.hpp"
#include "foundation/dialogs/DialogSupport.hpp"

using namespace engine;
using OrvoPlugin::Modules::Localization::LocalizationManager;

namespace {
// The wall-clock time some minutes from a given one (negative minutes go back).
text::DateTime addMinutes(const text::DateTime& t, int minutes) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end.
    int y = t.year - (t.month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (t.month + 9) % 12;
    // (153 * mp + 2) / 5 is the number of days before month mp, with March as 0: April gives 155 /
    // 5 = 31 and May 308 / 5 = 61.
    const int doy = (153 * mp + 2) / 5 + t.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and the subtraction makes 1 January 1970 day 0.
    int64_t days = static_cast<int64_t>(era) * 146097 + doe - 719468;
    int64_t total = days * 1440 + t.hour * 60 + t.minute + minutes;
    // Rounds down for negative totals too, so rem stays within 0 to 1439: a total of -1 gives day
    // -1 and rem 1439, which is 23:59 the day before.
    int64_t d = total >= 0 ? total / 1440 : (total - 1439) / 1440;
    const int64_t rem = total - d * 1440;
    // Civil date from days.
    d += 719468;
    const int64_t era2 = (d >= 0 ? d : d - 146096) / 146097;
    const int64_t doe2 = d - era2 * 146097;
    const int64_t yoe2 = (doe2 - doe2 / 1460 + doe2 / 36524 - doe2 / 146096) / 365;
    const int64_t doy2 = doe2 - (365 * yoe2 + yoe2 / 4 - yoe2 / 100);
    const int64_t mp2 = (5 * doy2 + 2) / 153;
    text::DateTime out;
    out.day = static_cast<int>(doy2 - (153 * mp2 + 2) / 5 + 1);
    // Turns the March-based month back: 0 to 9 become 3 to 12, while 10 and 11 become 1 and 2 and
    // add a year below. 23:50 on 31 December plus 20 minutes gives mp2 10, so 00:10 on 1 January
    // of the next year.
    out.month = static_cast<int>(mp2 < 10 ? mp2 + 3 : mp2 - 9);
    out.year = static_cast<int>(yoe2 + era2 * 400 + (out.month <= 2 ? 1 : 0));
    out.hour = static_cast<int>(rem / 60);
    out.minute = static_cast<int>(rem % 60);
    out.second = t.second;
    return out;
}
}  // namespace

void LocalNotificationHandler::start() { startRoutine(StartUp()); }

Routine LocalNotificationHandler::StartUp() {
    Notifications::registerChannel({DefaultChannelId, DefaultChannelName, Notifications::Importance::Default,
                                    "Channel for General notifications"});
    // The answer is logged but not acted on; the steps below run even after a refusal.
    co_await RequestNotificationPermission();
    if (std::optional<int> id = Notifications::openedFromNotification()) {
        log::info("App is opened from notification.");
        dialogs::LogEvent("notification_clicked", {{"notification_id", *id}});
    }
    // Must come before the new reminder is created, or it would be cancelled as well. An empty
    // pool therefore leaves nothing scheduled.
    Notifications::cancelAllScheduled();
    Notifications::cancelAllDisplayed();
    if (notificationDataPool.empty()) {
        log::warning("LocalNotificationHandler: the notification pool is empty; no reminder scheduled");
        co_return;
    }
    CreateNewNotification(Library::Extensions::CollectionsExtension::GetRandomElement(notificationDataPool));
}

Routine LocalNotificationHandler::RequestNotificationPermission() {
    log::info("Requested Perms");
    // The status is polled once a frame, which holds StartUp back until the request is no longer
    // pending.
    Notifications::PermissionRequest request = Notifications::requestPermission();
    while (request.status() == Notifications::PermissionStatus::RequestPending) co_await nextFrame();
    log::info(std::string("Notification Permission Status: ") + Notifications::toString(request.status()));
}

int LocalNotificationHandler::CreateNewNotification(const NotificationData& data) {
    Notifications::Notification n;
    n.channelId = DefaultChannelId;
    // An empty key means the text is not localized. Otherwise the default text goes along with the
    // key to the lookup.
    n.title = data.localizedTitleKey.empty()
                  ? data.defaultTitle
                  : LocalizationManager::GetLocalizedText(data.localizedTitleKey, data.defaultTitle);
    n.body = data.localizedBodyKey.empty()
                 ? data.defaultBody
                 : LocalizationManager::GetLocalizedText(data.localizedBodyKey, data.defaultBody);
    if (data.scheduleTimeInMinutes < 0)
        log::warning("LocalNotificationHandler: scheduleTimeInMinutes " +
                     std::to_string(data.scheduleTimeInMinutes) + " is negative; the reminder fires at once");
    n.fireTime = addMinutes(text::now(), data.scheduleTimeInMinutes);
    n.smallIcon = DefaultSmallIcon;
    n.largeIcon = data.useCustomIcon ? data.customLargeIconID : DefaultLargeIcon;
    n.style = Notifications::Style::BigText;
    n.autoCancel = data.hideNotificationOnClick;
    // A custom id is used only if above 0; with 0 or less, the reminder is still scheduled, under
    // an id from the service.
    if (data.useCustomID) {
        if (data.customID > 0) return Notifications::schedule(n, data.customID);
        log::warning("LocalNotificationHandler: customID " + std::to_string(data.customID) +
                     " is not positive; the service assigns the id");
    }
    return Notifications::schedule(n);
}

ENGINE_RECORD(NotificationData, "NotificationData") {
    t.field("useCustomID", &NotificationData::useCustomID);
    t.field("customID", &NotificationData::customID);
    t.field("defaultTitle", &NotificationData::defaultTitle);
    t.field("localizedTitleKey", &NotificationData::localizedTitleKey);
    t.field("defaultBody", &NotificationData::defaultBody);
    t.field("localizedBodyKey", &NotificationData::localizedBodyKey);
    t.field("scheduleTimeInMinutes", &NotificationData::scheduleTimeInMinutes);
    t.field("useCustomIcon", &NotificationData::useCustomIcon);
    t.field("customLargeIconID", &NotificationData::customLargeIconID);
    t.field("hideNotificationOnClick", &NotificationData::hideNotificationOnClick);
}

ENGINE_COMPONENT(LocalNotificationHandler, "LocalNotificationHandler") {
    t.field("notificationDataPool", &LocalNotificationHandler::notificationDataPool);
}
