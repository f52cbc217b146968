// Models in scene files: a model as a template with components added to its nodes, and its meshes,
// materials and clips named as sub-assets by scene fields and animator controllers.
#include <nlohmann/json.hpp>

#include "Probes.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/assets/Catalog.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Model.hpp"
#include "engine/render/SkinnedMeshRenderer.hpp"
#include "engine/scene/SceneManager.hpp"
#include "support/EngineTest.hpp"
#include "support/GlbWriter.hpp"

using namespace engine;
using probe::ProbeRecorder;

namespace {

// Every test starts with the same triangle model stored twice: once under a catalog entry with the
// address Tri, once as a loose file under resources. The catalog copy is loaded in SetUp, so its
// import messages come before any capture a test opens, and tests can compare scene results with
// the pointers held in model.
class ModelTemplateTest : public EngineTest {
  protected:
    probe::TempContent content;
    std::shared_ptr<Model> model;
    void SetUp() override {
        EngineTest::SetUp();
        glbtest::TriangleModel tri;
        // A second material named "Leaf": the first keeps the name.
        tri.j["materials"].push_back({{"name", "Leaf"}});
        std::vector<uint8_t> bytes = tri.bytes();
        content.write("Models/Tri.glb", std::string(bytes.begin(), bytes.end()));
        // No catalog entry lists this copy. Scene text reaches it as Loose/Tri, its path below
        // resources without the extension.
        content.write("resources/Loose/Tri.glb", std::string(bytes.begin(), bytes.end()));
        content.write("catalog.json", R"({"format": 1, "locations": [
            {"id": "Models/Tri.glb", "address": "Tri", "type": "model", "labels": ["GameAssets"]}]})");
        // The catalog must be written before it is opened, and opened before the address Tri can
        // be loaded.
        ASSERT_TRUE(Catalog::get().open(content.root.string()));
        std::string error;
        // The loader is asked by type id and its result is cast without a run-time check, so the
        // type id and the cast must name the same class.
        model = std::static_pointer_cast<Model>(Catalog::get().loadNow(typeid(Model), "Tri", error));
        ASSERT_TRUE(model) << error;
    }
    void TearDown() override {
        // The fixture drops its own reference before the catalog is reset. The content folder is a
        // member, so it is removed only after TearDown has finished.
        model.reset();
        Catalog::get().reset();
        ProjectSettings::get().restoreDefaults();
        EngineTest::TearDown();
    }
    // The build list is replaced by this one file, so index 0 is always the text just written. A
    // load completes during a later frame, which is why one frame is stepped before the handle is
    // asked for its result.
    bool loadScene(const std::string& text) {
        content.write("Scenes/Farm.json", text);
        ProjectSettings::get().buildList = {"Scenes/Farm.json"};
        auto h = SceneManager::get().loadSceneAsync(0);
        frames(1);
        return h.succeeded();
    }
};

}  // namespace

// The bytes are imported again through fromGlb because the fixture's own load ran before this
// capture. The model already has two materials and one clip, so the additions become materials[2]
// and animations[1], and each warning names both the rejected index and the one that owns the
// name.
TEST_F(ModelTemplateTest, RepeatedSubAssetNamesWarnAndTheFirstKeepsTheName) {
    log::Capture cap;
    glbtest::TriangleModel tri;
    tri.j["materials"].push_back({{"name", "Leaf"}});
    tri.j["animations"].push_back(tri.j["animations"][0]);
    std::string error;
    auto m = Model::fromGlb(tri.bytes(), "Models/Tri.glb", error);
    ASSERT_TRUE(m) << error;
    EXPECT_TRUE(
        cap.contains(LogLevel::Warning,
                     "Models/Tri.glb: materials[2]: the material name \"Leaf\" is taken by materials[1]"));
    EXPECT_TRUE(
        cap.contains(LogLevel::Warning,
                     "Models/Tri.glb: animations[1]: the clip name \"Turn\" is taken by animations[0]"));
    EXPECT_EQ(cap.count(LogLevel::Warning), 2);
    // The lookup by name must return the earlier entry: index 1 for the material and index 0 for
    // the clip, as the warnings say.
    EXPECT_EQ(m->findMaterial("Leaf"), m->materials[1]);
    EXPECT_EQ(m->findClip("Turn"), m->clips[0]);
}

// Keys under "add" are node paths below the instance root, and the empty key is the root itself.
// Root/Tail does not exist in the model, so its component is dropped with one log line while the
// load still succeeds.
TEST_F(ModelTemplateTest, AModelTemplateBuildsItsNodesAndTakesAddedComponents) {
    log::Capture cap;
    ASSERT_TRUE(loadScene(R"({"objects": [
        {"template": "Tri", "name": "Cow", "transform": {"position": [5, 0, 0]},
         "add": {"": [{"type": "ProbeRecorder", "fields": {"label": "root"}}],
                 "Root/Node1": [{"type": "ProbeRecorder", "fields": {"label": "body"}}],
                 "Root/Tail": [{"type": "ProbeRecorder", "fields": {"label": "lost"}}]}}]})"));
    Object* cow = world().findObject("Cow");
    ASSERT_TRUE(cow);
    EXPECT_EQ(cow->transform().position(), Vec3(5, 0, 0));
    ASSERT_TRUE(cow->getComponent<ProbeRecorder>());
    EXPECT_EQ(cow->getComponent<ProbeRecorder>()->label, "root");
    Transform* body = cow->transform().find("Root/Node1");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->object().getComponent<ProbeRecorder>()->label, "body");
    // A mesh holder and a blend-shape renderer (the mesh has a shape) on the mesh node.
    auto* holder = body->object().getComponent<MeshFilter>();
    ASSERT_TRUE(holder);
    // Comparing pointers, not names, shows that the instance shares the mesh of the model loaded
    // in SetUp instead of importing its own copy.
    EXPECT_EQ(holder->sharedMesh().get(), model->findMesh("Tri").get());
    EXPECT_TRUE(body->object().getComponent<SkinnedMeshRenderer>());
    EXPECT_TRUE(cap.contains("Root/Tail"));
    // Errors and warnings are added together, so the test fixes how many lines appear but not at
    // which level.
    EXPECT_EQ(cap.count(LogLevel::Error) + cap.count(LogLevel::Warning), 1)
        << "only the unknown path is logged";
}

