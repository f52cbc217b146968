#pragma once
#include <functional>

#include "AppOptions.hpp"

// Sets the runtime up from the options, runs it until it quits, and returns the exit status.
int runApp(const AppOptions& options);

// The app's own scene switch (behind the loading overlay) for script "load" lines; empty until installed.
std::function<bool(int)>& appSceneSwitch();
