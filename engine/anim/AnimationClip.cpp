/*
 * Reads animation clips from JSON and samples their tracks at a given time. Loading sorts each
 * track's keys, fills in missing cubic tangents and derives the clip length; sampling then relies
 * on that order to find the pair of keys around a time by binary search. Numeric tracks give up to
 * four floats, while text tracks give the string of the last key reached. Problems in the data are
 * logged, and those that leave a track or event unusable make the whole load return null.
 */
#include "engine/anim/AnimationClip.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/JsonField.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Types.hpp"

namespace engine {

int32_t stateNameHash(std::string_view name) {
    uint32_t h = 2166136261u;
    // The bytes are read as unsigned: a signed char above 127 would be sign-extended and change
    // the hash of non-ASCII names. The multiplication wraps modulo 2^32, which unsigned arithmetic
    // defines.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

namespace {
// Needs sorted keys. A time before the first key gives 0, and among keys with equal times the last
// one wins: with keys at 0, 1, 1, 2 and t = 1 the search stops at index 3 and the result is 2.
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
                // An inner key takes the slope between its two neighbours, an end key the slope to
                // its only one. Keys at 0, 1, 3 with values 0, 1, 6 get slopes 1, 2 and 2.5.
                size_t a = i == 0 ? 0 : i - 1, b = i + 1 < k.size() ? i + 1 : i;
                float dt = k[b].time - k[a].time;
                // Keys that share a time would divide by zero, so they get a flat tangent.
                s = dt > 0 ? (k[b].value[d] - k[a].value[d]) / dt : 0;
            }
            k[i].inTangent[d] = k[i].outTangent[d] = s;
        }
    }
}

// A number, a boolean or a list of one to four numbers; every number finite as a float.
bool readValues(const nlohmann::json& v, float* out, int& dims) {
    // The range is checked as a double before narrowing, so a number such as 1e39, finite as a
    // double but too large for a float, is refused.
    auto finite = [](const nlohmann::json& n, float& f) {
        if (!n.is_number()) return false;
        const double d = n.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
        f = static_cast<float>(d);
        return true;
    };
    if (v.is_number()) {
        if (!finite(v, out[0])) return false;
        // The count only grows, because the caller passes the same one for all keys of a track. A
        // key with fewer numbers than the widest leaves its other components at 0.
        dims = std::max(dims, 1);
        return true;
    }
    if (v.is_boolean()) {
        out[0] = v.get<bool>() ? 1.f : 0.f;
        dims = std::max(dims, 1);
        return true;
    }
    if (v.is_array() && !v.empty() && v.size() <= 4) {
        for (size_t i = 0; i < v.size(); ++i)
            if (!finite(v[i], out[i])) return false;
        dims = std::max(dims, static_cast<int>(v.size()));
        return true;
    }
    return false;
}
}  // namespace

// Writes the first dims floats of out, and nothing at all when there are no keys, so the caller
// must initialise the array. Times outside the keys hold the first or last value.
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
    // The time is now strictly between the first and last key, so keyIndex can't return the last
    // index and i + 1 exists.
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
            // A quaternion and its negative are the same rotation. Flipping the sign when the dot
            // product is negative makes the slerp take the shorter arc.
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
        // The cubic sum of components is in general not of unit length, and a rotation has to be.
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
    // Cubic Hermite weights. Tangents are slopes per second, so they are scaled by dt to fit the 0
    // to 1 range of u. Halfway, at u = 0.5, the two values weigh 0.5 each and the tangents 0.125
    // and -0.125.
    float u2 = u * u, u3 = u2 * u;
    float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    for (int d = 0; d < dims; ++d)
        out[d] = h00 * a.value[d] + h10 * dt * a.outTangent[d] + h01 * b.value[d] + h11 * dt * b.inTangent[d];
}

// Steps from key to key without blending; before the first key it gives the first text. The
// pointer refers into the track's keys, so it is valid only while they stay unchanged.
const std::string* AnimationTrack::evaluateText(float t) const {
    if (keys.empty()) return nullptr;
    return &keys[keyIndex(keys, t)].text;
}

