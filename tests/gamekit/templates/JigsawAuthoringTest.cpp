// The random-cut jigsaw's authoring record (pixel mapping, scene data, the generated cut) and the simple
// jigsaw's picture setter.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/Catalog.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/scene/Instantiate.hpp"
#include "engine/scene/SceneBuilder.hpp"
#include "gamekit/templates/jigsaw_random/GameInitializer.hpp"
#include "gamekit/templates/jigsaw_simple/ApplySprites.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
using OrvoBase::Core::GameTemplates::JigsawPuzzleRandom::GameInitializer;
using OrvoBase::JigsawPuzzleSimple::Scripts::ApplySprites;

namespace {

// Checks how the random-cut jigsaw's component turns world points into pixels, how scene data
// fills its fields, and how the simple jigsaw puts one picture on a list of pieces. The mapping
// tests build a sprite and its renderer in code, so size, pixels per unit and scale are known
// numbers. The scene-data test runs JSON through the builder, then the resolver, and reads the
// fields afterwards. The test of the generated game uses the same mapping to compare recorded
// boxes with recorded pixels. Expected log lines are read from a capture opened before the call
// that logs them.
std::shared_ptr<Sprite> spriteOf(int w, int h, float ppu, const char* name = "s") {
    return Sprite::create(Texture::create(w, h), Rect{0, 0, static_cast<float>(w), static_cast<float>(h)},
                          {0.5f, 0.5f}, ppu, name);
}

class JigsawAuthoring : public EngineTest {
  protected:
    // A picture of w x h pixels shown at ppu pixels a unit, its object scaled by scale.
    GameInitializer* initializer(int w, int h, float ppu, float scale = 1.f) {
        // The object stays at the world origin, so a world point differs from a picture point only
        // by the scale and the pixels per unit. Repeated calls pile up objects in the same scene;
        // the caller works through the returned pointer.
        Object* o = Object::create("Jigsaw");
        o->transform().setLocalScale({scale, scale, 1});
        auto* r = o->addComponent<SpriteRenderer>();
        r->sprite = AssetRef<Sprite>(spriteOf(w, h, ppu));
        auto* g = o->addComponent<GameInitializer>();
        g->_spriteRenderer = Ref<SpriteRenderer>(r);
        // The size is given apart from the sprite because the mapping takes its centre from these
        // two fields: with no sprite at all, 9 x 5 still gives (4, 2).
        g->_width = w;
        g->_height = h;
        return g;
    }
};

// The offset from the centre is rounded first and the integer half of the size is added after it.
// At 2 px a unit on the 7 x 5 picture, x = 0.25 gives 0.5, which rounds to 0, and adding 3 gives
// 3; rounding the sum 3.5 would give 4. Results are pixel borders, so the top edge is one past the
// last index: y = 2 on the 400 px high picture gives 200 + 200 = 400.
TEST_F(JigsawAuthoring, WorldPointsMapToPixelsRoundingHalvesToEven) {
    struct Case {
        int w, h;
        float ppu, scale;
        Vec2 world;
        Vec2i pixel;
    };
    // Pictures 8 x 6 and 7 x 5 at 2 px a unit (2 px per world unit): the halves of the size are 4, 3 and 3,
    // 2; a product of .5 goes to the even neighbour, also below zero.
    const Case cases[] = {
        {8, 6, 2, 1, {0, 0}, {4, 3}},
        {8, 6, 2, 1, {0.25f, 0.25f}, {4, 3}},        // 0.5 -> 0
        {8, 6, 2, 1, {0.75f, 0.75f}, {6, 5}},        // 1.5 -> 2
        {8, 6, 2, 1, {1.25f, -0.25f}, {6, 3}},       // 2.5 -> 2, -0.5 -> 0
        {8, 6, 2, 1, {-0.75f, -1.25f}, {2, 1}},      // -1.5 -> -2, -2.5 -> -2
        {8, 6, 2, 1, {0.3f, -0.3f}, {5, 2}},         // 0.6 -> 1, -0.6 -> -1
        {8, 6, 2, 1, {-2, 1.5f}, {0, 6}},            // the picture's left and top edges
        {8, 6, 2, 1, {5, -4}, {14, -5}},             // outside: not clamped
        {8, 6, 2, 1, {-100, 100}, {-196, 203}},      // far outside
        {7, 5, 2, 1, {0, 0}, {3, 2}},                // odd size: integer halves
        {7, 5, 2, 1, {0.25f, 0.25f}, {3, 2}},        //
        {7, 5, 2, 1, {0.75f, -0.75f}, {5, 0}},       // 1.5 -> 2, -1.5 -> -2
        {7, 5, 2, 1, {1.75f, 1.25f}, {7, 4}},        // 3.5 -> 4, 2.5 -> 2
        {7, 5, 2, 1, {-1.75f, -1.25f}, {-1, 0}},     // -3.5 -> -4, -2.5 -> -2
        {8, 6, 2, 2, {2.5f, -1.5f}, {6, 1}},         // drawn twice as large: 1 px a unit
        {640, 400, 100, 1, {-3.2f, 2.f}, {0, 400}},  // the game's picture
    };
    for (const Case& c : cases) {
        GameInitializer* g = initializer(c.w, c.h, c.ppu, c.scale);
        EXPECT_EQ(g->WorldSpaceToTextureSpace(c.world), c.pixel)
            << c.w << "x" << c.h << " scale " << c.scale << " at (" << c.world.x << ", " << c.world.y << ")";
    }
}

// Both ways of having no picture are tried: the reference left unset, and a renderer that holds no
// sprite. The point (1, 1) plays no part in the answer, which is the integer half of 9 x 5.
TEST_F(JigsawAuthoring, WithoutAPictureRendererTheCentreIsUsedWithAnError) {
    for (bool noSprite : {false, true}) {
        Object* o = Object::create("Bare");
        auto* g = o->addComponent<GameInitializer>();
        g->_width = 9;
        g->_height = 5;
        if (noSprite) g->_spriteRenderer = Ref<SpriteRenderer>(o->addComponent<SpriteRenderer>());
        // Opened anew in each round, so the error of the first round cannot satisfy the check of
        // the second.
        log::Capture cap;
        EXPECT_EQ(g->WorldSpaceToTextureSpace({1, 1}), Vec2i(4, 2));
        EXPECT_TRUE(cap.contains(LogLevel::Error, "GameInitializer on Bare: _spriteRenderer"));
    }
}

// The index wraps at ten, so region 12 gets the colour of region 2.
TEST_F(JigsawAuthoring, RegionColoursAreTheTenHalfTransparentOnesInTurn) {
    EXPECT_EQ(GameInitializer::RegionColor(0), (Color32{0xFF, 0, 0, 127}));
    EXPECT_EQ(GameInitializer::RegionColor(4), (Color32{0x8F, 0xA1, 0xFF, 127}));
    EXPECT_EQ(GameInitializer::RegionColor(9), (Color32{0x00, 0xA8, 0x6F, 127}));
    EXPECT_EQ(GameInitializer::RegionColor(12), GameInitializer::RegionColor(2));
}

TEST_F(JigsawAuthoring, EveryFieldComesFromSceneDataInDeclarationOrder) {
    const TypeInfo* type = TypeRegistry::get().find<GameInitializer>();
    ASSERT_TRUE(type);
    std::vector<std::string> names;
    for (const FieldInfo& f : type->fields) names.push_back(f.name);
    const std::vector<std::string> expected = {
        "_useFixedPoints", "_pointTransforms", "_containers",      "_draggables",      "_numOfParts",
        "_pieceSize",      "_outlineMaterial", "_spriteRenderer",  "_originalTexture", "_visualTexture",
        "_width",          "_height",          "_visual",          "_regions",         "_regionColors",
        "_spritePaths",    "_pixelsInRegion",  "_centerPositions", "_minPositions",    "_maxPositions",
        "_minPixel",       "_maxPixel"};
    // The lists are compared in order, so moving, renaming or adding a registered field fails here
    // even when loading still works.
    EXPECT_EQ(names, expected);

    // References are paths from the root, and the field's type decides what is bound: "Game/P"
    // becomes a Transform, "Game" a SpriteRenderer. P is declared after the component that names
    // it. Pixel positions come in two spellings, a pair in brackets and an object with x and y.
    auto j = nlohmann::json::parse(R"({"objects": [
      {"name": "Game", "components": [
        {"type": "SpriteRenderer"},
        {"type": "GameInitializer", "fields": {
          "_useFixedPoints": true, "_pointTransforms": [{"ref": "Game/P"}], "_containers": {"ref": "Game/P"},
          "_numOfParts": 2, "_pieceSize": 1.5, "_spriteRenderer": {"ref": "Game"}, "_width": 7, "_height": 5,
          "_regions": [[0, 1, 7], [2]], "_regionColors": [[255, 0, 0, 127]], "_spritePaths": ["a", "b"],
          "_pixelsInRegion": [[[0, 0], [1, 0]], [[2, 0]]], "_centerPositions": [[0.5, -0.25]],
          "_minPixel": [[0, 0], {"x": 2, "y": 1}], "_maxPixel": [[1.5, 0]]}}],
       "children": [{"name": "P"}]}]})");
    Object* staging = Object::create("staging");
    // Made inactive before anything is built under it, so the new objects are not active in the
    // scene while their fields are still being filled.
    staging->setActive(false);
    log::Capture cap;
    SceneBuilder b("authoring.json");
    auto roots = b.buildObjects(j["objects"], &staging->transform());
    // The reference to Game/P needs the child to exist, so references are bound after the whole
    // tree is built; the checks on them must come after this call.
    b.resolve();
    ASSERT_EQ(roots.size(), 1u);
    auto* g = roots[0]->getComponent<GameInitializer>();
    ASSERT_TRUE(g);
    Object* p = roots[0]->transform().child(0) ? &roots[0]->transform().child(0)->object() : nullptr;
    EXPECT_TRUE(g->_useFixedPoints);
    ASSERT_EQ(g->_pointTransforms.size(), 1u);
    EXPECT_EQ(g->_pointTransforms[0].get(), &p->transform());
    EXPECT_EQ(g->_containers.get(), &p->transform());
    // The data leaves this field out, so the reference stays empty.
    EXPECT_FALSE(g->_draggables);
    EXPECT_EQ(g->_numOfParts, 2);
    EXPECT_FLOAT_EQ(g->_pieceSize, 1.5f);
    EXPECT_EQ(g->_spriteRenderer.get(), roots[0]->getComponent<SpriteRenderer>());
    EXPECT_EQ(g->_width, 7);
    EXPECT_EQ(g->_regions, (std::vector<std::vector<int>>{{0, 1, 7}, {2}}));
    EXPECT_EQ(g->_regionColors, (std::vector<Color32>{{255, 0, 0, 127}}));
    EXPECT_EQ(g->_spritePaths, (std::vector<std::string>{"a", "b"}));
    // Three levels deep: region, then pixel, then x and y. Region 0 has two pixels and region 1
    // has one, so a wrong grouping would not compare equal.
    EXPECT_EQ(g->_pixelsInRegion, (std::vector<std::vector<Vec2i>>{{{0, 0}, {1, 0}}, {{2, 0}}}));
    EXPECT_EQ(g->_centerPositions, (std::vector<Vec2>{{0.5f, -0.25f}}));
    EXPECT_EQ(g->_minPixel, (std::vector<Vec2i>{{0, 0}, {2, 1}}));
    // A fraction in a pixel position is rounded, with a line naming the file and field.
    EXPECT_EQ(g->_maxPixel, (std::vector<Vec2i>{{2, 0}}));
    EXPECT_TRUE(cap.contains(LogLevel::Warning, "authoring.json"));
    EXPECT_TRUE(cap.contains(LogLevel::Warning, "_maxPixel"));
    // The defaults stand where the data says nothing.
    Object* fresh = Object::create("Fresh");
    auto* d = fresh->addComponent<GameInitializer>();
    // The loaded record holds 2 parts and a piece size of 1.5, so the checks on it could not have
    // passed on fields left at these defaults.
    EXPECT_EQ(d->_numOfParts, 4);
    EXPECT_FLOAT_EQ(d->_pieceSize, 1.75f);
    // Lifted out first, so that destroying staging does not take the built objects along as its
    // children.
    for (Object* o : roots) o->transform().setParent(nullptr, false);
    destroyImmediate(staging);
}

