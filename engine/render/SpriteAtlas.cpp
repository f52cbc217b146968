/*
 * Turns a JSON description and a packed texture into named sprites that share that texture. load
 * reads the file and passes its text, folder and stem to the parse overload that finds and decodes
 * the PNG; the other overload takes a decoded texture. Both end in build, which makes the sprites.
 * A problem with the file or its texture yields null, while a bad sprite entry costs that entry
 * alone.
 */
#include "engine/render/SpriteAtlas.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/assets/Catalog.hpp"
#include "engine/core/JsonField.hpp"
#include "engine/core/Log.hpp"
#include "engine/image/Png.hpp"
#include "engine/platform/FileSystem.hpp"

namespace engine {

SpriteAtlas::SpriteAtlas(std::string name, std::shared_ptr<Texture> texture,
                         std::vector<std::shared_ptr<Sprite>> sprites)
    : name_(std::move(name)), texture_(std::move(texture)), sprites_(std::move(sprites)) {}

namespace {
// A list of n finite numbers at key, or false with a log line naming the field (missing too when
// required).
bool readNumbers(const nlohmann::json& e, std::string_view key, float* out, size_t n, bool required,
                 const JsonSite& at) {
    // An explicit null is treated like a missing key.
    auto it = e.find(key);
    if (it == e.end() || it->is_null()) {
        if (required) log::error(format("{0}: {1}/{2}: missing", at.file, at.path, key));
        return false;
    }
    bool good = it->is_array() && it->size() == n;
    // Values gather here first, so out keeps the caller's defaults unless the whole list is good.
    // The buffer limits n to 4.
    float read[4] = {0, 0, 0, 0};
    for (size_t i = 0; good && i < n; ++i) {
        const nlohmann::json& v = (*it)[i];
        // The range is checked as a double because converting an out-of-range value to float is
        // undefined; 1e39 is refused here.
        good = v.is_number() && std::isfinite(v.get<double>()) &&
               std::fabs(v.get<double>()) <= std::numeric_limits<float>::max();
        if (good) read[i] = static_cast<float>(v.get<double>());
    }
    if (good) std::copy(read, read + n, out);
    if (!good) logJsonField(at, key, "a list of " + std::to_string(n) + " finite numbers", *it);
    return good;
}

std::shared_ptr<SpriteAtlas> build(const nlohmann::json& j, std::shared_ptr<Texture> texture,
                                   const std::string& name) {
    // Holds the sprites that could be made, so a position here can differ from the one in the
    // file. An empty list still gives an atlas.
    std::vector<std::shared_ptr<Sprite>> sprites;
    const JsonSite site{name, ""};
    const nlohmann::json* list = jsonArrayField(j, "sprites", site);
    if (!list) {
        log::error(format("Sprite atlas {0}: no \"sprites\" array", name));
        return nullptr;
    }
    // A sprite entry that cannot be read is skipped (logged with its JSON path); the others load.
    for (size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& e = (*list)[i];
        const JsonSite at = site.at("sprites").at(i);
        if (!e.is_object()) {
            logJsonField(site.at("sprites"), std::to_string(i), "an object", e);
            continue;
        }
        std::string sname;
        readJsonField(e, "name", sname, at);
        float r[4];
        // The rect has no default, so the entry is dropped without it.
        if (!readNumbers(e, "rect", r, 4, true, at)) continue;
        float p[2] = {0.5f, 0.5f};
        // The result is ignored on purpose: a missing pivot is silent, a malformed one is logged,
        // and both leave the centre. The border below works the same way with zeros.
        readNumbers(e, "pivot", p, 2, false, at);
        float ppu = 100.f;
        readJsonField(e, "pixelsPerUnit", ppu, at);
        float b[4] = {0, 0, 0, 0};
        readNumbers(e, "border", b, 4, false, at);
        // The texture is passed by copy so that the sprites share ownership of it; it is moved
        // only after the loop.
        if (auto s = Sprite::create(texture, Rect{r[0], r[1], r[2], r[3]}, Vec2{p[0], p[1]}, ppu, sname,
                                    Vec4{b[0], b[1], b[2], b[3]}))
            sprites.push_back(std::move(s));
    }
    return std::make_shared<SpriteAtlas>(name, std::move(texture), std::move(sprites));
}

bool parseJson(std::string_view text, const std::string& name, nlohmann::json& out) {
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test catches along with arrays and plain values.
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
    std::string tex;
    readJsonField(j, "texture", tex, JsonSite{name, ""});
    if (tex.empty()) {
        log::error(format("Sprite atlas {0}: no \"texture\"", name));
        return nullptr;
    }
    // The path is relative to the file's folder or to one of its ancestors (the content pack root),
    // never above the catalogue's folder when the atlas lies in it; ".." and absolute paths
    // outside the file's folder are refused.
    auto inside = FileSystem::resolveContent(baseDir.empty() ? std::string(".") : baseDir, tex,
                                             "Sprite atlas " + name + ": /texture");
    if (!inside) return nullptr;
    // The resolved path stands unless the walk below finds the file in the folder or an ancestor.
    std::string path = *inside;
    if (!tex.empty() && tex.front() != '/') {
        namespace fs = std::filesystem;
        const fs::path top = fs::path(Catalog::get().root()).lexically_normal();
        const fs::path dir = fs::path(baseDir).lexically_normal();
        // Purely textual, without touching the disk. From "content", the folder "content/ui" gives
        // "ui" and counts as inside; a result starting with ".." lies outside.
        const auto rel = dir.lexically_relative(top);
        const bool inCatalog = !top.empty() && !rel.empty() && *rel.begin() != "..";
        // The nearest folder wins. For "img/a.png" in "content/ui", the walk tries
        // "content/ui/img/a.png", then "content/img/a.png", and stops there if "content" is the
        // catalogue's folder.
        for (fs::path d = dir; !d.empty(); d = d.parent_path()) {
            std::error_code ec;
            // The error code overload does not throw, so a folder that cannot be queried counts as
            // not having the file.
            if (fs::exists(d / tex, ec)) {
                path = (d / tex).string();
                break;
            }
            // A root path is its own parent, so without the first test the loop would not end. The
            // catalogue's folder is itself searched before the walk stops.
            if (d == d.parent_path() || (inCatalog && d == top)) break;
        }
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
    // "ui/icons.json" gives folder "ui" and atlas name "icons". A bare file name gives an empty
    // folder, which parse resolves as ".".
    return parse(ss.str(), p.parent_path().string(), p.stem().string());
}

std::shared_ptr<Sprite> SpriteAtlas::getSprite(std::string_view name) const {
    // A linear search in file order, so the first of several equal names wins.
    for (const auto& s : sprites_)
        if (s->name() == name) return s;
    return nullptr;
}

}  // namespace engine
