/*
 * Turns a JSON description of an animator into the controller that Animator components play, and
 * shares loaded controllers by reference string. Names in the JSON become indexes while it is
 * read: conditions hold a parameter index and transitions hold a state index within their layer.
 * So parameters are read first, then clips, then each layer's states, and that layer's transitions
 * last. An invalid document is logged and gives null, while a few local faults only skip an entry
 * or leave a state without a clip. Lookups by reference try registered controllers, then the
 * cache, then the installed loader, then a file under the content root.
 */
#include "engine/anim/AnimatorController.hpp"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/AssetRef.hpp"
#include "engine/core/JsonField.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/FileSystem.hpp"

namespace engine {

namespace {
std::function<std::shared_ptr<AnimatorController>(const std::string&)> g_loader;
std::string g_root;
// Holds strong references, so a registered controller stays alive until it is replaced or the
// static reset runs.
std::map<std::string, std::shared_ptr<AnimatorController>> g_named;
// Holds weak references: a controller is shared while someone else owns it, and its entry expires
// once the last owner lets go.
std::map<std::string, std::weak_ptr<AnimatorController>> g_cache;

// The initializer runs once at static initialization, after the maps above it are constructed, and
// its only purpose is to register the callback. The reset drops both maps but keeps g_loader and
// g_root, so the loading setup outlasts it.
[[maybe_unused]] const bool g_reset = [] {
    registerStaticReset([] {
        g_cache.clear();
        g_named.clear();
    });
    return true;
}();

// Splits on '/' only: "anim/hero.json" gives "anim", and a bare "hero.json" gives an empty string,
// which makes clipOf in fromJson fall back on g_root.
std::string dirOf(const std::string& path) {
    auto s = path.find_last_of('/');
    return s == std::string::npos ? std::string() : path.substr(0, s);
}
}  // namespace

// Linear search where the first match wins, so of two states with the same name only the earlier
// can be reached by name. The result is an index into states, or -1, which callers must check
// before indexing.
int AnimatorLayer::findState(int32_t hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].hash == hash) return static_cast<int>(i);
    return -1;
}

// The index returned here is what conditions store, so the order of parameters must not change
// once transitions are read. With duplicate names the first one is found.
int AnimatorController::findParameter(int32_t hash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].hash == hash) return static_cast<int>(i);
    return -1;
}

// Lists each distinct clip once, in order of first use across layers and states. Clips are
// compared by pointer, so two states sharing a clip share one slot, while equal clips loaded
// separately get their own. Animator::overrideClip takes positions in this list as slots, so
// reordering states can change slot numbers.
std::vector<std::shared_ptr<AnimationClip>> AnimatorController::clips() const {
    std::vector<std::shared_ptr<AnimationClip>> out;
    for (auto& l : layers)
        for (auto& s : l.states)
            if (s.clip && std::find(out.begin(), out.end(), s.clip) == out.end()) out.push_back(s.clip);
    return out;
}

