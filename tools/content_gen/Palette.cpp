/*
 * Paints tiling textures and soft or hard brush masks from formulas, and hands out a fixed colour
 * table. Two families of textures, glitters and patterns, are picked by a plain index that the
 * name lookup and the texture function share, with the count functions giving its upper bound.
 * Patterns pass a colour function to sampleTile, which averages it per pixel, while glitters are
 * composed pixel by pixel from random grain and sparkles. Swatches and brushes are white or light
 * grey, with their shape held in the alpha channel. The tables are constant, so calls may come in
 * any order.
 */
#include "Palette.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace content_gen {
namespace {

constexpr double kPi = 3.14159265358979323846;

using Rgb = std::array<double, 3>;

// Takes 0xRRGGBB and gives channels from 0 to 1: 0xD4A017 becomes 212/255, 160/255 and 23/255.
// Bits above the low 24 are ignored.
Rgb hex(std::uint32_t v) {
    return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}

// Rounds to nearest and then clamps, so slight overshoot cannot wrap around: 0.5 gives 128 and
// 1.09 gives 255.
std::uint8_t toByte(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255.0), 0L, 255L));
}

// std::fmod keeps the sign of a, so negative remainders are moved up by one period: -8.875 with m
// = 256 gives 247.125. The band and lattice code relies on this to continue evenly below zero.
double fmod_pos(double a, double m) {
    double r = std::fmod(a, m);
    return r < 0 ? r + m : r;
}

// Supersampled (4 x 4) periodic texture: the function is evaluated in [0, tile) and must itself repeat
// with period `tile`, so the picture tiles without a seam.
Image sampleTile(int tile, const std::function<Rgb(double, double)>& f) {
    Image img(tile, tile);
    for (int y = 0; y < tile; ++y) {
        for (int x = 0; x < tile; ++x) {
            Rgb acc{0, 0, 0};
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    // Samples sit at the centres of a 4 x 4 grid, at 0.125, 0.375, 0.625 and 0.875
                    // within the pixel. The 16 results are summed here and divided by 16 when
                    // stored, which softens hard colour edges.
                    const Rgb c = f(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0);
                    for (int k = 0; k < 3; ++k) acc[k] += c[k];
                }
            }
            img.set(x, y, toByte(acc[0] / 16), toByte(acc[1] / 16), toByte(acc[2] / 16));
        }
    }
    return img;
}

// Distance to the nearest lattice point of a square lattice with the given period.
double cellOffset(double v, double period) { return fmod_pos(v + period / 2, period) - period / 2; }

// Tests the curve (x² + y² - 1)³ = x²y³. The point (1, 1) lies exactly on the edge, while (0, 1.1)
// is already outside, which makes the notch between the lobes.
bool inHeart(double x, double y) {  // x, y roughly in [-1.3, 1.3], point up = +y
    const double a = x * x + y * y - 1;
    return a * a * a - x * x * y * y * y <= 0;
}

bool inStar(double x, double y, double outer, double inner) {
    const double r = std::hypot(x, y);
    if (r > outer) return false;
    double ang = std::atan2(x, y);  // 0 at the top
    // Folds the five arms onto one sector of 72 degrees, so a single edge formula serves them all.
    ang = fmod_pos(ang, 2 * kPi / 5);
    const double t = std::abs(ang - kPi / 5) / (kPi / 5);  // 1 at a point, 0 between points
    // Radius of the star's edge at this angle, interpolated along the straight edge.
    const double edge = inner + (outer - inner) * t * t;
    return r <= edge;
}

struct GlitterSpec {
    const char* name;
    std::uint32_t base;
    std::uint32_t shine;
};
// A row's position is its public index and also feeds the random seed in glitterTexture, so
// reordering rows changes the grain and sparkles each name gets.
const GlitterSpec kGlitters[] = {
    {"Gold", 0xD4A017, 0xFFF3B0}, {"Silver", 0xA8B0BC, 0xFFFFFF}, {"Pink", 0xF06AAE, 0xFFE0F0},
    {"Blue", 0x3D7BE0, 0xD8ECFF}, {"Green", 0x3DBE6A, 0xE0FFE8},  {"Purple", 0x9058D8, 0xF0E0FF},
};

