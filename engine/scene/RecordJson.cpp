/*
 * Moves registered records between C++ memory and JSON. Reading parses the text, insists on an
 * object at the top and hands it to the shared field reader with a context set to record style.
 * Writing lets the shared field writer fill a key-sorted object, then rebuilds that object in
 * declaration order. Values whose type is not a registered record fall back to a plain copy that
 * puts a few short key sets in a fixed order.
 */
#include "engine/scene/RecordJson.hpp"

#include <algorithm>
#include <initializer_list>

#include "engine/core/Log.hpp"

namespace engine {

namespace {

struct RecordReadContext : ReadContext {};
struct RecordWriteContext : WriteContext {};

// Small objects whose keys all come from one of these lists are written in that order.
const std::initializer_list<const char*> kKeyOrders[] = {
    {"r", "g", "b", "a"}, {"x", "y", "z", "w"}, {"x", "y", "width", "height"}};

// nlohmann::json iterates its keys sorted, so a colour arrives as a, b, g, r and is rebuilt here
// as r, g, b, a. The first list holding all the keys wins: {"x","y"} matches the second one. An
// object with one foreign key, such as {"x","name"}, matches none and stays sorted.
nlohmann::ordered_json copyPlain(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::object: {
            nlohmann::ordered_json o = nlohmann::ordered_json::object();
            for (auto& order : kKeyOrders) {
                bool all = !j.empty() && std::all_of(j.items().begin(), j.items().end(), [&](const auto& kv) {
                    return std::find_if(order.begin(), order.end(),
                                        [&](const char* k) { return kv.key() == k; }) != order.end();
                });
                if (!all) continue;
                for (const char* k : order)
                    if (auto it = j.find(k); it != j.end()) o[k] = copyPlain(*it);
                return o;
            }
            for (auto it = j.begin(); it != j.end(); ++it) o[it.key()] = copyPlain(it.value());
            return o;
        }
        case nlohmann::json::value_t::array: {
            nlohmann::ordered_json a = nlohmann::ordered_json::array();
            for (auto& e : j) a.push_back(copyPlain(e));
            return a;
        }
        case nlohmann::json::value_t::string:
            return j.get<std::string>();
        case nlohmann::json::value_t::boolean:
            return j.get<bool>();
        case nlohmann::json::value_t::number_integer:
            return j.get<int64_t>();
        case nlohmann::json::value_t::number_unsigned:
            return j.get<uint64_t>();
        case nlohmann::json::value_t::number_float:
            return j.get<double>();
        // Null, and the binary and discarded kinds, all end up as null.
        default:
            return nullptr;
    }
}

// Recursing into the base before the loop is what puts base fields first. Keys that no field
// declares are not copied, and a declared field missing from j is left out rather than written as
// null.
void orderFields(const TypeInfo& type, const nlohmann::json& j, nlohmann::ordered_json& out) {
    if (const TypeInfo* b = type.base()) orderFields(*b, j, out);
    for (auto& f : type.fields)
        if (auto it = j.find(f.name); it != j.end()) out[f.name] = RecordJson::ordered(*it, f.valueType);
}

}  // namespace

nlohmann::ordered_json RecordJson::ordered(const nlohmann::json& j, std::type_index valueType) {
    if (j.is_array()) {
        nlohmann::ordered_json a = nlohmann::ordered_json::array();
        for (auto& e : j) a.push_back(ordered(e, valueType));
        return a;
    }
    // The array branch above passes the same type down, so records inside a list are ordered too.
    // Component types and unregistered types go to the plain copy.
    if (j.is_object())
        if (const TypeInfo* t = TypeRegistry::get().find(valueType); t && !t->isComponent) {
            nlohmann::ordered_json o = nlohmann::ordered_json::object();
            orderFields(*t, j, o);
            return o;
        }
    return copyPlain(j);
}

bool RecordJson::readValue(const TypeInfo& type, void* self, const nlohmann::json& j, std::string_view name) {
    RecordReadContext ctx;
    ctx.recordStyle = true;
    ctx.file = name.empty() ? std::string("record ") + type.name : std::string(name);
    ctx.objectPath = type.name;
    if (!j.is_object()) {
        ctx.error("expected a JSON object");
        return false;
    }
    return detail::readRecordFields(type, self, j, ctx);
}

bool RecordJson::read(const TypeInfo& type, void* self, std::string_view text, JsonError& error,
                      std::string_view name) {
    nlohmann::json j;
    if (!parseJson(text, j, error, name)) return false;
    if (!j.is_object()) {
        error.message = std::string(name.empty() ? "JSON" : name) + ": expected an object of " + type.name;
        return false;
    }
    readValue(type, self, j, name);
    return true;
}

nlohmann::ordered_json RecordJson::toJson(const TypeInfo& type, const void* self) {
    RecordWriteContext ctx;
    ctx.recordStyle = true;
    nlohmann::json j = nlohmann::json::object();
    detail::writeRecordFields(type, self, j, ctx);
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    orderFields(type, j, o);
    return o;
}

std::string RecordJson::write(const TypeInfo& type, const void* self, bool indented) {
    // The replace handler turns invalid UTF-8 in a string into the replacement character; the
    // default handler would throw. An indent of -1 selects the compact form.
    return toJson(type, self).dump(indented ? 4 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine
