// glTF binary models: handedness, poses, submeshes, materials, shapes, instantiation and bad input.
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Model.hpp"
#include "engine/render/SkinnedMeshRenderer.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
using nlohmann::json;

namespace {

void put(std::vector<uint8_t>& b, const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
}

std::vector<uint8_t> glb(const json& j, std::vector<uint8_t> bin) {
    std::string text = j.dump();
    while (text.size() % 4) text.push_back(' ');
    while (bin.size() % 4) bin.push_back(0);
    uint32_t total = 12 + 8 + static_cast<uint32_t>(text.size()) + 8 + static_cast<uint32_t>(bin.size());
    std::vector<uint8_t> out;
    uint32_t head[3] = {0x46546C67u, 2u, total};
    put(out, head, 12);
    uint32_t jc[2] = {static_cast<uint32_t>(text.size()), 0x4E4F534Au};
    put(out, jc, 8);
    put(out, text.data(), text.size());
    uint32_t bc[2] = {static_cast<uint32_t>(bin.size()), 0x004E4942u};
    put(out, bc, 8);
    put(out, bin.data(), bin.size());
    return out;
}

// One triangle facing +z in the file (counter-clockwise seen from +z), drawn twice as two primitives with
// two materials, with one morph target; a root node posed, its unnamed child holding the mesh.
struct Fixture {
    json j;
    std::vector<uint8_t> bin;
    Fixture() {
        float pos[9] = {1, 0, 0, 0, 1, 0, 0, 0, 0};
        float nrm[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
        float delta[9] = {0, 0, 0, 0, 0.5f, 0, 0, 0, 0};
        uint16_t idx[3] = {2, 0, 1};
        put(bin, pos, 36);
        put(bin, nrm, 36);
        put(bin, delta, 36);
        put(bin, idx, 6);
        bin.resize(116, 0);
        // A turn of the root about y over one second.
        float times[2] = {0, 1};
        float turn[8] = {0, 0, 0, 1, 0, 0.70710678f, 0, 0.70710678f};
        put(bin, times, 8);
        put(bin, turn, 32);
        j = json::parse(R"({
          "asset": {"version": "2.0"},
          "scene": 0, "scenes": [{"nodes": [0]}],
          "nodes": [{"name": "Root", "translation": [1, 2, 3], "rotation": [0, 0.70710678, 0, 0.70710678],
                     "children": [1]},
                    {"mesh": 0}],
          "meshes": [{"name": "Tri", "extras": {"targetNames": ["Open"]}, "primitives": [
              {"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 3, "material": 0,
               "targets": [{"POSITION": 2}]},
              {"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 3, "material": 1,
               "targets": [{"POSITION": 2}]}]}],
          "materials": [{"name": "Glass", "alphaMode": "BLEND", "extensions": {"KHR_materials_unlit": {}},
                         "pbrMetallicRoughness": {"baseColorFactor": [1, 0.5, 0.25, 0.5]}},
                        {"name": "Leaf", "alphaMode": "MASK", "alphaCutoff": 0.3, "doubleSided": true}],
          "extensionsUsed": ["KHR_materials_unlit"],
          "animations": [{"name": "Turn", "samplers": [{"input": 4, "output": 5}],
                          "channels": [{"sampler": 0, "target": {"node": 0, "path": "rotation"}}]}],
          "buffers": [{"byteLength": 156}],
          "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 108},
                          {"buffer": 0, "byteOffset": 108, "byteLength": 6},
                          {"buffer": 0, "byteOffset": 116, "byteLength": 40}],
          "accessors": [{"bufferView": 0, "byteOffset": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                        {"bufferView": 0, "byteOffset": 36, "componentType": 5126, "count": 3, "type": "VEC3"},
                        {"bufferView": 0, "byteOffset": 72, "componentType": 5126, "count": 3, "type": "VEC3"},
                        {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"},
                        {"bufferView": 2, "componentType": 5126, "count": 2, "type": "SCALAR"},
                        {"bufferView": 2, "byteOffset": 8, "componentType": 5126, "count": 2, "type": "VEC4"}]
        })");
    }
    std::vector<uint8_t> bytes() const { return glb(j, bin); }
};

class ModelLoadTest : public EngineTest {};

}  // namespace

TEST_F(ModelLoadTest, ReadsIntoTheLeftHandedFrameWithPosesSubmeshesMaterialsAndShapes) {
    Fixture f;
    std::string error;
    auto model = Model::fromGlb(f.bytes(), "Models/Tri.glb", error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->nodes.size(), 2u);
    EXPECT_EQ(model->nodes[0].name, "Root");
    EXPECT_EQ(model->nodes[1].name, "Node1");
    EXPECT_EQ(model->nodes[1].parent, 0);
    EXPECT_EQ(model->nodes[0].position, Vec3(-1, 2, 3));
    // A turn about y keeps its axis and turns the other way in the mirrored frame.
    Quat r = model->nodes[0].rotation;
    EXPECT_NEAR(r.y, -0.70710678f, 1e-5f);
    EXPECT_NEAR(r.w, 0.70710678f, 1e-5f);

    ASSERT_EQ(model->meshes.size(), 1u);
    const Mesh& m = *model->meshes[0].mesh;
    EXPECT_EQ(m.vertices[0], Vec3(-1, 0, 0));  // file x +1 reads as x -1
    EXPECT_EQ(m.normals[0], Vec3(0, 0, 1));
    ASSERT_EQ(m.subMeshCount(), 2);
    // Each winding reversed: the face towards +z stays a front face (clockwise seen from +z here).
    const auto& t = m.submesh(1);
    ASSERT_EQ(t.size(), 3u);
    Vec3 a = m.vertices[t[0]], b = m.vertices[t[1]], c = m.vertices[t[2]];
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), Vec3(0, 0, 1)), 0.f);
    ASSERT_EQ(m.blendShapes.size(), 1u);
    EXPECT_EQ(m.blendShapes[0].name, "Open");
    EXPECT_EQ(m.blendShapes[0].deltaVertices.size(), 6u);

    ASSERT_EQ(model->meshes[0].materials.size(), 2u);
    const Material* glass = model->meshes[0].materials[0].get();
    const Material* leaf = model->meshes[0].materials[1].get();
    EXPECT_EQ(glass->shader()->name(), "Mesh/Unlit");
    EXPECT_EQ(glass->getFloat("_Transparent"), 1.f);
    EXPECT_EQ(glass->getColor("_Color").g, 0.5f);
    EXPECT_EQ(leaf->shader()->name(), "Mesh/Lit");
    EXPECT_NEAR(leaf->getFloat("_Cutoff"), 0.3f, 1e-6f);
    EXPECT_EQ(leaf->getFloat("_DoubleSided"), 1.f);
    // The clip: a rotation track of the root, slerped and turned into this frame.
    auto clip = model->findClip("Turn");
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->tracks.size(), 1u);
    EXPECT_EQ(clip->tracks[0].path, "Root");
    EXPECT_EQ(clip->tracks[0].property, "localRotation");
    EXPECT_FLOAT_EQ(clip->length, 1.f);
    float q[4];
    clip->tracks[0].evaluate(0.5f, q);
    EXPECT_NEAR(q[1], -0.38268343f, 1e-5f);
    EXPECT_NEAR(q[3], 0.92387953f, 1e-5f);
    EXPECT_TRUE(model->findMesh("Tri"));
    EXPECT_TRUE(model->findMaterial("Leaf"));
    EXPECT_FALSE(model->findMaterial("Bark"));
}

