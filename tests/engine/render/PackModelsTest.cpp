// The content pack's models through the engine's loader: every one loads without a warning, with
// normals, tangents and uv0 in [0, 1] whose triangles never share texels; the farmer's clips move his
// parts (the walk carries him forward); the pop-it's bubbles carry the "pressed" shape.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/anim/Animator.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Model.hpp"
#include "engine/render/SkinnedMeshRenderer.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Reads the model list from the pack's catalog.json, runs the files through Model::fromGlb, then
// checks the mesh data directly and live instances over some frames. packModels() maps addresses
// to files, readBytes() supplies the bytes, and loadPackModel() joins the two for tests that need
// a single model. The animation and bubble tests note a starting pose, position or height where
// they need one, let the engine run with frames() or seconds(), then look at the result. File
// paths are taken relative to kPack.
const fs::path kPack = ENGINE_TEST_CONTENT_DIR;

std::vector<uint8_t> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Catalogue address -> file, for every model.
std::map<std::string, std::string> packModels() {
    std::ifstream in(kPack / "catalog.json");
    // With exceptions turned off, a missing or malformed catalogue parses to a value that is not
    // an object, and the map stays empty. The size check in the first test then fails.
    auto j = nlohmann::json::parse(in, nullptr, false);
    std::map<std::string, std::string> out;
    if (!j.is_object()) return out;
    for (const auto& l : j.value("locations", nlohmann::json::array()))
        if (l.value("type", "") == "model") out[l.value("address", "")] = l.value("id", "");
    return out;
}

// Null when the address is not in the catalogue. The loader's error text is dropped, so callers
// assert the pointer before using it.
std::shared_ptr<Model> loadPackModel(const std::string& address) {
    auto models = packModels();
    auto it = models.find(address);
    if (it == models.end()) return nullptr;
    std::string error;
    return Model::fromGlb(readBytes(kPack / it->second), it->second, error);
}

// Texels of a 256 x 256 grid whose centres lie inside two triangles of the mesh's uv layout.
int overlappingTexels(const Mesh& mesh) {
    constexpr int N = 256;
    // One counter per texel, shared by the submeshes, so triangles of two different submeshes can
    // overlap as well.
    std::vector<uint8_t> hits(N * N, 0);
    int overlaps = 0;
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const auto& idx = mesh.submesh(s);
        // An incomplete last triple is left out. The indices go into mesh.uv unchecked, so the
        // caller must first make sure there is a uv for each vertex.
        for (size_t k = 0; k + 2 < idx.size(); k += 3) {
            Vec2 a = mesh.uv[idx[k]] * float(N), b = mesh.uv[idx[k + 1]] * float(N),
                 c = mesh.uv[idx[k + 2]] * float(N);
            // Twice the signed area, negative for one of the two windings. Near-zero triangles are
            // skipped because the edge test divides by this value.
            float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (std::fabs(area) < 1e-9f) continue;
            // The bounding box is clamped to the grid: a uv of 1 scales to 256, one past the last
            // texel, and comes back to 255.
            int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x})))),
                x1 = std::min(N - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
            int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y})))),
                y1 = std::min(N - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    Vec2 p(x + 0.5f, y + 0.5f);
                    auto edge = [&](Vec2 u, Vec2 v) {
                        // Dividing by the signed area makes the inner side positive for either
                        // winding; the three results are barycentric weights that add up to 1. For
                        // the triangle (0, 0), (256, 0), (0, 256) the area is 65536, and the texel
                        // centre (0.5, 0.5) gives 128 / 65536, about 0.002, for the two edges at
                        // that corner.
                        return ((v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x)) / area;
                    };
                    // Strictly inside: a texel on a shared edge belongs to neither side.
                    if (edge(a, b) > 1e-4f && edge(b, c) > 1e-4f && edge(c, a) > 1e-4f)
                        if (++hits[size_t(y) * N + size_t(x)] == 2) ++overlaps;
                }
        }
    }
    // A texel counts when its second triangle arrives; a third one over it adds nothing.
    return overlaps;
}

}  // namespace

