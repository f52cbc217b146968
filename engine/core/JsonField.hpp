#pragma once
// The one checked way content readers take typed fields out of JSON. A field of the wrong type is
// logged with the file, the JSON path of the field, what was expected and what was found, and the
// caller keeps its default (or skips the entry): a damaged file never throws out of a reader.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

enum class JsonFieldRead { Missing, Ok, WrongType };

// Where fields are read: the file and the JSON path of the enclosing value ("/locations/3").
struct JsonSite {
    std::string_view file;
    std::string path;
    JsonSite at(std::string_view key) const;
    JsonSite at(size_t index) const;
};

// "a string", "a number", ... for log lines.
const char* jsonTypeName(const nlohmann::json& j);

// Logs "<file>: <path>: expected <expected>, found <found>" as an error.
void logJsonField(const JsonSite& site, std::string_view key, std::string_view expected,
                  const nlohmann::json& found);

// Reads key of object into out when it holds a value of out's type (integers must fit, numbers must
// be finite); out is untouched otherwise. A missing key (or a null value) is not logged.
JsonFieldRead readJsonField(const nlohmann::json& object, std::string_view key, std::string& out,
                            const JsonSite& site);
JsonFieldRead readJsonField(const nlohmann::json& object, std::string_view key, bool& out,
                            const JsonSite& site);
JsonFieldRead readJsonField(const nlohmann::json& object, std::string_view key, int& out,
                            const JsonSite& site);
JsonFieldRead readJsonField(const nlohmann::json& object, std::string_view key, int64_t& out,
                            const JsonSite& site);
JsonFieldRead readJsonField(const nlohmann::json& object, std::string_view key, float& out,
                            const JsonSite& site);
JsonFieldRead readJsonField(const nlohmann::json& object, std::string_view key, double& out,
                            const JsonSite& site);

// The value at key when it is an array / an object; null (logged when present) otherwise.
const nlohmann::json* jsonArrayField(const nlohmann::json& object, std::string_view key,
                                     const JsonSite& site);
const nlohmann::json* jsonObjectField(const nlohmann::json& object, std::string_view key,
                                      const JsonSite& site);

}  // namespace engine
