/*
 * Takes single typed values out of parsed JSON and reports mismatches as log lines and result
 * codes. Every reader begins with lookup, then checks the stored type, and assigns its output only
 * on success. The integer overloads share one template and the floating-point overloads another,
 * so both widths follow the same rules.
 */
#include "engine/core/JsonField.hpp"

#include <cmath>
#include <limits>

#include "engine/core/Log.hpp"

namespace engine {

namespace {

// Folds a parent that is not an object, an absent key and a null value into one null result, which
// readers report as Missing without logging. The pointer refers into object, so it lasts only as
// long as that value exists unchanged.
const nlohmann::json* lookup(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// Stricter than the integer FieldCodec: nothing is clamped or rounded. Reading 3000000000 into an
// int, or 3.0 into any integer, gives WrongType and leaves out alone.
template <class T>
JsonFieldRead readInteger(const nlohmann::json& object, std::string_view key, T& out, const JsonSite& site) {
    const nlohmann::json* v = lookup(object, key);
    if (!v) return JsonFieldRead::Missing;
    // Unsigned storage is tested first because is_number_integer accepts it as well, and fetching
    // 18446744073709551615 as an int64_t would turn it into -1.
    if (v->is_number_unsigned()) {
        uint64_t u = v->get<uint64_t>();
        if (u <= static_cast<uint64_t>(std::numeric_limits<T>::max())) {
            out = static_cast<T>(u);
            return JsonFieldRead::Ok;
        }
    } else if (v->is_number_integer()) {
        int64_t i = v->get<int64_t>();
        if (i >= static_cast<int64_t>(std::numeric_limits<T>::min()) &&
            i <= static_cast<int64_t>(std::numeric_limits<T>::max())) {
            out = static_cast<T>(i);
            return JsonFieldRead::Ok;
        }
    }
    logJsonField(site, key, sizeof(T) > 4 ? "a 64-bit integer" : "an integer", *v);
    return JsonFieldRead::WrongType;
}

template <class T>
JsonFieldRead readReal(const nlohmann::json& object, std::string_view key, T& out, const JsonSite& site) {
    const nlohmann::json* v = lookup(object, key);
    if (!v) return JsonFieldRead::Missing;
    if (v->is_number()) {
        double d = v->get<double>();
        // The limit is checked before the cast, since converting a double beyond the float range
        // is undefined. 1e39 is thus refused for a float and accepted for a double. Integers in
        // the JSON are accepted too.
        if (std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max())) {
            out = static_cast<T>(d);
            return JsonFieldRead::Ok;
        }
    }
    logJsonField(site, key, "a finite number", *v);
    return JsonFieldRead::WrongType;
}

}  // namespace

// Only the path is copied. file remains a view, so the text behind it must outlive every site
// derived from this one.
JsonSite JsonSite::at(std::string_view key) const { return {file, path + "/" + std::string(key)}; }
JsonSite JsonSite::at(size_t index) const { return {file, path + "/" + std::to_string(index)}; }

const char* jsonTypeName(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        // Signed and unsigned are only the library's storage forms, so both get the same words.
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "an integer";
        case nlohmann::json::value_t::number_float:
            return "a number";
        default:
            return "a value of another kind";
    }
}

void logJsonField(const JsonSite& site, std::string_view key, std::string_view expected,
                  const nlohmann::json& found) {
    // Numbers are shown with their value because one can fail on range alone: "expected an
    // integer, found an integer" would explain little without the 3000000000 after it.
    std::string shown = found.is_number() ? " " + found.dump() : std::string();
    // With path "/locations/3" and key "name", the middle part reads "/locations/3/name". A site
    // without a file name is logged as "JSON".
    log::error(format("{0}: {1}/{2}: expected {3}, found {4}{5}", site.file.empty() ? "JSON" : site.file,
                      site.path, key, expected, jsonTypeName(found), shown));
}

JsonFieldRead readJsonField(const nlohmann::json& object, std::string_view key, std::string& out,
                            const JsonSite& site) {
    const nlohmann::json* v = lookup(object, key);
    if (!v) return JsonFieldRead::Missing;
    if (!v->is_string()) {
        logJsonField(site, key, "a string", *v);
        return JsonFieldRead::WrongType;
    }
    out = v->get<std::string>();
    return JsonFieldRead::Ok;
}

JsonFieldRead readJsonField(const nlohmann::json& object, std::string_view key, bool& out,
                            const JsonSite& site) {
    const nlohmann::json* v = lookup(object, key);
    if (!v) return JsonFieldRead::Missing;
    // Unlike the bool FieldCodec, this takes no numbers: 0 and 1 are logged as the wrong type.
    if (!v->is_boolean()) {
        logJsonField(site, key, "a boolean", *v);
        return JsonFieldRead::WrongType;
    }
    out = v->get<bool>();
    return JsonFieldRead::Ok;
}

JsonFieldRead readJsonField(const nlohmann::json& object, std::string_view key, int& out,
                            const JsonSite& site) {
    return readInteger(object, key, out, site);
}
JsonFieldRead readJsonField(const nlohmann::json& object, std::string_view key, int64_t& out,
                            const JsonSite& site) {
    return readInteger(object, key, out, site);
}
JsonFieldRead readJsonField(const nlohmann::json& object, std::string_view key, float& out,
                            const JsonSite& site) {
    return readReal(object, key, out, site);
}
JsonFieldRead readJsonField(const nlohmann::json& object, std::string_view key, double& out,
                            const JsonSite& site) {
    return readReal(object, key, out, site);
}

// Missing and wrong type both come back as null here; only the log tells them apart. The result
// points into object and is not a copy.
const nlohmann::json* jsonArrayField(const nlohmann::json& object, std::string_view key,
                                     const JsonSite& site) {
    const nlohmann::json* v = lookup(object, key);
    if (v && !v->is_array()) {
        logJsonField(site, key, "an array", *v);
        return nullptr;
    }
    return v;
}
const nlohmann::json* jsonObjectField(const nlohmann::json& object, std::string_view key,
                                      const JsonSite& site) {
    const nlohmann::json* v = lookup(object, key);
    if (v && !v->is_object()) {
        logJsonField(site, key, "an object", *v);
        return nullptr;
    }
    return v;
}

}  // namespace engine
