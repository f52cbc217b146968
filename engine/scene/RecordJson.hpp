#pragma once
// Registered records to and from JSON text: fields by name in declaration order (base fields first),
// colours as {"r","g","b","a"}, vectors as {"x","y","z"}, enums as integers, floats in the shortest
// form that reads back the same. Missing fields keep their defaults; unknown keys are ignored.
#include <string>
#include <string_view>

#include "engine/core/TypeRegistry.hpp"
#include "engine/scene/Json.hpp"

namespace engine {

class RecordJson {
  public:
    // Reading never throws; on failure error names the position. name appears in messages.
    static bool read(const TypeInfo& type, void* self, std::string_view text, JsonError& error,
                     std::string_view name = {});
    static bool readValue(const TypeInfo& type, void* self, const nlohmann::json& j,
                          std::string_view name = {});
    static nlohmann::ordered_json toJson(const TypeInfo& type, const void* self);
    // Compact: no whitespace. Indented: four spaces, one field per line.
    static std::string write(const TypeInfo& type, const void* self, bool indented = false);

    template <class T>
    static bool read(std::string_view text, T& out, JsonError& error, std::string_view name = {}) {
        const TypeInfo* t = typeOf<T>(error);
        return t && read(*t, &out, text, error, name);
    }
    template <class T>
    static bool read(std::string_view text, T& out) {
        JsonError e;
        return read(text, out, e);
    }
    template <class T>
    static std::string write(const T& v, bool indented = false) {
        JsonError e;
        const TypeInfo* t = typeOf<T>(e);
        return t ? write(*t, &v, indented) : std::string();
    }

    // A value in key order for a field's declared type (records reordered by declaration).
    static nlohmann::ordered_json ordered(const nlohmann::json& j, std::type_index valueType);

  private:
    template <class T>
    static const TypeInfo* typeOf(JsonError& error) {
        const TypeInfo* t = TypeRegistry::get().find<T>();
        if (!t) error.message = std::string("record type not registered: ") + typeid(T).name();
        return t;
    }
};

}  // namespace engine
