#pragma once
// Meshes and lights for the 3D render tests: cubes with flat face normals and clockwise front faces.
#include <memory>

#include "engine/core/Object.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/MeshRenderer.hpp"

namespace rendertest {

inline std::shared_ptr<engine::Mesh> cubeMesh(float size = 1.f, engine::Color vertexColor = {1, 1, 1, 1}) {
    using engine::Vec3;
    auto m = std::make_shared<engine::Mesh>();
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    float h = size * 0.5f;
    for (const Vec3& n : normals) {
        Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : glm::normalize(glm::cross(Vec3(0, 1, 0), n));
        Vec3 v = glm::cross(n, u);
        uint32_t base = static_cast<uint32_t>(m->vertices.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            m->vertices.push_back((n + u * c[0] + v * c[1]) * h);
            m->normals.push_back(n);
            m->uv.push_back({(c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f});
            m->colors.push_back(vertexColor);
        }
        for (uint32_t t : {0u, 1u, 2u, 0u, 2u, 3u}) m->triangles.push_back(base + t);
    }
    // Front faces: (b - a) x (c - a) along the outward normal.
    for (size_t i = 0; i < m->triangles.size(); i += 3) {
        Vec3 a = m->vertices[m->triangles[i]], b = m->vertices[m->triangles[i + 1]],
             c = m->vertices[m->triangles[i + 2]];
        if (glm::dot(glm::cross(b - a, c - a), m->normals[m->triangles[i]]) < 0)
            std::swap(m->triangles[i + 1], m->triangles[i + 2]);
    }
    return m;
}

inline engine::MeshRenderer* meshAt(const std::string& name, engine::Vec3 pos,
                                    std::shared_ptr<engine::Mesh> mesh, const char* shader = "Mesh/Lit",
                                    engine::Color color = {1, 1, 1, 1}) {
    engine::Object* o = engine::Object::create(name);
    o->transform().setPosition(pos);
    auto* r = o->addComponent<engine::MeshRenderer>();
    r->mesh = std::move(mesh);
    auto mat = engine::Material::create(shader);
    mat->setColor("_Color", color);
    r->setMaterial(mat);
    return r;
}

// A directional light travelling along `forward`.
inline engine::Light* lightAlong(engine::Vec3 forward, float intensity, engine::Color ambient) {
    engine::Object* o = engine::Object::create("Light");
    o->transform().setRotation(glm::quatLookAtLH(glm::normalize(forward), std::abs(forward.y) > 0.99f
                                                                              ? engine::Vec3(0, 0, 1)
                                                                              : engine::Vec3(0, 1, 0)));
    auto* l = o->addComponent<engine::Light>();
    l->intensity = intensity;
    engine::Object::create("Ambient")->addComponent<engine::RenderSettings>()->ambientLight = ambient;
    return l;
}

}  // namespace rendertest
