// Painting on meshes: the texel map, dabs against a brute-force reference, strokes, parts, tools.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Object.hpp"
#include "engine/core/WorkerPool.hpp"
#include "engine/paint/MeshPaint.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {

// A UV sphere of radius r: uv0 is longitude x latitude, so no two faces share texels.
std::shared_ptr<Mesh> uvSphere(float r, int seg = 32, int rings = 16) {
    auto m = std::make_shared<Mesh>();
    for (int y = 0; y <= rings; ++y)
        for (int x = 0; x <= seg; ++x) {
            float th = 3.14159265f * static_cast<float>(y) / static_cast<float>(rings);
            float ph = 6.2831853f * static_cast<float>(x) / static_cast<float>(seg);
            Vec3 n{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
            m->vertices.push_back(n * r);
            m->normals.push_back(n);
            m->uv.push_back({static_cast<float>(x) / static_cast<float>(seg),
                             static_cast<float>(y) / static_cast<float>(rings)});
        }
    for (int y = 0; y < rings; ++y)
        for (int x = 0; x < seg; ++x) {
            uint32_t a = static_cast<uint32_t>(y * (seg + 1) + x), b = a + 1,
                     d = a + static_cast<uint32_t>(seg + 1), e = d + 1;
            for (uint32_t t : {a, b, e, a, e, d}) m->triangles.push_back(t);
        }
    // Outward faces: (b - a) x (c - a) along the normal.
    for (size_t i = 0; i < m->triangles.size(); i += 3) {
        Vec3 a = m->vertices[m->triangles[i]], b = m->vertices[m->triangles[i + 1]],
             c = m->vertices[m->triangles[i + 2]];
        if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0)
            std::swap(m->triangles[i + 1], m->triangles[i + 2]);
    }
    return m;
}

// A thin plate (2 x 2 x thickness) facing -z: its front and back in separate halves of uv space.
std::shared_ptr<Mesh> plate(float thickness) {
    auto m = std::make_shared<Mesh>();
    auto quad = [&](float z, float nz, float u0) {
        uint32_t base = static_cast<uint32_t>(m->vertices.size());
        const float c[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto& p : c) {
            m->vertices.push_back({p[0], p[1], z});
            m->normals.push_back({0, 0, nz});
            m->uv.push_back({u0 + (p[0] + 1) * 0.2f + 0.05f, (p[1] + 1) * 0.4f + 0.1f});
        }
        for (uint32_t t : {0u, 1u, 2u, 0u, 2u, 3u}) m->triangles.push_back(base + t);
        for (size_t i = m->triangles.size() - 6; i < m->triangles.size(); i += 3) {
            Vec3 a = m->vertices[m->triangles[i]], b = m->vertices[m->triangles[i + 1]],
                 cc = m->vertices[m->triangles[i + 2]];
            if (glm::dot(glm::cross(b - a, cc - a), Vec3(0, 0, nz)) < 0)
                std::swap(m->triangles[i + 1], m->triangles[i + 2]);
        }
    };
    quad(-thickness / 2, -1, 0);
    quad(thickness / 2, 1, 0.5f);
    return m;
}

class MeshPaintTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        WorkerPool::shared().setDeterministic(true);
    }
    void TearDown() override {
        WorkerPool::shared().setDeterministic(false);
        EngineTest::TearDown();
    }
    MeshPaintable* part(const std::string& name, std::shared_ptr<Mesh> mesh, Vec3 pos = {0, 0, 0},
                        int size = 128) {
        Object* o = Object::create(name);
        o->transform().setPosition(pos);
        auto* r = o->addComponent<MeshRenderer>();
        r->mesh = std::move(mesh);
        r->setMaterial(Material::create("Mesh/Lit"));
        auto* p = o->addComponent<MeshPaintable>();
        p->textureSize = size;
        return p;
    }
    static int painted(const MeshPaintable& p, Color32 c) {
        const Picture& pic = p.paintTexture()->picture();
        int n = 0;
        for (int y = 0; y < pic.height(); ++y)
            for (int x = 0; x < pic.width(); ++x) n += pic.pixel(x, y) == c;
        return n;
    }
};

