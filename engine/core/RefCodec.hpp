/*
 * Turns reference fields, records and callback lists into JSON and back, with one FieldCodec
 * specialisation for each kind. Assets are loaded while the field is read, but object and
 * component references are only queued by path with deferObject and filled in by its callback.
 * Records walk the fields of their registered type, and callback lists pass the work to their own
 * readEntries and writeEntries. A reference codec returns false only for JSON of the wrong shape;
 * an asset or component that cannot be found is reported through the context and still counts as
 * read.
 */
#pragma once
// Field codecs for references inside content files: objects by path, components by path + type
// (+ index), assets by catalogue address or resource path, registered records (nested, in arrays) and
// callback lists. TypeRegistry.hpp includes it, so every registration sees these codecs.
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>

#include "engine/core/AssetRef.hpp"
#include "engine/core/CallbackList.hpp"
#include "engine/core/FieldCodec.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"

namespace engine {

// Loads through the context first (clones), then through the installed resolver.
inline std::shared_ptr<void> loadAssetReference(ReadContext& ctx, const std::string& reference,
                                                std::type_index type) {
    // An empty reference is a valid "none" and is not reported.
    if (reference.empty()) return nullptr;
    if (auto p = ctx.loadAsset(reference, type)) return p;
    AssetResolver* r = AssetResolver::current();
    // A missing resolver is only a warning, while a resolver that fails to load the asset gives an
    // error below. The caller gets null in both cases.
    if (!r) {
        ctx.warn("no asset resolver installed; asset \"" + reference + "\" reads as empty");
        return nullptr;
    }
    auto p = r->load(reference, type);
    if (!p) {
        std::string why = r->lastError();
        ctx.error("asset \"" + reference + "\" " + (why.empty() ? "not found" : why));
    }
    return p;
}

namespace detail {
// Reference text of {"asset": address}, {"ref": path} or a plain string; empty for null.
inline bool referenceText(const nlohmann::json& j, const char* key, std::string& out) {
    if (j.is_null()) {
        out.clear();
        return true;
    }
    if (j.is_string()) {
        out = j.get<std::string>();
        return true;
    }
    if (j.is_object()) {
        auto it = j.find(key);
        // An object must have the key: {"ref": null} reads as empty, while {} or {"ref": 5} is
        // refused.
        if (it == j.end()) return false;
        if (it->is_null())
            out.clear();
        else if (it->is_string())
            out = it->get<std::string>();
        else
            return false;
        return true;
    }
    return false;
}

// The k-th component of a type on an object (any component when type is null).
template <class T>
T* componentOf(Object* o, const TypeInfo* type, int index) {
    // Index counts only components that pass every filter below, and the codec's write must count
    // the same way. For components A, B, A marked destroyed, A, asking for type A with index 1
    // gives the fourth.
    if (!o) return nullptr;
    int seen = 0;
    for (Component* c : o->components()) {
        if (c->isMarkedDestroyed()) continue;
        if (type && (!c->typeInfo() || !c->typeInfo()->isA(*type))) continue;
        if (auto* t = dynamic_cast<T*>(c)) {
            if (seen++ == index) return t;
        }
    }
    return nullptr;
}
}  // namespace detail

// The reference text is kept even when loading fails, so writing the field again does not lose the
// address.
template <class T>
struct FieldCodec<AssetRef<T>> {
    static constexpr FieldKind kind = FieldKind::AssetRef;
    static bool read(AssetRef<T>& v, const nlohmann::json& j, ReadContext& ctx) {
        std::string ref;
        if (!detail::referenceText(j, "asset", ref)) return false;
        v.reference = ref;
        // The cast is unchecked: whatever serves the request must return an object of the type
        // passed as typeid(T).
        v.asset = std::static_pointer_cast<T>(loadAssetReference(ctx, ref, typeid(T)));
        return true;
    }
    static nlohmann::json write(const AssetRef<T>& v, WriteContext& ctx) {
        if (v.reference.empty()) return nullptr;
        // A write context that is also an AssetKeeper receives the loaded asset along with its
        // address.
        if (auto* k = dynamic_cast<AssetKeeper*>(&ctx)) k->keepAsset(v.reference, v.asset);
        return nlohmann::json{{"asset", v.reference}};
    }
};

template <>
struct FieldCodec<Ref<Object>> {
    static constexpr FieldKind kind = FieldKind::ObjectRef;
    static bool read(Ref<Object>& v, const nlohmann::json& j, ReadContext& ctx) {
        std::string path;
        if (!detail::referenceText(j, "ref", path)) return false;
        // Cleared first, so an old target does not remain if the path is empty or is never
        // resolved.
        v.reset();
        if (path.empty()) return true;
        // The callback writes through the address of v, so the field must not move or be destroyed
        // before the deferred references are resolved.
        ctx.deferObject(path, [&v](Object* o) { v = o; });
        return true;
    }
    static nlohmann::json write(const Ref<Object>& v, WriteContext& ctx) {
        // An unset reference and an object without a path both write as null.
        std::string path = v ? ctx.pathOf(v.get()) : std::string();
        if (path.empty()) return nullptr;
        return nlohmann::json{{"ref", path}};
    }
};

// Component references: {"ref": path, "type": name, "index": k}; a plain path takes the first T.
template <class T>
requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
    static constexpr FieldKind kind = FieldKind::ComponentRef;
    static bool read(Ref<T>& v, const nlohmann::json& j, ReadContext& ctx) {
        std::string path;
        if (!detail::referenceText(j, "ref", path)) return false;
        v.reset();
        if (path.empty()) return true;
        // Without a "type" entry the type stays null, and componentOf then filters by T alone.
        const TypeInfo* type = nullptr;
        int index = 0;
        if (j.is_object()) {
            if (auto it = j.find("type"); it != j.end() && it->is_string()) {
                type = TypeRegistry::get().find(it->template get<std::string>());
                if (!type) {
                    ctx.error("unknown component type \"" + it->template get<std::string>() +
                              "\" in a reference");
                    // The error is already reported; returning false would make readRecordFields
                    // add a second one for the same field.
                    return true;
                }
            }
            // An index that is missing or not an integer leaves 0, the first match.
            if (auto it = j.find("index"); it != j.end() && it->is_number_integer())
                index = it->template get<int>();
        }
        std::string typeName = type ? type->name : std::string(typeid(T).name());
        // Path and type name are copied because the callback outlives this call. The context and v
        // are held by reference and must still exist when it runs.
        ctx.deferObject(path, [&v, type, index, path, typeName, &ctx](Object* o) {
            // With no object the reference stays empty, and no component error is added.
            if (!o) return;
            v = detail::componentOf<T>(o, type, index);
            if (!v)
                ctx.error("no component " + typeName + " #" + std::to_string(index) + " on \"" + path + "\"");
        });
        return true;
    }
    static nlohmann::json write(const Ref<T>& v, WriteContext& ctx) {
        T* c = v.get();
        if (!c) return nullptr;
        std::string path = ctx.pathOf(&c->object());
        if (path.empty()) return nullptr;
        const TypeInfo* type = c->typeInfo();
        // A component without type information of its own is written under the type registered for
        // T.
        if (!type) type = TypeRegistry::get().template find<T>();
        int index = 0;
        // Counts the matching components ahead of this one with the filters of componentOf, so
        // that reading finds the same one. In A, B, A the last A gets index 1.
        for (Component* other : c->object().components()) {
            if (other == c) break;
            if (!other->isMarkedDestroyed() && type && other->typeInfo() && other->typeInfo()->isA(*type) &&
                dynamic_cast<T*>(other))
                ++index;
        }
        nlohmann::json out{{"ref", path}};
        if (type) out["type"] = type->fullName;
        // Index 0 is left out because read assumes it.
        if (index) out["index"] = index;
        return out;
    }
};

