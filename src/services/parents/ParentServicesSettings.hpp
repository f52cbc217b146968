#pragma once
// Settings of the parent-facing services: the store's app page, the support address and the
// parental gate's adult age window. Defaults are here; the services file may override them.
#include <string>

struct ParentServicesSettings {
    // The project setting that, when set, holds the store page ("{packageId}" filled in).
    static constexpr const char* STORE_APP_PAGE_URL_SETTING = "storeAppPageUrl";
    // Otherwise the app's page in the store is this prefix followed by the package identifier.
    std::string storeAppPagePrefix = "https://play.example.com/store/apps/details?id=";
    std::string supportAddress = "support@example.com";
    // The gate's adult window, both bounds included.
    int MinAge = 18;
    int MaxAge = 100;

    std::string StoreAppPageLink() const;

    static ParentServicesSettings& get();
    // Back to the defaults (tests).
    static void reset();
};
