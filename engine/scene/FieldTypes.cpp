// Codecs and evaluation of layer masks, animation curves and gradients.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/AnimationCurve.hpp"
#include "engine/core/Gradient.hpp"
#include "engine/core/LayerMask.hpp"
#include "engine/core/ProjectSettings.hpp"

namespace engine {

// Accepts a plain number, an object holding the mask under "value", or an array of layer indices
// and names. The array [0, 3] sets bits 0 and 3, giving 9.
bool FieldCodec<LayerMask>::read(LayerMask& m, const nlohmann::json& j, ReadContext& ctx) {
    if (j.is_number()) {
        // Going through a signed 64-bit integer lets both -1 and 4294967295 become the mask with
        // all 32 bits set.
        m.value = static_cast<uint32_t>(j.get<int64_t>());
        return true;
    }
    if (j.is_object() && j.contains("value")) return read(m, j["value"], ctx);
    if (!j.is_array()) return false;
    uint32_t bits = 0;
    for (auto& e : j) {
        // An entry that is neither an integer nor a string keeps -1 and fails the range check
        // below. That check also keeps the shift within 32 bits; a rejected entry is reported and
        // the others still count.
        int layer = -1;
        if (e.is_number_integer())
            layer = e.get<int>();
        else if (e.is_string())
            layer = ProjectSettings::get().layerIndex(e.get<std::string>());
        if (layer < 0 || layer > 31) {
            ctx.error("unknown layer " + e.dump() + " in a layer mask");
            continue;
        }
        bits |= 1u << layer;
    }
    m.value = bits;
    return true;
}

nlohmann::json FieldCodec<LayerMask>::write(const LayerMask& m, WriteContext&) { return m.value; }

// ---------------------------------------------------------------- curves

float AnimationCurve::evaluate(float t) const {
    // Without keys the curve is 0; outside its time range it holds the first or last value instead
    // of extrapolating.
    if (keys.empty()) return 0;
    if (keys.size() == 1 || t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Needs keys sorted by time. A numeric t that gets here lies strictly between the first and
    // last times, so the search finds neither the first key nor the end, and the key before it
    // exists. Among keys that share a time at or before t, the last one starts the segment.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float x, const CurveKey& k) { return x < k.time; });
    const CurveKey& b = *it;
    const CurveKey& a = *(it - 1);
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    // A non-finite tangent on either side of the segment holds a.value until t reaches b.time, and
    // keeps infinities out of the polynomial below.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;  // stepped
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    // Cubic Hermite weights. Tangents are slopes per unit of time, so they are multiplied by dt to
    // match s, which runs from 0 to 1. For keys (0, 0) and (2, 4) with slopes 2 and t = 1, the
    // weights are 0.5, 0.125, 0.5 and -0.125, and the sum is 0.5 + 2 - 0.5 = 2.
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    // Giving both inner tangents the slope of the chord reduces the Hermite segment to a straight
    // line. Equal times get slope 0 to avoid dividing by zero.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::constant(float t0, float t1, float v) {
    return AnimationCurve({{t0, v, 0, 0}, {t1, v, 0, 0}});
}

namespace {
// A missing key and a value that is not a number both give the default.
float num(const nlohmann::json& o, const char* key, float def) {
    auto it = o.find(key);
    return it != o.end() && it->is_number() ? it->get<float>() : def;
}
}  // namespace

// Takes either an object with a "keys" array or the bare array. Each key is [time, value], [time,
// value, in, out] or an object with named members.
bool FieldCodec<AnimationCurve>::read(AnimationCurve& c, const nlohmann::json& j, ReadContext&) {
    const nlohmann::json* keys = &j;
    if (j.is_object()) {
        auto it = j.find("keys");
        if (it == j.end()) return false;
        keys = &*it;
    }
    if (!keys->is_array()) return false;
    c.keys.clear();
    for (auto& k : *keys) {
        CurveKey key;
        if (k.is_array() && k.size() >= 2) {
            key.time = k[0].get<float>();
            key.value = k[1].get<float>();
            // An array of three elements counts as time and value only; the tangents keep their
            // CurveKey defaults.
            if (k.size() >= 4) {
                key.inTangent = k[2].get<float>();
                key.outTangent = k[3].get<float>();
            }
        } else if (k.is_object()) {
            key.time = num(k, "time", 0);
            key.value = num(k, "value", 0);
            key.inTangent = num(k, "inTangent", 0);
            key.outTangent = num(k, "outTangent", 0);
            // Absent weights keep the CurveKey defaults, while absent tangents above become 0.
            key.inWeight = num(k, "inWeight", key.inWeight);
            key.outWeight = num(k, "outWeight", key.outWeight);
        } else {
            return false;
        }
        c.keys.push_back(key);
    }
    // The binary search in evaluate relies on this order. Stability keeps keys with equal times in
    // file order, which decides the values on each side of a jump.
    std::stable_sort(c.keys.begin(), c.keys.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
    return true;
}

// Writes keys as objects, since the array form that read accepts has no place for weights.
nlohmann::json FieldCodec<AnimationCurve>::write(const AnimationCurve& c, WriteContext&) {
    nlohmann::json keys = nlohmann::json::array();
    for (auto& k : c.keys)
        keys.push_back({{"time", detail::floatForJson(k.time)},
                        {"value", detail::floatForJson(k.value)},
                        {"inTangent", detail::floatForJson(k.inTangent)},
                        {"outTangent", detail::floatForJson(k.outTangent)},
                        {"inWeight", detail::floatForJson(k.inWeight)},
                        {"outWeight", detail::floatForJson(k.outWeight)}});
    return {{"keys", keys}};
}

// ---------------------------------------------------------------- gradients

Color Gradient::evaluate(float t) const {
    // Channels without keys keep their value from white.
    Color out = Color::white();
    // Colour and alpha keys have separate times, so each list is sampled on its own; an empty list
    // yields nothing.
    auto sample = [&](auto& keys, auto get) -> std::optional<decltype(get(keys.front()))> {
        if (keys.empty()) return std::nullopt;
        if (t <= keys.front().time) return get(keys.front());
        for (size_t i = 1; i < keys.size(); ++i) {
            if (t <= keys[i].time) {
                // In Fixed mode a key's value covers the span leading up to and including its own
                // time: with keys at 0 and 0.5, t = 0.2 takes the key at 0.5.
                if (mode == GradientMode::Fixed) return get(keys[i]);
                float span = keys[i].time - keys[i - 1].time;
                float s = span > 0 ? (t - keys[i - 1].time) / span : 1.f;
                return get(keys[i - 1]) * (1 - s) + get(keys[i]) * s;
            }
        }
        return get(keys.back());
    };
    if (auto c = sample(colorKeys,
                        [](const GradientColorKey& k) { return Vec3(k.color.r, k.color.g, k.color.b); })) {
        out.r = c->x;
        out.g = c->y;
        out.b = c->z;
    }
    if (auto a = sample(alphaKeys, [](const GradientAlphaKey& k) { return k.alpha; })) out.a = *a;
    return out;
}

// Members absent from the JSON leave the gradient's current values alone, so a document with only
// "alphaKeys" keeps the existing colours and mode.
bool FieldCodec<Gradient>::read(Gradient& g, const nlohmann::json& j, ReadContext& ctx) {
    if (!j.is_object()) return false;
    if (auto it = j.find("mode"); it != j.end()) {
        // Mode may be a name or a number; whatever is not "Fixed" or 1 selects Blend.
        if (it->is_string())
            g.mode = it->get<std::string>() == "Fixed" ? GradientMode::Fixed : GradientMode::Blend;
        else if (it->is_number())
            g.mode = it->get<int>() == 1 ? GradientMode::Fixed : GradientMode::Blend;
    }
    if (auto it = j.find("colorKeys"); it != j.end() && it->is_array()) {
        g.colorKeys.clear();
        for (auto& k : *it) {
            GradientColorKey key;
            if (auto c = k.find("color"); c != k.end()) FieldCodec<Color>::read(key.color, *c, ctx);
            key.time = num(k, "time", 0);
            g.colorKeys.push_back(key);
        }
    }
    if (auto it = j.find("alphaKeys"); it != j.end() && it->is_array()) {
        g.alphaKeys.clear();
        // A key without alpha is opaque, and one without a time sits at 0.
        for (auto& k : *it) g.alphaKeys.push_back({num(k, "alpha", 1), num(k, "time", 0)});
    }
    auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
    // The scan in evaluate takes the first key at or after t, so both lists must be in ascending
    // order.
    std::stable_sort(g.colorKeys.begin(), g.colorKeys.end(), byTime);
    std::stable_sort(g.alphaKeys.begin(), g.alphaKeys.end(), byTime);
    return true;
}

nlohmann::json FieldCodec<Gradient>::write(const Gradient& g, WriteContext& ctx) {
    nlohmann::json colors = nlohmann::json::array(), alphas = nlohmann::json::array();
    for (auto& k : g.colorKeys)
        colors.push_back(
            {{"color", FieldCodec<Color>::write(k.color, ctx)}, {"time", detail::floatForJson(k.time)}});
    for (auto& k : g.alphaKeys)
        alphas.push_back({{"alpha", detail::floatForJson(k.alpha)}, {"time", detail::floatForJson(k.time)}});
    return {{"mode", g.mode == GradientMode::Fixed ? "Fixed" : "Blend"},
            {"colorKeys", colors},
            {"alphaKeys", alphas}};
}

}  // namespace engine