TEST_F(ModelLoadTest, InstantiateBuildsTheNodeTreeWithARendererPerMeshNode) {
    Fixture f;
    std::string error;
    auto model = Model::fromGlb(f.bytes(), "Tri", error);
    ASSERT_TRUE(model);
    Object* root = model->instantiate();
    EXPECT_EQ(root->name(), "Tri(Clone)");
    Object* child = World::get().findObject("Node1");
    ASSERT_TRUE(child);
    auto* mr = child->getComponent<MeshRenderer>();
    ASSERT_TRUE(mr);
    EXPECT_EQ(mr->mesh, model->meshes[0].mesh);
    EXPECT_EQ(mr->submeshMaterial(1), model->meshes[0].materials[1].get());
    EXPECT_NEAR(child->transform().position().x, -1.f, 1e-5f);

    // The mesh has a shape: the node's renderer takes weights by name, clamped, applied to its own copy.
    auto* shaped = dynamic_cast<SkinnedMeshRenderer*>(mr);
    ASSERT_TRUE(shaped);
    struct Case {
        float weight, expectedY;
    };
    for (Case c : {Case{0, 1}, Case{50, 1.25f}, Case{100, 1.5f}, Case{250, 1.5f}}) {
        EXPECT_TRUE(shaped->setBlendShapeWeight("Open", c.weight));
        frames(1);
        EXPECT_NEAR(shaped->mesh->vertices[1].y, c.expectedY, 1e-5f) << c.weight;
    }
    EXPECT_EQ(shaped->getBlendShapeWeight(0), 100.f);
    EXPECT_EQ(shaped->sharedMesh->vertices[1].y, 1.f);
    EXPECT_FALSE(shaped->setBlendShapeWeight("Closed", 10));
}