void AnimationClip::addEvent(AnimationEvent e) {
    // upper_bound places the new event after those with the same time, so events at one time keep
    // the order in which they were added.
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
    // Wrongly typed fields are logged with their JSON path and keep their defaults; a track or
    // event that cannot be read fails the clip, as a missing one does.
    const JsonSite site{source, ""};
    auto clip = std::make_shared<AnimationClip>();
    clip->name = source;
    readJsonField(j, "name", clip->name, site);
    readJsonField(j, "loop", clip->loop, site);
    readJsonField(j, "frameRate", clip->frameRate, site);
    // Written as a negated comparison so that NaN is replaced as well as zero and negative rates.
    // This must be settled before any key is read, since timeOf divides by it.
    if (!(clip->frameRate > 0)) clip->frameRate = 60;
    float maxTime = 0;
    // A "frame" takes precedence and is converted to seconds: frame 30 at 60 frames a second is
    // 0.5. Otherwise "t" is used, and "time" only when "t" is absent.
    auto timeOf = [&](const nlohmann::json& k, const JsonSite& at) -> float {
        float t = 0;
        if (readJsonField(k, "frame", t, at) == JsonFieldRead::Ok) return t / clip->frameRate;
        if (readJsonField(k, "t", t, at) == JsonFieldRead::Missing) readJsonField(k, "time", t, at);
        return t;
    };
    if (j.contains("tracks") && !j["tracks"].is_null()) {
        const nlohmann::json* tracks = jsonArrayField(j, "tracks", site);
        if (!tracks) return nullptr;
        for (size_t ti = 0; ti < tracks->size(); ++ti) {
            const nlohmann::json& tj = (*tracks)[ti];
            const JsonSite ts = site.at("tracks").at(ti);
            if (!tj.is_object()) return fail(ts.path + " is not an object");
            AnimationTrack tr;
            readJsonField(tj, "path", tr.path, ts);
            readJsonField(tj, "property", tr.property, ts);
            if (tr.property.empty()) return fail("a track has no property");
            // An active flag has no values in between, so its track steps by default. An
            // interpolation word other than "constant" or "cubic" means linear.
            std::string interp = tr.property == "active" ? "constant" : "linear";
            readJsonField(tj, "interpolation", interp, ts);
            tr.interpolation = interp == "constant" ? KeyInterpolation::Constant
                               : interp == "cubic"  ? KeyInterpolation::Cubic
                                                    : KeyInterpolation::Linear;
            const nlohmann::json* keys = jsonArrayField(tj, "keys", ts);
            if (!keys) return fail("track " + tr.property + " has no keys");
            for (size_t ki = 0; ki < keys->size(); ++ki) {
                const nlohmann::json& kj = (*keys)[ki];
                const JsonSite ks = ts.at("keys").at(ki);
                if (!kj.is_object()) return fail(ks.path + " is not an object");
                AnimationKey k;
                k.time = timeOf(kj, ks);
                // A static null gives the reference below something that outlives the statement
                // when the key has no value; readValues then rejects it.
                static const nlohmann::json kNull;
                auto vi = kj.find("v");
                if (vi == kj.end()) vi = kj.find("value");
                const nlohmann::json& v = vi == kj.end() ? kNull : *vi;
                if (v.is_string()) {
                    tr.isText = true;
                    // One string key makes the whole track a stepped text track, whatever
                    // interpolation it asked for, and so also skips the automatic tangents.
                    tr.interpolation = KeyInterpolation::Constant;
                    k.text = v.get<std::string>();
                } else if (!readValues(v, k.value, tr.dims)) {
                    logJsonField(ks, vi == kj.end() ? "v" : vi.key(),
                                 "a finite number, a boolean or a list of up to 4 numbers", v);
                    return fail("track " + tr.property + " has a key with a bad value");
                }
                if (kj.contains("in") || kj.contains("out")) {
                    // A separate count keeps a long tangent list from widening the track. Giving
                    // just one side still marks the key as having tangents: the other stays 0 and
                    // autoTangents leaves the key alone.
                    int d = 0;
                    if (kj.contains("in") && !readValues(kj["in"], k.inTangent, d))
                        logJsonField(ks, "in", "a finite number or a list of up to 4 numbers", kj["in"]);
                    if (kj.contains("out") && !readValues(kj["out"], k.outTangent, d))
                        logJsonField(ks, "out", "a finite number or a list of up to 4 numbers", kj["out"]);
                    k.hasTangents = true;
                }
                maxTime = std::max(maxTime, k.time);
                tr.keys.push_back(std::move(k));
            }
            // Keys may come in any order in the file. They must be sorted before autoTangents,
            // which reads neighbours, and the stable sort keeps file order for equal times, so the
            // later one wins in keyIndex.
            std::stable_sort(tr.keys.begin(), tr.keys.end(),
                             [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
            if (tr.interpolation == KeyInterpolation::Cubic) autoTangents(tr);
            clip->tracks.push_back(std::move(tr));
        }
    }
    if (j.contains("events") && !j["events"].is_null()) {
        const nlohmann::json* events = jsonArrayField(j, "events", site);
        if (!events) return nullptr;
        for (size_t ei = 0; ei < events->size(); ++ei) {
            const nlohmann::json& ej = (*events)[ei];
            const JsonSite es = site.at("events").at(ei);
            if (!ej.is_object()) return fail(es.path + " is not an object");
            AnimationEvent e;
            e.time = timeOf(ej, es);
            readJsonField(ej, "function", e.function, es);
            if (e.function.empty()) return fail("an event has no function");
            readJsonField(ej, "int", e.intParameter, es);
            readJsonField(ej, "float", e.floatParameter, es);
            readJsonField(ej, "string", e.stringParameter, es);
            readJsonField(ej, "object", e.objectParameter, es);
            maxTime = std::max(maxTime, e.time);
            clip->addEvent(std::move(e));
        }
    }
    // Without an explicit length the clip ends at its latest key or event: keys up to 1.0 and an
    // event at 1.2 give 1.2. A "length" in the data replaces that, even when shorter.
    clip->length = maxTime;
    readJsonField(j, "length", clip->length, site);
    if (clip->length < 0) return fail("negative length");
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::loadFile(const std::string& path) {
    std::ifstream f(path);
    if (!f) {
        log::error("Animation clip file not found: " + path);
        return nullptr;
    }
    // Parsing with exceptions turned off returns a discarded value for bad JSON, which is tested
    // next.
    auto j = nlohmann::json::parse(f, nullptr, false);
    if (j.is_discarded()) {
        log::error("Animation clip " + path + ": not valid JSON");
        return nullptr;
    }
    return fromJson(j, path);
}

}  // namespace engine