// The generated game carries its cut: boxes in world units and pixels that agree through the mapping,
// slots at the region centres and the piece pictures in region order.
TEST_F(JigsawAuthoring, TheGeneratedRandomCutIsRecordedOnTheGame) {
    // The game is found by name in the catalog, so the catalog has to be open before instantiate;
    // a failed open ends the test here.
    ASSERT_TRUE(Catalog::get().open(ENGINE_TEST_CONTENT_DIR));
    log::Capture cap;
    Ref<Object> game = instantiate("MiniGame_JigsawRandom");
    ASSERT_TRUE(game);
    EXPECT_EQ(cap.count(LogLevel::Error), 0);
    auto* g = game->getComponent<GameInitializer>();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->_numOfParts, 4);
    EXPECT_EQ(g->_width, 640);
    EXPECT_EQ(g->_height, 400);
    EXPECT_EQ(g->_spriteRenderer.get(), game->getComponent<SpriteRenderer>());
    // Asserted rather than expected, because the lines below dereference both references.
    ASSERT_TRUE(g->_containers && g->_draggables);
    EXPECT_EQ(g->_containers->object().name(), "Picture");
    EXPECT_EQ(g->_draggables->object().name(), "Pieces");
    const size_t n = 4;
    // The sizes are asserted ahead of the loop, which indexes these lists without a bounds check.
    ASSERT_EQ(g->_centerPositions.size(), n);
    ASSERT_EQ(g->_minPositions.size(), n);
    ASSERT_EQ(g->_maxPositions.size(), n);
    ASSERT_EQ(g->_minPixel.size(), n);
    ASSERT_EQ(g->_maxPixel.size(), n);
    ASSERT_EQ(g->_spritePaths.size(), n);
    ASSERT_EQ(g->_regionColors.size(), n);
    ASSERT_EQ(g->_containers->childCount(), 4);
    ASSERT_EQ(g->_draggables->childCount(), 4);
    for (size_t k = 0; k < n; ++k) {
        const int i = static_cast<int>(k);
        EXPECT_EQ(g->WorldSpaceToTextureSpace(g->_minPositions[k]), g->_minPixel[k]) << k;
        // The pixel box includes its last pixel, while the world box ends on the outer border,
        // hence the extra (1, 1). A piece reaching the top right corner of the 640 x 400 picture
        // has its maximum at border (640, 400) and its last pixel at (639, 399).
        EXPECT_EQ(g->WorldSpaceToTextureSpace(g->_maxPositions[k]), g->_maxPixel[k] + Vec2i(1, 1)) << k;
        // The centre is held only to the pixel box, borders included, not to the region's own
        // pixels.
        const Vec2i c = g->WorldSpaceToTextureSpace(g->_centerPositions[k]);
        EXPECT_TRUE(c.x >= g->_minPixel[k].x && c.x <= g->_maxPixel[k].x && c.y >= g->_minPixel[k].y &&
                    c.y <= g->_maxPixel[k].y)
            << k;
        // The child index is the region index: slot i, piece i and entry i of the lists must
        // describe the same region, so reordering the children breaks the record.
        const Vec3 slot = g->_containers->child(i)->localPosition();
        EXPECT_NEAR(slot.x, g->_centerPositions[k].x, 1e-5) << k;
        EXPECT_NEAR(slot.y, g->_centerPositions[k].y, 1e-5) << k;
        auto* piece = g->_draggables->child(i)->object().getComponent<SpriteRenderer>();
        ASSERT_TRUE(piece && piece->sprite);
        EXPECT_EQ(piece->sprite.reference, g->_spritePaths[k]) << k;
        EXPECT_EQ(g->_regionColors[k], GameInitializer::RegionColor(i));
    }
}

