/*
 * Renders the mini-game sprites from SVG sources to PNG and synthesises the sound effects as WAV,
 * both under the output folder. Each file that is written gets a catalogue entry whose id is its
 * path relative to that folder. A picture or sound that fails adds a line to the returned problems
 * and the work goes on, so one bad file does not hold back the rest. The sample generators are
 * plain functions of time at kSampleRate and share no state.
 */
#include "MiniGameContent.hpp"

#include <cairo.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "Image.hpp"
#include "Sounds.hpp"
#include "SvgRenderer.hpp"

namespace fs = std::filesystem;

namespace content_gen {
namespace {

// The address serves twice, as the catalogue address and as the PNG's file name; width and height
// are the pixels the SVG is drawn into.
struct SpriteArt {
    const char* svg;
    const char* address;
    int width, height;
};

constexpr SpriteArt kSprites[] = {
    {"star_filled.svg", "Sprite_StarFilled", 128, 128},
    {"star_hollow.svg", "Sprite_StarHollow", 128, 128},
    {"balloon.svg", "Sprite_Balloon", 160, 200},
    {"big_button.svg", "Sprite_BigButton", 256, 256},
    {"hand.svg", "Sprite_Hand", 128, 128},
};

constexpr double kPi = 3.14159265358979323846;

// The notes share the duration equally and play one after another, each restarting the envelope:
// 0.95 s with four notes gives 0.2375 s each, so t = 0.5 falls in note 2 at local time 0.025. The
// list must not be empty, since its size is a divisor and the last index is size - 1.
std::vector<float> tone(double seconds, const std::vector<double>& notes, double decay) {
    const size_t n = static_cast<size_t>(seconds * kSampleRate);
    std::vector<float> s(n, 0.f);
    const double step = seconds / static_cast<double>(notes.size());
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The clamp keeps the index on the last note if rounding in t / step reaches the note
        // count.
        const size_t k = std::min(notes.size() - 1, static_cast<size_t>(t / step));
        const double local = t - static_cast<double>(k) * step;
        // A 20 ms fade at the end, so a one-shot ends in silence.
        const double env =
            std::exp(-decay * local) * std::min(1.0, local * 200.0) * std::min(1.0, (seconds - t) * 50.0);
        s[i] = static_cast<float>(
            0.45 * env * (std::sin(2 * kPi * notes[k] * t) + 0.3 * std::sin(4 * kPi * notes[k] * t)));
    }
    return s;
}

// A noise burst over a 180 Hz sine; the decay has brought it to about 0.5% of its starting level
// after 0.18 s. The constant seed keeps the noise from depending on the run.
std::vector<float> pop() {
    std::vector<float> s(static_cast<size_t>(0.18 * kSampleRate));
    Rng rng(7);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // A remainder of 0 gives -1, 1000 gives 0 and 2000 gives 1.
        const double noise = static_cast<double>(rng.next() % 2001) / 1000.0 - 1.0;
        s[i] = static_cast<float>(std::exp(-30 * t) * (0.6 * noise + 0.4 * std::sin(2 * kPi * 180 * t)));
    }
    return s;
}

// Exactly two seconds of whole periods, so the loop has no click.
// A loop of 0.8 s: every partial and the swell complete whole cycles, so the end meets the start.
std::vector<float> hum() {
    // In 0.8 s the partials at 110, 165 and 220 Hz complete 88, 132 and 176 cycles and the 1.25 Hz
    // swell exactly one. A changed length or frequency must keep these products whole.
    std::vector<float> s(static_cast<size_t>(0.8 * kSampleRate));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        s[i] = static_cast<float>(0.18 * std::sin(2 * kPi * 110 * t) + 0.08 * std::sin(2 * kPi * 165 * t) +
                                  0.05 * std::sin(2 * kPi * 220 * t) *
                                      (0.5 + 0.5 * std::sin(2 * kPi * 1.25 * t)));
    }
    return s;
}

}  // namespace

std::vector<std::string> writeMiniGameContent(const fs::path& source, const fs::path& out,
                                              std::vector<Location>& catalog) {
    std::vector<std::string> problems;
    std::error_code ec;
    fs::create_directories(out / "Sprites/MiniGames", ec);
    fs::create_directories(out / "Audio/MiniGames", ec);
    for (const SpriteArt& art : kSprites) {
        const fs::path from = source / "tools/content_gen/art/minigames" / art.svg;
        std::ifstream in(from, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // A failed open leaves its fail state on the stream, so testing after the copy still
        // catches a missing file.
        if (!in) {
            problems.push_back("cannot read " + from.string());
            continue;
        }
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, art.width, art.height);
        cairo_t* cr = cairo_create(surface);
        const std::string err = drawSvg(cr, text.str(), 0, 0, art.width, art.height);
        cairo_destroy(cr);
        // Drawing has to be flushed before the pixels are read, and the surface must live until
        // imageFromSurface has returned.
        cairo_surface_flush(surface);
        const Image img = imageFromSurface(surface);
        cairo_surface_destroy(surface);
        const std::string id = std::string("Sprites/MiniGames/") + art.address + ".png";
        if (!err.empty()) {
            problems.push_back(std::string(art.svg) + ": " + err);
        } else if (!writePng(out / id, img)) {
            problems.push_back("cannot write " + id);
        } else {
            catalog.push_back({id, art.address, "sprite", {"Sprites"}});
        }
    }
    const std::pair<const char*, std::vector<float>> sounds[] = {
        {"Sfx_Tap", tone(0.16, {880.0}, 25.0)},
        {"Sfx_Pop", pop()},
        {"Sfx_Hum", hum()},
        {"Sfx_Victory", tone(0.95, {523.25, 659.25, 783.99, 1046.5}, 4.0)},
    };
    for (const auto& [address, samples] : sounds) {
        const std::string id = std::string("Audio/MiniGames/") + address + ".wav";
        if (!writeWav(out / id, samples))
            problems.push_back("cannot write " + id);
        else
            catalog.push_back({id, address, "audio", {"Audios"}});
    }
    return problems;
}

}  // namespace content_gen
