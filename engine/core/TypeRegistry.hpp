/*
 * Describes C++ types at run time by hiding each member access behind a function that takes a void
 * pointer. A registration macro runs during static initialization: it adds a TypeInfo to the
 * registry, then passes a TypeBuilder over the stored entry to the describe body, which fills in
 * base, fields and operations. Readers later find the entry by name or type and call those
 * functions. They cast self without a check, so self must point at the type that declared the
 * member, not at a derived type or the Component base.
 */
#pragma once
// Type registry: component and record types with their names, fields and bindable operations,
// so content files can build objects and bind callbacks by name.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/FieldCodec.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/OpArg.hpp"

namespace engine {

class Object;

// One named field. Its two functions carry the member's real type inside them, so callers need
// only JSON and a context.
struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Other;
    // The member's type with std::vector unwrapped (lets record writers find nested record types).
    std::type_index valueType = typeid(void);
    // self points at the declaring type.
    std::function<bool(void* self, const nlohmann::json&, ReadContext&)> read;
    // Needs self at the declaring type, as read does.
    std::function<nlohmann::json(const void* self, WriteContext&)> write;
};

// One callable operation; several may share a name and differ in arg.
struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    // Stays typeid(void) for operations without a parameter and for those added through opFn.
    std::type_index argType = typeid(void);
    std::function<void(void* self, const OpArg&)> call;
};

struct TypeInfo {
    std::string name;      // class name
    std::string fullName;  // namespace-qualified with "."
    std::type_index type = typeid(void);
    // Only the id of the base is kept; base() resolves it through the registry.
    std::type_index baseType = typeid(void);
    bool isComponent = false;
    // Empty for records and for components that are abstract or lack a default constructor, so
    // test it before calling.
    std::function<std::unique_ptr<Component>()> factory;
    std::function<void*(Component*)> fromComponent;     // null when the component is not of this type
    std::function<std::shared_ptr<void>()> makeRecord;  // plain records
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    int executionOrder = 0;
    // Filled from hookMaskOf for components; stays 0 for records.
    uint32_t hookMask = 0;

    const TypeInfo* base() const;
    // Searches this type, then its bases; declaring receives the type that declares the field.
    const FieldInfo* findField(std::string_view field, const TypeInfo** declaring = nullptr) const;
    const OpInfo* findOp(std::string_view op, ArgKind arg, const TypeInfo** declaring = nullptr) const;
    // Ignores the argument kind and returns the first op with that name, nearest type first.
    const OpInfo* findOp(std::string_view op, const TypeInfo** declaring = nullptr) const;
    bool isA(const TypeInfo& other) const;
};

class TypeRegistry {
  public:
    // The registry is created on first use, so static initializers in any source file can register
    // before main.
    static TypeRegistry& get();
    TypeInfo& add(TypeInfo info);
    // By short name when unique, or by full name.
    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index t) const;
    template <class T>
    const TypeInfo* find() const {
        return find(std::type_index(typeid(T)));
    }
    const std::vector<std::unique_ptr<TypeInfo>>& all() const { return types_; }

    // Calls a bound operation on a component (or "Object" for the object itself); logs failures.
    bool invoke(Object& target, std::string_view componentType, std::string_view op, const OpArg& arg,
                int componentIndex = 0);

  private:
    // Owns the entries in registration order. Each sits in its own allocation, so growing the
    // vector never moves a TypeInfo that others point to.
    std::vector<std::unique_ptr<TypeInfo>> types_;
    // Non-owning index into types_, with one entry per C++ type.
    std::map<std::type_index, TypeInfo*> byType_;
};

