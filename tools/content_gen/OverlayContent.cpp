/*
 * Draws the loading curtain and its star badge with cairo and writes the animator that moves them.
 * controller assembles three clips, Hidden, Close and Reveal, from tracks that scale the curtain
 * and spin the badge. writeOverlayContent saves both pictures and the controller's JSON, then
 * returns entries for the pictures alone. The clips reach their targets by the paths Curtain and
 * Curtain/Badge, so objects with those names must exist where the controller is used.
 */
#include "OverlayContent.hpp"

#include <cairo.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Image.hpp"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace content_gen {
namespace {

constexpr int kCurtainSize = 512;
constexpr int kBadgeSize = 256;
// The clip length, its last keys and its second event all take this value, so the cover is
// reported exactly when the curtain reaches full scale.
constexpr double kCloseSeconds = 0.5;
constexpr double kRevealSeconds = 0.5;

// Warm paper with a soft grid of lighter dots: it reads as one sheet however far it is stretched.
Image curtain() {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCurtainSize, kCurtainSize);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.98, 0.78, 0.30);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 1.0, 0.90, 0.55, 0.9);
    const double step = kCurtainSize / 8.0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Odd rows shift by half a cell of 64 pixels, so their last dot is centred on x = 512
            // and the right edge cuts it in half.
            const double ox = (y % 2) ? step / 2 : 0;
            cairo_arc(cr, x * step + step / 2 + ox, y * step + step / 2, step * 0.18, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    cairo_destroy(cr);
    Image img = imageFromSurface(s);
    cairo_surface_destroy(s);
    return img;
}

// A five-pointed star with a darker rim, shown in the middle of the curtain.
Image badge() {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kBadgeSize, kBadgeSize);
    cairo_t* cr = cairo_create(s);
    const double c = kBadgeSize / 2.0, outer = kBadgeSize * 0.46, inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        // y points down, so -90 degrees puts the first point at the top; steps of 36 degrees then
        // alternate between outer and inner radius.
        const double a = -M_PI / 2 + i * M_PI / 5, r = (i % 2) ? inner : outer;
        if (i == 0)
            cairo_move_to(cr, c + r * std::cos(a), c + r * std::sin(a));
        else
            cairo_line_to(cr, c + r * std::cos(a), c + r * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.85, 0.45, 0.15);
    // Half of the 9 pixel rim lies outside the star: 117.8 + 4.5 stays within the 128 from centre
    // to edge.
    cairo_set_line_width(cr, kBadgeSize * 0.035);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_destroy(cr);
    Image img = imageFromSurface(s);
    cairo_surface_destroy(s);
    return img;
}

ordered_json scaleTrack(double from, double to, double seconds) {
    return {{"path", "Curtain"},
            {"property", "localScale"},
            {"interpolation", "linear"},
            {"keys", ordered_json::array(
                         {{{"t", 0}, {"v", {from, from, 1}}}, {{"t", seconds}, {"v", {to, to, 1}}}})}};
}

// The badge is a child of the curtain, so it grows with it while turning and stands upright at the
// moment of full cover.
ordered_json spinTrack(double seconds) {
    return {{"path", "Curtain/Badge"},
            {"property", "localEulerAngles.z"},
            {"interpolation", "linear"},
            {"keys", ordered_json::array({{{"t", 0}, {"v", -180}}, {{"t", seconds}, {"v", 0}}})}};
}

ordered_json controller() {
    ordered_json close = {
        {"name", "Close"},
        {"length", kCloseSeconds},
        {"loop", false},
        {"tracks", ordered_json::array({scaleTrack(0, 1, kCloseSeconds), spinTrack(kCloseSeconds)})},
        // The scene switch waits for the second event before it reveals.
        {"events",
         ordered_json::array({{{"time", 0}, {"function", "OnLoadingAnimationStart"}},
                              {{"time", kCloseSeconds}, {"function", "OnLoadingAnimationComplete"}}})}};
    ordered_json reveal = {{"name", "Reveal"},
                           {"length", kRevealSeconds},
                           {"loop", false},
                           {"tracks", ordered_json::array({scaleTrack(1, 0, kRevealSeconds)})}};
    // With no length, both keys fall at time 0 and hold the curtain at scale 0; as the default
    // state it keeps the screen uncovered.
    ordered_json hidden = {
        {"name", "Hidden"}, {"length", 0}, {"tracks", ordered_json::array({scaleTrack(0, 0, 0)})}};
    return {{"name", "LoadingOverlay"},
            {"clips", {{"Hidden", hidden}, {"Close", close}, {"Reveal", reveal}}},
            {"defaultState", "Hidden"},
            {"states", ordered_json::array({{{"name", "Hidden"}, {"clip", "Hidden"}},
                                            {{"name", "Close"}, {"clip", "Close"}},
                                            {{"name", "Reveal"}, {"clip", "Reveal"}}})}};
}

}  // namespace

std::vector<Location> writeOverlayContent(const fs::path& out, std::vector<std::string>& errors) {
    // ec is not read: a folder that could not be made shows up as a failed write below.
    std::error_code ec;
    fs::create_directories(out / "Sprites/Overlay", ec);
    fs::create_directories(out / "Animations", ec);
    if (!writePng(out / "Sprites/Overlay/LoadingCurtain.png", curtain()))
        errors.push_back("cannot write the loading curtain");
    if (!writePng(out / "Sprites/Overlay/LoadingBadge.png", badge()))
        errors.push_back("cannot write the loading badge");
    std::ofstream f(out / "Animations/LoadingOverlay.controller.json", std::ios::binary);
    f << controller().dump(2) << "\n";
    if (!f) errors.push_back("cannot write the loading overlay's controller");
    return {{"Sprites/Overlay/LoadingCurtain.png", "LoadingCurtain", "sprite", {"Sprites"}},
            {"Sprites/Overlay/LoadingBadge.png", "LoadingBadge", "sprite", {"Sprites"}}};
}

}  // namespace content_gen
