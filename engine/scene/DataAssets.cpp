/*
 * Turns asset references into shared instances. DataAssets::load answers from a cache keyed by the
 * reference string, then tries the installed resolver, then a content file that contentFile
 * locates and parse turns into a record. ContentFolderResolver parses templates itself but hands
 * record types back to DataAssets::load, which therefore skips that resolver.
 */
#include "engine/scene/DataAssets.hpp"

#include <filesystem>

#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/scene/Json.hpp"
#include "engine/scene/RecordJson.hpp"
#include "engine/scene/SceneManager.hpp"
#include "engine/scene/TemplateLibrary.hpp"

namespace engine {

namespace {
// Runs during static initialisation; the comma expression supplies the bool that the constant
// needs.
[[maybe_unused]] const bool kResetRegistered = (registerStaticReset([] { DataAssets::get().clear(); }), true);

// Tries the path as given, then with ".json" appended rather than substituted: "items/sword.v2"
// leads to "items/sword.v2.json". Returns an empty string when neither is a regular file.
std::string contentFile(const std::string& reference) {
    namespace fs = std::filesystem;
    const std::string& root = SceneManager::get().contentRoot();
    std::string path = reference;
    if (!root.empty()) {
        // Files named by content stay inside the content folder.
        auto inside = FileSystem::resolveContent(root, reference, "Data asset");
        if (!inside) return {};
        path = *inside;
    }
    fs::path base(path);
    std::error_code ec;
    if (fs::is_regular_file(base, ec)) return base.string();
    fs::path withExt(base.string() + ".json");
    if (fs::is_regular_file(withExt, ec)) return withExt.string();
    return {};
}
}  // namespace

DataAssets& DataAssets::get() {
    static DataAssets d;
    return d;
}

std::shared_ptr<void> DataAssets::parse(const std::string& source, std::string_view text,
                                        const TypeInfo* expected, const TypeInfo** actual) {
    nlohmann::json j;
    JsonError err;
    if (!parseJson(text, j, err, source)) {
        log::error("Cannot parse data asset " + err.message);
        return nullptr;
    }
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        log::error("Data asset " + source + " has no \"type\"");
        return nullptr;
    }
    const TypeInfo* type = TypeRegistry::get().find(j["type"].get<std::string>());
    if (!type || !type->makeRecord) {
        log::error("Data asset " + source + ": unknown record type \"" + j["type"].get<std::string>() + "\"");
        return nullptr;
    }
    // A type derived from the expected one is accepted too.
    if (expected && !type->isA(*expected)) {
        log::error("Data asset " + source + " is a " + type->name + ", not a " + expected->name);
        return nullptr;
    }
    auto instance = type->makeRecord();
    // With "fields" absent or null, the record stays as makeRecord built it.
    if (auto it = j.find("fields"); it != j.end() && !it->is_null())
        RecordJson::readValue(*type, instance.get(), *it, source);
    if (actual) *actual = type;
    return instance;
}

std::shared_ptr<void> DataAssets::load(const std::string& reference, const TypeInfo* expected) {
    if (auto it = cache_.find(reference); it != cache_.end()) {
        // The entry may have been loaded under another expectation, or none, so a cache hit needs
        // its own type check.
        if (expected && !it->second.type->isA(*expected)) {
            log::error("Data asset " + reference + " is a " + it->second.type->name + ", not a " +
                       expected->name);
            return nullptr;
        }
        return it->second.instance;
    }
    std::shared_ptr<void> instance;
    // An instance from the resolver is cached under the requested type; parse replaces this with
    // the type named in the file.
    const TypeInfo* type = expected;
    AssetResolver* r = AssetResolver::current();
    // ContentFolderResolver::load calls back into this method, so asking it here would recurse
    // without end. Without an expected type there is no type index to pass to a resolver either.
    if (r && expected && !dynamic_cast<ContentFolderResolver*>(r))
        instance = r->load(reference, expected->type);
    if (!instance) {
        std::string file = contentFile(reference);
        if (file.empty()) {
            log::error("Data asset \"" + reference + "\" not found");
            return nullptr;
        }
        std::string text;
        if (!readTextFile(file, text)) return nullptr;
        instance = parse(reference, text, expected, &type);
        if (!instance) return nullptr;
    }
    // Failures return before this point and are not cached, so a later call tries again.
    cache_[reference] = {type, instance};
    return instance;
}

std::shared_ptr<void> ContentFolderResolver::load(const std::string& reference, std::type_index type) {
    if (type == std::type_index(typeid(TemplateData))) {
        std::string file = contentFile(reference);
        if (file.empty()) return nullptr;
        std::string text;
        if (!readTextFile(file, text)) return nullptr;
        return TemplateLibrary::parse(reference, text);
    }
    // A type that is unregistered or cannot make records gives null.
    const TypeInfo* t = TypeRegistry::get().find(type);
    if (t && t->makeRecord) return DataAssets::get().load(reference, t);
    return nullptr;
}

}  // namespace engine
