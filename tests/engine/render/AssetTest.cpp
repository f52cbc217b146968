// Sprites, atlases and materials: data rules that need no pixels.
#include <filesystem>
#include <fstream>

#include "engine/assets/AssetTypes.hpp"
#include "engine/core/Log.hpp"
#include "engine/image/Png.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {
class RenderAssetTest : public EngineTest {};
}  // namespace

TEST_F(RenderAssetTest, SpriteSizeIsRectOverPixelsPerUnitAndBadRectsAreRefused) {
    auto tex = Texture::create(Picture(256, 128), "page");
    auto s = Sprite::create(tex, {64, 32, 100, 50}, {0.5f, 0.5f}, 100.f, "region");
    ASSERT_TRUE(s);
    // 100 x 50 pixels at 100 pixels per unit make 1 x 0.5 units, and the centre pivot puts the
    // local bounds half of that to each side of the origin.
    EXPECT_EQ(s->size(), Vec2(1.f, 0.5f));
    EXPECT_EQ(s->textureRectOffset(), Vec2(64, 32));
    EXPECT_EQ(s->localBounds(), (Rect{-0.5f, -0.25f, 1.f, 0.5f}));
    Vec4 uv = s->uv();
    EXPECT_FLOAT_EQ(uv.x, 0.25f);
    // The uv vector holds two corners, not a corner and a size: x is 64 / 256 = 0.25 and w is the
    // far edge, (32 + 50) / 128.
    EXPECT_FLOAT_EQ(uv.w, 82.f / 128.f);
    log::Capture logs;
    // Three refusals, each giving null and one logged error: a rect that ends at 200 + 100 = 300
    // on a page 256 wide, a missing texture, and a picture 5000 pixels wide.
    EXPECT_FALSE(Sprite::create(tex, {200, 0, 100, 10}));
    EXPECT_FALSE(Sprite::create(nullptr, {0, 0, 1, 1}));
    EXPECT_FALSE(Texture::create(Picture(5000, 4)));
    EXPECT_EQ(logs.count(LogLevel::Error), 3);
}

TEST_F(RenderAssetTest, AtlasFindsSpritesByExactNameInFileOrderAndSkipsBadEntries) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs at the same time out of each other's folder.
    fs::path root = fs::temp_directory_path() / ("atlas_test_" + std::to_string(::getpid()));
    fs::create_directories(root / "SpriteAtlas");
    Picture pic(64, 32, PixelFormat::RGBA8, {0, 0, 0, 255});
    // A single marked pixel in the right half, where Dino_10 lies, shows below which way the rows
    // count.
    pic.setPixel(40, 20, {1, 2, 3, 255});
    ASSERT_TRUE(writePngFile((root / "SpriteAtlas" / "Thumbs.png").string(), pic));
    // The texture path is relative to the pack root, an ancestor of the atlas file's folder.
    std::ofstream(root / "SpriteAtlas" / "Thumbs.json")
        << R"({"texture": "SpriteAtlas/Thumbs.png", "sprites": [
        {"name": "Dino_1", "rect": [0, 0, 32, 32], "pivot": [0.5, 0.5], "pixelsPerUnit": 100},
        {"name": "Dino_10", "rect": [32, 0, 32, 32], "pivot": [0, 1], "pixelsPerUnit": 50},
        {"name": "broken", "rect": [0, 0]},
        {"name": "outside", "rect": [60, 0, 32, 32]}]})";
    log::Capture logs;
    auto atlas = SpriteAtlas::load((root / "SpriteAtlas" / "Thumbs.json").string());
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->spriteCount(), 2);
    // "broken" has a rect of two numbers, and "outside" ends at 60 + 32 = 92 on a page 64 wide.
    // Each is logged and skipped while the good entries keep their file order.
    EXPECT_EQ(logs.count(LogLevel::Error), 2);
    EXPECT_EQ(atlas->sprites()[0]->name(), "Dino_1");
    auto ten = atlas->getSprite("Dino_10");
    ASSERT_TRUE(ten);
    EXPECT_EQ(ten->rect(), (Rect{32, 0, 32, 32}));
    EXPECT_EQ(ten->pivot(), Vec2(0, 1));
    // This sprite sets its own scale: 32 pixels / 50 per unit = 0.64.
    EXPECT_EQ(ten->size(), Vec2(0.64f, 0.64f));
    // "Dino" starts both names but equals neither, so a prefix finds nothing.
    EXPECT_FALSE(atlas->getSprite("Dino"));
    // Rects count from the bottom-left: pixel (40, 20) of the picture is (8, 20) inside Dino_10.
    EXPECT_EQ(ten->texture()->getPixel(40, 20), (Color32{1, 2, 3, 255}));
    EXPECT_FALSE(SpriteAtlas::parse("{not json", root.string(), "bad"));
    fs::remove_all(root);
}

TEST_F(RenderAssetTest, MaterialPropertiesByNameOrIdAndCopiesAreIndependent) {
    int id = Material::propertyToId("_OverlayOpacity");
    // Asking for the same name again must give the same id, since callers may keep ids and mix
    // them with names. The float below is set by id and read back by name.
    EXPECT_EQ(id, Material::propertyToId("_OverlayOpacity"));
    EXPECT_NE(id, Material::propertyToId("_HideBase"));
    EXPECT_EQ(Material::propertyName(id), "_OverlayOpacity");
    auto m = Material::create("Sprite");
    ASSERT_EQ(m->shader(), Shader::find("Sprite"));
    m->setFloat(id, 0.25f);
    m->setColor("_OutlineColor", {1.91f, 0.5f, 0, 1});  // HDR values are kept
    m->setInt("_Steps", 3);
    m->setVector("_Tiling", {2, 3, 0, 0});
    auto tex = Texture::create(4, 4);
    m->setTexture("_OverlayTex", tex);
    m->setTextureScale(Material::propertyToId("_OverlayTex"), {2, 2});
    EXPECT_FLOAT_EQ(m->getFloat("_OverlayOpacity"), 0.25f);
    EXPECT_FLOAT_EQ(m->getColor("_OutlineColor").r, 1.91f);
    EXPECT_EQ(m->getInt("_Steps"), 3);
    EXPECT_EQ(m->getVector("_Tiling"), Vec4(2, 3, 0, 0));
    EXPECT_EQ(m->getTexture("_OverlayTex"), tex.get());
    EXPECT_EQ(m->getTextureScale(Material::propertyToId("_OverlayTex")), Vec2(2, 2));
    // No colour was set on this material, so the default is white.
    EXPECT_EQ(m->color(), Color::white());
    auto copy = m->copy();
    // Writing to the copy must leave the source at 0.25.
    copy->setFloat(id, 1.f);
    EXPECT_FLOAT_EQ(m->getFloat(id), 0.25f);
    log::Capture logs;
    // An unknown shader name still gives a usable material: it falls back to the default sprite
    // shader and logs the name asked for.
    auto fallback = Material::create("No Such Shader");
    EXPECT_EQ(fallback->shader(), Shader::defaultSprite());
    EXPECT_TRUE(logs.contains(LogLevel::Error, "No Such Shader"));
}

TEST_F(RenderAssetTest, RendererMaterialIsItsOwnCopyOfTheSharedOne) {
    auto shared = Material::create("Sprites/Default");
    Object* a = Object::create("a");
    Object* b = Object::create("b");
    auto* ra = a->addComponent<SpriteRenderer>();
    auto* rb = b->addComponent<SpriteRenderer>();
    ra->sharedMaterial = shared;
    rb->sharedMaterial = shared;
    // material() gives the renderer a copy of its own and stores it in sharedMaterial. That is why
    // ra->sharedMaterial turns red below, while the shared material and rb keep theirs.
    ra->material()->setColor(Color{1, 0, 0, 1});
    // A repeated call returns the same copy; a new one each time would lose earlier changes.
    EXPECT_EQ(ra->material(), ra->material());
    EXPECT_EQ(shared->color(), Color::white());
    EXPECT_EQ(rb->sharedMaterial.get(), shared.get());
    EXPECT_EQ(ra->sharedMaterial->color(), (Color{1, 0, 0, 1}));
}

