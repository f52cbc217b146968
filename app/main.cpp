// The app: the desktop window for people, or headless on a virtual clock for tests and automation.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>

#include "AppOptions.hpp"
#include "AppRuntime.hpp"

int main(int argc, char** argv) {
    AppOptions options;
    std::string error = options.parse(argc, argv);
    if (error == "help") {
        std::fputs(AppOptions::usage(), stdout);
        return 0;
    }
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), AppOptions::usage());
        return 2;
    }
    return runApp(options);
}
