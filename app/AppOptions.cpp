#include "AppOptions.hpp"

#include <charconv>
#include <string_view>

const char* AppOptions::usage() {
    return "usage: coloring_app [--headless] [--data-dir DIR] [--content DIR] [--scene N|FILE]\n"
           "                    [--script FILE] [--capture-dir DIR] [--frames N] [--size WxH]\n"
           "                    [--gallery-dir DIR]\n";
}

std::string AppOptions::parse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            headless = true;
        } else if (a == "--data-dir") {
            if (!value(dataDir)) return "--data-dir needs a folder";
        } else if (a == "--content") {
            if (!value(contentDir)) return "--content needs a folder";
        } else if (a == "--scene") {
            if (!value(scene)) return "--scene needs a build index or a file";
        } else if (a == "--script") {
            if (!value(script)) return "--script needs a file";
        } else if (a == "--capture-dir") {
            if (!value(captureDir)) return "--capture-dir needs a folder";
        } else if (a == "--gallery-dir") {
            if (!value(galleryDir)) return "--gallery-dir needs a folder";
        } else if (a == "--frames") {
            long n = 0;
            if (!value(v) || std::from_chars(v.data(), v.data() + v.size(), n).ec != std::errc() || n < 0)
                return "--frames needs a count";
            frames = n;
        } else if (a == "--size") {
            if (!value(v)) return "--size needs WxH";
            auto x = v.find('x');
            if (x == std::string::npos) return "--size needs WxH";
            if (std::from_chars(v.data(), v.data() + x, width).ec != std::errc() ||
                std::from_chars(v.data() + x + 1, v.data() + v.size(), height).ec != std::errc() ||
                width < 1 || height < 1)
                return "--size needs WxH";
        } else if (a == "--help" || a == "-h") {
            return "help";
        } else {
            return "unknown option " + std::string(a);
        }
    }
    return {};
}
