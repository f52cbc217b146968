#pragma once
// One reminder of the notification pool, set in scene data.
#include <string>

struct NotificationData {
    bool useCustomID = false;
    int customID = 0;
    std::string defaultTitle;
    std::string localizedTitleKey;
    std::string defaultBody;
    std::string localizedBodyKey;
    int scheduleTimeInMinutes = 0;
    bool useCustomIcon = false;
    std::string customLargeIconID;
    bool hideNotificationOnClick = true;
};
