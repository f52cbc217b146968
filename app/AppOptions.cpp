/*
 * Turns the argument list into the fields of AppOptions in one pass from left to right. An option
 * that takes a value pulls the following argument in through a small helper, and the numeric ones
 * are converted and range-checked on the spot. The outcome is a single string: empty for success,
 * otherwise the text of the first problem, or the word "help".
 */
#include "AppOptions.hpp"

#include <charconv>
#include <string_view>

const char* AppOptions::usage() {
    return "usage: coloring_app [--headless] [--data-dir DIR] [--content DIR] [--scene N|FILE]\n"
           "                    [--script FILE] [--capture-dir DIR] [--frames N] [--size WxH]\n"
           "                    [--fullscreen] [--offline] [--log-level error|warn|info|debug]\n"
           "                    [--gallery-dir DIR] [--services FILE] [--safe-area X,Y,W,H]\n";
}

// Stops at the first bad argument and leaves the fields set by earlier ones as they are, so the
// options are meant to be used only when the result is empty. A repeated option overwrites its
// earlier value.
std::string AppOptions::parse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Advances i by reference, so the loop does not read the value again as an option. The
        // next argument is taken whatever it looks like: in "--script --headless" the script's
        // name becomes "--headless".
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
        } else if (a == "--services") {
            if (!value(servicesFile)) return "--services needs a file";
        } else if (a == "--size") {
            if (!value(v)) return "--size needs WxH";
            // For "1280x720" the x is at 4: the width must end exactly there and the height
            // exactly at the end of the text, so "1280x720p" is refused. Both sides must be from 1
            // to 16384.
            auto x = v.find('x');
            if (x == std::string::npos) return "--size needs WxH";
            const char* end = v.data() + v.size();
            auto w = std::from_chars(v.data(), v.data() + x, width);
            auto h = std::from_chars(v.data() + x + 1, end, height);
            if (w.ec != std::errc() || w.ptr != v.data() + x || h.ec != std::errc() || h.ptr != end ||
                width < 1 || height < 1 || width > 16384 || height > 16384)
                return "--size needs WxH";
            sizeGiven = true;
        } else if (a == "--safe-area") {
            if (!value(v)) return "--safe-area needs X,Y,W,H";
            std::array<float, 4> r{};
            const char* p = v.data();
            const char* end = v.data() + v.size();
            // Each of the first three numbers must be followed directly by a comma, which p then
            // steps over, and the fourth must end the text. X and Y may be negative; W and H may
            // not.
            for (int k = 0; k < 4; ++k) {
                auto res = std::from_chars(p, end, r[k]);
                if (res.ec != std::errc() || (k < 3 && (res.ptr == end || *res.ptr != ',')) ||
                    (k == 3 && res.ptr != end))
                    return "--safe-area needs X,Y,W,H";
                p = res.ptr + 1;
            }
            if (r[2] < 0 || r[3] < 0) return "--safe-area needs X,Y,W,H";
            safeArea = r;
        } else if (a == "--fullscreen") {
            fullscreen = true;
        } else if (a == "--offline") {
            offline = true;
        } else if (a == "--log-level") {
            if (!value(logLevel) ||
                (logLevel != "error" && logLevel != "warn" && logLevel != "info" && logLevel != "debug"))
                return "--log-level needs error, warn, info or debug";
        } else if (a == "--help" || a == "-h") {
            // Comes back through the same string as the errors, so the caller has to tell it apart
            // by its text.
            return "help";
        } else {
            return "unknown option " + std::string(a);
        }
    }
    return {};
}
