#pragma once
// UV spheres for the tests and benchmarks that paint or draw them; no test framework needed.
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "engine/render/MeshRenderer.hpp"

namespace spheremeshes {

using engine::Mesh;
using engine::Vec3;

// Turns each triangle of a mesh centred on the origin to face outward: (b - a) x (c - a) away from it.
inline void faceOutward(Mesh& m) {
    for (size_t i = 0; i < m.triangles.size(); i += 3) {
        Vec3 a = m.vertices[m.triangles[i]], b = m.vertices[m.triangles[i + 1]],
             c = m.vertices[m.triangles[i + 2]];
        if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0)
            std::swap(m.triangles[i + 1], m.triangles[i + 2]);
    }
}

// A UV sphere of radius r: uv0 is longitude x latitude, so no two faces share texels. Rings from..to
// (of rings, from the top) give a band of it, with the sphere's uv: from 0 to rings / 2 is the upper half.
inline std::shared_ptr<Mesh> uvSphere(float r, int seg = 32, int rings = 16, int from = 0, int to = -1) {
    auto m = std::make_shared<Mesh>();
    if (to < 0) to = rings;
    for (int y = from; y <= to; ++y)
        for (int x = 0; x <= seg; ++x) {
            float th = 3.14159265f * static_cast<float>(y) / static_cast<float>(rings);
            float ph = 6.2831853f * static_cast<float>(x) / static_cast<float>(seg);
            Vec3 n{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
            m->vertices.push_back(n * r);
            m->normals.push_back(n);
            m->uv.push_back({static_cast<float>(x) / static_cast<float>(seg),
                             static_cast<float>(y) / static_cast<float>(rings)});
        }
    for (int y = 0; y < to - from; ++y)
        for (int x = 0; x < seg; ++x) {
            uint32_t a = static_cast<uint32_t>(y * (seg + 1) + x), b = a + 1,
                     d = a + static_cast<uint32_t>(seg + 1), e = d + 1;
            for (uint32_t t : {a, b, e, a, e, d}) m->triangles.push_back(t);
        }
    faceOutward(*m);
    return m;
}

}  // namespace spheremeshes
