#pragma once
// Counts launches, keeps the average and highest session length in preferences and reports the
// app's life events (launch, pause, resume, quit).
#include <string>

#include "foundation/SingletonComponent.hpp"

class AppUsageDataHandler : public SingletonComponent<AppUsageDataHandler> {
  public:
    static int AppOpenCounter();
    // A stored value that is not finite reads as 0 (with a log line naming the key).
    static float AveragePlayTimeInSeconds();
    static float HighestPlayTimeInSeconds();
    // Whole seconds since the app started.
    static int SessionDuration();
    static std::string SessionGroup();
    static std::string SessionGroupOf(int wholeSeconds);

    void OnCreated() override;
    void start() override;
    void onApplicationPause(bool paused) override;
    void onApplicationQuit() override;

  private:
    void SendLifeEvent(const std::string& event, bool averageFirst);
};