// EXPECT failures let the loop go on to the next model, while an ASSERT ends the whole test, so
// the models after the failing one go unchecked.
TEST(PackModels, EveryModelLoadsWithoutAWarningWithFullVertexDataAndSeparateUvs) {
    auto models = packModels();
    ASSERT_GE(models.size(), 20u) << "the pack's catalogue lists too few models";
    for (const char* expected :
         {"Model_House", "Model_Cow", "Model_Pig", "Model_Sheep", "Model_FarmGround", "Model_Fence",
          "Model_Tree", "Model_Barn", "Model_CropCarrot", "Model_Tractor", "Model_Train", "Model_Car",
          "Model_Farmer", "Model_PopIt", "Model_Egg", "Model_Apple"})
        EXPECT_TRUE(models.count(expected)) << expected;
    for (const auto& [address, file] : models) {
        SCOPED_TRACE(address);
        // The capture has to exist before the load, or the loader's messages would be missed.
        log::Capture cap;
        std::string error;
        auto m = Model::fromGlb(readBytes(kPack / file), file, error);
        ASSERT_TRUE(m) << error;
        EXPECT_EQ(cap.count(LogLevel::Warning) + cap.count(LogLevel::Error), 0)
            << (cap.lines().empty() ? std::string() : cap.lines()[0].text);
        ASSERT_FALSE(m->meshes.empty());
        // Sub-assets are found by name: one of each name per kind.
        std::set<std::string> meshNames, materialNames;
        // insert().second is false for a name already seen. The sets are new for each model, so
        // two models may share a name.
        for (const auto& mat : m->materials)
            EXPECT_TRUE(materialNames.insert(mat->name()).second) << mat->name();
        for (const ModelMesh& mm : m->meshes) {
            const Mesh& mesh = *mm.mesh;
            SCOPED_TRACE(mesh.name);
            EXPECT_TRUE(meshNames.insert(mesh.name).second);
            const size_t n = mesh.vertices.size();
            ASSERT_GT(n, 0u);
            EXPECT_EQ(mesh.normals.size(), n);
            EXPECT_EQ(mesh.tangents.size(), n);
            // overlappingTexels() looks up uv by vertex index, so a wrong length has to stop the
            // test here.
            ASSERT_EQ(mesh.uv.size(), n);
            for (const Vec4& t : mesh.tangents) EXPECT_NEAR(glm::length(Vec3(t)), 1.f, 1e-3f);
            for (const Vec2& uv : mesh.uv) {
                EXPECT_TRUE(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1) << uv.x << ", " << uv.y;
            }
            for (const auto& mat : mm.materials) EXPECT_TRUE(mat);
            EXPECT_EQ(overlappingTexels(mesh), 0);
        }
    }
}

class FarmerClips : public EngineTest {};

TEST_F(FarmerClips, EachClipMovesTheFarmersPartsAndTheWalkCarriesHimForward) {
    auto farmer = loadPackModel("Model_Farmer");
    ASSERT_TRUE(farmer);
    for (const char* name : {"Idle", "Walk", "Dance_1", "Dance_2", "Dance_3"}) {
        SCOPED_TRACE(name);
        auto clip = farmer->findClip(name);
        ASSERT_TRUE(clip);
        // The pose is sampled after 0.4 s, which is still inside a clip of this length.
        EXPECT_GT(clip->length, 0.5f);
        Object* root = farmer->instantiate();
        auto poses = [&] {
            std::vector<std::pair<Vec3, Quat>> out;
            // Lists parents before their children, so one index means the same part in both lists
            // while the hierarchy stays unchanged.
            std::function<void(Transform&)> walk = [&](Transform& t) {
                out.emplace_back(t.localPosition(), t.localRotation());
                for (Transform* c : t.children()) walk(*c);
            };
            walk(root->transform());
            return out;
        };
        auto before = poses();
        auto controller = std::make_shared<AnimatorController>();
        controller->layers.resize(1);
        // One layer with one state and no transitions, so nothing but the clip under test can
        // play.
        controller->layers[0].states.push_back({name, stateNameHash(name), clip, 1, {}});
        log::Capture cap;
        auto* anim = root->addComponent<Animator>();
        anim->setController(controller);
        seconds(0.4);
        EXPECT_EQ(cap.count(LogLevel::Warning), 0) << (cap.lines().empty() ? "" : cap.lines()[0].text);
        auto after = poses();
        ASSERT_EQ(before.size(), after.size());
        int moved = 0;
        // A part counts once, whether it shifted or turned. The absolute dot product treats q and
        // -q as the same rotation; it is the cosine of half the angle, so 0.9999 stands for a turn
        // of about 1.6 degrees.
        for (size_t i = 0; i < before.size(); ++i)
            moved += glm::length(before[i].first - after[i].first) > 1e-3f ||
                     std::fabs(glm::dot(before[i].second, after[i].second)) < 0.9999f;
        EXPECT_GE(moved, 2);
        if (std::string(name) == "Walk") {
            Transform* body = root->transform().find("Farmer");
            ASSERT_TRUE(body);
            EXPECT_GT(body->localPosition().z, 0.3f);  // forward, +z, about 1.2 a second
        }
        destroyImmediate(root);
    }
}

