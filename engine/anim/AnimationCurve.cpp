/*
 * Evaluates a float curve by cubic Hermite interpolation between the two keys around a time. The
 * constructor and addKey both keep the keys sorted by time, which the binary search in evaluate
 * depends on. Reading from JSON goes through the same constructor, so the input may be in any
 * order.
 */
#include "engine/anim/AnimationCurve.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    // With both tangents equal to the line's own slope, the cubic reduces to that line. Equal
    // times get slope 0 instead of a division by zero.
    float s = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return AnimationCurve({{t0, v0, s, s}, {t1, v1, s, s}});
}

AnimationCurve AnimationCurve::easeInOut(float t0, float v0, float t1, float v1) {
    // Flat tangents at both ends give a smooth step: from 0 to 1, a quarter of the way in time
    // yields 0.15625.
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

void AnimationCurve::addKey(CurveKey k) {
    auto it = std::upper_bound(keys_.begin(), keys_.end(), k.time,
                               [](float t, const CurveKey& x) { return t < x.time; });
    keys_.insert(it, k);
}

float AnimationCurve::evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const CurveKey& x) { return t < x.time; });
    // The clamps above leave only times strictly inside the range, so both the found key and the
    // one before it exist.
    const CurveKey& b = *it;
    const CurveKey& a = *(it - 1);
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    float u = (time - a.time) / dt;
    float u2 = u * u, u3 = u2 * u;
    float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

bool AnimationCurve::readJson(const nlohmann::json& j) {
    if (!j.is_array()) return false;
    // Keys collect in a local list, so returning false leaves the curve as it was.
    std::vector<CurveKey> keys;
    for (auto& k : j) {
        if (!k.is_object() || !k.contains("time") || !k.contains("value")) return false;
        CurveKey c;
        c.time = k.value("time", 0.f);
        c.value = k.value("value", 0.f);
        c.inTangent = k.value("inTangent", 0.f);
        c.outTangent = k.value("outTangent", 0.f);
        keys.push_back(c);
    }
    *this = AnimationCurve(std::move(keys));
    return true;
}

}  // namespace engine
