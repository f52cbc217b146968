/*
 * Reads, writes and runs lists of callbacks stored as JSON, where an entry names a target object,
 * a component type, an operation and an optional argument. Reading checks each entry against the
 * operation's registered overloads and settles the argument's kind then, so that invoking only has
 * to find the target and hand the argument over. Object references are filled in later through
 * deferred callbacks that hold pointers into the entry storage, while assets are loaded during the
 * read. Writing produces the same JSON shape from the live entries.
 */
#include "engine/core/CallbackList.hpp"

#include <exception>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"

namespace engine {

namespace detail {
void logListenerFailure(const char* what) noexcept {
    log::error(std::string("A callback listener threw: ") + what);
}
}  // namespace detail

namespace {

bool isObjectPseudoType(const std::string& c) { return c == "Object" || c == "GameObject"; }

// The kinds a JSON argument can stand for, most specific first.
std::vector<ArgKind> candidateKinds(const nlohmann::json* arg) {
    // A missing argument and an explicit null both mean a call without one.
    if (!arg || arg->is_null()) return {ArgKind::None};
    if (arg->is_boolean()) return {ArgKind::Bool};
    // A whole number can feed several kinds: 3 goes to an int overload if there is one, else to an
    // enum, else to a float as 3.0. A number such as 2.5 fits float only.
    if (arg->is_number_integer()) return {ArgKind::Int, ArgKind::Enum, ArgKind::Float};
    if (arg->is_number()) return {ArgKind::Float};
    if (arg->is_string()) return {ArgKind::String, ArgKind::Enum};
    if (arg->is_object()) {
        // Objects are told apart by their tag key, tested in this order.
        if (arg->contains("dynamic")) return {ArgKind::Dynamic};
        if (arg->contains("ref")) return {ArgKind::Object};
        if (arg->contains("asset")) return {ArgKind::Asset};
    }
    // Arrays and untagged objects fit no kind; readEntries() then reports the argument as
    // unreadable.
    return {};
}

const char* kindName(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "none";
        case ArgKind::Int:
            return "int";
        case ArgKind::Float:
            return "float";
        case ArgKind::String:
            return "string";
        case ArgKind::Bool:
            return "bool";
        case ArgKind::Enum:
            return "enum";
        case ArgKind::Object:
            return "object";
        case ArgKind::Asset:
            return "asset";
        case ArgKind::Dynamic:
            return "dynamic";
    }
    return "?";
}

}  // namespace

