#pragma once
// Keeps exactly one reminder scheduled: at every start it registers the channel, asks for the
// permission (polled once a frame), reports a start from a notification, clears every earlier
// notification and schedules one reminder picked at random from the pool.
#include <vector>

#include "engine/core/Routine.hpp"
#include "foundation/SingletonComponent.hpp"
#include "services/notifications/NotificationData.hpp"

class LocalNotificationHandler : public SingletonComponent<LocalNotificationHandler> {
  public:
    static constexpr const char* DefaultChannelId = "default_id";
    static constexpr const char* DefaultChannelName = "Default Channel";
    static constexpr const char* DefaultSmallIcon = "sm_icon_0";
    static constexpr const char* DefaultLargeIcon = "lg_icon_0";

    std::vector<NotificationData> notificationDataPool;

    void start() override;
    bool needsSceneData() const override { return true; }

    // Schedules one notification; returns its id (the explicit id, or the one the service gave).
    int CreateNewNotification(const NotificationData& data);
    engine::Routine RequestNotificationPermission();

  private:
    engine::Routine StartUp();
};
