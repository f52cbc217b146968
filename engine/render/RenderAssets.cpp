// Loaders that turn content-pack files into textures, sprites and sprite atlases.
#include <filesystem>

#include "engine/assets/AssetTypes.hpp"
#include "engine/image/Png.hpp"
#include "engine/render/SpriteAtlas.hpp"

namespace engine {

namespace {
std::shared_ptr<Texture> loadTexture(const std::string& path, std::string& error) {
    PngDecodeResult png = readPngFile(path);
    if (!png.ok()) {
        error = png.error;
        return nullptr;
    }
    auto t = Texture::create(std::move(*png.picture), std::filesystem::path(path).stem().string());
    if (!t) error = "texture size out of range";
    return t;
}

// Standalone pictures are sprites of the whole picture at 100 pixels per unit with a centred pivot.
std::shared_ptr<Sprite> loadSprite(const std::string& path, std::string& error) {
    auto t = loadTexture(path, error);
    if (!t) return nullptr;
    auto s = Sprite::create(t, {0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())}, {0.5f, 0.5f}, 100.f,
                            t->name());
    if (!s) error = "sprite could not be made";
    return s;
}

std::shared_ptr<SpriteAtlas> loadAtlas(const std::string& path, std::string& error) {
    auto a = SpriteAtlas::load(path);
    if (!a) error = "sprite atlas unreadable";
    return a;
}

[[maybe_unused]] const bool kLoaders = registerAssetLoader<Texture>("texture", loadTexture) &&
                                       registerAssetLoader<Sprite>("sprite", loadSprite) &&
                                       registerAssetLoader<SpriteAtlas>("spriteAtlas", loadAtlas);
}  // namespace

}  // namespace engine
