/*
 * Builds the dialogs' content in two steps. The drawings listed in the table are rendered to
 * sprites first, then a short bell tone is calculated and written as a WAV. Both steps fill one
 * list of catalogue locations, which is returned to the caller, and a clip that cannot be written
 * becomes an entry in the caller's errors.
 */
#include "DialogsContent.hpp"

#include <cmath>

#include "ArtSprites.hpp"
#include "Image.hpp"
#include "Sounds.hpp"
#include "SvgRenderer.hpp"

namespace fs = std::filesystem;

namespace content_gen {

namespace {
const std::vector<ArtSprite> kArt = {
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
        // Fades in over the first 5 ms, so the clip starts from silence instead of with a click;
        // at 2.5 ms the factor is 0.5.
        const double attack = std::min(1.0, t / 0.005);
        // After 0.35 s the decay is down to exp(-3.15), about 4 %, so the end of the clip is
        // hardly heard as a cut.
        const double env = attack * std::exp(-t * 9.0);
        const double v = std::sin(2 * pi * f * t) + 0.4 * std::sin(2 * pi * 2 * f * t) +
                         0.15 * std::sin(2 * pi * 3 * f * t);
        // The partials' weights add up to 1 + 0.4 + 0.15 = 1.55; dividing by that sum keeps the
        // peak within 0.45 of full scale.
        s[static_cast<size_t>(i)] = static_cast<float>(0.45 * env * v / 1.55);
    }
    return s;
}
}  // namespace

std::vector<Location> writeDialogsContent(const fs::path& source, const fs::path& out,
                                          std::vector<std::string>& errors) {
    std::vector<Location> locations =
        renderArtSprites(source / "tools/content_gen/art/dialogs", out, "Dialogs", kArt, errors);
    // Serves both as the path under out and as the catalogue id, so the two cannot drift apart.
    const std::string clipId = "Audio/Sound_DialogStarTone.wav";
    if (writeWav(out / clipId, starTone()))
        locations.push_back({clipId, "Sound_DialogStarTone", "audio", {"Audios"}});
    else
        errors.push_back("cannot write " + clipId);
    return locations;
}

}  // namespace content_gen