// Returns false only when the value is neither null nor an array. A bad entry is reported and left
// out while the rest are kept in order; null gives an empty list.
bool CallbackListBase::readEntries(const nlohmann::json& j, ReadContext& ctx, std::type_index firstArg,
                                   int argCount) {
    entries_.clear();
    if (j.is_null()) return true;
    if (!j.is_array()) return false;
    entries_.reserve(j.size());  // deferred references point into this storage
    bool ok = true;
    for (const auto& e : j) {
        if (!e.is_object()) {
            ctx.error("a callback entry is not an object");
            ok = false;
            continue;
        }
        CallbackEntry ce;
        ce.targetPath = e.value("target", std::string());
        ce.component = e.value("component", std::string());
        ce.op = e.value("op", std::string());
        if (auto it = e.find("index"); it != e.end() && it->is_number_integer())
            ce.componentIndex = it->get<int>();
        const nlohmann::json* arg = nullptr;
        if (auto it = e.find("arg"); it != e.end()) arg = &*it;
        // A dynamic tag set to false counts as no argument at all.
        if (arg && arg->is_object() && arg->contains("dynamic") && !arg->value("dynamic", false))
            arg = nullptr;

        std::string where = ce.component + "." + ce.op;
        // Registered argument kinds of the operation's overloads.
        std::vector<std::pair<ArgKind, std::type_index>> overloads;
        // These two names stand for the object itself, not a registered component, and SetActive
        // is the one operation accepted on them.
        if (isObjectPseudoType(ce.component)) {
            if (ce.op == "SetActive") overloads.push_back({ArgKind::Bool, typeid(bool)});
        } else {
            const TypeInfo* type = TypeRegistry::get().find(ce.component);
            if (!type) {
                ctx.error("unknown component type \"" + ce.component + "\" in a callback entry");
                ok = false;
                continue;
            }
            // Accepted for every registered component type, without the type having to register
            // it.
            if (ce.op == "enabled" || ce.op == "set_enabled")
                overloads.push_back({ArgKind::Bool, typeid(bool)});
            // Walks from the type to its bases, so among overloads of the same kind the most
            // derived one is met first and wins.
            for (const TypeInfo* t = type; t; t = t->base())
                for (auto& o : t->ops)
                    if (o.name == ce.op) overloads.push_back({o.arg, o.argType});
        }
        if (overloads.empty()) {
            ctx.error("unknown operation " + where + " in a callback entry");
            ok = false;
            continue;
        }
        auto candidates = candidateKinds(arg);
        bool matched = false;
        std::type_index matchedType = typeid(void);
        // The argument's own order of preference is the outer loop, so it outranks registration
        // order: for 3 with overloads float then int, the int one is chosen.
        for (ArgKind want : candidates) {
            for (auto& [kind, argType] : overloads) {
                if (want == ArgKind::Dynamic) {
                    // A dynamic argument passes on what the event supplies, so the event must have
                    // an argument and the operation must take one.
                    if (kind == ArgKind::None || argCount == 0) continue;
                    // The operation's type must equal the event's first argument type exactly, or
                    // be void; no conversion is tried here.
                    if (argType != firstArg && argType != std::type_index(typeid(void))) continue;
                } else if (kind != want && !(want == ArgKind::Asset && kind == ArgKind::Dynamic)) {
                    // Operations taking an asset pointer register with the catch-all kind.
                    continue;
                }
                matched = true;
                matchedType = argType;
                // The two kinds can differ: a dynamic argument on a float operation stores Float
                // here and Dynamic in the argument, and invokeEntries() needs both.
                ce.opArgKind = kind;
                ce.arg.kind = want;
                switch (want) {
                    case ArgKind::Bool:
                        ce.arg.b = arg->get<bool>();
                        break;
                    case ArgKind::Int:
                        ce.arg.i = arg->get<int>();
                        break;
                    case ArgKind::Float:
                        ce.arg.f = arg->get<float>();
                        break;
                    case ArgKind::String:
                        ce.arg.s = arg->get<std::string>();
                        break;
                    case ArgKind::Enum:
                        // A number is taken as the enum value without a check against the members;
                        // a string must equal a member's name.
                        if (arg->is_number_integer()) {
                            ce.arg.i = arg->get<int>();
                        } else {
                            const auto* members = EnumRegistry::get().members(argType);
                            bool found = false;
                            if (members)
                                for (auto& [name, value] : *members)
                                    if (name == arg->get<std::string>()) {
                                        ce.arg.i = value;
                                        found = true;
                                    }
                            if (!found) {
                                // Takes back the match and moves on to the next overload, since
                                // another enum type may have a member of that name.
                                matched = false;
                                continue;
                            }
                        }
                        break;
                    default:
                        break;
                }
                break;
            }
            if (matched) break;
        }
        if (!matched) {
            // Names the argument's first candidate kind only, so a rejected 3 is reported as int
            // although enum and float were tried too.
            std::string got = candidates.empty() ? "unreadable" : kindName(candidates.front());
            std::string expected;
            for (auto& [kind, argType] : overloads)
                expected += std::string(expected.empty() ? "" : " or ") + kindName(kind);
            ctx.error("argument of " + where + " is " + got + " but the operation takes " + expected);
            ok = false;
            continue;
        }
        entries_.push_back(std::move(ce));
        // The deferred lambdas keep this address. It stays valid because at most one entry is
        // stored per JSON element and that much was reserved above; growing the vector before they
        // run would break them.
        CallbackEntry* stored = &entries_.back();
        // With an empty path the target is never filled in, and invokeEntries() skips the entry.
        if (!stored->targetPath.empty())
            ctx.deferObject(stored->targetPath, [stored](Object* o) { stored->target = o; });
        if (stored->arg.kind == ArgKind::Object) {
            std::string path;
            detail::referenceText(*arg, "ref", path);
            if (!path.empty()) ctx.deferObject(path, [stored](Object* o) { stored->arg.object = o; });
        } else if (stored->arg.kind == ArgKind::Asset) {
            detail::referenceText(*arg, "asset", stored->assetReference);
            // Loaded as the type of the matched overload, not as a type named in the JSON.
            stored->arg.asset = loadAssetReference(ctx, stored->assetReference, matchedType);
        }
    }
    // Bad entries are logged one by one above; the list itself was read.
    (void)ok;
    return true;
}

