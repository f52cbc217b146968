/*
 * Turns JSON text into templates with one root object and keeps them in a process-wide cache keyed
 * by the reference string. A lookup tries the cache, then the current asset resolver, then a file
 * under the content root, and stores what it finds so later calls stop at the cache. Failed
 * lookups are not stored, so each new call searches again.
 */
#include "engine/scene/TemplateLibrary.hpp"

#include <filesystem>

#include "engine/core/JsonField.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/scene/Json.hpp"
#include "engine/scene/SceneManager.hpp"

namespace engine {

TemplateLibrary& TemplateLibrary::get() {
    static TemplateLibrary lib;
    return lib;
}

std::shared_ptr<TemplateData> TemplateLibrary::parse(const std::string& source, std::string_view text) {
    nlohmann::json j;
    JsonError err;
    if (!parseJson(text, j, err, source)) {
        log::error("Cannot parse template " + err.message);
        return nullptr;
    }
    int fileFormat = 1;
    // A bare array has no place for the field, so it skips this check and counts as format 1.
    if (j.is_object() && readJsonField(j, "format", fileFormat, {source, ""}) == JsonFieldRead::WrongType)
        return nullptr;
    if (fileFormat > SceneManager::kFormat) {
        log::error(format("Template {0} has format {1}; this build reads up to {2}", source, fileFormat,
                          SceneManager::kFormat));
        return nullptr;
    }
    // Takes {"objects": [x]}, a bare [x], or {"object": x}. An "objects" array with two entries
    // fails the size test and then needs an "object" field to succeed.
    const nlohmann::json* objects = j.is_object() ? (j.contains("objects") ? &j["objects"] : nullptr) : &j;
    nlohmann::json root;
    if (objects && objects->is_array() && objects->size() == 1)
        root = (*objects)[0];
    else if (j.is_object() && j.contains("object"))
        root = j["object"];
    if (!root.is_object()) {
        log::error("Template " + source + " must hold exactly one root object");
        return nullptr;
    }
    auto t = std::make_shared<TemplateData>();
    t->source = source;
    t->root = std::move(root);
    return t;
}

bool TemplateLibrary::add(const std::string& reference, std::string_view text) {
    auto t = parse(reference, text);
    if (!t) return false;
    // Replaces an earlier entry; holders of the old shared pointer keep the old data.
    cache_[reference] = std::move(t);
    return true;
}

void TemplateLibrary::add(const std::string& reference, std::shared_ptr<const TemplateData> data) {
    // Null is ignored, which keeps the cache free of null entries that find would return without a
    // log line.
    if (data) cache_[reference] = std::move(data);
}

bool TemplateLibrary::remove(std::string_view reference) {
    auto it = cache_.find(reference);
    if (it == cache_.end()) return false;
    cache_.erase(it);
    return true;
}

std::shared_ptr<const TemplateData> TemplateLibrary::find(const std::string& reference) {
    if (auto it = cache_.find(reference); it != cache_.end()) return it->second;
    std::shared_ptr<const TemplateData> found;
    if (AssetResolver* r = AssetResolver::current())
        found = std::static_pointer_cast<const TemplateData>(r->load(reference, typeid(TemplateData)));
    if (!found) {
        namespace fs = std::filesystem;
        auto resolved = FileSystem::resolveContent(SceneManager::get().contentRoot(), reference,
                                                   "Template \"" + reference + "\"");
        if (!resolved) return nullptr;
        fs::path base(*resolved);
        std::error_code ec;
        fs::path file = base;
        // The exact path wins; only when it is no regular file is ".json" appended, so "ui/row"
        // becomes "ui/row.json".
        if (!fs::is_regular_file(file, ec)) file = fs::path(base.string() + ".json");
        if (fs::is_regular_file(file, ec)) {
            std::string text;
            if (readTextFile(file.string(), text))
                found = parse(reference, text);
            else
                return nullptr;
            // parse has already logged the reason, so this skips the "not found" message.
            if (!found) return nullptr;
        }
    }
    if (!found) {
        log::error("Template \"" + reference + "\" not found");
        return nullptr;
    }
    cache_[reference] = found;
    return found;
}

}  // namespace engine
