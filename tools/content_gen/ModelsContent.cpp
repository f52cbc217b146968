// Models are authored in glTF's right-handed frame (y up, facing +z, counter-clockwise front faces); the
// engine converts them on load. Each part is its own node and mesh with normals and uv0 in [0, 1]
// (each face in its own cell, so no two faces share texels), coloured by its material.
#include "ModelsContent.hpp"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#define TINYGLTF_NO_INCLUDE_JSON
// The writer expects the JSON library first.
// clang-format off
#include <nlohmann/json.hpp>
#include <tiny_gltf.h>
// clang-format on

namespace fs = std::filesystem;

namespace content_gen {
namespace {

struct V3 {
    float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 norm(V3 a) {
    float l = std::sqrt(dot(a, a));
    return l > 0 ? a * (1.f / l) : V3{0, 1, 0};
}

struct Part {
    std::string name;
    std::vector<V3> pos, nrm;
    std::vector<float> uv;
    std::vector<uint32_t> idx;
    float color[4] = {1, 1, 1, 1};
    V3 at{0, 0, 0};  // node translation

    // A triangle whose front faces its vertex normals (counter-clockwise seen from outside).
    void tri(uint32_t a, uint32_t b, uint32_t c) {
        V3 n = cross(pos[b] - pos[a], pos[c] - pos[a]);
        if (dot(n, nrm[a] + nrm[b] + nrm[c]) < 0) std::swap(b, c);
        idx.insert(idx.end(), {a, b, c});
    }
    uint32_t vert(V3 p, V3 n, float u, float v) {
        pos.push_back(p);
        nrm.push_back(n);
        uv.insert(uv.end(), {u, v});
        return static_cast<uint32_t>(pos.size() - 1);
    }
};

// A box of size s centred on c; face f lands in cell f of a 3 x 2 grid of uv space.
void box(Part& p, V3 c, V3 s) {
    const V3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        V3 n = axes[f];
        V3 u = std::fabs(n.y) > 0.5f ? V3{1, 0, 0} : norm(cross({0, 1, 0}, n));
        V3 v = cross(n, u);
        V3 h = s * 0.5f;
        auto scaled = [&](V3 d) { return V3{d.x * h.x, d.y * h.y, d.z * h.z}; };
        float cu = static_cast<float>(f % 3) / 3.f, cv = static_cast<float>(f / 3) / 2.f;
        uint32_t base = 0;
        for (int k = 0; k < 4; ++k) {
            float a = (k == 1 || k == 2) ? 1.f : -1.f, b = (k >= 2) ? 1.f : -1.f;
            V3 q = c + scaled(n) + scaled(u * a) + scaled(v * b);
            uint32_t i = p.vert(q, n, cu + (a * 0.45f + 0.5f) / 3.f, cv + (b * 0.45f + 0.5f) / 2.f);
            if (k == 0) base = i;
        }
        p.tri(base, base + 1, base + 2);
        p.tri(base, base + 2, base + 3);
    }
}

// A UV sphere of radius r centred on c.
void sphere(Part& p, V3 c, float r, int seg, int rings) {
    uint32_t base = static_cast<uint32_t>(p.pos.size());
    for (int y = 0; y <= rings; ++y)
        for (int x = 0; x <= seg; ++x) {
            float th = static_cast<float>(M_PI) * static_cast<float>(y) / static_cast<float>(rings);
            float ph = 2.f * static_cast<float>(M_PI) * static_cast<float>(x) / static_cast<float>(seg);
            V3 n{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
            p.vert(c + n * r, n, static_cast<float>(x) / static_cast<float>(seg),
                   static_cast<float>(y) / static_cast<float>(rings));
        }
    for (int y = 0; y < rings; ++y)
        for (int x = 0; x < seg; ++x) {
            uint32_t a = base + static_cast<uint32_t>(y * (seg + 1) + x), b = a + 1;
            uint32_t d = a + static_cast<uint32_t>(seg + 1), e = d + 1;
            if (y > 0) p.tri(a, b, e);
            if (y < rings - 1) p.tri(a, e, d);
        }
}

// A four-sided roof over a w x d base at height h above c (flat-shaded faces).
void roof(Part& p, V3 c, float w, float d, float h) {
    V3 corners[4] = {{-w / 2, 0, -d / 2}, {w / 2, 0, -d / 2}, {w / 2, 0, d / 2}, {-w / 2, 0, d / 2}};
    V3 ridgeA{-w * 0.3f, h, 0}, ridgeB{w * 0.3f, h, 0};
    auto face = [&](std::vector<V3> q, int cell) {
        V3 n = norm(cross(q[1] - q[0], q[2] - q[0]));
        V3 mid{0, 0, 0};
        for (V3 v : q) mid = mid + v;
        if (dot(n, mid) < 0) n = n * -1.f;
        float cu = static_cast<float>(cell % 2) / 2.f, cv = static_cast<float>(cell / 2) / 2.f;
        std::vector<uint32_t> ids;
        for (size_t k = 0; k < q.size(); ++k) {
            float u = (k == 1 || k == 2) ? 0.95f : 0.05f, v = k >= 2 ? 0.95f : 0.05f;
            ids.push_back(p.vert(c + q[k], n, cu + u / 2.f, cv + v / 2.f));
        }
        p.tri(ids[0], ids[1], ids[2]);
        if (ids.size() == 4) p.tri(ids[0], ids[2], ids[3]);
    };
    face({corners[0], corners[1], ridgeB, ridgeA}, 0);
    face({corners[2], corners[3], ridgeA, ridgeB}, 1);
    face({corners[1], corners[2], ridgeB}, 2);
    face({corners[3], corners[0], ridgeA}, 3);
}

void appendBytes(std::vector<unsigned char>& buf, const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    buf.insert(buf.end(), b, b + n);
    while (buf.size() % 4) buf.push_back(0);
}

int addAccessor(tinygltf::Model& m, std::vector<unsigned char>& buf, const void* data, size_t bytes,
                size_t count, int type, int comp, int target) {
    tinygltf::BufferView v;
    v.buffer = 0;
    v.byteOffset = buf.size();
    v.byteLength = bytes;
    v.target = target;
    appendBytes(buf, data, bytes);
    m.bufferViews.push_back(v);
    tinygltf::Accessor a;
    a.bufferView = static_cast<int>(m.bufferViews.size() - 1);
    a.componentType = comp;
    a.count = count;
    a.type = type;
    m.accessors.push_back(a);
    return static_cast<int>(m.accessors.size() - 1);
}

bool writeModel(const fs::path& file, const std::string& rootName, const std::vector<Part>& parts,
                std::string& error) {
    tinygltf::Model m;
    m.asset.version = "2.0";
    m.asset.generator = "content_gen";
    std::vector<unsigned char> buf;
    tinygltf::Node root;
    root.name = rootName;
    m.nodes.push_back(root);
    for (const Part& p : parts) {
        tinygltf::Material mat;
        mat.name = p.name;
        mat.pbrMetallicRoughness.baseColorFactor = {p.color[0], p.color[1], p.color[2], p.color[3]};
        mat.pbrMetallicRoughness.metallicFactor = 0;
        m.materials.push_back(mat);
        tinygltf::Primitive prim;
        int posAcc = addAccessor(m, buf, p.pos.data(), p.pos.size() * 12, p.pos.size(), TINYGLTF_TYPE_VEC3,
                                 TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
        V3 lo = p.pos[0], hi = p.pos[0];
        for (V3 q : p.pos) {
            lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
            hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
        }
        m.accessors[static_cast<size_t>(posAcc)].minValues = {lo.x, lo.y, lo.z};
        m.accessors[static_cast<size_t>(posAcc)].maxValues = {hi.x, hi.y, hi.z};
        prim.attributes["POSITION"] = posAcc;
        prim.attributes["NORMAL"] =
            addAccessor(m, buf, p.nrm.data(), p.nrm.size() * 12, p.nrm.size(), TINYGLTF_TYPE_VEC3,
                        TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
        prim.attributes["TEXCOORD_0"] =
            addAccessor(m, buf, p.uv.data(), p.uv.size() * 4, p.uv.size() / 2, TINYGLTF_TYPE_VEC2,
                        TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
        prim.indices =
            addAccessor(m, buf, p.idx.data(), p.idx.size() * 4, p.idx.size(), TINYGLTF_TYPE_SCALAR,
                        TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        prim.material = static_cast<int>(m.materials.size() - 1);
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        tinygltf::Mesh mesh;
        mesh.name = p.name;
        mesh.primitives.push_back(prim);
        m.meshes.push_back(mesh);
        tinygltf::Node n;
        n.name = p.name;
        n.mesh = static_cast<int>(m.meshes.size() - 1);
        if (p.at.x != 0 || p.at.y != 0 || p.at.z != 0) n.translation = {p.at.x, p.at.y, p.at.z};
        m.nodes.push_back(n);
        m.nodes[0].children.push_back(static_cast<int>(m.nodes.size() - 1));
    }
    tinygltf::Buffer b;
    b.data = std::move(buf);
    m.buffers.push_back(b);
    tinygltf::Scene scene;
    scene.nodes = {0};
    m.scenes.push_back(scene);
    m.defaultScene = 0;
    std::ostringstream os;
    tinygltf::TinyGLTF writer;
    if (!writer.WriteGltfSceneToStream(&m, os, false, true)) {
        error = "cannot encode " + file.string();
        return false;
    }
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    std::string bytes = os.str();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

Part part(const std::string& name, float r, float g, float b) {
    Part p;
    p.name = name;
    p.color[0] = r;
    p.color[1] = g;
    p.color[2] = b;
    return p;
}

std::vector<Part> house() {
    std::vector<Part> parts;
    Part walls = part("Walls", 0.96f, 0.94f, 0.90f);
    box(walls, {0, 1, 0}, {3, 2, 2.4f});
    parts.push_back(walls);
    Part r = part("Roof", 0.85f, 0.45f, 0.38f);
    roof(r, {0, 2, 0}, 3.4f, 2.8f, 1.3f);
    parts.push_back(r);
    Part door = part("Door", 0.62f, 0.44f, 0.30f);
    box(door, {0, 0.6f, 1.22f}, {0.7f, 1.2f, 0.06f});
    parts.push_back(door);
    Part windows = part("Windows", 0.70f, 0.85f, 0.95f);
    box(windows, {-0.95f, 1.2f, 1.22f}, {0.6f, 0.55f, 0.05f});
    box(windows, {0.95f, 1.2f, 1.22f}, {0.6f, 0.55f, 0.05f});
    parts.push_back(windows);
    Part chimney = part("Chimney", 0.80f, 0.78f, 0.76f);
    box(chimney, {0.9f, 2.9f, -0.5f}, {0.4f, 1.0f, 0.4f});
    parts.push_back(chimney);
    return parts;
}

std::vector<Part> cow() {
    std::vector<Part> parts;
    Part body = part("Body", 0.97f, 0.97f, 0.95f);
    box(body, {0, 0.9f, 0}, {0.8f, 0.7f, 1.5f});
    parts.push_back(body);
    Part head = part("Head", 0.97f, 0.95f, 0.93f);
    box(head, {0, 1.25f, 0.95f}, {0.5f, 0.5f, 0.5f});
    parts.push_back(head);
    Part legs = part("Legs", 0.90f, 0.88f, 0.86f);
    for (float x : {-0.28f, 0.28f})
        for (float z : {-0.55f, 0.55f}) box(legs, {x, 0.28f, z}, {0.18f, 0.56f, 0.18f});
    parts.push_back(legs);
    Part snout = part("Snout", 0.98f, 0.80f, 0.80f);
    box(snout, {0, 1.15f, 1.25f}, {0.36f, 0.22f, 0.12f});
    parts.push_back(snout);
    return parts;
}

std::vector<Part> ball() {
    Part p = part("Ball", 0.98f, 0.98f, 0.98f);
    sphere(p, {0, 0, 0}, 0.5f, 24, 16);
    return {p};
}

std::vector<Part> ground() {
    Part p = part("Ground", 0.62f, 0.82f, 0.48f);
    box(p, {0, -0.1f, 0}, {24, 0.2f, 16});
    return {p};
}

}  // namespace

std::vector<Location> writeModelsContent(const fs::path& out, std::vector<std::string>& errors) {
    struct Spec {
        const char* file;
        const char* address;
        std::vector<Part> (*build)();
    };
    const Spec specs[] = {
        {"Models/Model_House.glb", "Model_House", house},
        {"Models/Model_Cow.glb", "Model_Cow", cow},
        {"Models/Model_Ball.glb", "Model_Ball", ball},
        {"Models/Model_Ground.glb", "Model_Ground", ground},
    };
    std::vector<Location> locs;
    for (const Spec& s : specs) {
        std::string error;
        // The root node is the model's own name ("House" in "Models/Model_House.glb").
        std::string stem = fs::path(s.file).stem().string().substr(6);
        if (!writeModel(out / s.file, stem, s.build(), error)) {
            errors.push_back(error);
            continue;
        }
        locs.push_back({s.file, s.address, "model", {"GameAssets"}});
    }
    return locs;
}

}  // namespace content_gen
