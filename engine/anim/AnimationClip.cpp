#include "engine/anim/AnimationClip.hpp"

#include <algorithm>
#include <fstream>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"
#include "engine/core/Types.hpp"

namespace engine {

int32_t stateNameHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

namespace {
size_t keyIndex(const std::vector<AnimationKey>& keys, float t) {
    // The last key at or before t.
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float x, const AnimationKey& k) { return x < k.time; });
    return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin() - 1);
}

// Tangents missing from cubic keys are the slopes between neighbours (Catmull-Rom style).
void autoTangents(AnimationTrack& tr) {
    auto& k = tr.keys;
    for (size_t i = 0; i < k.size(); ++i) {
        if (k[i].hasTangents) continue;
        for (int d = 0; d < tr.dims; ++d) {
            float s = 0;
            if (k.size() > 1) {
                size_t a = i == 0 ? 0 : i - 1, b = i + 1 < k.size() ? i + 1 : i;
                float dt = k[b].time - k[a].time;
                s = dt > 0 ? (k[b].value[d] - k[a].value[d]) / dt : 0;
            }
            k[i].inTangent[d] = k[i].outTangent[d] = s;
        }
    }
}

bool readValues(const nlohmann::json& v, float* out, int& dims) {
    if (v.is_number()) {
        out[0] = v.get<float>();
        dims = std::max(dims, 1);
        return true;
    }
    if (v.is_boolean()) {
        out[0] = v.get<bool>() ? 1.f : 0.f;
        dims = std::max(dims, 1);
        return true;
    }
    if (v.is_array() && !v.empty() && v.size() <= 4) {
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) return false;
            out[i] = v[i].get<float>();
        }
        dims = std::max(dims, static_cast<int>(v.size()));
        return true;
    }
    return false;
}
}  // namespace

void AnimationTrack::evaluate(float t, float* out) const {
    if (keys.empty()) return;
    if (t <= keys.front().time || keys.size() == 1) {
        for (int d = 0; d < dims; ++d) out[d] = keys.front().value[d];
        return;
    }
    if (t >= keys.back().time) {
        for (int d = 0; d < dims; ++d) out[d] = keys.back().value[d];
        return;
    }
    size_t i = keyIndex(keys, t);
    const AnimationKey& a = keys[i];
    const AnimationKey& b = keys[i + 1];
    float dt = b.time - a.time;
    if (interpolation == KeyInterpolation::Constant || dt <= 0) {
        for (int d = 0; d < dims; ++d) out[d] = a.value[d];
        return;
    }
    float u = (t - a.time) / dt;
    if (dims == 4 && property == "localRotation") {
        // Quaternion keys (x, y, z, w): slerped, or the cubic result normalised.
        Quat qa(a.value[3], a.value[0], a.value[1], a.value[2]),
            qb(b.value[3], b.value[0], b.value[1], b.value[2]);
        Quat q;
        if (interpolation == KeyInterpolation::Linear) {
            q = glm::slerp(qa, glm::dot(qa, qb) < 0 ? -qb : qb, u);
        } else {
            float u2 = u * u, u3 = u2 * u;
            float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
            float v[4];
            for (int d = 0; d < 4; ++d)
                v[d] = h00 * a.value[d] + h10 * dt * a.outTangent[d] + h01 * b.value[d] +
                       h11 * dt * b.inTangent[d];
            q = Quat(v[3], v[0], v[1], v[2]);
        }
        q = glm::normalize(q);
        out[0] = q.x;
        out[1] = q.y;
        out[2] = q.z;
        out[3] = q.w;
        return;
    }
    if (interpolation == KeyInterpolation::Linear) {
        for (int d = 0; d < dims; ++d) out[d] = a.value[d] + (b.value[d] - a.value[d]) * u;
        return;
    }
    float u2 = u * u, u3 = u2 * u;
    float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    for (int d = 0; d < dims; ++d)
        out[d] = h00 * a.value[d] + h10 * dt * a.outTangent[d] + h01 * b.value[d] + h11 * dt * b.inTangent[d];
}

const std::string* AnimationTrack::evaluateText(float t) const {
    if (keys.empty()) return nullptr;
    return &keys[keyIndex(keys, t)].text;
}

