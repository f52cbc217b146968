// Painting on meshes: the texel map, dabs against a brute-force reference, strokes, parts, tools.
#include <gtest/gtest.h>

#include <cmath>

#include "MeshPaintFixtures.hpp"

using namespace engine;

using namespace meshpainttest;

// Checks painting through direct calls on MeshPaintable, with the resulting texels read back from
// its paint texture. The tests make parts with part() and run two frames before relying on them,
// because a part becomes ready, or switches itself off, during those frames. Expected results are
// worked out separately from the mesh and its bake where exact texels matter, and by counting
// colours elsewhere. The last test looks at the texture's pending rects instead, which have to
// cover each texel an operation changed.
TEST_F(MeshPaintTest, ADabPaintsExactlyTheTexelsWithinTheWorldRadius) {
    auto mesh = uvSphere(1);
    MeshPaintable* p = part("ball", mesh);
    frames(2);
    ASSERT_TRUE(p->ready());
    Vec3 hit{0, 0, -1};
    p->dab(hit, {0, 0, -1}, 0.3f, 1.f, {1, 0, 0, 1});
    // Reference: every texel inside a triangle, its surface point from the triangle's barycentrics.
    const MeshPaintBake& bake = *p->bake();
    const Picture& pic = p->paintTexture()->picture();
    int mismatches = 0, inside = 0;
    for (int y = 0; y < bake.size; ++y)
        for (int x = 0; x < bake.size; ++x) {
            size_t i = static_cast<size_t>(y * bake.size + x);
            // A negative index means that no triangle owns the texel. A texel with a triangle but
            // not inside it has its centre beyond the edge, where the weights below would
            // extrapolate off the surface.
            if (bake.triangle[i] < 0 || !bake.inside[i]) continue;
            const auto& t = mesh->triangles;
            uint32_t a = t[static_cast<size_t>(bake.triangle[i]) * 3],
                     b = t[static_cast<size_t>(bake.triangle[i]) * 3 + 1],
                     c = t[static_cast<size_t>(bake.triangle[i]) * 3 + 2];
            // The half moves from the texel's corner to its centre: on a 128 map, x = 0 gives 0.5
            // / 128, about 0.0039.
            Vec2 q = Vec2(x + 0.5f, y + 0.5f) / static_cast<float>(bake.size);
            Vec2 ua = mesh->uv[a], ub = mesh->uv[b], uc = mesh->uv[c];
            // This is twice the triangle's signed uv area. Dividing by it cancels the sign, so the
            // weights hold for either winding, and the weight of a is what remains, 1 - wb - wc.
            float d = (ub.x - ua.x) * (uc.y - ua.y) - (uc.x - ua.x) * (ub.y - ua.y);
            float wb = ((q.x - ua.x) * (uc.y - ua.y) - (uc.x - ua.x) * (q.y - ua.y)) / d;
            float wc = ((ub.x - ua.x) * (q.y - ua.y) - (q.x - ua.x) * (ub.y - ua.y)) / d;
            Vec3 X = mesh->vertices[a] * (1 - wb - wc) + mesh->vertices[b] * wb + mesh->vertices[c] * wc;
            // The distance is a straight line through space, not a path along the surface. Mesh
            // and world coordinates agree here because the part sits at the origin unscaled.
            bool want = glm::length(X - hit) <= 0.3f;
            inside += want;
            // Counts errors both ways, red outside the radius and missing red inside it. Only
            // exact kRed passes, so a blended edge would count too.
            mismatches += want != (pic.pixel(x, y) == kRed);
        }
    // Without this, a bake with no inside texels would give zero mismatches and pass.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(mismatches, 0);
}

