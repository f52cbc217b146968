#pragma once
// Primitive shapes for the generated models, in glTF's right-handed frame (y up). Each shape lays its
// faces out in the unit uv square without overlaps (a margin between charts); a mesh of several shapes
// packs them into a grid of cells. Fronts are counter-clockwise seen from outside.
#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace content_gen {

struct V3 {
    float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b);
V3 operator-(V3 a, V3 b);
V3 operator*(V3 a, float s);
V3 cross(V3 a, V3 b);
float dot(V3 a, V3 b);
V3 normalized(V3 a);

// Unit quaternion (x, y, z, w) of Euler angles in degrees, applied x, then y, then z.
std::array<float, 4> eulerQuat(V3 degrees);
V3 rotate(const std::array<float, 4>& q, V3 v);

struct MeshData {
    std::vector<V3> pos, nrm;
    std::vector<float> uv;  // 2 per vertex
    std::vector<std::array<float, 4>> tangent;
    std::vector<uint32_t> idx;

    uint32_t vert(V3 p, V3 n, float u, float v);
    // A triangle turned so that its front faces its vertex normals.
    void tri(uint32_t a, uint32_t b, uint32_t c);
    void append(const MeshData& other);
    // Tangents (xyz, handedness w) from the uv directions, orthogonal to the normals.
    void computeTangents();
};

// Builds one shape from its JSON description ("type" and its sizes; "at", "rotate", "scale" place it).
// Its uvs fill the cell (u0, v0)-(u1, v1). Returns an error text, empty on success.
std::string buildShape(const nlohmann::json& shape, float u0, float v0, float u1, float v1, MeshData& out);

}  // namespace content_gen
