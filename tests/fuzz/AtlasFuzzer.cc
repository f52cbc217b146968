// Sprite atlases and materials from damaged JSON: an asset or a logged refusal, never a throw, and
// no texture file read from outside the file's folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCommon.hpp"
#include "engine/assets/AssetTypes.hpp"
#include "engine/image/Picture.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/SpriteAtlas.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    static auto texture = engine::Texture::create(engine::Picture(64, 32), "fuzz");
    if (auto a = engine::SpriteAtlas::parse(text, texture, "fuzz"))
        for (auto& s : a->sprites()) (void)s->uv();
    // The same text as an atlas and as a material file, with their textures named from the folder.
    auto dir = fuzz::scratch();
    fuzz::writeFile(dir / "a.json", text);
    engine::SpriteAtlas::load((dir / "a.json").string());
    std::string error;
    engine::AssetLoaders::get().byKind("material")->load((dir / "a.json").string(), error);
    return 0;
}
