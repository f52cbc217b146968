#pragma once
// Command-line options of the app.
#include <array>
#include <optional>
#include <string>

struct AppOptions {
    std::string dataDir;
    std::string contentDir;
    std::string scene;  // a build index or a scene file
    bool headless = false;
    std::string script;
    std::string captureDir = ".";
    std::string galleryDir;
    std::optional<long> frames;
    int width = 1920;
    int height = 1080;
    // --size given: the logical screen is fixed; otherwise the window's shape sets its width.
    bool sizeGiven = false;
    bool fullscreen = false;
    // No request leaves the machine (the connectivity check included): the app counts as offline.
    bool offline = false;
    // "error", "warn", "info" or "debug"; empty: info in the window, warn headless.
    std::string logLevel;
    std::string servicesFile;  // settings of the outside services' stand-ins for this run
    // --safe-area X,Y,W,H: the screen's safe area in pixels from the bottom-left (a notch stand-in).
    std::optional<std::array<float, 4>> safeArea;

    // Returns an error text, or empty when the arguments are good.
    std::string parse(int argc, char** argv);
    static const char* usage();
};