class ApplySpritesTest : public EngineTest {};

TEST_F(ApplySpritesTest, PutsThePictureOnEveryPieceAndSkipsMissingRenderers) {
    struct Case {
        const char* name;
        std::vector<int> layout;  // 1: a live renderer, 0: never set, -1: destroyed
        const char* logged;       // a warning naming the skipped entries, or null
    };
    // The logged numbers are zero-based places in the list: in the mixed layout the unset entry is
    // 1 and the destroyed one is 3, and one warning names both.
    const Case cases[] = {
        {"empty", {}, nullptr},
        {"all", {1, 1, 1}, nullptr},
        {"mixed", {1, 0, 1, -1, 1}, "puzzlePieces 1, 3 have no sprite renderer"},
    };
    auto picture = spriteOf(4, 4, 100, "picture");
    auto old = spriteOf(4, 4, 100, "old");
    for (const Case& c : cases) {
        Object* o = Object::create(c.name);
        auto* a = o->addComponent<ApplySprites>();
        a->puzzleSprite = AssetRef<Sprite>(picture);
        std::vector<SpriteRenderer*> live;
        for (int kind : c.layout) {
            if (kind == 0) {
                a->puzzlePieces.emplace_back();
                continue;
            }
            Object* p = Object::create("piece");
            auto* r = p->addComponent<SpriteRenderer>();
            // Starting on the old picture tells a piece that the call changed from one it passed
            // over.
            r->sprite = AssetRef<Sprite>(old);
            // The entry is added before the piece is destroyed, so kind -1 leaves a reference
            // whose target is gone, while kind 0 had no target to begin with.
            a->puzzlePieces.emplace_back(r);
            if (kind < 0)
                destroyImmediate(p);
            else
                live.push_back(r);
        }
        // Opened after the set-up and once per case, because the quiet cases demand that not a
        // single line is logged.
        log::Capture cap;
        a->AddSpritesOnObjects();
        // The asset pointers are compared, since both pictures are 4 x 4 and their size would not
        // tell them apart.
        for (SpriteRenderer* r : live) EXPECT_EQ(r->sprite.asset, picture) << c.name;
        if (c.logged)
            EXPECT_TRUE(cap.contains(LogLevel::Warning, c.logged)) << c.name;
        else
            EXPECT_EQ(cap.lines().size(), 0u) << c.name;
    }
}

