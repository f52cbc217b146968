#pragma once
// The persistent services facade: screens reach sound, scene switching, pop-ups, touch blocking,
// settings, the parental gate, rate-us and asset loading through it.
#include "foundation/InternetConnectivityInitializer.hpp"

class PluginManager {
public:
    static bool HasInternetConnection() { return InternetConnectivityInitializer::HasInternet(); }
};
