// Loaders that turn content-pack files into textures, sprites and sprite atlases.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/assets/AssetTypes.hpp"
#include "engine/core/JsonField.hpp"
#include "engine/image/Png.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/SpriteAtlas.hpp"

namespace engine {

namespace {
// Shared by the sprite and material loaders as well as the "texture" asset type. A null result
// comes with the reason in error. The picture is moved out of the decode result, and the texture
// takes the file's stem as its name, so "art/hero.png" becomes "hero".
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
    // The rectangle covers the whole picture, so 200 x 100 pixels come out as 2 x 1 units. A null
    // texture has to be caught before this point because its size and name are read here.
    auto s = Sprite::create(t, {0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())},
                            {0.5f, 0.5f}, 100.f, t->name());
    if (!s) error = "sprite could not be made";
    return s;
}

std::shared_ptr<SpriteAtlas> loadAtlas(const std::string& path, std::string& error) {
    auto a = SpriteAtlas::load(path);
    if (!a) error = "sprite atlas unreadable";
    return a;
}

// {"shader": "Sprites/Default", "floats": {"_X": 1}, "colors": {"_Color": [r, g, b, a]},
//  "vectors": {"_Tiling": [x, y, z, w]}, "textures": {"_MainTex": "<png path relative to the file>"}}
std::shared_ptr<Material> loadMaterial(const std::string& path, std::string& error) {
    std::error_code ec;
    std::ifstream in;
    // The error_code overload reports a bad path as false rather than throwing. A directory or
    // missing file leaves the stream unopened, so one is_open() test covers those cases and a
    // failed open.
    if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
    if (!in.is_open()) {
        error = "cannot open";
        return nullptr;
    }
    // With exceptions turned off, malformed text yields a discarded value, which is why the next
    // test asks for that before it asks for an object.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return nullptr;
    }
    std::string shader = "Sprites/Default";
    readJsonField(j, "shader", shader, JsonSite{path, ""});
    auto m = Material::create(shader);
    m->setName(std::filesystem::path(path).stem().string());
    // Components that are absent or not numbers keep the fill value, and entries past the fourth
    // are ignored. Colours fill with 1, so [1, 0, 0] becomes opaque red (1, 0, 0, 1); vectors fill
    // with 0, so [2] becomes (2, 0, 0, 0).
    auto vec4 = [](const nlohmann::json& a, float fill) {
        Vec4 v{fill, fill, fill, fill};
        for (size_t i = 0; i < 4 && i < a.size(); ++i)
            if (a[i].is_number()) v[static_cast<int>(i)] = a[i].get<float>();
        return v;
    };
    // A float that is not a number, or a bare number where an array belongs, makes the JSON
    // library throw. The handler turns that into an error string, and the partly filled material
    // is dropped.
    try {
        if (auto f = j.find("floats"); f != j.end())
            for (auto& [k, v] : f->items()) m->setFloat(k, v.get<float>());
        if (auto f = j.find("colors"); f != j.end())
            for (auto& [k, v] : f->items()) {
                Vec4 c = vec4(v, 1.f);
                m->setColor(k, Color{c.x, c.y, c.z, c.w});
            }
        if (auto f = j.find("vectors"); f != j.end())
            for (auto& [k, v] : f->items()) m->setVector(k, vec4(v, 0.f));
        if (auto f = j.find("textures"); f != j.end())
            for (auto& [k, v] : f->items()) {
                // Texture files stay inside the material's folder ("..", absolute paths elsewhere
                // refused).
                const std::string folder = std::filesystem::path(path).parent_path().string();
                if (!v.is_string()) logJsonField(JsonSite{path, "/textures"}, k, "a string", v);
                const std::string ref = v.is_string() ? v.get<std::string>() : std::string();
                // A value that is not a string becomes nullopt without touching the file system
                // and ends in the refusal below. A material path with no folder part has an empty
                // parent, so "." is used as the folder.
                auto file = v.is_string()
                                ? FileSystem::resolveContent(folder.empty() ? "." : folder, ref,
                                                             "Material " + path + ": /textures/" + k)
                                : std::nullopt;
                if (!file) {
                    error = "texture " + k + " refused";
                    return nullptr;
                }
                std::string err;
                auto t = loadTexture(*file, err);
                // One texture that fails to load fails the whole material; the message joins the
                // reference as written in the JSON with the texture loader's own reason.
                if (!t) {
                    error = "texture " + ref + ": " + err;
                    return nullptr;
                }
                m->setTexture(k, t);
            }
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    return m;
}

// Registration happens as a side effect of initialising this constant at static initialisation.
// The && chain runs each registration after the first only when the one before it returned true.
[[maybe_unused]] const bool kLoaders = registerAssetLoader<Texture>("texture", loadTexture) &&
                                       registerAssetLoader<Sprite>("sprite", loadSprite) &&
                                       registerAssetLoader<SpriteAtlas>("spriteAtlas", loadAtlas) &&
                                       registerAssetLoader<Material>("material", loadMaterial);
}  // namespace

}  // namespace engine
