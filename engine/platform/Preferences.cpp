#include "engine/platform/Preferences.hpp"

#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/core/Log.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/platform/Paths.hpp"

namespace engine::Preferences {

namespace {

using Value = std::variant<int, float, std::string>;

struct Store {
    std::map<std::string, Value, std::less<>> values;
    std::string loadedFrom;  // persistent folder the values came from
    bool loaded = false;
    bool dirty = false;
};

Store& store() {
    static Store s;
    return s;
}

// On disk each value records its type, so an int 1 and a float 1.0 stay distinct.
void load(Store& s) {
    s.values.clear();
    s.dirty = false;
    s.loaded = true;
    s.loadedFrom = Paths::persistentDataPath();
    if (s.loadedFrom.empty()) return;
    if (FileSystem::folderExists(kFileName)) {
        log::error(format("Preferences: '{0}' is a folder, not a file; starting empty", kFileName));
        return;
    }
    if (!FileSystem::fileExists(kFileName)) return;
    auto text = FileSystem::readText(kFileName);
    if (!text) return;
    auto json = nlohmann::json::parse(text.value, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        log::error(format("Preferences: '{0}' is not a JSON object; starting empty", kFileName));
        return;
    }
    for (auto& [key, entry] : json.items()) {
        if (!entry.is_object() || !entry.contains("type") || !entry.contains("value")) {
            log::warning(format("Preferences: '{0}': ignoring malformed entry '{1}'", kFileName, key));
            continue;
        }
        const auto& type = entry["type"];
        const auto& v = entry["value"];
        if (type == "int" && v.is_number_integer() && !v.is_number_unsigned() &&
            v.get<int64_t>() >= std::numeric_limits<int>::min() &&
            v.get<int64_t>() <= std::numeric_limits<int>::max())
            s.values[key] = v.get<int>();
        else if (type == "int" && v.is_number_unsigned() &&
                 v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max()))
            s.values[key] = v.get<int>();
        else if (type == "float" && v.is_number() && std::isfinite(v.get<double>()) &&
                 std::fabs(v.get<double>()) <= std::numeric_limits<float>::max())
            s.values[key] = static_cast<float>(v.get<double>());
        else if (type == "string" && v.is_string())
            s.values[key] = v.get<std::string>();
        else
            log::warning(format("Preferences: '{0}': ignoring malformed entry '{1}'", kFileName, key));
    }
}

Store& current() {
    Store& s = store();
    if (!s.loaded || s.loadedFrom != Paths::persistentDataPath()) load(s);
    return s;
}

template <class T>
const T* find(std::string_view key) {
    Store& s = current();
    auto it = s.values.find(key);
    if (it == s.values.end()) return nullptr;
    return std::get_if<T>(&it->second);
}

void set(std::string_view key, Value v) {
    Store& s = current();
    auto it = s.values.find(key);
    if (it == s.values.end())
        s.values.emplace(std::string(key), std::move(v));
    else
        it->second = std::move(v);
    s.dirty = true;
}

}  // namespace

int getInt(std::string_view key, int d) {
    const int* v = find<int>(key);
    return v ? *v : d;
}
float getFloat(std::string_view key, float d) {
    const float* v = find<float>(key);
    return v ? *v : d;
}
std::string getString(std::string_view key, std::string_view d) {
    const std::string* v = find<std::string>(key);
    return v ? *v : std::string(d);
}
void setInt(std::string_view key, int value) { set(key, value); }
void setFloat(std::string_view key, float value) { set(key, value); }
void setString(std::string_view key, std::string_view value) { set(key, std::string(value)); }

bool hasKey(std::string_view key) {
    Store& s = current();
    return s.values.find(key) != s.values.end();
}

void deleteKey(std::string_view key) {
    Store& s = current();
    auto it = s.values.find(key);
    if (it == s.values.end()) return;
    s.values.erase(it);
    s.dirty = true;
}

void deleteAll() {
    Store& s = current();
    s.dirty = s.dirty || !s.values.empty();
    s.values.clear();
}

bool save() {
    Store& s = current();
    if (!s.dirty) return true;
    if (Paths::persistentDataPath().empty()) {
        log::error("Preferences: cannot save, no persistent data folder set");
        return false;
    }
    nlohmann::json json = nlohmann::json::object();
    for (auto& [key, v] : s.values) {
        if (auto* i = std::get_if<int>(&v))
            json[key] = {{"type", "int"}, {"value", *i}};
        else if (auto* f = std::get_if<float>(&v))
            json[key] = {{"type", "float"}, {"value", *f}};
        else
            json[key] = {{"type", "string"}, {"value", std::get<std::string>(v)}};
    }
    // Replacement of invalid UTF-8 keeps a stray byte in a key from losing every value.
    const std::string text = json.dump(1, '\t', false, nlohmann::json::error_handler_t::replace);
    if (!FileSystem::writeText(kFileName, text)) return false;
    s.dirty = false;
    return true;
}

void reload() { load(store()); }

}  // namespace engine::Preferences