TEST_F(MeshPaintTest, OnlyEnabledPartsTakeRaysAndAThinPlatesBackStaysClean) {
    MeshPaintable* front = part("front", uvSphere(1), {0, 0, 0});
    MeshPaintable* behind = part("behind", uvSphere(1), {0, 0, 3});
    frames(2);
    front->setEnabled(false);
    auto parts = MeshPaintable::enabledParts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0], behind);

    // The plate stands at z = 10 and the ray starts at z = 5, past both spheres, the farther of
    // which ends at z = 4.
    MeshPaintable* p = part("plate", plate(0.01f), {0, 0, 10});
    frames(2);
    auto hit = p->raycast({{0, 0, 5}, {0, 0, 1}});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->normal.z, -1.f, 1e-4f);
    // The radius of 0.5 is far larger than the thickness of 0.01, so distance alone would let the
    // paint reach the back. The normal has to keep it off.
    p->dab(hit->point, hit->normal, 0.5f, 1, {1, 0, 0, 1});
    // Front texels (left half of uv) painted, back texels (right half) clean.
    const Picture& pic = p->paintTexture()->picture();
    int frontRed = 0, backRed = 0;
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            if (pic.pixel(x, y) == kRed) (x < pic.width() / 2 ? frontRed : backRed)++;
    EXPECT_GT(frontRed, 0);
    EXPECT_EQ(backRed, 0);
}

TEST_F(MeshPaintTest, FillEraserAndTheLastEnabledTool) {
    MeshPaintable* p = part("ball", uvSphere(1));
    frames(2);
    p->fill({0, 0, 1, 1});
    EXPECT_GT(painted(*p, {0, 0, 255, 255}), 0);
    EXPECT_EQ(painted(*p, {255, 255, 255, 255}), 0)
        << "no unpainted texel inside the islands or their gutters";
    // Erasing returns texels to white, so the count that was just zero becomes positive.
    p->erase({0, 0, -1}, {0, 0, -1}, 0.3f);
    EXPECT_GT(painted(*p, {255, 255, 255, 255}), 0);

    Object* tools = Object::create("tools");
    auto* brush = tools->addComponent<MeshPaintBrush>();
    auto* fill = tools->addComponent<MeshPaintFill>();
    EXPECT_EQ(MeshPaintTool::active(), fill);
    // Enabling again makes brush the most recent tool although fill was never disabled, so the
    // order of enabling decides, not the order of creation.
    brush->setEnabled(false);
    brush->setEnabled(true);
    EXPECT_EQ(MeshPaintTool::active(), brush);
}

TEST_F(MeshPaintTest, AScaledModelKeepsTheWorldRadiusAndASecondCopyReusesTheBake) {
    auto mesh = uvSphere(1);
    MeshPaintable* small = part("small", mesh, {0, 0, 0});
    MeshPaintable* big = part("big", mesh, {5, 0, 0});
    big->transform().setLocalScale({2, 2, 2});
    frames(2);
    ASSERT_TRUE(small->ready() && big->ready());
    // Both parts share one mesh, and scale belongs to the part, so the same bake and tree objects
    // serve both.
    EXPECT_EQ(small->bake(), big->bake());
    EXPECT_EQ(small->tree(), big->tree());
    small->dab({0, 0, -1}, {0, 0, -1}, 0.2f, 1, {1, 0, 0, 1});
    // Scale 2 puts the front pole at z = -2. A world radius of 0.2 is 0.1 in this part's own
    // units, hence (0.1 / 0.2) squared, or 0.25, of the texels.
    big->dab({5, 0, -2}, {0, 0, -1}, 0.2f, 1, {1, 0, 0, 1});
    // Twice the size: the same world radius covers about a quarter of the texels.
    int s = painted(*small, kRed), b = painted(*big, kRed);
    EXPECT_GT(s, 0);
    EXPECT_NEAR(static_cast<float>(b) / static_cast<float>(s), 0.25f, 0.1f);
}

TEST_F(MeshPaintTest, APartOnAMeshWithoutUvsStaysDisabled) {
    auto mesh = uvSphere(1);
    mesh->uv.clear();
    MeshPaintable* p = part("plain", mesh);
    frames(2);
    // Without uvs a surface point has no place in the texture, so the part has turned itself off
    // by now.
    EXPECT_FALSE(p->enabled());
    EXPECT_FALSE(p->ready());
}