// The refused call leaves nothing behind: the same component works as soon as it is given a
// picture.
TEST_F(ApplySpritesTest, WithoutAPictureThePiecesKeepTheirsAndTheOperationIsBindable) {
    Object* o = Object::create("Simple");
    auto* a = o->addComponent<ApplySprites>();
    Object* p = Object::create("piece");
    auto* r = p->addComponent<SpriteRenderer>();
    auto old = spriteOf(4, 4, 100, "old");
    r->sprite = AssetRef<Sprite>(old);
    a->puzzlePieces.emplace_back(r);
    log::Capture cap;
    a->AddSpritesOnObjects();
    EXPECT_EQ(r->sprite.asset, old);
    EXPECT_TRUE(cap.contains(LogLevel::Error, "ApplySprites on Simple: puzzleSprite is empty"));
    // Content reaches it by name, as a button or an init list would.
    auto picture = spriteOf(4, 4, 100, "picture");
    a->puzzleSprite = AssetRef<Sprite>(picture);
    // Type and operation are looked up by their registered names, so renaming either breaks
    // content that calls it. The return value alone would not show that the picture changed, so
    // the piece is checked as well.
    EXPECT_TRUE(TypeRegistry::get().invoke(*o, "ApplySprites", "AddSpritesOnObjects", OpArg{}));
    EXPECT_EQ(r->sprite.asset, picture);
}

}  // namespace
