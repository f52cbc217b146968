#include "engine/render/SpriteAtlas.hpp"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.hpp"
#include "engine/image/Png.hpp"

namespace engine {

SpriteAtlas::SpriteAtlas(std::string name, std::shared_ptr<Texture> texture,
                         std::vector<std::shared_ptr<Sprite>> sprites)
    : name_(std::move(name)), texture_(std::move(texture)), sprites_(std::move(sprites)) {}

namespace {
std::shared_ptr<SpriteAtlas> build(const nlohmann::json& j, std::shared_ptr<Texture> texture,
                                   const std::string& name) {
    std::vector<std::shared_ptr<Sprite>> sprites;
    auto it = j.find("sprites");
    if (it == j.end() || !it->is_array()) {
        log::error(format("Sprite atlas {0}: no \"sprites\" array", name));
        return nullptr;
    }
    int index = 0;
    for (const auto& e : *it) {
        ++index;
        try {
            std::string sname = e.value("name", std::string());
            const auto& r = e.at("rect");
            Rect rect{r.at(0).get<float>(), r.at(1).get<float>(), r.at(2).get<float>(), r.at(3).get<float>()};
            Vec2 pivot{0.5f, 0.5f};
            if (auto p = e.find("pivot"); p != e.end())
                pivot = {p->at(0).get<float>(), p->at(1).get<float>()};
            float ppu = e.value("pixelsPerUnit", 100.f);
            Vec4 border{0, 0, 0, 0};
            if (auto b = e.find("border"); b != e.end())
                border = {b->at(0).get<float>(), b->at(1).get<float>(), b->at(2).get<float>(),
                          b->at(3).get<float>()};
            if (auto s = Sprite::create(texture, rect, pivot, ppu, sname, border))
                sprites.push_back(std::move(s));
        } catch (const std::exception& ex) {
            log::error(format("Sprite atlas {0}: sprite entry {1} skipped: {2}", name, index, ex.what()));
        }
    }
    return std::make_shared<SpriteAtlas>(name, std::move(texture), std::move(sprites));
}

bool parseJson(std::string_view text, const std::string& name, nlohmann::json& out) {
    out = nlohmann::json::parse(text, nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        log::error(format("Sprite atlas {0}: not a JSON object", name));
        return false;
    }
    return true;
}
}  // namespace

std::shared_ptr<SpriteAtlas> SpriteAtlas::parse(std::string_view json, std::shared_ptr<Texture> texture,
                                                std::string name) {
    nlohmann::json j;
    if (!parseJson(json, name, j)) return nullptr;
    if (!texture) {
        log::error(format("Sprite atlas {0}: no texture", name));
        return nullptr;
    }
    return build(j, std::move(texture), name);
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::parse(std::string_view json, const std::string& baseDir,
                                                std::string name) {
    nlohmann::json j;
    if (!parseJson(json, name, j)) return nullptr;
    std::string tex = j.value("texture", std::string());
    if (tex.empty()) {
        log::error(format("Sprite atlas {0}: no \"texture\"", name));
        return nullptr;
    }
    // The path is relative to the file's folder or to one of its ancestors (the content pack root).
    std::filesystem::path dir(baseDir);
    std::string path = (dir / tex).string();
    for (std::filesystem::path d = dir; !d.empty(); d = d.parent_path()) {
        std::error_code ec;
        if (std::filesystem::exists(d / tex, ec)) {
            path = (d / tex).string();
            break;
        }
        if (d == d.parent_path()) break;
    }
    PngDecodeResult png = readPngFile(path);
    if (!png.ok()) {
        log::error(format("Sprite atlas {0}: texture {1} unreadable: {2}", name, path, png.error));
        return nullptr;
    }
    auto texture = Texture::create(std::move(*png.picture), tex);
    if (!texture) return nullptr;
    return build(j, std::move(texture), name);
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::error(format("Sprite atlas {0}: cannot open", path));
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::filesystem::path p(path);
    return parse(ss.str(), p.parent_path().string(), p.stem().string());
}

std::shared_ptr<Sprite> SpriteAtlas::getSprite(std::string_view name) const {
    for (const auto& s : sprites_)
        if (s->name() == name) return s;
    return nullptr;
}

}  // namespace engine