namespace detail {
template <class M>
struct Unvector {
    using type = M;
};
// Recurses, so a vector of vectors of int unwraps to int.
template <class M>
struct Unvector<std::vector<M>> : Unvector<M> {};

// Maps a parameter type to the kind used for matching, after dropping const and references: const
// std::string& gives String. The match is exact, so double and unsigned fall through to Dynamic,
// as do pointers other than Object*.
template <class A>
constexpr ArgKind argKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, int>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string>)
        return ArgKind::String;
    else if constexpr (std::is_enum_v<D>)
        return ArgKind::Enum;
    else if constexpr (std::is_same_v<D, Object*> || std::is_same_v<D, Ref<Object>>)
        return ArgKind::Object;
    else
        return ArgKind::Dynamic;
}
template <class A>
std::remove_cvref_t<A> argValue(const OpArg& a) {
    using D = std::remove_cvref_t<A>;
    // A dynamic value is used only when it holds exactly D; any_cast doesn't convert, so a stored
    // int isn't taken for a float parameter. On a mismatch the typed members below supply the
    // value.
    if (a.dynamic.has_value()) {
        if (auto* p = std::any_cast<D>(&a.dynamic)) return *p;
    }
    if constexpr (std::is_same_v<D, bool>)
        return a.b;
    else if constexpr (std::is_same_v<D, int>)
        return a.i;
    else if constexpr (std::is_same_v<D, float>)
        return a.f;
    else if constexpr (std::is_same_v<D, std::string>)
        return a.s;
    else if constexpr (std::is_enum_v<D>)
        return static_cast<D>(a.i);
    else if constexpr (std::is_same_v<D, Object*>)
        return a.object.get();
    else if constexpr (std::is_same_v<D, Ref<Object>>)
        return a.object;
    else if constexpr (std::is_pointer_v<D>) {
        // The cast isn't checked at run time: the asset must really be of the type the operation
        // takes. Without an asset the operation receives a null pointer.
        if (a.asset) return static_cast<D>(a.asset.get());
        return D{};
    } else if constexpr (std::is_default_constructible_v<D>)
        return D{};
}
}  // namespace detail

