#include "engine/anim/AnimatorController.hpp"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"

namespace engine {

namespace {
std::function<std::shared_ptr<AnimatorController>(const std::string&)> g_loader;
std::string g_root;
std::map<std::string, std::shared_ptr<AnimatorController>> g_named;
std::map<std::string, std::weak_ptr<AnimatorController>> g_cache;

[[maybe_unused]] const bool g_reset = [] {
    registerStaticReset([] {
        g_cache.clear();
        g_named.clear();
    });
    return true;
}();

std::string dirOf(const std::string& path) {
    auto s = path.find_last_of('/');
    return s == std::string::npos ? std::string() : path.substr(0, s);
}
}  // namespace

int AnimatorLayer::findState(int32_t hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].hash == hash) return static_cast<int>(i);
    return -1;
}

int AnimatorController::findParameter(int32_t hash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].hash == hash) return static_cast<int>(i);
    return -1;
}

std::vector<std::shared_ptr<AnimationClip>> AnimatorController::clips() const {
    std::vector<std::shared_ptr<AnimationClip>> out;
    for (auto& l : layers)
        for (auto& s : l.states)
            if (s.clip && std::find(out.begin(), out.end(), s.clip) == out.end()) out.push_back(s.clip);
    return out;
}

std::shared_ptr<AnimatorController> AnimatorController::fromJson(const nlohmann::json& j,
                                                                 const std::string& source,
                                                                 const std::string& baseDir) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AnimatorController> {
        log::error(format("Animator controller {0}: {1}", source, why));
        return nullptr;
    };
    if (!j.is_object()) return fail("not a JSON object");
    auto c = std::make_shared<AnimatorController>();
    try {
        c->name = j.value("name", source);
        if (j.contains("parameters")) {
            for (auto& pj : j["parameters"]) {
                AnimatorParameter p;
                p.name = pj.at("name").get<std::string>();
                p.hash = stateNameHash(p.name);
                std::string type = pj.value("type", std::string("float"));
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
                if (pj.contains("default")) {
                    const auto& d = pj["default"];
                    p.defaultValue = d.is_boolean() ? (d.get<bool>() ? 1.f : 0.f) : d.get<float>();
                }
                c->parameters.push_back(std::move(p));
            }
        }
        std::map<std::string, std::shared_ptr<AnimationClip>> inlineClips;
        if (j.contains("clips")) {
            for (auto& [key, cj] : j["clips"].items()) {
                auto clip = AnimationClip::fromJson(cj, source + ":" + key);
                if (!clip) return fail("clip " + key + " is invalid");
                if (!cj.contains("name")) clip->name = key;
                inlineClips[key] = clip;
            }
        }
        auto clipOf = [&](const nlohmann::json& v) -> std::shared_ptr<AnimationClip> {
            if (v.is_object()) return AnimationClip::fromJson(v, source);
            if (!v.is_string()) return nullptr;
            std::string ref = v.get<std::string>();
            if (auto it = inlineClips.find(ref); it != inlineClips.end()) return it->second;
            std::string path = ref;
            if (!path.empty() && path[0] != '/')
                path = (baseDir.empty() ? g_root : baseDir) + (path.empty() ? "" : "/") + ref;
            return AnimationClip::loadFile(path);
        };
        nlohmann::json layersJson = j.contains("layers") ? j["layers"] : nlohmann::json::array({j});
        for (auto& lj : layersJson) {
            AnimatorLayer layer;
            layer.name = lj.value("name", std::string("Base Layer"));
            if (!lj.contains("states") || !lj["states"].is_array() || lj["states"].empty())
                return fail("layer " + layer.name + " has no states");
            for (auto& sj : lj["states"]) {
                AnimatorState s;
                s.name = sj.at("name").get<std::string>();
                s.hash = stateNameHash(s.name);
                s.speed = sj.value("speed", 1.f);
                if (sj.contains("clip") && !sj["clip"].is_null()) {
                    s.clip = clipOf(sj["clip"]);
                    if (!s.clip) return fail("state " + s.name + " has a missing or invalid clip");
                }
                layer.states.push_back(std::move(s));
            }
            auto readTransitions = [&](const nlohmann::json& list, std::vector<StateTransition>& out,
                                       const std::string& from) -> bool {
                for (auto& tj : list) {
                    StateTransition t;
                    std::string to = tj.at("to").get<std::string>();
                    t.destination = layer.findState(stateNameHash(to));
                    if (t.destination < 0) {
                        log::error(format("Animator controller {0}: transition from {1} to unknown state {2}",
                                          source, from, to));
                        return false;
                    }
                    if (tj.contains("exitTime") && !tj["exitTime"].is_null()) {
                        t.hasExitTime = true;
                        t.exitTime = tj["exitTime"].get<float>();
                    }
                    t.duration = std::max(0.f, tj.value("duration", 0.f));
                    t.offset = tj.value("offset", 0.f);
                    t.canTransitionToSelf = tj.value("canTransitionToSelf", false);
                    if (tj.contains("conditions")) {
                        for (auto& cj : tj["conditions"]) {
                            TransitionCondition cond;
                            std::string pname = cj.at("parameter").get<std::string>();
                            cond.parameter = c->findParameter(stateNameHash(pname));
                            if (cond.parameter < 0) {
                                log::error(
                                    format("Animator controller {0}: condition on unknown parameter {1}",
                                           source, pname));
                                return false;
                            }
                            std::string mode = cj.value("mode", std::string("if"));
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
                                log::error(format("Animator controller {0}: unknown condition mode {1}",
                                                  source, mode));
                                return false;
                            }
                            cond.threshold = cj.value("threshold", 0.f);
                            t.conditions.push_back(cond);
                        }
                    }
                    if (!t.hasExitTime && t.conditions.empty())
                        log::warning(
                            format("Animator controller {0}: transition from {1} to {2} has neither "
                                   "conditions nor an exit time and never fires",
                                   source, from, to));
                    out.push_back(std::move(t));
                }
                return true;
            };
            size_t idx = 0;
            for (auto& sj : lj["states"]) {
                if (sj.contains("transitions") &&
                    !readTransitions(sj["transitions"], layer.states[idx].transitions,
                                     layer.states[idx].name))
                    return nullptr;
                ++idx;
            }
            if (lj.contains("anyState") && !readTransitions(lj["anyState"], layer.anyState, "any state"))
                return nullptr;
            std::string def = lj.value("defaultState", layer.states.front().name);
            layer.defaultState = layer.findState(stateNameHash(def));
            if (layer.defaultState < 0) return fail("unknown default state " + def);
            c->layers.push_back(std::move(layer));
        }
    } catch (const nlohmann::json::exception& e) {
        return fail(e.what());
    }
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::loadFile(const std::string& path) {
    std::ifstream f(path);
    if (!f) {
        log::error("Animator controller file not found: " + path);
        return nullptr;
    }
    auto j = nlohmann::json::parse(f, nullptr, false);
    if (j.is_discarded()) {
        log::error("Animator controller " + path + ": not valid JSON");
        return nullptr;
    }
    return fromJson(j, path, dirOf(path));
}

std::shared_ptr<AnimatorController> AnimatorController::load(const std::string& reference) {
    if (reference.empty()) return nullptr;
    if (auto it = g_named.find(reference); it != g_named.end()) return it->second;
    if (auto it = g_cache.find(reference); it != g_cache.end())
        if (auto c = it->second.lock()) return c;
    std::shared_ptr<AnimatorController> c;
    if (g_loader) c = g_loader(reference);
    if (!c) {
        std::string path = reference;
        if (path[0] != '/' && !g_root.empty()) path = g_root + "/" + path;
        c = loadFile(path);
    }
    if (c) g_cache[reference] = c;
    return c;
}

void AnimatorController::setLoader(
    std::function<std::shared_ptr<AnimatorController>(const std::string&)> loader) {
    g_loader = std::move(loader);
}
void AnimatorController::setContentRoot(std::string dir) { g_root = std::move(dir); }
void AnimatorController::registerNamed(const std::string& reference, std::shared_ptr<AnimatorController> c) {
    g_named[reference] = std::move(c);
}

}  // namespace engine