// Builds the controller in dependency order and returns null on the first fatal fault, so callers
// never receive a partly built one. source is used in messages and as the default name; baseDir is
// the folder that clip files are resolved against.
std::shared_ptr<AnimatorController> AnimatorController::fromJson(const nlohmann::json& j,
                                                                 const std::string& source,
                                                                 const std::string& baseDir) {
    // Logs and yields null in one expression, so a fatal branch can simply return its result.
    auto fail = [&](const std::string& why) -> std::shared_ptr<AnimatorController> {
        log::error(format("Animator controller {0}: {1}", source, why));
        return nullptr;
    };
    if (!j.is_object()) return fail("not a JSON object");
    // Fields are read through the checked accessor: a wrongly typed one is logged with its JSON path
    // and keeps its default; a parameter or state without a name is skipped.
    const JsonSite site{source, ""};
    auto c = std::make_shared<AnimatorController>();
    c->name = source;
    readJsonField(j, "name", c->name, site);
    // Gives a shared empty array when the accessor returns null, so callers can loop without a
    // check. It is static because the returned pointer must outlive the call.
    auto listOf = [](const nlohmann::json& o, std::string_view key, const JsonSite& at) {
        static const nlohmann::json kEmpty = nlohmann::json::array();
        const nlohmann::json* a = jsonArrayField(o, key, at);
        return a ? a : &kEmpty;
    };
    const nlohmann::json& params = *listOf(j, "parameters", site);
    for (size_t pi = 0; pi < params.size(); ++pi) {
        const nlohmann::json& pj = params[pi];
        const JsonSite ps = site.at("parameters").at(pi);
        AnimatorParameter p;
        // A skipped parameter takes no index, and a condition that names it later fails the whole
        // controller as unknown. The two branches below log the cases of a non-object entry and an
        // absent name.
        if (readJsonField(pj, "name", p.name, ps) != JsonFieldRead::Ok) {
            if (!pj.is_object())
                logJsonField(site.at("parameters"), std::to_string(pi), "an object", pj);
            else if (!pj.contains("name"))
                log::error(format("{0}: {1}: no \"name\"; skipped", source, ps.path));
            continue;
        }
        p.hash = stateNameHash(p.name);
        // A parameter without a type is a float. An unknown type rejects the controller, unlike a
        // missing name, which only skips the entry.
        std::string type = "float";
        readJsonField(pj, "type", type, ps);
        if (type == "float")
            p.type = AnimatorParameterType::Float;
        else if (type == "int")
            p.type = AnimatorParameterType::Int;
        else if (type == "bool")
            p.type = AnimatorParameterType::Bool;
        else if (type == "trigger")
            p.type = AnimatorParameterType::Trigger;
        else
            return fail("parameter " + p.name + " has unknown type \"" + type + "\"");
        bool flag = false;
        // Every parameter type keeps its default as a float, so a JSON boolean is converted by
        // hand: true becomes 1 and false becomes 0. Anything else goes through the numeric read,
        // which leaves the default untouched when the field is absent.
        if (auto d = pj.find("default"); d != pj.end() && d->is_boolean()) {
            readJsonField(pj, "default", flag, ps);
            p.defaultValue = flag ? 1.f : 0.f;
        } else {
            readJsonField(pj, "default", p.defaultValue, ps);
        }
        c->parameters.push_back(std::move(p));
    }
    std::map<std::string, std::shared_ptr<AnimationClip>> inlineClips;
    if (const nlohmann::json* clips = jsonObjectField(j, "clips", site)) {
        for (auto& [key, cj] : clips->items()) {
            // The key is added to the source for messages, as in "hero.json:walk".
            auto clip = AnimationClip::fromJson(cj, source + ":" + key);
            if (!clip) return fail("clip " + key + " is invalid");
            // The clip's own name wins for display, but states still refer to it by its key in
            // "clips".
            if (!cj.contains("name")) clip->name = key;
            inlineClips[key] = clip;
        }
    }
    // Resolves a state's "clip" value in a fixed order: an embedded object, a key of "clips", a
    // model sub-asset, then a file. A key in "clips" therefore hides a file with the same name. An
    // embedded object makes a new clip each time, whereas states naming the same key share one
    // instance.
    auto clipOf = [&](const nlohmann::json& v) -> std::shared_ptr<AnimationClip> {
        if (v.is_object()) return AnimationClip::fromJson(v, source);
        if (!v.is_string()) return nullptr;
        std::string ref = v.get<std::string>();
        if (auto it = inlineClips.find(ref); it != inlineClips.end()) return it->second;
        // A clip of a model ("Models/Farmer#clip/Walk") comes through the asset resolver.
        if (ref.find('#') != std::string::npos) {
            AssetResolver* r = AssetResolver::current();
            // The cast is unchecked, so it relies on the resolver returning an AnimationClip, or
            // null, for this type id.
            return r ? std::static_pointer_cast<AnimationClip>(r->load(ref, typeid(AnimationClip))) : nullptr;
        }
        // Clip files named by a controller stay inside the controller's folder (or the content
        // folder for a controller made in code).
        const std::string& root = baseDir.empty() ? g_root : baseDir;
        if (root.empty()) return AnimationClip::loadFile(ref);
        auto path = FileSystem::resolveContent(root, ref, "Animator controller " + source);
        return path ? AnimationClip::loadFile(*path) : nullptr;
    };
    // Without "layers" the document itself serves as the single layer, with "states", "anyState"
    // and "defaultState" at the top level. Its "name" then names both the controller and that
    // layer.
    nlohmann::json layersJson = nlohmann::json::array({j});
    if (j.contains("layers") && !j["layers"].is_null()) {
        const nlohmann::json* layers = jsonArrayField(j, "layers", site);
        if (!layers) return nullptr;
        layersJson = *layers;
    }
    for (size_t li = 0; li < layersJson.size(); ++li) {
        const nlohmann::json& lj = layersJson[li];
        const JsonSite ls = j.contains("layers") ? site.at("layers").at(li) : site;
        AnimatorLayer layer;
        layer.name = "Base Layer";
        readJsonField(lj, "name", layer.name, ls);
        const nlohmann::json* states = jsonArrayField(lj, "states", ls);
        if (!states || states->empty()) return fail("layer " + layer.name + " has no states");
        // The state made from each entry of "states", or -1 for one skipped.
        std::vector<int> stateOf(states->size(), -1);
        // First pass: states only. Transitions wait until all states of the layer exist, so one
        // can lead to a state listed further down.
        for (size_t si = 0; si < states->size(); ++si) {
            const nlohmann::json& sj = (*states)[si];
            const JsonSite ss = ls.at("states").at(si);
            AnimatorState s;
            if (readJsonField(sj, "name", s.name, ss) != JsonFieldRead::Ok) {
                log::error(format("{0}: {1}: a state needs a \"name\" string; skipped", source, ss.path));
                continue;
            }
            s.hash = stateNameHash(s.name);
            readJsonField(sj, "speed", s.speed, ss);
            if (sj.contains("clip") && !sj["clip"].is_null()) {
                s.clip = clipOf(sj["clip"]);
                const bool part =
                    sj["clip"].is_string() && sj["clip"].get<std::string>().find('#') != std::string::npos;
                // Only a reference containing '#' may fail to load without rejecting the
                // controller; any other clip that was named but cannot be loaded is fatal.
                if (!s.clip && part) {
                    // A missing sub-asset leaves the state without a clip, as an empty field would.
                    AssetResolver* r = AssetResolver::current();
                    std::string why = r ? r->lastError() : std::string("no asset resolver");
                    log::error(format("{0}: {1}: asset \"{2}\" {3}; the state has no clip", source,
                                      ss.at("clip").path, sj["clip"].get<std::string>(),
                                      why.empty() ? "not found" : why));
                } else if (!s.clip) {
                    return fail("state " + s.name + " has a missing or invalid clip");
                }
            }
            stateOf[si] = static_cast<int>(layer.states.size());
            layer.states.push_back(std::move(s));
        }
        if (layer.states.empty()) return fail("layer " + layer.name + " has no states");
        // Appends the parsed transitions to out and returns false, already logged, on the first
        // bad one; the caller then drops the whole controller. It serves both a state's own list
        // and the layer's "anyState" list, and from is used only in messages.
        auto readTransitions = [&](const nlohmann::json& list, const JsonSite& at,
                                   std::vector<StateTransition>& out, const std::string& from) -> bool {
            if (!list.is_array()) {
                log::error(
                    format("{0}: {1}: expected an array, found {2}", source, at.path, jsonTypeName(list)));
                return false;
            }
            for (size_t ti = 0; ti < list.size(); ++ti) {
                const nlohmann::json& tj = list[ti];
                const JsonSite ts = at.at(ti);
                StateTransition t;
                std::string to;
                if (readJsonField(tj, "to", to, ts) != JsonFieldRead::Ok) {
                    log::error(format("{0}: {1}: a transition needs a \"to\" string", source, ts.path));
                    return false;
                }
                // The search covers this layer only, so a transition cannot lead into another
                // layer.
                t.destination = layer.findState(stateNameHash(to));
                if (t.destination < 0) {
                    log::error(format("Animator controller {0}: transition from {1} to unknown state {2}",
                                      source, from, to));
                    return false;
                }
                // The flag is set only when a value was read, which keeps an exit time of 0
                // distinct from having none.
                if (readJsonField(tj, "exitTime", t.exitTime, ts) == JsonFieldRead::Ok) t.hasExitTime = true;
                readJsonField(tj, "duration", t.duration, ts);
                // A negative duration becomes 0.
                t.duration = std::max(0.f, t.duration);
                readJsonField(tj, "offset", t.offset, ts);
                readJsonField(tj, "canTransitionToSelf", t.canTransitionToSelf, ts);
                const nlohmann::json& conds = *listOf(tj, "conditions", ts);
                for (size_t ci = 0; ci < conds.size(); ++ci) {
                    const nlohmann::json& cj = conds[ci];
                    const JsonSite cs = ts.at("conditions").at(ci);
                    TransitionCondition cond;
                    std::string pname;
                    if (readJsonField(cj, "parameter", pname, cs) != JsonFieldRead::Ok) {
                        log::error(
                            format("{0}: {1}: a condition needs a \"parameter\" string", source, cs.path));
                        return false;
                    }
                    cond.parameter = c->findParameter(stateNameHash(pname));
                    if (cond.parameter < 0) {
                        log::error(format("Animator controller {0}: condition on unknown parameter {1}",
                                          source, pname));
                        return false;
                    }
                    // A condition without a mode tests "if". The threshold is read for every mode,
                    // whether or not that mode compares numbers.
                    std::string mode = "if";
                    readJsonField(cj, "mode", mode, cs);
                    if (mode == "if")
                        cond.mode = ConditionMode::If;
                    else if (mode == "ifNot")
                        cond.mode = ConditionMode::IfNot;
                    else if (mode == "greater")
                        cond.mode = ConditionMode::Greater;
                    else if (mode == "less")
                        cond.mode = ConditionMode::Less;
                    else if (mode == "equals")
                        cond.mode = ConditionMode::Equals;
                    else if (mode == "notEqual")
                        cond.mode = ConditionMode::NotEqual;
                    else {
                        log::error(
                            format("Animator controller {0}: unknown condition mode {1}", source, mode));
                        return false;
                    }
                    readJsonField(cj, "threshold", cond.threshold, cs);
                    t.conditions.push_back(cond);
                }
                // This is only a warning: the transition is still stored.
                if (!t.hasExitTime && t.conditions.empty())
                    log::warning(
                        format("Animator controller {0}: transition from {1} to {2} has neither "
                               "conditions nor an exit time and never fires",
                               source, from, to));
                out.push_back(std::move(t));
            }
            return true;
        };
        // Second pass: attaches transitions to the states made above, passing over skipped
        // entries. The reference st stays valid because layer.states no longer grows here.
        for (size_t si = 0; si < states->size(); ++si) {
            const nlohmann::json& sj = (*states)[si];
            if (stateOf[si] < 0 || !sj.contains("transitions") || sj["transitions"].is_null()) continue;
            auto& st = layer.states[static_cast<size_t>(stateOf[si])];
            if (!readTransitions(sj["transitions"], ls.at("states").at(si).at("transitions"), st.transitions,
                                 st.name))
                return nullptr;
        }
        if (lj.contains("anyState") && !lj["anyState"].is_null() &&
            !readTransitions(lj["anyState"], ls.at("anyState"), layer.anyState, "any state"))
            return nullptr;
        // The first state made is the default unless "defaultState" names another. Naming a state
        // that was skipped or never listed rejects the controller.
        std::string def = layer.states.front().name;
        readJsonField(lj, "defaultState", def, ls);
        layer.defaultState = layer.findState(stateNameHash(def));
        if (layer.defaultState < 0) return fail("unknown default state " + def);
        c->layers.push_back(std::move(layer));
    }
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::loadFile(const std::string& path) {
    std::ifstream f(path);
    if (!f) {
        log::error("Animator controller file not found: " + path);
        return nullptr;
    }
    // Parsing with exceptions turned off reports bad input as a discarded value, which is checked
    // next.
    auto j = nlohmann::json::parse(f, nullptr, false);
    if (j.is_discarded()) {
        log::error("Animator controller " + path + ": not valid JSON");
        return nullptr;
    }
    return fromJson(j, path, dirOf(path));
}

// Returns the shared controller for a reference, or null if it is empty or cannot be loaded. A
// registered entry wins even over a cached controller, and one registered as null makes this
// return null without trying a file.
std::shared_ptr<AnimatorController> AnimatorController::load(const std::string& reference) {
    if (reference.empty()) return nullptr;
    if (auto it = g_named.find(reference); it != g_named.end()) return it->second;
    // An expired entry falls through to a fresh load, which then overwrites it.
    if (auto it = g_cache.find(reference); it != g_cache.end())
        if (auto c = it->second.lock()) return c;
    std::shared_ptr<AnimatorController> c;
    // A loader that returns null does not end the search; the file is tried next.
    if (g_loader) c = g_loader(reference);
    if (!c) {
        std::string path = reference;
        if (!g_root.empty()) {
            // Controllers named by content stay inside the content folder.
            auto inside = FileSystem::resolveContent(g_root, reference, "Animator controller");
            if (!inside) return nullptr;
            path = *inside;
        }
        c = loadFile(path);
    }
    // Failures are not cached, so the next call for the same reference tries again.
    if (c) g_cache[reference] = c;
    return c;
}

// Affects later loads only: a controller still alive in the cache is returned without asking the
// new loader.
void AnimatorController::setLoader(
    std::function<std::shared_ptr<AnimatorController>(const std::string&)> loader) {
    g_loader = std::move(loader);
}
// The cache is keyed by reference and not by folder, so live controllers loaded under the previous
// root are still returned.
void AnimatorController::setContentRoot(std::string dir) { g_root = std::move(dir); }
void AnimatorController::registerNamed(const std::string& reference, std::shared_ptr<AnimatorController> c) {
    g_named[reference] = std::move(c);
}

}  // namespace engine