TEST_F(FarmerClips, TheGeneratedControllersReachEveryPartFromTheInstanceRoot) {
    auto farmer = loadPackModel("Model_Farmer");
    ASSERT_TRUE(farmer);
    for (const char* file :
         {"Animations/FarmerWalk.controller.json", "Animations/FarmerDance.controller.json"}) {
        SCOPED_TRACE(file);
        auto controller = AnimatorController::loadFile((kPack / file).string());
        ASSERT_TRUE(controller);
        Object* root = farmer->instantiate();
        Transform* leg = root->transform().find("Farmer/Hips/Leg_L");
        ASSERT_TRUE(leg);
        log::Capture cap;
        auto* anim = root->addComponent<Animator>();
        anim->setController(controller);
        Quat start = leg->localRotation();
        seconds(2.3);  // the dance has moved on to its second clip
        EXPECT_EQ(cap.count(LogLevel::Warning), 0) << (cap.lines().empty() ? "" : cap.lines()[0].text);
        // The dance has no pose check: it passes when 2.3 s go by without a warning.
        if (std::string(file).find("Walk") != std::string::npos) {
            EXPECT_LT(std::fabs(glm::dot(start, leg->localRotation())), 0.9999f);
            // In place: the scene moves the walking farmer along its own path.
            EXPECT_NEAR(root->transform().find("Farmer")->localPosition().z, 0.f, 1e-4f);
        }
        destroyImmediate(root);
    }
}

// The farm games' controller: "Speed" walks in place, a dance trigger dances once and moves the
// animator's own object (root motion), then the farmer idles again.
TEST_F(FarmerClips, TheGameControllerWalksOnSpeedAndDancesOnATrigger) {
    auto farmer = loadPackModel("Model_Farmer");
    ASSERT_TRUE(farmer);
    auto controller = AnimatorController::loadFile((kPack / "Animations/Farmer.controller.json").string());
    ASSERT_TRUE(controller);
    Object* root = farmer->instantiate();
    auto* anim = root->addComponent<Animator>();
    anim->setController(controller);
    // Root motion puts the dance's travel on the object that holds the animator, so the height is
    // read from root below and not from its Farmer child.
    anim->applyRootMotion = true;
    frames(2);
    EXPECT_TRUE(anim->isPlaying("Idle"));
    anim->setFloat("Speed", 1);
    seconds(0.5);
    EXPECT_TRUE(anim->isPlaying("Walk"));
    EXPECT_NEAR(root->transform().localPosition().z, 0.f, 1e-4f);  // the game moves the farmer
    anim->setFloat("Speed", 0);
    seconds(0.5);
    anim->setTrigger("Dance_2");
    // The highest of 40 readings is kept, because a jump comes down again and a single reading
    // could find the farmer on the ground.
    float highest = 0;
    for (int i = 0; i < 40; ++i) {
        frames(1);
        highest = std::max(highest, root->transform().localPosition().y);
    }
    EXPECT_TRUE(anim->isPlaying("Dance_2"));
    EXPECT_GT(highest, 0.1f);  // the jumps lift the animator's object
    // The trigger is not set again, so the controller has to return to Idle by itself when the
    // dance ends.
    seconds(2.5);
    EXPECT_TRUE(anim->isPlaying("Idle"));
    destroyImmediate(root);
}

class PopItModel : public EngineTest {};

TEST_F(PopItModel, EveryBubbleHasThePressedShapeThatSinksIt) {
    auto popit = loadPackModel("Model_PopIt");
    ASSERT_TRUE(popit);
    Object* root = popit->instantiate();
    int bubbles = 0;
    // The numbering runs on across the sides: bubble 9 is under Side_1, bubble 10 under Side_2.
    for (int i = 1; i <= 18; ++i) {
        std::string side = i <= 9 ? "PopIt/Side_1/" : "PopIt/Side_2/";
        Transform* t = root->transform().find(side + "Bubble_" + std::to_string(i));
        ASSERT_TRUE(t) << i;
        auto* smr = t->object().getComponent<SkinnedMeshRenderer>();
        ASSERT_TRUE(smr) << i;
        ASSERT_EQ(smr->blendShapeIndex("pressed"), 0);
        ++bubbles;
    }
    EXPECT_EQ(bubbles, 18);
    auto* smr = root->transform().find("PopIt/Side_1/Bubble_5")->object().getComponent<SkinnedMeshRenderer>();
    auto top = [](const Mesh& m) {
        float y = -1e9f;
        for (const Vec3& v : m.vertices) y = std::max(y, v.y);
        return y;
    };
    // The raised height comes from sharedMesh; the pressed one is read from smr->mesh, after a
    // frame has run with the new weight.
    float raised = top(*smr->sharedMesh);
    EXPECT_GT(raised, 0.15f);
    ASSERT_TRUE(smr->setBlendShapeWeight("pressed", 100));
    frames(1);
    ASSERT_TRUE(smr->mesh);
    EXPECT_LT(top(*smr->mesh), 0.01f);  // the dome pressed into a dimple
    destroyImmediate(root);
}