// A sub-asset reference reads model#kind/name. The scene mixes good references with one failure of
// each sort: unknown material, wrong kind for the field, unknown mesh, unknown kind word and
// unknown model. None of them stops the scene from loading.
TEST_F(ModelTemplateTest, SceneFieldsNameSubAssetsAndAMissingOneStaysEmptyWithOneLine) {
    log::Capture cap;
    ASSERT_TRUE(loadScene(R"({"objects": [
        {"name": "Held", "components": [
            {"type": "MeshFilter", "fields": {"mesh": "Tri#mesh/Tri"}},
            {"type": "MeshRenderer", "fields": {"material": "Tri#material/Leaf",
                                                "materials": ["Tri#material/Glass", "Tri#material/Bark"]}}]},
        {"name": "Loose", "components": [{"type": "MeshFilter", "fields": {"mesh": "Loose/Tri#mesh/Tri"}}]},
        {"name": "Wrong", "components": [{"type": "MeshFilter", "fields": {"mesh": "Tri#material/Leaf"}}]},
        {"name": "Missing", "components": [{"type": "MeshFilter", "fields": {"mesh": "Tri#mesh/Nope"}}]},
        {"name": "Odd", "components": [{"type": "MeshFilter", "fields": {"mesh": "Tri#bone/Tri"}}]},
        {"name": "NoModel", "components": [{"type": "MeshFilter", "fields": {"mesh": "Barn#mesh/Tri"}}]}]})"));
    Object* held = world().findObject("Held");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->getComponent<MeshFilter>()->sharedMesh().get(), model->findMesh("Tri").get());
    auto* renderer = held->getComponent<MeshRenderer>();
    // The scene sets no mesh on the renderer; it comes from the MeshFilter on the same object.
    EXPECT_EQ(renderer->mesh, model->findMesh("Tri")) << "the renderer draws what the holder holds";
    // The unresolved Bark entry keeps its slot as an empty pointer, so the list still has two
    // elements and the positions of the others do not shift.
    ASSERT_EQ(renderer->materials.size(), 2u);
    EXPECT_EQ(renderer->materials[0], model->findMaterial("Glass"));
    // A model among the packaged resources, by path.
    auto loose = world().findObject("Loose")->getComponent<MeshFilter>()->sharedMesh();
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->name, "Tri");
    EXPECT_FALSE(renderer->materials[1]);
    // Both fields are set here, and the single material field decides what is drawn: Leaf,
    // although the list starts with Glass.
    EXPECT_EQ(renderer->drawMaterial(), model->findMaterial("Leaf").get());

    struct Case {
        const char* object;
        const char* line;  // the one line naming the file, object and field
    };
    const Case cases[] = {
        {"Held",
         "Farm.json: Held field materials: asset \"Tri#material/Bark\" names no material \"Bark\" of model "
         "Tri"},
        {"Wrong", "Farm.json: Wrong field mesh: asset \"Tri#material/Leaf\" names a material, not the kind"},
        {"Missing",
         "Farm.json: Missing field mesh: asset \"Tri#mesh/Nope\" names no mesh \"Nope\" of model Tri"},
        {"Odd",
         "Farm.json: Odd field mesh: asset \"Tri#bone/Tri\" names \"bone\", not a mesh, material or clip"},
        {"NoModel",
         "Farm.json: NoModel field mesh: asset \"Barn#mesh/Tri\" names a part of \"Barn\", which is not "
         "found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        EXPECT_TRUE(cap.contains(LogLevel::Error, c.line));
        // Held is left out because its mesh reference is good; its failing entry is in the
        // materials list.
        if (std::string(c.object) != "Held") {
            Object* o = world().findObject(c.object);
            ASSERT_TRUE(o);
            EXPECT_FALSE(o->getComponent<MeshFilter>()->sharedMesh());
        }
    }
    // Five cases, five errors: no reference is reported twice.
    EXPECT_EQ(cap.count(LogLevel::Error), 5);
    EXPECT_EQ(cap.count(LogLevel::Warning), 1) << "the loose copy's repeated material name";
}

// States given at the top level of the document end up in layer 0. The error locates the bad entry
// by its path in the document, so /states/1/clip is the second state, Dance, which is kept with an
// empty clip.
TEST_F(ModelTemplateTest, ControllerStatesTakeModelClipsAndAMissingOneLeavesTheStateEmpty) {
    log::Capture cap;
    auto c = AnimatorController::fromJson(nlohmann::json::parse(R"({"states": [
        {"name": "Turn", "clip": "Tri#clip/Turn"}, {"name": "Dance", "clip": "Tri#clip/Dance"}]})"),
                                          "Farmer.controller");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->layers[0].states[0].clip, model->findClip("Turn"));
    EXPECT_FALSE(c->layers[0].states[1].clip);
    EXPECT_TRUE(cap.contains(LogLevel::Error,
                             "Farmer.controller: /states/1/clip: asset \"Tri#clip/Dance\" names no "
                             "clip \"Dance\" of model Tri"));
    EXPECT_EQ(cap.count(LogLevel::Error) + cap.count(LogLevel::Warning), 1);
}
