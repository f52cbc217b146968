#pragma once
// Command-line options of the app.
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

    // Returns an error text, or empty when the arguments are good.
    std::string parse(int argc, char** argv);
    static const char* usage();
};