nlohmann::json CallbackListBase::writeEntries(WriteContext& ctx) const {
    nlohmann::json out = nlohmann::json::array();
    for (auto& e : entries_) {
        nlohmann::json o;
        // Taken from the live target rather than the text that was read, so an entry without a
        // target writes an empty path.
        std::string path = e.target ? ctx.pathOf(e.target.get()) : std::string();
        o["target"] = path;
        o["component"] = e.component;
        o["op"] = e.op;
        // Zero is left out; any other index is written.
        if (e.componentIndex) o["index"] = e.componentIndex;
        switch (e.arg.kind) {
            case ArgKind::None:
                break;
            case ArgKind::Bool:
                o["arg"] = e.arg.b;
                break;
            case ArgKind::Int:
            case ArgKind::Enum:
                o["arg"] = e.arg.i;
                break;
            case ArgKind::Float:
                o["arg"] = detail::floatForJson(e.arg.f);
                break;
            case ArgKind::String:
                o["arg"] = e.arg.s;
                break;
            case ArgKind::Object: {
                std::string p = e.arg.object ? ctx.pathOf(e.arg.object.get()) : std::string();
                // An empty reference keeps its tag with a null inside, since a bare null would
                // read back as no argument.
                o["arg"] = p.empty() ? nlohmann::json{{"ref", nullptr}} : nlohmann::json{{"ref", p}};
                break;
            }
            case ArgKind::Asset:
                // A context that copies in memory also receives the loaded asset; other contexts
                // get just the reference text.
                if (auto* k = dynamic_cast<AssetKeeper*>(&ctx)) k->keepAsset(e.assetReference, e.arg.asset);
                o["arg"] = {{"asset", e.assetReference}};
                break;
            case ArgKind::Dynamic:
                o["arg"] = {{"dynamic", true}};
                break;
        }
        out.push_back(std::move(o));
    }
    return out;
}

// Runs the entries in list order. dynamicScalar must point to a value if any entry is dynamic,
// because it is dereferenced without a test.
void CallbackListBase::invokeEntries(const std::any& dynamic, const OpArg* dynamicScalar) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        const CallbackEntry& e = entries_[i];
        Object* target = e.target.get();
        if (!target) {
            log::debug("Callback entry " + e.component + "." + e.op + " skipped: its target \"" +
                       e.targetPath + "\" is empty");
            continue;
        }
        OpArg a;
        if (e.arg.kind == ArgKind::Dynamic) {
            // Starts from the scalar form of the event's argument and attaches the full value, so
            // the operation can use either.
            a = *dynamicScalar;
            a.dynamic = dynamic;
            // The argument is relabelled with the kind found at read time: an entry matched to a
            // float operation is invoked as Float, not Dynamic.
            a.kind = e.opArgKind == ArgKind::None ? ArgKind::Dynamic : e.opArgKind;
        } else {
            a = e.arg;
        }
        // Caught per entry, so one that throws is logged and the following ones still run.
        try {
            TypeRegistry::get().invoke(*target, e.component, e.op, a, e.componentIndex);
        } catch (const std::exception& ex) {
            log::error("Callback " + e.component + "." + e.op + " on " + target->path() +
                       " threw: " + ex.what());
        } catch (...) {
            log::error("Callback " + e.component + "." + e.op + " on " + target->path() + " threw");
        }
    }
}

}  // namespace engine