TEST_F(MeshPaintTest, APatternDabIsThePatternAtUvTimesTilingTimesTheColour) {
    auto mesh = plate(0.01f);
    MeshPaintable* p = part("plate", mesh);
    frames(2);
    // A 2 x 2 checker, white where the cell's x and y parities match, black elsewhere.
    Picture checker(2, 2, PixelFormat::RGBA8, {255, 255, 255, 255});
    checker.setPixel(1, 0, {0, 0, 0, 255});
    checker.setPixel(0, 1, {0, 0, 0, 255});
    Vec3 hit{0, 0, -0.005f};
    p->dab(hit, {0, 0, -1}, 0.5f, 1, {1, 0, 0, 1}, &checker, {4, 4});
    const Picture& pic = p->paintTexture()->picture();
    int checked = 0, mismatches = 0;
    forEachInsideTexel(*mesh, *p->bake(), [&](int x, int y, Vec3 X, int triangle) {
        if (triangle >= 2 || glm::length(X - hit) > 0.5f) return;  // the back quad stays clean
        Vec2 uv = Vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) /
                  static_cast<float>(pic.width());
        // Four tiles of two cells make each cell an eighth of uv space, 16 texels here. For x =
        // 20, uv is 20.5 / 128 = 0.160, times 4 is 0.641, and doubled is 1.28, so cell 1.
        Vec2 cell = glm::floor(glm::fract(uv * 4.f) * 2.f);
        // Red times a white cell stays red, and red times a black cell is opaque black.
        Color32 want = cell.x == cell.y ? kRed : Color32{0, 0, 0, 255};
        ++checked;
        mismatches += pic.pixel(x, y) != want;
    });
    EXPECT_GT(checked, 100);
    EXPECT_EQ(mismatches, 0);
}

TEST_F(MeshPaintTest, OnlyTheRectsAPaintOperationChangesAreMarkedForUpload) {
    MeshPaintable* p = part("ball", uvSphere(1), {0, 0, 0}, 256);
    frames(2);
    Texture& tex = *p->paintTexture();
    // Counts the texels that differ from before and lie in no pending rect; rects exclude their
    // right and bottom ends. It also demands some change, so an operation that did nothing cannot
    // pass.
    auto changedOutside = [&](const Picture& before) {
        int outside = 0, changed = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x) {
                if (before.pixel(x, y) == tex.picture().pixel(x, y)) continue;
                ++changed;
                bool in = false;
                for (const RectInt& r : tex.pending().rects)
                    in = in || (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height);
                outside += !in;
            }
        EXPECT_GT(changed, 0);
        return outside;
    };
    // Overlapping rects are counted twice, so the sum is never less than the area covered.
    auto area = [&] {
        long a = 0;
        for (const RectInt& r : tex.pending().rects) a += static_cast<long>(r.width) * r.height;
        return a;
    };
    // A dab across the seam (u = 0 and u = 1 on +x): one small rect on each side, not the span between.
    tex.clearPending();
    Picture before = tex.picture();
    p->dab({1, 0, 0}, {1, 0, 0}, 0.2f, 1, {1, 0, 0, 1});
    EXPECT_FALSE(tex.pending().whole);
    EXPECT_GE(tex.pending().rects.size(), 2u);
    EXPECT_EQ(changedOutside(before), 0);
    // The limit is 3276 texels, so a rect spanning the full 256 width would fit only up to 12 rows
    // high.
    EXPECT_LT(area(), 256L * 256 / 20);

    tex.clearPending();
    before = tex.picture();
    // The eraser works at the centre of the red dab, where there is paint to remove and so texels
    // to change.
    p->erase({1, 0, 0}, {1, 0, 0}, 0.1f);
    EXPECT_FALSE(tex.pending().whole);
    EXPECT_EQ(changedOutside(before), 0);

    // A fill marks the texels the part's islands and gutters hold.
    tex.clearPending();
    before = tex.picture();
    p->fill({0, 1, 0, 1});
    EXPECT_FALSE(tex.pending().whole);
    EXPECT_EQ(changedOutside(before), 0);
}