// The order must match the cases in patternTexture. Its default case draws the last entry, so a
// name added at the end needs a case of its own or it will show waves.
const char* const kPatterns[] = {"RainbowStripes", "PolkaDots", "Gingham", "Hearts",
                                 "Stars",          "Zigzag",    "Waves"};

}  // namespace

const std::vector<PaletteColor>& paletteColors() {
    // Built once on the first call; the returned reference stays valid for later callers.
    static const std::vector<PaletteColor> colors = {
        {"Red", {0xE5, 0x39, 0x35}},     {"Orange", {0xFB, 0x8C, 0x00}},  {"Yellow", {0xFD, 0xD8, 0x35}},
        {"Lime", {0xC0, 0xCA, 0x33}},    {"Green", {0x43, 0xA0, 0x47}},   {"Teal", {0x00, 0x96, 0x88}},
        {"SkyBlue", {0x4F, 0xC3, 0xF7}}, {"Blue", {0x1E, 0x63, 0xD0}},    {"Purple", {0x8E, 0x44, 0xAD}},
        {"Pink", {0xF4, 0x8F, 0xB1}},    {"Magenta", {0xD8, 0x1B, 0x60}}, {"Brown", {0x79, 0x55, 0x48}},
        {"Peach", {0xFF, 0xCC, 0xA0}},   {"Grey", {0x9E, 0x9E, 0x9E}},    {"Black", {0x21, 0x21, 0x21}},
        {"White", {0xFF, 0xFF, 0xFF}},
    };
    return colors;
}

int glitterCount() { return static_cast<int>(std::size(kGlitters)); }
int patternCount() { return static_cast<int>(std::size(kPatterns)); }
// The index must lie in 0 to glitterCount() - 1, and likewise for patternName with patternCount().
std::string glitterName(int index) { return kGlitters[index].name; }
std::string patternName(int index) { return kPatterns[index]; }

Image colorSwatch(int size) {
    Image img(size, size);
    const double c = size / 2.0, r = size * 0.46;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int inside = 0;
            for (int s = 0; s < 16; ++s) {
                // s counts through a 4 x 4 grid, with s % 4 as column and s / 4, an integer
                // division, as row: s = 6 samples at (0.625, 0.375). The share of samples inside
                // the disc becomes the alpha, giving a smooth rim.
                const double px = x + (s % 4 + 0.5) / 4, py = y + (s / 4 + 0.5) / 4;
                if (std::hypot(px - c, py - c) <= r) ++inside;
            }
            // Lighter at the top-left, a little darker towards the bottom: a tinted bead.
            const double shade = 1.0 - 0.16 * std::clamp((y + x * 0.3 - c * 0.6) / (size * 1.1), 0.0, 1.0);
            img.set(x, y, toByte(shade), toByte(shade), toByte(shade), toByte(inside / 16.0));
        }
    }
    return img;
}

Image swatchRing(int size) {
    Image img(size, size);
    // The outer edge stays one pixel inside the image and the band is 7% of the size wide: size
    // 100 gives radii 49 and 42.
    const double c = size / 2.0, outer = size * 0.5 - 1, inner = size * 0.5 - 1 - size * 0.07;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int inside = 0;
            for (int s = 0; s < 16; ++s) {
                const double d = std::hypot(x + (s % 4 + 0.5) / 4 - c, y + (s / 4 + 0.5) / 4 - c);
                if (d <= outer && d >= inner) ++inside;
            }
            img.set(x, y, 255, 255, 255, toByte(inside / 16.0));
        }
    }
    return img;
}

