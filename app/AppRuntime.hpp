#pragma once
#include "AppOptions.hpp"

// Sets the runtime up from the options, runs it until it quits, and returns the exit status.
int runApp(const AppOptions& options);
