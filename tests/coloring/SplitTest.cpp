// Region search: fillable and line thresholds, the span fill against a plain breadth-first search,
// fixed seeds, and the mask geometry.
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "ColoringFixtures.hpp"
#include "coloring/FilterTexture.hpp"
#include "coloring/RegionMask.hpp"
#include "coloring/SplitTexture.hpp"

using namespace coloring_test;

namespace {

// The search as first described: a breadth-first 4-neighbour search from each unvisited fillable pixel
// in index order, neighbours left, right, below, above; results of one pixel dropped.
struct ReferenceSplit {
    int w, h;
    // Must stay declared before visited: members are initialised in declaration order, and visited
    // takes its size from fill after f has been moved into it.
    std::vector<uint8_t> fill;
    std::vector<uint8_t> visited;
    ReferenceSplit(std::vector<uint8_t> f, int w_, int h_)
        : w(w_), h(h_), fill(std::move(f)), visited(fill.size(), 0) {}
    // Returns the region around one seed in the order the search reaches its pixels. The seed
    // itself is taken without a check, so a seed on a line or in an earlier region still yields at
    // least that pixel. visited carries over between calls, so later seeds get only what earlier
    // ones left.
    std::vector<int> split(int x, int y) {
        std::vector<int> out;
        std::deque<int> q;
        int n = x + y * w;
        visited[static_cast<size_t>(n)] = 1;
        q.push_back(n);
        while (!q.empty()) {
            int c = q.front();
            q.pop_front();
            out.push_back(c);
            int cx = c % w, cy = c / w;
            auto visit = [&](int m) {
                if (fill[static_cast<size_t>(m)] && !visited[static_cast<size_t>(m)]) {
                    // Marked when queued, not when taken out, so a pixel with several neighbours
                    // in the queue enters it once.
                    visited[static_cast<size_t>(m)] = 1;
                    q.push_back(m);
                }
            };
            // The edge checks stop the index from wrapping to another row: on a page 6 wide, pixel
            // 6 is (0, 1), and 6 - 1 = 5 would be the far end of row 0.
            if (cx > 0) visit(c - 1);
            if (cx < w - 1) visit(c + 1);
            if (cy > 0) visit(c - w);
            if (cy < h - 1) visit(c + w);
        }
        return out;
    }
    std::vector<std::vector<int>> autoSplit() {
        std::vector<std::vector<int>> out;
        for (int n = 0; n < w * h; ++n)
            if (fill[static_cast<size_t>(n)] && !visited[static_cast<size_t>(n)]) {
                auto r = split(n % w, n / w);
                if (r.size() > 1) out.push_back(r);
            }
        return out;
    }
};

std::vector<int> sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

TEST(SplitThresholds, FillableAndLinePixels) {
    struct Case {
        Color32 c;
        bool fillable;
        bool line;
    };
    // The cases sit on both sides of each bound. A channel passes when it differs from the
    // reference by less than the tolerance: for fillable, 255 - 56 = 199 is under 200 while 55
    // gives 200; for lines, 99 passes and 100 fails, and alpha 156 passes (255 - 156 = 99) while
    // 155 fails.
    const Case cases[] = {
        {{255, 255, 255, 255}, true, false},  {{56, 56, 56, 255}, true, true},
        {{55, 200, 200, 255}, false, false},  {{200, 55, 200, 255}, false, false},
        {{200, 200, 55, 255}, false, false},  {{99, 99, 99, 255}, true, true},
        {{100, 99, 99, 255}, true, false},    {{0, 0, 0, 255}, false, true},
        {{0, 0, 0, 156}, false, true},        {{0, 0, 0, 155}, false, false},
        {{0, 0, 0, 200}, false, true},        {{0, 0, 0, 199}, false, true},
        {{255, 255, 255, 254}, false, false}, {{60, 60, 60, 254}, false, true},
        {{30, 30, 30, 200}, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message()
                     << int(k.c.r) << "," << int(k.c.g) << "," << int(k.c.b) << "," << int(k.c.a));
        EXPECT_EQ(SplitTexture::isFillable(k.c), k.fillable);
        // The colour filter alone would accept alpha 254, just 1 away from 255, so full opacity
        // has to be asked for separately.
        EXPECT_EQ(FilterTexture::passes(k.c, {255, 255, 255, 255}, 200) && k.c.a > 254, k.fillable);
        EXPECT_EQ(FilterTexture::passes(k.c, {0, 0, 0, 255}, 100), k.line);
        Picture one(1, 1, engine::PixelFormat::RGBA8, k.c);
        FilterTexture lines(one, {0, 0, 0, 255}, 100);
        EXPECT_EQ(lines.GetTexture()->pixel(0, 0), (k.line ? k.c : Color32{0, 0, 0, 0}));
        EXPECT_EQ(SplitTexture::fillableMap(one)[0] != 0, k.fillable);
    }
}

TEST(SplitTexture, MatchesBreadthFirstSearchOnRandomPages) {
    // A fixed seed and plain modulo on the mt19937 output, so each run sees the same pages.
    std::mt19937 rng(12345);
    for (int round = 0; round < 400; ++round) {
        const int w = 1 + static_cast<int>(rng() % 12), h = 1 + static_cast<int>(rng() % 12);
        const int density = 35 + static_cast<int>(rng() % 55);
        std::vector<uint8_t> fill(static_cast<size_t>(w * h));
        for (auto& b : fill) b = static_cast<int>(rng() % 100) < density ? 1 : 0;
        SCOPED_TRACE(::testing::Message() << "round " << round << " " << w << "x" << h);
        ReferenceSplit ref(fill, w, h);
        auto expected = ref.autoSplit();
        SplitTexture split(fill, w, h);
        ASSERT_TRUE(split.autoSplit());
        ASSERT_EQ(split.regions().size(), expected.size());
        // Compared index by index, so the regions must also come out in the reference's order, by
        // first pixel found.
        for (size_t i = 0; i < expected.size(); ++i) {
            const SplitRegion& r = split.regions()[i];
            EXPECT_EQ(split.pixelsOf(r), sorted(expected[i])) << "region " << i;
            EXPECT_EQ(r.pixelCount, expected[i].size());
        }
    }
}

TEST(SplitTexture, SlicedSearchGivesTheSameRegions) {
    std::mt19937 rng(7);
    std::vector<uint8_t> fill(64 * 48);
    for (auto& b : fill) b = rng() % 100 < 70 ? 1 : 0;
    SplitTexture whole(fill, 64, 48);
    whole.autoSplit();
    SplitTexture sliced(fill, 64, 48);
    int calls = 1;
    // Shared by the repeated calls: every third poll asks for a stop, autoSplit then returns
    // false, and the next call goes on from there.
    int budget = 0;
    while (!sliced.autoSplit([&] { return ++budget % 3 == 0; })) ++calls;
    // Shows that the search did stop at least once; otherwise the comparison would say nothing
    // about resuming.
    EXPECT_GT(calls, 1);
    ASSERT_EQ(sliced.regions().size(), whole.regions().size());
    for (size_t i = 0; i < whole.regions().size(); ++i)
        EXPECT_EQ(sliced.pixelsOf(sliced.regions()[i]), whole.pixelsOf(whole.regions()[i]));
}

TEST(SplitTexture, FixedSeedsMatchBreadthFirstSearch) {
    std::mt19937 rng(99);
    for (int round = 0; round < 300; ++round) {
        const int w = 1 + static_cast<int>(rng() % 10), h = 1 + static_cast<int>(rng() % 10);
        std::vector<uint8_t> fill(static_cast<size_t>(w * h));
        for (auto& b : fill) b = rng() % 100 < 60 ? 1 : 0;
        // Both searches keep their visited state for the whole round, so they must be given the
        // same seeds in the same order.
        ReferenceSplit ref(fill, w, h);
        SplitTexture split(fill, w, h);
        const int seeds = 1 + static_cast<int>(rng() % 5);
        for (int s = 0; s < seeds; ++s) {
            // Seeds on lines, inside earlier regions and on the same pixel twice all occur.
            const int x = static_cast<int>(rng() % static_cast<unsigned>(w)),
                      y = static_cast<int>(rng() % static_cast<unsigned>(h));
            auto expected = ref.split(x, y);
            SplitRegion r;
            ASSERT_TRUE(split.split(x, y, r));
            EXPECT_EQ(split.pixelsOf(r), sorted(expected)) << "round " << round << " seed " << s;
        }
    }
}

TEST(SplitTexture, EdgesDiagonalsAndSmallRegions) {
    Picture page = pageFromRows({
        ".#..#.",
        "#.##..",
        "..#..#",
        "#.#.#.",
    });
    SplitTexture split(page);
    split.autoSplit();
    // Pixels in index order from the bottom row: region of (1,0)-(1,1)-(0,1)-(1,2); (3,0); (3,1),(4,1)...
    std::vector<std::vector<int>> got;
    for (auto& r : split.regions()) got.push_back(split.pixelsOf(r));
    ReferenceSplit ref(SplitTexture::fillableMap(page), 6, 4);
    auto expected = ref.autoSplit();
    // Three regions remain: {1, 6, 7, 13}, {3, 9, 10, 16, 17, 23} and {20, 21}; the lone pixels 5
    // and 18 are dropped.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], sorted(expected[i]));
    // Single pixels (the top-left corner, touching others only diagonally) are dropped but visited.
    const size_t corner = static_cast<size_t>(0 + 3 * 6);
    EXPECT_EQ(split.labels()[corner], SplitTexture::kDropped);
}

TEST(SplitTexture, SeedOutsideThePageGivesAnEmptyRegion) {
    SplitTexture split(std::vector<uint8_t>(16, 1), 4, 4);
    SplitRegion r;
    // x = 4 is one past the last column, yet 4 + 0 * 4 is a valid index, that of pixel (0, 1), so
    // a check of the index alone would let it through.
    EXPECT_FALSE(split.split(4, 0, r));
    EXPECT_TRUE(r.empty());
    EXPECT_TRUE(split.pixelsOf(r).empty());
}

TEST(RegionMask, GeometryOfABox) {
    // A region spanning x 10..19 and y 20..24 on a 40 x 40 page.
    std::vector<uint8_t> fill(40 * 40, 0);
    for (int y = 20; y <= 24; ++y)
        for (int x = 10; x <= 19; ++x) fill[static_cast<size_t>(x + y * 40)] = 1;
    fill[static_cast<size_t>(12 + 22 * 40)] = 0;  // a hole stays transparent
    SplitTexture split(fill, 40, 40);
    split.autoSplit();
    ASSERT_EQ(split.regions().size(), 1u);
    RegionMask m = createRegionMask(split, split.regions()[0], nullptr);
    // Each side is the last minus the first coordinate plus 10: 19 - 10 + 10 = 19 wide and 24 - 20
    // + 10 = 14 high.
    EXPECT_EQ(m.picture.width(), 19);
    EXPECT_EQ(m.picture.height(), 14);
    // Halves are rounded down: (10 + 19) / 2 = 14.5 gives 14.
    EXPECT_EQ(m.centre, engine::Vec2i(14, 22));
    // The page position of mask pixel (0, 0): 10 - 5 and 20 - 5. Subtracting it from a page pixel
    // gives the mask pixel, so the hole at page (12, 22) is at (7, 7).
    EXPECT_EQ(m.padding, engine::Vec2i(5, 15));
    EXPECT_EQ(m.picture.pixel(5, 5), kWhite);                 // page (10, 20)
    EXPECT_EQ(m.picture.pixel(14, 9), kWhite);                // page (19, 24)
    EXPECT_EQ(m.picture.pixel(4, 5), (Color32{0, 0, 0, 0}));  // margin
    EXPECT_EQ(m.picture.pixel(7, 7), (Color32{0, 0, 0, 0}));  // the hole
    EXPECT_EQ(m.picture.pixel(15, 10), (Color32{0, 0, 0, 0}));
}

TEST(RegionMask, SavedColoursApplyOnlyWhereFullyOpaque) {
    std::vector<uint8_t> fill(8 * 8, 1);
    SplitTexture split(fill, 8, 8);
    split.autoSplit();
    Picture saved(8, 8, engine::PixelFormat::RGBA8, {10, 20, 30, 255});
    saved.setPixel(3, 3, {90, 90, 90, 128});
    saved.setPixel(4, 4, {0, 0, 0, 0});
    RegionMask m = createRegionMask(split, split.regions()[0], &saved);
    // The region starts at page (0, 0), so mask coordinates are page coordinates plus the margin
    // of 5.
    EXPECT_EQ(m.picture.pixel(5 + 1, 5 + 1), (Color32{10, 20, 30, 255}));
    EXPECT_EQ(m.picture.pixel(5 + 3, 5 + 3), kWhite);
    EXPECT_EQ(m.picture.pixel(5 + 4, 5 + 4), kWhite);
}
