#pragma once
// Local notifications: a channel, a permission request polled once a frame, the notification that
// opened the app, and a schedule kept in "notifications.json" in the persistent data folder
// (written atomically, readable by a person). A notification whose fire time has passed counts as
// shown. Every call writes one log line and is recorded (tests and headless runs read the record).
#include <optional>
#include <string>
#include <vector>

#include "engine/core/TextFormat.hpp"

namespace engine::Notifications {

inline constexpr const char* kFileName = "notifications.json";

enum class Importance : int { None = 0, Low = 2, Default = 3, High = 4 };
enum class Style : int { None = 0, BigPicture = 1, BigText = 2 };
enum class PermissionStatus {
    RequestPending,
    NotRequested,
    Allowed,
    Denied,
    DeniedAndDontAskAgain,
    NotificationsBlockedForApp
};
const char* toString(PermissionStatus s);

struct Channel {
    std::string id, name;
    Importance importance = Importance::Default;
    std::string description;
};

struct Notification {
    std::string channelId;
    std::string title, body;
    text::DateTime fireTime;  // local wall-clock time
    std::string smallIcon, largeIcon;
    Style style = Style::None;
    bool autoCancel = true;
    int id = 0;  // filled in by schedule()
};

void registerChannel(const Channel& channel);
const std::vector<Channel>& channels();

// A permission request answers pendingFrames frames after it was made (scriptable).
struct PermissionRequest {
    int64_t answerFrame = 0;
    PermissionStatus answer = PermissionStatus::Allowed;
    PermissionStatus status() const;
};
PermissionRequest requestPermission();
void setPermissionAnswer(PermissionStatus answer, int pendingFrames);

// The id of the notification the app was opened from, or none (set for a run, or by tests).
std::optional<int> openedFromNotification();
void setOpenedFromNotification(std::optional<int> id);

// Schedules on the notification's channel; with an explicit id (> 0) that id is used (replacing a
// scheduled one with the same id), else the next id of the data folder. Returns the id.
int schedule(Notification n, std::optional<int> explicitId = std::nullopt);
// Removes the notifications still to fire / those already shown (fire time passed).
void cancelAllScheduled();
void cancelAllDisplayed();
// What the schedule file holds now (a damaged file reads as empty).
std::vector<Notification> scheduled();

// One line per call, oldest first.
const std::vector<std::string>& calls();
void reset();

}  // namespace engine::Notifications
