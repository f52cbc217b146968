// glTF binary models: handedness, poses, submeshes, materials, shapes, instantiation and bad input.
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/image/Png.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Model.hpp"
#include "engine/render/SkinnedMeshRenderer.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Instantiate.hpp"
#include "support/EngineTest.hpp"
#include "support/GlbWriter.hpp"

using namespace engine;
using nlohmann::json;

namespace {

using Fixture = glbtest::TriangleModel;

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

namespace {
// A textured material on the second primitive, its image in the binary chunk.
void textureLeaf(Fixture& f, const std::vector<uint8_t>& image, const char* mime) {
    int view = f.addView(image);
    f.j["images"] = {{{"bufferView", view}, {"mimeType", mime}}};
    f.j["textures"] = {{{"source", 0}}};
    f.j["materials"][1]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
}
std::vector<uint8_t> pngOf(int w, int h) {
    return encodePng(Picture(w, h, PixelFormat::RGBA8, {255, 0, 0, 255}));
}
void setFloat(Fixture& f, size_t at, float v) { std::memcpy(&f.bin[at], &v, 4); }
}  // namespace

TEST_F(ModelLoadTest, BadInputIsRefusedWholeOrSkippedWithALineNamingTheFileAndPath) {
    struct Case {
        const char* what;
        std::function<void(Fixture&)> change;
        std::function<void(std::vector<uint8_t>&)> bytes;
        bool refused;
        const char* message;  // in the error (refused) or in each log line (skipped)
        int lines = 1;        // skipped: one line per item left out (both primitives share the accessors)
    };
    auto deepChain = [](Fixture& f) {
        // 258 nodes, each the only child of the one before.
        f.j["nodes"][1]["children"] = {2};
        for (int i = 2; i < 260; ++i) {
            json n = {{"name", "Link" + std::to_string(i)}};
            if (i + 1 < 260) n["children"] = {i + 1};
            f.j["nodes"].push_back(n);
        }
    };
    const Case cases[] = {
        // Refused whole.
        {"broken magic", nullptr, [](std::vector<uint8_t>& b) { b[0] = 'x'; }, true, ""},
        {"version 3", nullptr, [](std::vector<uint8_t>& b) { b[4] = 3; }, true, ""},
        {"JSON chunk longer than the file", nullptr, [](std::vector<uint8_t>& b) { b[14] = 0x7f; }, true, ""},
        {"JSON that does not parse", nullptr, [](std::vector<uint8_t>& b) { b[20] = '!'; }, true, ""},
        {"truncated binary chunk", nullptr, [](std::vector<uint8_t>& b) { b.resize(b.size() - 40); }, true,
         ""},
        {"binary chunk shorter than its buffer", [](Fixture& f) { f.j["buffers"][0]["byteLength"] = 4000; },
         nullptr, true, ""},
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
        {"an external image",
         [](Fixture& f) {
             f.j["images"] = {{{"uri", "../../secret.png"}}};
         },
         nullptr, true, "images[0]"},
        {"node cycle", [](Fixture& f) { f.j["nodes"][1]["children"] = {0}; }, nullptr, true, "nodes[0]"},
        {"node reached twice",
         [](Fixture& f) {
             f.j["scenes"][0]["nodes"] = {0, 1};
         },
         nullptr, true, "nodes[1] is reached twice"},
        {"deeper than 256", deepChain, nullptr, true, "deeper than 256"},
        // An item skipped, the rest read.
        {"accessor past its view", [](Fixture& f) { f.j["accessors"][0]["count"] = 40; }, nullptr, false,
         "Models/Bad.glb: accessors[0]: ends past bufferView 0", 2},
        {"stride shorter than an element", [](Fixture& f) { f.j["bufferViews"][0]["byteStride"] = 4; },
         nullptr, false, "Models/Bad.glb: bufferViews[0]: stride 4 is shorter than an element", 2},
        {"indices as floats", [](Fixture& f) { f.j["accessors"][3]["componentType"] = 5126; }, nullptr, false,
         "Models/Bad.glb: accessors[3]", 2},
        {"index past the vertices", [](Fixture& f) { f.bin[108] = 9; }, nullptr, false,
         "Models/Bad.glb: meshes[0].primitives[", 2},
        {"non-finite positions", [](Fixture& f) { setFloat(f, 4, std::nanf("")); }, nullptr, false,
         "attributes.POSITION: positions are not finite", 2},
        {"over 4 million vertices", [](Fixture& f) { f.j["accessors"][0]["count"] = 4'000'001; }, nullptr,
         false, "accessors[0]: more than 4 million elements", 2},
        {"lines, not triangles", [](Fixture& f) { f.j["meshes"][0]["primitives"][0]["mode"] = 1; }, nullptr,
         false, "Models/Bad.glb: meshes[0].primitives[0]: mode 1 is not triangles"},
        {"sparse accessor",
         [](Fixture& f) {
             f.j["accessors"][0]["sparse"] = {{"count", 1},
                                              {"indices", {{"bufferView", 1}, {"componentType", 5123}}},
                                              {"values", {{"bufferView", 0}}}};
         },
         nullptr, false, "accessors[0]: sparse accessors are not read", 2},
        {"an image that is not a PNG",
         [](Fixture& f) { textureLeaf(f, std::vector<uint8_t>(64, 0xff), "image/jpeg"); }, nullptr, false,
         "Models/Bad.glb: images[0]: not a PNG"},
        {"PNG bytes that are not a PNG",
         [](Fixture& f) { textureLeaf(f, std::vector<uint8_t>(64, 0), "image/png"); }, nullptr, false,
         "Models/Bad.glb: images[0]: not a PNG"},
        {"an image over 4096 wide", [](Fixture& f) { textureLeaf(f, pngOf(4097, 1), "image/png"); }, nullptr,
         false, "Models/Bad.glb: images[0]: larger than 4096 x 4096"},
        {"a header claiming 60000 x 60000",
         [](Fixture& f) {
             auto png = pngOf(1, 1);
             png[17] = png[21] = 0;
             png[18] = png[22] = 0xea;
             png[19] = png[23] = 0x60;
             textureLeaf(f, png, "image/png");
         },
         nullptr, false, "Models/Bad.glb: images[0]: larger than 4096 x 4096"},
        {"morph targets on one primitive only",
         [](Fixture& f) { f.j["meshes"][0]["primitives"][1].erase("targets"); }, nullptr, false,
         "Models/Bad.glb: meshes[0].primitives[1].targets: a different number"},
        {"a morph target of the wrong count", [](Fixture& f) { f.j["accessors"][2]["count"] = 2; }, nullptr,
         false, "Models/Bad.glb: meshes[0].primitives[0].targets[0]: wrong count"},
        {"default weights of the wrong count",
         [](Fixture& f) {
             f.j["meshes"][0]["weights"] = {0.5, 0.5};
         },
         nullptr, false, "Models/Bad.glb: meshes[0].weights: not one weight per morph target"},
        {"animation output of the wrong count", [](Fixture& f) { f.j["accessors"][5]["count"] = 1; }, nullptr,
         false, "Models/Bad.glb: animations[0].channels[0]: output count does not match"},
        {"key times that do not increase", [](Fixture& f) { setFloat(f, 120, 0); }, nullptr, false,
         "Models/Bad.glb: animations[0].channels[0]: key times do not increase"},
        {"non-finite key values", [](Fixture& f) { setFloat(f, 128, std::nanf("")); }, nullptr, false,
         "Models/Bad.glb: animations[0].channels[0].output: values are not finite"},
        {"a missing target node",
         [](Fixture& f) { f.j["animations"][0]["channels"][0]["target"]["node"] = 7; }, nullptr, false,
         "Models/Bad.glb: animations[0].channels[0]: no target node"},
        {"weights for a node without shapes",
         [](Fixture& f) { f.j["animations"][0]["channels"][0]["target"]["path"] = "weights"; }, nullptr,
         false, "Models/Bad.glb: animations[0].channels[0]: morph weights for a node without blend shapes"},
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
            EXPECT_FALSE(error.empty());
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        } else {
            ASSERT_TRUE(model) << error;
            // One line per item left out, each naming the file and the item's JSON path.
            int named = 0;
            for (const auto& line : cap.lines()) named += line.text.find(c.message) != std::string::npos;
            EXPECT_EQ(named, c.lines);
            EXPECT_EQ(cap.count(LogLevel::Warning) + cap.count(LogLevel::Error), c.lines);
            // The rest still loads.
            ASSERT_EQ(model->meshes.size(), 1u);
            EXPECT_EQ(model->nodes.size(), 2u);
            EXPECT_EQ(model->materials.size(), 2u);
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

TEST_F(ModelLoadTest, ClipChannelsKeepTheirInterpolationWithCubicTangentsScaledByTheKeyInterval) {
    Fixture f;
    // Over two seconds, so tangents (per second in the file) differ from tangents per key interval.
    f.addClip("Slide", 0, "translation", {0, 2}, {0, 0, 0, 0, 0, 0, 3, 0, 0, /**/ 0, 0, 0, 2, 0, 0, 0, 0, 0},
              "VEC3", "CUBICSPLINE");
    const float s = 0.70710678f;
    f.addClip("Swing", 0, "rotation", {0, 2},
              {0, 0, 0, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, /**/ 0, 0, 0, 0, 0, s, 0, s, 0, 0, 0, 0}, "VEC4",
              "CUBICSPLINE");
    f.addClip("Jump", 0, "scale", {0, 1}, {1, 1, 1, 2, 2, 2}, "VEC3", "STEP");
    f.addClip("Press", 1, "weights", {0, 1}, {0, 0.5f}, "SCALAR", "LINEAR");
    f.addClip("Bulge", 1, "weights", {0, 2}, {0, 0, 0.5f, /**/ 0, 1, 0}, "SCALAR", "CUBICSPLINE");
    log::Capture cap;
    std::string error;
    auto model = Model::fromGlb(f.bytes(), "Models/Tri.glb", error);
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(cap.count(LogLevel::Warning), 0);
    struct Case {
        const char* clip;
        const char* property;
        KeyInterpolation interpolation;
        float time;
        std::vector<float> expected;
    };
    // Hermite with tangents times the interval: 0.125 * 2 * 3 + 0.5 * 2 = 1.75 (1.375 unscaled); x mirrored.
    const float h = 0.125f * 2;
    Quat swing = glm::normalize(Quat(0.5f + 0.5f * s, 0, h * 0.5f + 0.5f * s, 0));
    const Case cases[] = {
        {"Slide", "localPosition", KeyInterpolation::Cubic, 1, {-1.75f, 0, 0}},
        {"Swing", "localRotation", KeyInterpolation::Cubic, 1, {0, -swing.y, 0, swing.w}},
        {"Jump", "localScale", KeyInterpolation::Constant, 0.99f, {1, 1, 1}},
        {"Press", "SkinnedMeshRenderer.blendShape.Open", KeyInterpolation::Linear, 0.5f, {25}},
        // Weights x 100: 0.5 * 0 + 0.25 * 0.5 * 100 + 0.5 * 100 = 62.5.
        {"Bulge", "SkinnedMeshRenderer.blendShape.Open", KeyInterpolation::Cubic, 1, {62.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        auto clip = model->findClip(c.clip);
        ASSERT_TRUE(clip);
        ASSERT_EQ(clip->tracks.size(), 1u);
        const AnimationTrack& tr = clip->tracks[0];
        EXPECT_EQ(tr.property, c.property);
        EXPECT_EQ(tr.path, std::string(c.property).starts_with("Skinned") ? "Root/Node1" : "Root");
        EXPECT_EQ(tr.interpolation, c.interpolation);
        float v[4] = {0, 0, 0, 0};
        tr.evaluate(c.time, v);
        for (size_t d = 0; d < c.expected.size(); ++d) EXPECT_NEAR(v[d], c.expected[d], 1e-4f) << d;
    }
}

TEST_F(ModelLoadTest, AnAnimatorOnTheInstanceDrivesShapeWeightsAndRootMotion) {
    Fixture f;
    f.addClip("Walk", 0, "translation", {0, 1}, {0, 0, 0, -2, 0, 0}, "VEC3", "LINEAR");
    f.j["animations"].back()["channels"].push_back(
        {{"sampler", 1}, {"target", {{"node", 1}, {"path", "weights"}}}});
    int in = f.addFloats({0, 1}, "SCALAR"), out = f.addFloats({0, 1}, "SCALAR");
    f.j["animations"].back()["samplers"].push_back({{"input", in}, {"output", out}});
    std::string error;
    auto model = Model::fromGlb(f.bytes(), "Tri", error);
    ASSERT_TRUE(model) << error;
    auto clip = model->findClip("Walk");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->rootMotionPath, "Root");

    for (bool rootMotion : {false, true}) {
        SCOPED_TRACE(rootMotion);
        Object* root = model->instantiate();
        auto c = AnimatorController::fromJson(json::parse(R"({"states": [{"name": "Walk"}]})"), "walk");
        ASSERT_TRUE(c);
        c->layers[0].states[0].clip = clip;
        auto* anim = root->addComponent<Animator>();
        anim->applyRootMotion = rootMotion;
        anim->setController(c);
        Transform* node = root->transform().find("Root");
        auto* shaped = node->find("Node1")->object().getComponent<SkinnedMeshRenderer>();
        ASSERT_TRUE(shaped);
        seconds(0.5);
        EXPECT_NEAR(shaped->getBlendShapeWeight(0), 50.f, 2.f);
        frames(1);
        EXPECT_NEAR(shaped->mesh->vertices[1].y, 1 + 0.5f * shaped->getBlendShapeWeight(0) / 100.f, 1e-5f);
        if (rootMotion) {
            // The instance moves by the top node's travel (file x -2 is +2 here); the node keeps its pose.
            EXPECT_NEAR(root->transform().position().x, 1.f, 0.1f);
            EXPECT_EQ(node->localPosition(), Vec3(-1, 2, 3));
        } else {
            EXPECT_EQ(root->transform().position(), Vec3(0, 0, 0));
            EXPECT_NEAR(node->localPosition().x, 1.f, 0.1f);
        }
        destroyImmediate(root);
    }
}

TEST_F(ModelLoadTest, MeshHoldersKeepTheSharedMeshAndHandTheRendererTheirOwnCopy) {
    Fixture f;
    std::string error;
    auto model = Model::fromGlb(f.bytes(), "Tri", error);
    ASSERT_TRUE(model) << error;
    Object* root = model->instantiate();
    Object* node = &root->transform().find("Root/Node1")->object();
    auto* holder = node->getComponent<MeshFilter>();
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->sharedMesh().asset, model->meshes[0].mesh);
    EXPECT_EQ(holder->sharedMesh().reference, "Tri#mesh/Tri");
    auto* shaped = node->getComponent<SkinnedMeshRenderer>();
    // Editing the object's own copy leaves the model's mesh alone; the renderer shapes the copy.
    Mesh* own = holder->mesh();
    own->vertices[0].x = 5;
    EXPECT_EQ(model->meshes[0].mesh->vertices[0].x, -1.f);
    EXPECT_EQ(shaped->sharedMesh.get(), own);
    shaped->setBlendShapeWeight(0, 100);
    EXPECT_EQ(shaped->mesh->vertices[0].x, 5.f);
    EXPECT_EQ(holder->mesh(), own) << "made once";

    // A copy of the instance draws the same mesh and materials.
    Ref<Object> copy = instantiate(*root);
    ASSERT_TRUE(copy);
    Object* copied = &copy->transform().find("Root/Node1")->object();
    auto* copiedRenderer = copied->getComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(copiedRenderer);
    EXPECT_TRUE(copiedRenderer->sharedMesh);
    ASSERT_EQ(copiedRenderer->materials.size(), 2u);
    EXPECT_EQ(copiedRenderer->materials[1], model->meshes[0].materials[1]);
    EXPECT_EQ(copiedRenderer->drawMaterial(), model->meshes[0].materials[0].get());
}

TEST_F(ModelLoadTest, BaseColourTexturesTakeTheirSamplers) {
    struct Case {
        json sampler;  // null: none
        TextureWrapMode wrap;
        FilterMode filter;
    };
    const Case cases[] = {
        {nullptr, TextureWrapMode::Repeat, FilterMode::Bilinear},
        {{{"wrapS", 33071}, {"magFilter", 9728}}, TextureWrapMode::Clamp, FilterMode::Point},
        {{{"wrapS", 10497}, {"magFilter", 9729}}, TextureWrapMode::Repeat, FilterMode::Bilinear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sampler.dump());
        Fixture f;
        textureLeaf(f, pngOf(2, 2), "image/png");
        if (!c.sampler.is_null()) {
            f.j["samplers"] = json::array({c.sampler});
            f.j["textures"][0]["sampler"] = 0;
        }
        std::string error;
        auto model = Model::fromGlb(f.bytes(), "Tri", error);
        ASSERT_TRUE(model) << error;
        const Texture* t = model->findMaterial("Leaf")->getTexture("_MainTex");
        ASSERT_TRUE(t);
        EXPECT_EQ(t->width(), 2);
        EXPECT_EQ(t->wrapMode(), c.wrap);
        EXPECT_EQ(t->filterMode(), c.filter);
    }
}
