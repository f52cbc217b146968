#pragma once
// The services facade's log lines: "Plugin Manager: " + message, while the facade's log switch is on.
// Works without a live facade (then the switch counts as on).
#include <string>

class Log {
  public:
    static void Print(const std::string& msg);
    // Same severity as Print, on purpose.
    static void PrintError(const std::string& msg);
};