Image glitterTexture(int index) {
    const GlitterSpec& spec = kGlitters[index];
    const Rgb base = hex(spec.base), shine = hex(spec.shine);
    const int t = kTextureTile;
    // The seed depends only on the index, so each glitter has its own sequence. Grain is drawn
    // before the sparkles; changing the order or number of draws alters the whole picture.
    Rng rng(0xC0FFEE00ull + static_cast<std::uint64_t>(index) * 7919);
    // Per-pixel grain: independent values tile trivially.
    std::vector<double> grain(static_cast<std::size_t>(t) * t);
    for (double& g : grain) g = rng.range(-0.16, 0.16);
    struct Sparkle {
        double x, y, size, strength;
    };
    // Each sparkle's braces evaluate the four draws left to right. A parenthesised constructor
    // call would leave their order to the compiler.
    std::vector<Sparkle> sparkles;
    for (int i = 0; i < 70; ++i)
        sparkles.push_back({rng.range(0, t), rng.range(0, t), rng.range(1.5, 7.0), rng.range(0.5, 1.0)});
    Image img(t, t);
    for (int y = 0; y < t; ++y) {
        for (int x = 0; x < t; ++x) {
            const double g = grain[static_cast<std::size_t>(y) * t + x];
            double light = 0;
            for (const Sparkle& s : sparkles) {
                // Wrapped offsets, so sparkles that cross an edge continue on the other side.
                const double dx = cellOffset(x + 0.5 - s.x, t), dy = cellOffset(y + 0.5 - s.y, t);
                const double ax = std::abs(dx), ay = std::abs(dy);
                // Rays fade to zero at twice the size along their length and the core is
                // negligible there, so skipping saves work without a visible cut.
                if (ax > s.size * 2 || ay > s.size * 2) continue;
                // Four-pointed star: a bright core and two thin rays.
                const double core = std::exp(-(dx * dx + dy * dy) / (s.size * 0.35 * s.size * 0.35 + 0.3));
                const double rays = std::exp(-ay * 2.2) * std::max(0.0, 1 - ax / (s.size * 2)) +
                                    std::exp(-ax * 2.2) * std::max(0.0, 1 - ay / (s.size * 2));
                // The strongest sparkle wins instead of adding up, so overlaps never push light
                // above 1.
                light = std::max(light, s.strength * std::min(1.0, core + 0.7 * rays));
            }
            Rgb c;
            // Light blends from grained base to shine: at 0 the pixel is base varied by up to 16%,
            // at 1 it is pure shine with no grain. Clamping matters because a bright channel such
            // as 240/255 times 1.16 exceeds 1.
            for (int k = 0; k < 3; ++k)
                c[k] = std::clamp(base[k] * (1 + g) * (1 - light) + shine[k] * light, 0.0, 1.0);
            img.set(x, y, toByte(c[0]), toByte(c[1]), toByte(c[2]));
        }
    }
    return img;
}

