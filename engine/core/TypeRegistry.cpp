/*
 * Looks up types, fields and operations and calls an operation by name on an object's component.
 * Field and operation searches start at one type and walk up its base chain, so the nearest
 * declaration wins. An invocation goes from the type name to its TypeInfo, then to a live
 * component, then to the operation, and last to the pointer that operation expects. An unknown
 * type name, component or operation is logged and gives false.
 */
#include "engine/core/TypeRegistry.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"

namespace engine {

const TypeInfo* TypeInfo::base() const {
    // typeid(void) marks a type with no declared base. Looking the base up on each call lets types
    // register in any order; a base that isn't registered also gives null, which ends the walk.
    if (baseType == std::type_index(typeid(void))) return nullptr;
    return TypeRegistry::get().find(baseType);
}

const FieldInfo* TypeInfo::findField(std::string_view field, const TypeInfo** declaring) const {
    for (const TypeInfo* t = this; t; t = t->base())
        for (auto& f : t->fields)
            if (f.name == field) {
                if (declaring) *declaring = t;
                return &f;
            }
    return nullptr;
}

const OpInfo* TypeInfo::findOp(std::string_view op, ArgKind arg, const TypeInfo** declaring) const {
    for (const TypeInfo* t = this; t; t = t->base())
        for (auto& o : t->ops)
            if (o.name == op && o.arg == arg) {
                if (declaring) *declaring = t;
                return &o;
            }
    return nullptr;
}

const OpInfo* TypeInfo::findOp(std::string_view op, const TypeInfo** declaring) const {
    // Overloads within one type are tried in registration order: with fade(int) registered before
    // fade(float), the int one is returned.
    for (const TypeInfo* t = this; t; t = t->base())
        for (auto& o : t->ops)
            if (o.name == op) {
                if (declaring) *declaring = t;
                return &o;
            }
    return nullptr;
}

bool TypeInfo::isA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base())
        if (t == &other) return true;
    return false;
}

TypeRegistry& TypeRegistry::get() {
    static TypeRegistry r;
    return r;
}

TypeInfo& TypeRegistry::add(TypeInfo info) {
    // The short name is the class name without its C++ namespace.
    if (auto pos = info.name.rfind("::"); pos != std::string::npos) info.name = info.name.substr(pos + 2);
    // Registering a type again overwrites its entry in place, so TypeInfo pointers already handed
    // out stay valid and isA can compare addresses. The old fields and ops are replaced too.
    if (auto it = byType_.find(info.type); it != byType_.end()) {
        *it->second = std::move(info);
        return *it->second;
    }
    types_.push_back(std::make_unique<TypeInfo>(std::move(info)));
    TypeInfo* raw = types_.back().get();
    byType_[raw->type] = raw;
    return *raw;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    const TypeInfo* shortMatch = nullptr;
    int shortCount = 0;
    for (auto& t : types_) {
        // A full name wins at once, even after several short matches. Two types that share the
        // short name Door, with no full match, give null.
        if (t->fullName == name) return t.get();
        if (t->name == name) {
            shortMatch = t.get();
            ++shortCount;
        }
    }
    if (shortCount > 1) {
        log::error("Type name \"" + std::string(name) + "\" is ambiguous; use the full name");
        return nullptr;
    }
    return shortMatch;
}

const TypeInfo* TypeRegistry::find(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

namespace {
// The "Object" pseudo-type: operations on the object itself.
bool invokeOnObject(Object& target, std::string_view op, const OpArg& arg) {
    if (op == "SetActive") {
        target.setActive(arg.b);
        return true;
    }
    log::error("Object has no operation \"" + std::string(op) + "\" (target " + target.path() + ")");
    return false;
}
}  // namespace

bool TypeRegistry::invoke(Object& target, std::string_view componentType, std::string_view op,
                          const OpArg& arg, int componentIndex) {
    if (componentType == "Object" || componentType == "GameObject") return invokeOnObject(target, op, arg);
    const TypeInfo* type = find(componentType);
    if (!type) {
        log::error("Unknown component type \"" + std::string(componentType) + "\" in a callback (target " +
                   target.path() + ")");
        return false;
    }
    Component* comp = nullptr;
    int seen = 0;
    for (Component* c : target.components()) {
        // Derived types count as matches, and destroyed components don't use up an index: index 1
        // is the second live match.
        if (c->isMarkedDestroyed() || !c->typeInfo() || !c->typeInfo()->isA(*type)) continue;
        if (seen++ == componentIndex) {
            comp = c;
            break;
        }
    }
    if (!comp) {
        log::error("No " + std::string(componentType) + " on " + target.path() + " for operation " +
                   std::string(op));
        return false;
    }
    const TypeInfo* declaring = nullptr;
    // An exact kind anywhere in the base chain beats a nearer op of the same name but another
    // kind. The name-only search below is the fallback.
    const OpInfo* info =
        arg.kind == ArgKind::Dynamic ? type->findOp(op, &declaring) : type->findOp(op, arg.kind, &declaring);
    if (!info) info = type->findOp(op, &declaring);
    // Handled before the missing-op check, so every component type accepts these two names without
    // registering them.
    if (op == "enabled" || op == "set_enabled") {
        comp->setEnabled(arg.b);
        return true;
    }
    if (!info) {
        log::error("Type " + type->name + " has no operation \"" + std::string(op) + "\" (target " +
                   target.path() + ")");
        return false;
    }
    // The op casts self straight to the type that declared it, which can sit at another address
    // than the Component base, so that type makes the conversion.
    void* self = declaring->fromComponent ? declaring->fromComponent(comp) : comp;
    if (!self) return false;
    info->call(self, arg);
    return true;
}

}  // namespace engine