void AnimationClip::addEvent(AnimationEvent e) {
    auto it = std::upper_bound(events_.begin(), events_.end(), e.time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    events_.insert(it, std::move(e));
}

std::shared_ptr<AnimationClip> AnimationClip::fromJson(const nlohmann::json& j, const std::string& source) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AnimationClip> {
        log::error(format("Animation clip {0}: {1}", source, why));
        return nullptr;
    };
    if (!j.is_object()) return fail("not a JSON object");
    auto clip = std::make_shared<AnimationClip>();
    try {
        clip->name = j.value("name", source);
        clip->loop = j.value("loop", false);
        clip->frameRate = j.value("frameRate", 60.f);
        if (clip->frameRate <= 0) clip->frameRate = 60;
        float maxTime = 0;
        auto timeOf = [&](const nlohmann::json& k) -> float {
            if (k.contains("frame")) return k["frame"].get<float>() / clip->frameRate;
            return k.value("t", k.value("time", 0.f));
        };
        if (j.contains("tracks")) {
            if (!j["tracks"].is_array()) return fail("\"tracks\" is not a list");
            for (auto& tj : j["tracks"]) {
                AnimationTrack tr;
                tr.path = tj.value("path", std::string());
                tr.property = tj.value("property", std::string());
                if (tr.property.empty()) return fail("a track has no property");
                std::string interp =
                    tj.value("interpolation", std::string(tr.property == "active" ? "constant" : "linear"));
                tr.interpolation = interp == "constant" ? KeyInterpolation::Constant
                                   : interp == "cubic"  ? KeyInterpolation::Cubic
                                                        : KeyInterpolation::Linear;
                if (!tj.contains("keys") || !tj["keys"].is_array())
                    return fail("track " + tr.property + " has no keys");
                for (auto& kj : tj["keys"]) {
                    AnimationKey k;
                    k.time = timeOf(kj);
                    const auto& v = kj.contains("v") ? kj["v"] : kj["value"];
                    if (v.is_string()) {
                        tr.isText = true;
                        tr.interpolation = KeyInterpolation::Constant;
                        k.text = v.get<std::string>();
                    } else if (!readValues(v, k.value, tr.dims)) {
                        return fail("track " + tr.property + " has a key with a bad value");
                    }
                    if (kj.contains("in") || kj.contains("out")) {
                        int d = 0;
                        if (kj.contains("in")) readValues(kj["in"], k.inTangent, d);
                        if (kj.contains("out")) readValues(kj["out"], k.outTangent, d);
                        k.hasTangents = true;
                    }
                    maxTime = std::max(maxTime, k.time);
                    tr.keys.push_back(std::move(k));
                }
                std::stable_sort(
                    tr.keys.begin(), tr.keys.end(),
                    [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
                if (tr.interpolation == KeyInterpolation::Cubic) autoTangents(tr);
                clip->tracks.push_back(std::move(tr));
            }
        }
        if (j.contains("events")) {
            if (!j["events"].is_array()) return fail("\"events\" is not a list");
            for (auto& ej : j["events"]) {
                AnimationEvent e;
                e.time = timeOf(ej);
                e.function = ej.value("function", std::string());
                if (e.function.empty()) return fail("an event has no function");
                e.intParameter = ej.value("int", 0);
                e.floatParameter = ej.value("float", 0.f);
                e.stringParameter = ej.value("string", std::string());
                e.objectParameter = ej.value("object", std::string());
                maxTime = std::max(maxTime, e.time);
                clip->addEvent(std::move(e));
            }
        }
        clip->length = j.value("length", maxTime);
        if (clip->length < 0) return fail("negative length");
    } catch (const nlohmann::json::exception& e) {
        return fail(e.what());
    }
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::loadFile(const std::string& path) {
    std::ifstream f(path);
    if (!f) {
        log::error("Animation clip file not found: " + path);
        return nullptr;
    }
    auto j = nlohmann::json::parse(f, nullptr, false);
    if (j.is_discarded()) {
        log::error("Animation clip " + path + ": not valid JSON");
        return nullptr;
    }
    return fromJson(j, path);
}

}  // namespace engine
