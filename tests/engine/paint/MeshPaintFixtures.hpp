#pragma once
// Meshes and a fixture shared by the mesh painting tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Object.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/WorkerPool.hpp"
#include "engine/input/Input.hpp"
#include "engine/paint/MeshPaint.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "support/EngineTest.hpp"
#include "support/SphereMeshes.hpp"

using namespace engine;

namespace meshpainttest {

using spheremeshes::faceOutward;
using spheremeshes::uvSphere;

// A UV sphere in two uv islands, the halves either side of the meridians at +x and -x (u 1/16..7/16 and
// 9/16..15/16, v 1/16..15/16: edges on texel boundaries up to 1024²): they meet in space, not in uv.
inline std::shared_ptr<Mesh> splitSphere(float r, int seg = 32, int rings = 16) {
    auto m = std::make_shared<Mesh>();
    int half = seg / 2;
    for (int h = 0; h < 2; ++h) {
        auto base = static_cast<uint32_t>(m->vertices.size());
        for (int y = 0; y <= rings; ++y)
            for (int x = 0; x <= half; ++x) {
                float th = 3.14159265f * static_cast<float>(y) / static_cast<float>(rings);
                float ph = 6.2831853f * static_cast<float>(h * half + x) / static_cast<float>(seg);
                Vec3 n{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
                m->vertices.push_back(n * r);
                m->normals.push_back(n);
                m->uv.push_back({0.0625f + 0.5f * static_cast<float>(h) +
                                     0.375f * static_cast<float>(x) / static_cast<float>(half),
                                 0.0625f + 0.875f * static_cast<float>(y) / static_cast<float>(rings)});
            }
        for (int y = 0; y < rings; ++y)
            for (int x = 0; x < half; ++x) {
                uint32_t a = base + static_cast<uint32_t>(y * (half + 1) + x), b = a + 1,
                         d = a + static_cast<uint32_t>(half + 1), e = d + 1;
                for (uint32_t t : {a, b, e, a, e, d}) m->triangles.push_back(t);
            }
    }
    faceOutward(*m);
    return m;
}

// A thin plate (2 x 2 x thickness) facing -z: its front and back in separate halves of uv space.
inline std::shared_ptr<Mesh> plate(float thickness) {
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

inline constexpr Color32 kRed{255, 0, 0, 255};

// Calls f(x, y, local surface point, triangle) for every texel the bake places inside a triangle, the
// point from the triangle's uv barycentrics at the texel's centre.
template <class F>
void forEachInsideTexel(const Mesh& mesh, const MeshPaintBake& bake, F&& f) {
    for (int y = 0; y < bake.size; ++y)
        for (int x = 0; x < bake.size; ++x) {
            size_t i = static_cast<size_t>(y * bake.size + x);
            if (bake.triangle[i] < 0 || !bake.inside[i]) continue;
            const auto& t = mesh.triangles;
            uint32_t a = t[static_cast<size_t>(bake.triangle[i]) * 3],
                     b = t[static_cast<size_t>(bake.triangle[i]) * 3 + 1],
                     c = t[static_cast<size_t>(bake.triangle[i]) * 3 + 2];
            Vec2 q = Vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) /
                     static_cast<float>(bake.size);
            Vec2 ua = mesh.uv[a], ub = mesh.uv[b], uc = mesh.uv[c];
            float d = (ub.x - ua.x) * (uc.y - ua.y) - (uc.x - ua.x) * (ub.y - ua.y);
            float wb = ((q.x - ua.x) * (uc.y - ua.y) - (uc.x - ua.x) * (q.y - ua.y)) / d;
            float wc = ((ub.x - ua.x) * (q.y - ua.y) - (q.x - ua.x) * (ub.y - ua.y)) / d;
            f(x, y, mesh.vertices[a] * (1 - wb - wc) + mesh.vertices[b] * wb + mesh.vertices[c] * wc,
              bake.triangle[i]);
        }
}

// Painting through the tools: touch 0 driven along world points seen by a perspective main camera at
// (0, 0, -5) looking along +z.
class MeshPaintToolTest : public MeshPaintTest {
  protected:
    void SetUp() override {
        MeshPaintTest::SetUp();
        Screen::setSize(400, 400);
        Object* o = Object::create("Cam");
        o->setTag("MainCamera");
        o->transform().setPosition({0, 0, -5});
        cam_ = o->addComponent<Camera>();
        cam_->orthographic = false;
        cam_->fieldOfView = 40;
    }
    Vec2 screenOf(Vec3 p) const {
        Vec3 s = cam_->worldToScreenPoint(p);
        return {s.x, s.y};
    }
    // Pressed at the first point, moved to each next one a frame apart, then lifted.
    void stroke(const std::vector<Vec3>& points) {
        input::touchDown(screenOf(points[0]));
        frames(1);
        for (size_t i = 1; i < points.size(); ++i) {
            input::touchMove(screenOf(points[i]));
            frames(1);
        }
        input::touchUp();
        frames(1);
    }
    // The paint texel under a world point on the part, seen from the camera.
    Color32 texelAt(const MeshPaintable& p, Vec3 world) const {
        Vec3 eye = cam_->transform().position();
        auto h = p.raycast({eye, world - eye});
        EXPECT_TRUE(h.has_value()) << "no part under " << world.x << ", " << world.y << ", " << world.z;
        if (!h) return {};
        const Picture& pic = p.paintTexture()->picture();
        return pic.pixel(
            std::clamp(static_cast<int>(h->uv.x * static_cast<float>(pic.width())), 0, pic.width() - 1),
            std::clamp(static_cast<int>(h->uv.y * static_cast<float>(pic.height())), 0, pic.height() - 1));
    }
    Camera* cam_ = nullptr;
};

}  // namespace meshpainttest
