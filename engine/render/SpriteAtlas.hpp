#pragma once
// A sprite atlas: one packed texture and its named sprites, in file order.
// File format: {"texture": "<png path, relative to the file's folder or an ancestor (the pack root)>",
// "sprites": [{"name": "a", "rect": [x, y, w, h] (pixels, from the bottom-left), "pivot": [0.5, 0.5],
// "pixelsPerUnit": 100, "border": [l, b, r, t]}]}.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Sprite.hpp"

namespace engine {

class SpriteAtlas {
  public:
    SpriteAtlas() = default;
    SpriteAtlas(std::string name, std::shared_ptr<Texture> texture,
                std::vector<std::shared_ptr<Sprite>> sprites);

    // Reads the JSON text; the texture path is resolved against baseDir. Null (and a log line naming
    // the atlas) on bad data; bad sprite entries are skipped with a log line.
    static std::shared_ptr<SpriteAtlas> parse(std::string_view json, const std::string& baseDir,
                                              std::string name = {});
    // Same, with an already decoded texture (the "texture" key is then ignored).
    static std::shared_ptr<SpriteAtlas> parse(std::string_view json, std::shared_ptr<Texture> texture,
                                              std::string name = {});
    static std::shared_ptr<SpriteAtlas> load(const std::string& path);

    const std::string& name() const { return name_; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    int spriteCount() const { return static_cast<int>(sprites_.size()); }
    // Exact name match; null when absent.
    std::shared_ptr<Sprite> getSprite(std::string_view name) const;
    const std::vector<std::shared_ptr<Sprite>>& sprites() const { return sprites_; }

  private:
    std::string name_;
    std::shared_ptr<Texture> texture_;
    std::vector<std::shared_ptr<Sprite>> sprites_;
};

}  // namespace engine