// Plain structs registered with ENGINE_RECORD. Types that are not aggregates opt in by specialising
// IsRecordType.
template <class T>
struct IsRecordType : std::bool_constant<std::is_class_v<T> && std::is_aggregate_v<T>> {};

namespace detail {
// Keys absent from the JSON leave their members as they were. A field that fails does not end the
// loop, so one read reports every bad field, and the result is false if there was at least one.
inline bool readRecordFields(const TypeInfo& type, void* self, const nlohmann::json& j, ReadContext& ctx) {
    if (!j.is_object()) return false;
    bool ok = true;
    // The context carries the dotted path used in messages. Inside "stats", the key "hp" becomes
    // "stats.hp", and the outer path is put back at the end for the caller's next field.
    std::string outer = ctx.field;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const TypeInfo* declaring = nullptr;
        const FieldInfo* f = type.findField(it.key(), &declaring);
        if (!f) {
            // An unknown key never makes the record fail; recordStyle only silences the warning.
            if (!ctx.recordStyle) ctx.warn("unknown field \"" + it.key() + "\" of " + type.name);
            continue;
        }
        ctx.field = outer.empty() ? it.key() : outer + "." + it.key();
        if (!f->read(self, it.value(), ctx)) {
            ctx.error("cannot read the value");
            ok = false;
        }
    }
    ctx.field = outer;
    return ok;
}

// Base fields go first, so a derived field of the same name replaces the base's entry in the
// output.
inline void writeRecordFields(const TypeInfo& type, const void* self, nlohmann::json& out,
                              WriteContext& ctx) {
    if (const TypeInfo* b = type.base()) writeRecordFields(*b, self, out, ctx);
    for (auto& f : type.fields) out[f.name] = f.write(self, ctx);
}
}  // namespace detail

template <class T>
struct FieldCodec<T, std::enable_if_t<IsRecordType<T>::value>> {
    static constexpr FieldKind kind = FieldKind::Record;
    static bool read(T& v, const nlohmann::json& j, ReadContext& ctx) {
        const TypeInfo* type = TypeRegistry::get().template find<T>();
        if (!type) {
            ctx.error(std::string("record type not registered: ") + typeid(T).name());
            return false;
        }
        // Null leaves the record with the values it already has.
        if (j.is_null()) return true;
        return detail::readRecordFields(*type, &v, j, ctx);
    }
    static nlohmann::json write(const T& v, WriteContext& ctx) {
        nlohmann::json out = nlohmann::json::object();
        if (const TypeInfo* type = TypeRegistry::get().template find<T>())
            detail::writeRecordFields(*type, &v, out, ctx);
        return out;
    }
};

namespace detail {
// The bare type of a callback list's first argument, or void when it has none. For <const
// std::string&, int> it is std::string, and read passes that type on together with the argument
// count 2.
template <class... Args>
struct FirstArgType {
    using type = void;
};
template <class A, class... Rest>
struct FirstArgType<A, Rest...> {
    using type = std::remove_cvref_t<A>;
};
}  // namespace detail

template <class... Args>
struct FieldCodec<CallbackList<Args...>> {
    static constexpr FieldKind kind = FieldKind::Callback;
    static bool read(CallbackList<Args...>& v, const nlohmann::json& j, ReadContext& ctx) {
        return v.readEntries(j, ctx, typeid(typename detail::FirstArgType<Args...>::type),
                             static_cast<int>(sizeof...(Args)));
    }
    static nlohmann::json write(const CallbackList<Args...>& v, WriteContext& ctx) {
        return v.writeEntries(ctx);
    }
};

}  // namespace engine
