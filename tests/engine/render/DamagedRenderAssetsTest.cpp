// Damaged sprite atlases and materials: wrongly typed fields are logged with the file and JSON path
// (the entry skipped or the default kept), nothing throws, and texture files stay inside the
// content the file belongs to.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/AssetTypes.hpp"
#include "engine/core/Log.hpp"
#include "engine/image/Png.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "support/EngineTest.hpp"
#include "support/TempFolders.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Feeds hand-written JSON to the sprite atlas loader and the "material" loader, then checks what
// is returned and what is logged. SetUp lays out real pictures, and the atlas and material helpers
// each overwrite one JSON file and load it, so a test can call them again and again with new text.
// A null result means that the whole asset was refused. A log::Capture has to exist before the
// load whose messages are checked.
class DamagedRenderAssets : public EngineTest {
  protected:
    TempFolders folders{"render_damage"};
    // Copied from folders, so it must stay declared after it: members are initialised in
    // declaration order.
    fs::path pack = folders.content;
    void SetUp() override {
        EngineTest::SetUp();
        fs::create_directories(pack / "SpriteAtlas");
        fs::create_directories(pack / "Materials");
        const Picture pic(16, 16, PixelFormat::RGBA8, {9, 9, 9, 255});
        ASSERT_TRUE(writePngFile((pack / "SpriteAtlas/a.png").string(), pic));
        ASSERT_TRUE(writePngFile((pack / "Materials/m.png").string(), pic));
        // A valid picture outside the content folder, so a refusal cannot be blamed on a missing
        // or broken file.
        ASSERT_TRUE(writePngFile((folders.root / "outside.png").string(), pic));
    }
    std::shared_ptr<SpriteAtlas> atlas(const std::string& json) {
        TempFolders::write(pack / "SpriteAtlas/a.json", json);
        return SpriteAtlas::load((pack / "SpriteAtlas/a.json").string());
    }
    std::shared_ptr<Material> material(const std::string& json, std::string& error) {
        TempFolders::write(pack / "Materials/m.json", json);
        // The cast is unchecked and relies on this loader producing a Material; a null result
        // stays null.
        return std::static_pointer_cast<Material>(
            AssetLoaders::get().byKind("material")->load((pack / "Materials/m.json").string(), error));
    }
};

TEST_F(DamagedRenderAssets, AtlasEntriesWithWrongTypesAreSkippedOrKeepDefaults) {
    log::Capture cap;
    // Entries 0 and 2 are dropped, entries 1 and 3 stay, which gives the count of 2 below. A name
    // of the wrong type does not cost entry 3 its place.
    auto a = atlas(R"({"texture": "SpriteAtlas/a.png", "sprites": [
        {"name": "bad rect", "rect": [0, 0, 4, "4"]},
        {"name": "ppu", "rect": [0, 0, 4, 4], "pixelsPerUnit": "x", "pivot": [0, 1e300]},
        7,
        {"name": 3, "rect": [4, 4, 4, 4]}]})");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->spriteCount(), 2);
    auto ppu = a->getSprite("ppu");
    ASSERT_TRUE(ppu);
    // A 4 pixel rect measuring 0.04 units means the default of 100 pixels per unit was kept.
    EXPECT_EQ(ppu->size(), Vec2(0.04f, 0.04f));
    // 1e300 is a valid JSON number but too large for a float, so the whole pivot falls back,
    // including its good x of 0.
    EXPECT_EQ(ppu->pivot(), Vec2(0.5f, 0.5f));
    for (const char* field :
         {"a: /sprites/0/rect: expected a list of 4 finite numbers", "/sprites/1/pixelsPerUnit",
          "/sprites/1/pivot", "/sprites/2: expected an object", "/sprites/3/name"})
        EXPECT_TRUE(cap.contains(LogLevel::Error, field)) << field;

    cap.clear();
    std::shared_ptr<SpriteAtlas> none;
    EXPECT_NO_THROW(none = atlas(R"({"texture": 5, "sprites": []})"));
    EXPECT_FALSE(none);
    EXPECT_TRUE(cap.contains(LogLevel::Error, "a: /texture: expected a string"));
    // Here the texture is fine, but an object in place of the sprite list refuses the whole atlas.
    EXPECT_NO_THROW(none = atlas(R"({"texture": "SpriteAtlas/a.png", "sprites": {"name": "x"}})"));
    EXPECT_FALSE(none);
}

TEST_F(DamagedRenderAssets, TexturePathsOutsideTheFileFolderAreRefused) {
    log::Capture cap;
    const std::vector<std::string> outside = {"../../outside.png", (folders.root / "outside.png").string()};
    for (const std::string& tex : outside) {
        // Cleared before each load, so a message from an earlier one cannot satisfy the check.
        cap.clear();
        EXPECT_FALSE(atlas(R"({"texture": ")" + tex + R"(", "sprites": []})")) << tex;
        EXPECT_TRUE(cap.contains(LogLevel::Error, "leaves the content folder")) << tex;
        std::string error;
        cap.clear();
        EXPECT_FALSE(material(R"({"textures": {"_MainTex": ")" + tex + R"("}})", error)) << tex;
        EXPECT_TRUE(cap.contains(LogLevel::Error, "/textures/_MainTex")) << tex;
    }
    std::string error;
    EXPECT_TRUE(atlas(R"({"texture": "SpriteAtlas/a.png", "sprites": []})"));
    // A wrongly typed shader is only logged and the material still loads, while the wrongly typed
    // texture further down refuses it.
    auto m = material(R"({"shader": 4, "textures": {"_MainTex": "m.png"}})", error);
    ASSERT_TRUE(m) << error;
    EXPECT_TRUE(m->mainTexture());
    EXPECT_TRUE(cap.contains(LogLevel::Error, "m.json: /shader: expected a string"));
    EXPECT_FALSE(material(R"({"textures": {"_MainTex": 12}})", error));
}

}  // namespace