Image patternTexture(int index) {
    // The diagonal stripes repeat only every 256 pixels and the other patterns at divisors of
    // that, so the tile must stay a multiple of 256 to join without a seam.
    const int t = kTextureTile;
    switch (index) {
        case 0: {  // diagonal rainbow stripes, 8 bands over the tile's diagonal period
            const Rgb bands[] = {hex(0xE53935), hex(0xFB8C00), hex(0xFDD835), hex(0x7CB342),
                                 hex(0x29B6F6), hex(0x3949AB), hex(0x8E24AA), hex(0xF06292)};
            return sampleTile(t, [&](double u, double v) {
                // At u = 40, v = 30 the sum 70 falls in band 2, the yellow one.
                return bands[static_cast<int>(fmod_pos(u + v, 256) / 32) % 8];
            });
        }
        case 1: {  // polka dots on two interleaved lattices
            const Rgb bg = hex(0xFFE3EE), dot = hex(0xE84A8A), dot2 = hex(0x5EB8F0);
            return sampleTile(t, [&](double u, double v) {
                if (std::hypot(cellOffset(u, 64), cellOffset(v, 64)) < 13) return dot;
                // Adding 32, half the period, puts these dots midway between the larger ones.
                // Centres are about 45 pixels apart and the radii add up to 22, so the two sets
                // never touch.
                if (std::hypot(cellOffset(u + 32, 64), cellOffset(v + 32, 64)) < 9) return dot2;
                return bg;
            });
        }
        case 2: {  // gingham checks
            const Rgb light = hex(0xFFFFFF), mid = hex(0x8FC8F0), dark = hex(0x3D8AD0);
            return sampleTile(t, [&](double u, double v) {
                // Columns and rows alternate every 32 pixels; where both are even the check is
                // dark, where one is it is mid, otherwise light.
                const bool a = static_cast<int>(u / 32) % 2 == 0, b = static_cast<int>(v / 32) % 2 == 0;
                return a && b ? dark : (a || b ? mid : light);
            });
        }
        case 3: {  // hearts, alternate rows shifted
            const Rgb bg = hex(0xFFF1F5), heart = hex(0xE53950), heart2 = hex(0xFF8FB0);
            return sampleTile(t, [&](double u, double v) {
                // Dividing by 18 scales pixels to the heart's units, and the minus sign turns
                // image rows, which grow downwards, into y pointing up. The 0.1 added below lowers
                // the heart by 1.8 pixels.
                const double x1 = cellOffset(u, 64) / 18, y1 = -cellOffset(v, 64) / 18;
                if (inHeart(x1, y1 + 0.1)) return heart;
                const double x2 = cellOffset(u + 32, 64) / 12, y2 = -cellOffset(v + 32, 64) / 12;
                if (inHeart(x2, y2 + 0.1)) return heart2;
                return bg;
            });
        }
        case 4: {  // stars on a night-blue ground
            const Rgb bg = hex(0x23306E), star = hex(0xFFD84A), star2 = hex(0xFFFFFF);
            return sampleTile(t, [&](double u, double v) {
                if (inStar(cellOffset(u, 64), -cellOffset(v, 64), 20, 8.5)) return star;
                if (inStar(cellOffset(u + 32, 64), -cellOffset(v + 32, 64), 9, 3.8)) return star2;
                return bg;
            });
        }
        case 5: {  // zigzag bands
            const Rgb a = hex(0xFFB300), b = hex(0x00897B), c = hex(0xFFFFFF);
            return sampleTile(t, [&](double u, double v) {
                const double tri = std::abs(fmod_pos(u, 64) - 32) * 0.75;  // 0..24, period 64
                // Four bands of 32 make a period of 128, and both odd bands are white, so white
                // separates the two colours.
                const int band = static_cast<int>(fmod_pos(v + tri, 256) / 32) % 4;
                return band == 0 ? a : band == 2 ? b : c;
            });
        }
        default: {  // waves
            const Rgb a = hex(0x1E88E5), b = hex(0x81D4FA), c = hex(0xE1F5FE);
            return sampleTile(t, [&](double u, double v) {
                const double w = 9 * std::sin(2 * kPi * u / 64.0);
                // The sine can make the sum negative near the top, which fmod_pos wraps to the
                // bottom bands. The divisor splits 256 into 12 bands, four rounds of the three
                // colours, so top and bottom meet.
                const int band = static_cast<int>(fmod_pos(v + w, 256) / 21.333333333) % 3;
                return band == 0 ? a : band == 1 ? b : c;
            });
        }
    }
}

Image hardDiscBrush(int diameter) {
    Image img(diameter, diameter);
    // The radius reaches the image border, so even diameter 1 loses its four corner samples and
    // gets alpha 12/16.
    const double c = diameter / 2.0, r = diameter / 2.0;
    for (int y = 0; y < diameter; ++y) {
        for (int x = 0; x < diameter; ++x) {
            int inside = 0;
            for (int s = 0; s < 16; ++s) {
                if (std::hypot(x + (s % 4 + 0.5) / 4 - c, y + (s / 4 + 0.5) / 4 - c) <= r) ++inside;
            }
            img.set(x, y, 255, 255, 255, toByte(inside / 16.0));
        }
    }
    return img;
}

Image gradientBrush(int size) {
    Image img(size, size);
    const double c = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // One sample per pixel is enough for a smooth ramp. Capping at 1 keeps the corners,
            // which lie beyond the rim, at alpha 0; halfway out the formula below gives 0.25 * 2 =
            // 0.5.
            const double d = std::min(1.0, std::hypot(x + 0.5 - c, y + 0.5 - c) / c);
            const double a =
                (1 - d) * (1 - d) * (1 + 2 * d);  // smooth fall-off, 1 at the centre, 0 at the rim
            img.set(x, y, 255, 255, 255, toByte(a));
        }
    }
    return img;
}

}  // namespace content_gen
