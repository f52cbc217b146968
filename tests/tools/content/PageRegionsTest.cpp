// Every colouring page must split into a sensible set of fillable regions under the region engine's rules:
// fillable = opaque with red, green and blue each at least 56; regions are 4-connected; one-pixel
// regions do not count.
#include <gtest/gtest.h>

#include <algorithm>

#include "PackFiles.hpp"

namespace content_test {
namespace {

struct RegionStats {
    int regions = 0;       // more than one pixel
    int singlePixels = 0;  // dropped by the engine
    int specks = 0;        // 2 .. 20 pixels
    std::size_t largest = 0;
    std::size_t fillable = 0;
    // Regions bigger than a speck that are nowhere more than a few pixels across (a sliver a child
    // cannot fill), by a pixel inside each.
    std::vector<std::pair<int, int>> slivers;
};

// Regions of more than this many pixels must be at least this wide somewhere.
constexpr std::size_t kSliverMinSize = 20;
constexpr int kSliverMaxDistance = 3;

bool fillable(const std::uint8_t* p) { return p[3] == 255 && p[0] >= 56 && p[1] >= 56 && p[2] >= 56; }

RegionStats splitRegions(const Picture& pic) {
    const int w = pic.width, h = pic.height;
    std::vector<std::uint8_t> state(static_cast<std::size_t>(w) * h, 0);  // 1 = fillable, 2 = visited
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            state[static_cast<std::size_t>(y) * w + x] = fillable(pic.at(x, y)) ? 1 : 0;
    }
    // City-block distance of every fillable pixel to the nearest line or page edge (two chamfer passes).
    std::vector<std::uint16_t> dist(state.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (!state[i]) continue;
            int d = 1;
            if (x > 0 && y > 0) d = std::min<int>(dist[i - 1], dist[i - w]) + 1;
            dist[i] = static_cast<std::uint16_t>(std::min(d, 60000));
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (!state[i]) continue;
            int d = dist[i];
            if (x < w - 1 && y < h - 1)
                d = std::min<int>(d, std::min<int>(dist[i + 1], dist[i + w]) + 1);
            else
                d = 1;
            dist[i] = static_cast<std::uint16_t>(d);
        }
    RegionStats stats;
    std::vector<std::size_t> stack;
    for (std::size_t start = 0; start < state.size(); ++start) {
        if (state[start] != 1) continue;
        std::size_t size = 0;
        int widest = 0;
        state[start] = 2;
        stack.push_back(start);
        while (!stack.empty()) {
            const std::size_t n = stack.back();
            stack.pop_back();
            ++size;
            widest = std::max<int>(widest, dist[n]);
            const int x = static_cast<int>(n % w), y = static_cast<int>(n / w);
            auto visit = [&](std::size_t m) {
                if (state[m] == 1) {
                    state[m] = 2;
                    stack.push_back(m);
                }
            };
            if (x > 0) visit(n - 1);
            if (x < w - 1) visit(n + 1);
            if (y > 0) visit(n - w);
            if (y < h - 1) visit(n + w);
        }
        stats.fillable += size;
        if (size == 1) {
            ++stats.singlePixels;
            continue;
        }
        ++stats.regions;
        if (size <= 20) ++stats.specks;
        if (size > kSliverMinSize && widest < kSliverMaxDistance)
            stats.slivers.push_back({static_cast<int>(start % w), static_cast<int>(start / w)});
        stats.largest = std::max(stats.largest, size);
    }
    return stats;
}

std::vector<std::string> pageIds() {
    std::vector<std::string> ids;
    const nlohmann::json cat = readJson(packDir() / "catalog.json");
    if (cat.is_discarded()) return ids;
    for (const auto& loc : cat["locations"]) {
        const std::string id = loc["id"];
        if (id.rfind("Sprites/Pages/", 0) == 0) ids.push_back(id);
    }
    return ids;
}

TEST(PageRegions, EveryPageSplitsIntoASensibleNumberOfRegions) {
    const std::vector<std::string> ids = pageIds();
    ASSERT_GE(ids.size(), 36u);
    int singlePixelTraps = 0;
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        Picture pic;
        ASSERT_TRUE(readPng(packDir() / id, pic));
        const bool odd = id.find("/OddSize/") != std::string::npos;
        EXPECT_EQ(pic.width, odd ? 1023 : 2048);
        EXPECT_EQ(pic.height, odd ? 1001 : 2048);
        const RegionStats s = splitRegions(pic);
        EXPECT_GE(s.regions, 10) << "too few regions to colour";
        EXPECT_LE(s.regions, 300) << "too many regions";
        EXPECT_LE(s.specks, 25) << "too many tiny specks";
        EXPECT_LT(s.largest, s.fillable * 9 / 10) << "one region covers nearly the whole page";
        for (const auto& [x, y] : s.slivers)
            ADD_FAILURE() << "a sliver region, less than " << 2 * kSliverMaxDistance << " pixels across, at ("
                          << x << ", " << y << ")";
        singlePixelTraps += s.singlePixels;
    }
    EXPECT_GE(singlePixelTraps, 3) << "the one-pixel traps are missing";
}

// Pages are opaque white with black lines whose edges are grey (anti-aliased), so line pixels, fillable
// pixels and pixels that are neither all occur.
TEST(PageRegions, PagesAreOpaqueWithAntiAliasedLines) {
    for (const std::string& id : pageIds()) {
        SCOPED_TRACE(id);
        Picture pic;
        ASSERT_TRUE(readPng(packDir() / id, pic));
        std::size_t translucent = 0, coloured = 0, line = 0, grey = 0;
        for (int y = 0; y < pic.height; ++y) {
            for (int x = 0; x < pic.width; ++x) {
                const std::uint8_t* p = pic.at(x, y);
                if (p[3] != 255) ++translucent;
                if (p[0] != p[1] || p[1] != p[2]) ++coloured;
                if (p[0] <= 99) ++line;
                if (p[0] > 20 && p[0] < 235) ++grey;
            }
        }
        EXPECT_EQ(translucent, 0u);
        EXPECT_EQ(coloured, 0u);
        EXPECT_GT(line, static_cast<std::size_t>(pic.width) * 20);
        EXPECT_GT(grey, line / 20) << "lines have no grey anti-aliased edge";
    }
}

// The region rules on the pixels that decide them: the two-pixel minimum and diagonal contact.
TEST(PageRegions, SplitFollowsTheEngineRules) {
    Picture pic;
    pic.width = 6;
    pic.height = 3;
    pic.rgba.assign(6 * 3 * 4, 0);
    auto set = [&](int x, int y, std::uint8_t v, std::uint8_t a = 255) {
        std::uint8_t* p = &pic.rgba[(static_cast<std::size_t>(y) * 6 + x) * 4];
        p[0] = p[1] = p[2] = v;
        p[3] = a;
    };
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x) set(x, y, 0);
    }
    set(0, 0, 255);                      // a single pixel
    set(2, 0, 56), set(3, 1, 255);       // diagonal neighbours: two single pixels
    set(5, 0, 255), set(5, 1, 200);      // a two-pixel region
    set(0, 2, 55), set(1, 2, 255, 254);  // too dark, not opaque
    const RegionStats s = splitRegions(pic);
    EXPECT_EQ(s.regions, 1);
    EXPECT_EQ(s.singlePixels, 3);
}

}  // namespace
}  // namespace content_test