template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}
    template <class B>
    TypeBuilder& base() {
        // Records the id only, so B may register later than T.
        info_.baseType = typeid(B);
        return *this;
    }
    template <class M>
    TypeBuilder& field(std::string name, M T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.kind = FieldCodec<M>::kind;
        // For a std::vector<Foo> member this is Foo, while kind still comes from the codec of the
        // whole vector.
        f.valueType = typeid(typename detail::Unvector<M>::type);
        f.read = [member](void* self, const nlohmann::json& j, ReadContext& ctx) {
            return FieldCodec<M>::read(static_cast<T*>(self)->*member, j, ctx);
        };
        f.write = [member](const void* self, WriteContext& ctx) {
            return FieldCodec<M>::write(static_cast<const T*>(self)->*member, ctx);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // A field read and written through a getter and a setter (members of T or of a base), so values from
    // content keep derived state consistent. The value type is the getter's unless given.
    template <class V = void, class G, class S>
    TypeBuilder& property(std::string name, G getter, S setter) {
        using Value =
            std::conditional_t<std::is_void_v<V>, std::remove_cvref_t<std::invoke_result_t<G, const T&>>, V>;
        FieldInfo f;
        f.name = std::move(name);
        f.kind = FieldCodec<Value>::kind;
        f.valueType = typeid(typename detail::Unvector<Value>::type);
        f.read = [getter, setter](void* self, const nlohmann::json& j, ReadContext& ctx) {
            T& t = *static_cast<T*>(self);
            // Starting from the current value means that whatever the codec leaves untouched keeps
            // its setting. The setter runs only after a successful read, so failed input doesn't
            // change the object.
            Value v = std::invoke(getter, std::as_const(t));
            if (!FieldCodec<Value>::read(v, j, ctx)) return false;
            std::invoke(setter, t, v);
            return true;
        };
        f.write = [getter](const void* self, WriteContext& ctx) {
            return FieldCodec<Value>::write(std::invoke(getter, *static_cast<const T*>(self)), ctx);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    template <class R>
    TypeBuilder& op(std::string name, R (T::*m)()) {
        OpInfo o;
        o.name = std::move(name);
        // The argument is ignored and any return value is dropped.
        o.call = [m](void* self, const OpArg&) { (static_cast<T*>(self)->*m)(); };
        info_.ops.push_back(std::move(o));
        return *this;
    }
    template <class R, class A>
    TypeBuilder& op(std::string name, R (T::*m)(A)) {
        OpInfo o;
        o.name = std::move(name);
        // For setVolume(float) the kind is Float, and argValue later reads a.f unless the dynamic
        // value holds a float.
        o.arg = detail::argKindOf<A>();
        o.argType = typeid(std::remove_cvref_t<A>);
        o.call = [m](void* self, const OpArg& a) { (static_cast<T*>(self)->*m)(detail::argValue<A>(a)); };
        info_.ops.push_back(std::move(o));
        return *this;
    }
    // Any callable taking (T&, const OpArg&), for operations that are not plain members.
    TypeBuilder& opFn(std::string name, ArgKind kind, std::function<void(T&, const OpArg&)> fn) {
        // The kind is given by the caller, as it can't be deduced from a callable that reads OpArg
        // itself.
        OpInfo o;
        o.name = std::move(name);
        o.arg = kind;
        o.call = [fn = std::move(fn)](void* self, const OpArg& a) { fn(*static_cast<T*>(self), a); };
        info_.ops.push_back(std::move(o));
        return *this;
    }
    TypeBuilder& executionOrder(int order) {
        info_.executionOrder = order;
        return *this;
    }

  private:
    // Refers to the entry inside the registry, so each builder call changes the registered type
    // directly.
    TypeInfo& info_;
};

template <class T>
TypeInfo& registerComponentType(std::string name, std::string fullName, void (*describe)(TypeBuilder<T>&)) {
    static_assert(std::is_base_of_v<Component, T>);
    TypeInfo info;
    info.name = std::move(name);
    // Taken before add() shortens the name: game::Door with an empty full name keeps game::Door
    // here, while its short name becomes Door.
    info.fullName = fullName.empty() ? info.name : std::move(fullName);
    info.type = typeid(T);
    info.isComponent = true;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        info.factory = [] { return std::unique_ptr<Component>(new T()); };
    }
    // dynamic_cast both checks the type and adjusts the address, which the casts in fields and ops
    // rely on.
    info.fromComponent = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
    info.hookMask = hookMaskOf<T>();
    TypeInfo& stored = TypeRegistry::get().add(std::move(info));
    // Runs after add(), because the builder must write to the stored entry and not to the local
    // one that was moved from. A null describe leaves the type without fields and ops.
    if (describe) {
        TypeBuilder<T> b(stored);
        describe(b);
    }
    return stored;
}

template <class T>
TypeInfo& registerRecordType(std::string name, void (*describe)(TypeBuilder<T>&)) {
    TypeInfo info;
    info.name = std::move(name);
    info.fullName = info.name;
    info.type = typeid(T);
    // shared_ptr<void> remembers how to destroy a T, so callers can own a record without knowing
    // its type.
    info.makeRecord = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
    TypeInfo& stored = TypeRegistry::get().add(std::move(info));
    if (describe) {
        TypeBuilder<T> b(stored);
        describe(b);
    }
    return stored;
}

#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)

// In a .cpp: ENGINE_COMPONENT(AudioHandler, "Plovik.AudioHandler") { t.field("x", &AudioHandler::x); }
#define ENGINE_COMPONENT(T, FULLNAME)                                                                        \
    static void ENGINE_CONCAT(engineDescribe_, __LINE__)(::engine::TypeBuilder<T> & t);                      \
    [[maybe_unused]] static const bool ENGINE_CONCAT(engineRegistered_, __LINE__) =                          \
        (::engine::registerComponentType<T>(#T, FULLNAME, &ENGINE_CONCAT(engineDescribe_, __LINE__)), true); \
    static void ENGINE_CONCAT(engineDescribe_, __LINE__)([[maybe_unused]] ::engine::TypeBuilder<T> & t)

// Declares the describe function, registers through the initializer of a static bool, then opens
// the function's definition, so the braces after the macro become its body. The comma expression
// turns the registration into true. Names come from the line number, so use it once per line.
#define ENGINE_RECORD(T, NAME)                                                                       \
    static void ENGINE_CONCAT(engineDescribeRec_, __LINE__)(::engine::TypeBuilder<T> & t);           \
    [[maybe_unused]] static const bool ENGINE_CONCAT(engineRecRegistered_, __LINE__) =               \
        (::engine::registerRecordType<T>(NAME, &ENGINE_CONCAT(engineDescribeRec_, __LINE__)), true); \
    static void ENGINE_CONCAT(engineDescribeRec_, __LINE__)([[maybe_unused]] ::engine::TypeBuilder<T> & t)

}  // namespace engine

// Codecs for references, asset references and records, so every field declaration sees them.
#include "engine/core/RefCodec.hpp"
