#pragma once
// The UV sphere both 3D benchmarks draw: uv0 is longitude x latitude.
#include <cmath>
#include <memory>
#include <utility>

#include "engine/render/MeshRenderer.hpp"

namespace benchspheres {

using engine::Mesh;
using engine::Vec3;

inline std::shared_ptr<Mesh> uvSphere(float radius, int seg, int rings) {
    auto m = std::make_shared<Mesh>();
    for (int y = 0; y <= rings; ++y)
        for (int x = 0; x <= seg; ++x) {
            float th = 3.14159265f * static_cast<float>(y) / static_cast<float>(rings);
            float ph = 6.2831853f * static_cast<float>(x) / static_cast<float>(seg);
            Vec3 n{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
            m->vertices.push_back(n * radius);
            m->normals.push_back(n);
            m->uv.push_back({static_cast<float>(x) / static_cast<float>(seg),
                             static_cast<float>(y) / static_cast<float>(rings)});
        }
    for (int y = 0; y < rings; ++y)
        for (int x = 0; x < seg; ++x) {
            uint32_t a = static_cast<uint32_t>(y * (seg + 1) + x), b = a + 1,
                     d = a + static_cast<uint32_t>(seg + 1), e = d + 1;
            m->triangles.insert(m->triangles.end(), {a, e, b, a, d, e});
        }
    return m;
}

// Turns each triangle of a mesh centred on the origin to face outward: (b - a) x (c - a) away from it.
inline void faceOutward(Mesh& m) {
    for (size_t i = 0; i < m.triangles.size(); i += 3) {
        Vec3 a = m.vertices[m.triangles[i]], b = m.vertices[m.triangles[i + 1]],
             c = m.vertices[m.triangles[i + 2]];
        if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0)
            std::swap(m.triangles[i + 1], m.triangles[i + 2]);
    }
}

}  // namespace benchspheres