TEST_F(RenderAssetTest, SpriteRendererSizeQueries) {
    auto tex = Texture::create(Picture(200, 100), "t");
    Object* o = Object::create("s");
    o->transform().setPosition({1, 2, 3});
    o->transform().setLocalScale({2, 2, 1});
    auto* r = o->addComponent<SpriteRenderer>();
    r->sprite = Sprite::create(tex, {0, 0, 200, 100}, {0.5f, 0.5f}, 100.f, "t");
    // drawnSize leaves out the transform: 200 x 100 pixels at 100 per unit are 2 x 1, whatever the
    // scale.
    EXPECT_EQ(r->drawnSize(), Vec2(2, 1));
    Bounds b = r->bounds();
    EXPECT_NEAR(b.center.x, 1, 1e-5);
    // World bounds do include the scale of 2, so 2 x 1 becomes 4 x 2, centred on the object's
    // position because the pivot is the sprite's centre.
    EXPECT_NEAR(b.size.x, 4, 1e-5);
    EXPECT_NEAR(b.size.y, 2, 1e-5);
    EXPECT_EQ(b.size.z, 0);
    // In Tiled mode the renderer's size field replaces the sprite's own size: 6 wide, and 6 x 2 =
    // 12 in the world.
    r->drawMode = SpriteDrawMode::Tiled;
    r->size = {6, 1};
    EXPECT_EQ(r->drawnSize(), Vec2(6, 1));
    EXPECT_NEAR(r->bounds().size.x, 12, 1e-4);
}

TEST_F(RenderAssetTest, ContentLoadersMakeSpritesAtlasesAndMaterials) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("loader_test_" + std::to_string(::getpid()));
    fs::create_directories(root);
    ASSERT_TRUE(
        writePngFile((root / "Swatch.png").string(), Picture(40, 20, PixelFormat::RGBA8, {5, 6, 7, 255})));
    // The texture is named without a folder and lies beside this file, so it has to be found from
    // the material's own location.
    std::ofstream(root / "Glow.json") << R"({"shader": "Glow Trail", "floats": {"_Speed": 2},
        "colors": {"_OutlineColor": [1.91, 1, 0.5, 1]}, "textures": {"_MainTex": "Swatch.png"}})";
    std::string error;
    const AssetLoader* sprites = AssetLoaders::get().byKind("sprite");
    ASSERT_TRUE(sprites);
    // Loaders hand back a base pointer, and the static cast does no check, so the kind asked for
    // must match the type cast to.
    auto sprite = std::static_pointer_cast<Sprite>(sprites->load((root / "Swatch.png").string(), error));
    ASSERT_TRUE(sprite) << error;
    EXPECT_EQ(sprite->name(), "Swatch");
    // A plain picture brings no sprite data: 40 x 20 pixels become 0.4 x 0.2 units, which means
    // 100 pixels per unit, with a centred pivot and the file name without its extension as the
    // name.
    EXPECT_EQ(sprite->size(), Vec2(0.4f, 0.2f));
    EXPECT_EQ(sprite->pivot(), Vec2(0.5f, 0.5f));
    auto material = std::static_pointer_cast<Material>(
        AssetLoaders::get().byKind("material")->load((root / "Glow.json").string(), error));
    ASSERT_TRUE(material) << error;
    EXPECT_EQ(material->shader(), Shader::find("Glow Trail"));
    EXPECT_FLOAT_EQ(material->getFloat("_Speed"), 2.f);
    EXPECT_FLOAT_EQ(material->getColor("_OutlineColor").r, 1.91f);
    ASSERT_TRUE(material->mainTexture());
    EXPECT_EQ(material->mainTexture()->width(), 40);
    // A failed load returns null and puts the reason in error.
    EXPECT_FALSE(sprites->load((root / "Missing.png").string(), error));
    EXPECT_FALSE(error.empty());
    fs::remove_all(root);
}