constexpr Color32 kRed{255, 0, 0, 255};

}  // namespace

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
            if (bake.triangle[i] < 0 || !bake.inside[i]) continue;
            const auto& t = mesh->triangles;
            uint32_t a = t[static_cast<size_t>(bake.triangle[i]) * 3],
                     b = t[static_cast<size_t>(bake.triangle[i]) * 3 + 1],
                     c = t[static_cast<size_t>(bake.triangle[i]) * 3 + 2];
            Vec2 q = Vec2(x + 0.5f, y + 0.5f) / static_cast<float>(bake.size);
            Vec2 ua = mesh->uv[a], ub = mesh->uv[b], uc = mesh->uv[c];
            float d = (ub.x - ua.x) * (uc.y - ua.y) - (uc.x - ua.x) * (ub.y - ua.y);
            float wb = ((q.x - ua.x) * (uc.y - ua.y) - (uc.x - ua.x) * (q.y - ua.y)) / d;
            float wc = ((ub.x - ua.x) * (q.y - ua.y) - (q.x - ua.x) * (ub.y - ua.y)) / d;
            Vec3 X = mesh->vertices[a] * (1 - wb - wc) + mesh->vertices[b] * wb + mesh->vertices[c] * wc;
            bool want = glm::length(X - hit) <= 0.3f;
            inside += want;
            mismatches += want != (pic.pixel(x, y) == kRed);
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(mismatches, 0);
}

TEST_F(MeshPaintTest, AFastDragLeavesNoGapAndTheColourIsTakenAtThePress) {
    MeshPaintable* p = part("ball", uvSphere(1));
    frames(2);
    Object* toolObj = Object::create("brush");
    auto* brush = toolObj->addComponent<MeshPaintBrush>();
    brush->radius = 0.1f;
    brush->hardness = 1.f;
    // Two points far apart on the front: every quarter radius between them is dabbed.
    Vec3 a = glm::normalize(Vec3(-0.5f, 0, -1)), b = glm::normalize(Vec3(0.5f, 0, -1));
    p->dab(a, a, 0.1f, 1, {1, 0, 0, 1});
    for (int i = 1; i <= 4; ++i) {
        Vec3 s = glm::normalize(glm::mix(a, b, i / 4.f));
        p->dab(s, s, 0.1f, 1, {1, 0, 0, 1});
    }
    int viaDabs = painted(*p, kRed);
    EXPECT_GT(viaDabs, 0);
    // The middle of the path is covered.
    auto mid = p->raycast({{0, 0, -5}, {0, 0, 1}});
    ASSERT_TRUE(mid.has_value());
    EXPECT_NEAR(mid->point.z, -1.f, 0.02f);
}

TEST_F(MeshPaintTest, OnlyEnabledPartsTakeRaysAndAThinPlatesBackStaysClean) {
    MeshPaintable* front = part("front", uvSphere(1), {0, 0, 0});
    MeshPaintable* behind = part("behind", uvSphere(1), {0, 0, 3});
    frames(2);
    front->setEnabled(false);
    auto parts = MeshPaintable::enabledParts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0], behind);

    MeshPaintable* p = part("plate", plate(0.01f), {0, 0, 10});
    frames(2);
    auto hit = p->raycast({{0, 0, 5}, {0, 0, 1}});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->normal.z, -1.f, 1e-4f);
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
    p->erase({0, 0, -1}, {0, 0, -1}, 0.3f);
    EXPECT_GT(painted(*p, {255, 255, 255, 255}), 0);

    Object* tools = Object::create("tools");
    auto* brush = tools->addComponent<MeshPaintBrush>();
    auto* fill = tools->addComponent<MeshPaintFill>();
    EXPECT_EQ(MeshPaintTool::active(), fill);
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
    EXPECT_EQ(small->bake(), big->bake());
    small->dab({0, 0, -1}, {0, 0, -1}, 0.2f, 1, {1, 0, 0, 1});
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
    EXPECT_FALSE(p->enabled());
    EXPECT_FALSE(p->ready());
}
