#include "DialogsContent.hpp"

#include <cmath>
#include <fstream>
#include <sstream>

#include "Image.hpp"
#include "Sounds.hpp"
#include "SvgRenderer.hpp"

namespace fs = std::filesystem;

namespace content_gen {

namespace {
struct Art {
    const char* name;  // file stem and catalogue address
    int width, height;
};
constexpr Art kArt[] = {
    {"DialogPanel", 256, 256},     {"DialogButton", 256, 96},     {"DialogStarLit", 128, 128},
    {"DialogStarDim", 128, 128},   {"DialogCloseIcon", 128, 128}, {"DialogCheckMark", 128, 128},
    {"DialogToggleBox", 128, 128},
};

// A soft bell tone: a fundamental and two partials under an exponential decay, 0.35 s.
std::vector<float> starTone() {
    const int n = static_cast<int>(0.35 * kSampleRate);
    std::vector<float> s(static_cast<size_t>(n));
    const double f = 880.0, pi = 3.14159265358979323846;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double attack = std::min(1.0, t / 0.005);
        const double env = attack * std::exp(-t * 9.0);
        const double v = std::sin(2 * pi * f * t) + 0.4 * std::sin(2 * pi * 2 * f * t) +
                         0.15 * std::sin(2 * pi * 3 * f * t);
        s[static_cast<size_t>(i)] = static_cast<float>(0.45 * env * v / 1.55);
    }
    return s;
}
}  // namespace

std::vector<Location> writeDialogsContent(const fs::path& source, const fs::path& out,
                                          std::vector<std::string>& errors) {
    std::vector<Location> locations;
    std::error_code ec;
    fs::create_directories(out / "Sprites/Dialogs", ec);
    for (const Art& a : kArt) {
        const fs::path svgPath = source / "tools/content_gen/art/dialogs" / (std::string(a.name) + ".svg");
        std::ifstream in(svgPath, std::ios::binary);
        if (!in) {
            errors.push_back("cannot read art " + svgPath.string());
            continue;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a.width, a.height);
        cairo_t* cr = cairo_create(surface);
        const std::string err = drawSvg(cr, ss.str(), 0, 0, a.width, a.height);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        Image img = imageFromSurface(surface);
        cairo_surface_destroy(surface);
        if (!err.empty()) {
            errors.push_back(std::string(a.name) + ".svg: " + err);
            continue;
        }
        const std::string id = "Sprites/Dialogs/" + std::string(a.name) + ".png";
        if (!writePng(out / id, img)) {
            errors.push_back("cannot write " + id);
            continue;
        }
        locations.push_back({id, a.name, "sprite", {"Sprites"}});
    }
    const std::string clipId = "Audio/Sound_DialogStarTone.wav";
    if (writeWav(out / clipId, starTone()))
        locations.push_back({clipId, "Sound_DialogStarTone", "audio", {"Audios"}});
    else
        errors.push_back("cannot write " + clipId);
    return locations;
}

}  // namespace content_gen