TEST_F(ModelLoadTest, BadInputIsRefusedWholeOrSkippedWithALineNamingTheFileAndPath) {
    struct Case {
        const char* what;
        std::function<void(Fixture&)> change;
        std::function<void(std::vector<uint8_t>&)> bytes;
        bool refused;
        const char* message;  // in the error (refused) or a log line (skipped)
    };
    const Case cases[] = {
        {"broken magic", nullptr, [](std::vector<uint8_t>& b) { b[0] = 'x'; }, true, ""},
        {"truncated binary chunk", nullptr, [](std::vector<uint8_t>& b) { b.resize(b.size() - 40); }, true,
         ""},
        {"unknown required extension",
         [](Fixture& f) {
             f.j["extensionsRequired"] = {"EXT_unknown_thing"};
             f.j["extensionsUsed"].push_back("EXT_unknown_thing");
         },
         nullptr, true, "EXT_unknown_thing"},
        {"a data: buffer",
         [](Fixture& f) {
             f.j["buffers"].push_back(
                 {{"byteLength", 4}, {"uri", "data:application/octet-stream;base64,AAAAAA=="}});
         },
         nullptr, true, "buffers[1]"},
        {"node cycle", [](Fixture& f) { f.j["nodes"][1]["children"] = {0}; }, nullptr, true, "nodes[0]"},
        {"accessor past its view", [](Fixture& f) { f.j["accessors"][0]["count"] = 40; }, nullptr, false,
         "Models/Bad.glb: accessors[0]: ends past bufferView 0"},
        {"index past the vertices", [](Fixture& f) { f.bin[108] = 9; }, nullptr, false,
         "index past the vertex count"},
        {"lines, not triangles", [](Fixture& f) { f.j["meshes"][0]["primitives"][0]["mode"] = 1; }, nullptr,
         false, "is not triangles"},
        {"key times that do not increase",
         [](Fixture& f) {
             f.bin[120] = 0;
             f.bin[121] = 0;
             f.bin[122] = 0;
             f.bin[123] = 0;
         },
         nullptr, false, "key times do not increase"},
        {"sparse accessor",
         [](Fixture& f) {
             f.j["accessors"][0]["sparse"] = {{"count", 1},
                                              {"indices", {{"bufferView", 1}, {"componentType", 5123}}},
                                              {"values", {{"bufferView", 0}}}};
         },
         nullptr, false, "sparse accessors are not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        if (c.change) c.change(f);
        std::vector<uint8_t> bytes = f.bytes();
        if (c.bytes) c.bytes(bytes);
        log::Capture cap;
        std::string error;
        auto model = Model::fromGlb(bytes, "Models/Bad.glb", error);
        if (c.refused) {
            EXPECT_FALSE(model);
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        } else {
            ASSERT_TRUE(model) << error;
            EXPECT_TRUE(cap.contains(c.message));
            // The other primitive still loads.
            ASSERT_EQ(model->meshes.size(), 1u);
        }
    }
}

TEST_F(ModelLoadTest, EveryTruncationAndByteFlipIsReadOrRefusedWithoutACrash) {
    std::vector<uint8_t> bytes = Fixture().bytes();
    log::Capture quiet;
    for (size_t n = 0; n < bytes.size(); n += 3) {
        std::string error;
        auto m = Model::fromGlb(std::span<const uint8_t>(bytes.data(), n), "cut.glb", error);
        EXPECT_TRUE(m || !error.empty());
    }
    for (size_t i = 0; i < bytes.size(); i += 2) {
        std::vector<uint8_t> b = bytes;
        b[i] ^= 0x5a;
        std::string error;
        if (auto m = Model::fromGlb(b, "flip.glb", error)) destroyImmediate(m->instantiate());
    }
}
