#pragma once
// A float curve of keys with tangents (cubic Hermite between keys), used as a custom ease.
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<CurveKey> keys);
    static AnimationCurve linear(float t0, float v0, float t1, float v1);
    static AnimationCurve easeInOut(float t0, float v0, float t1, float v1);

    // Clamped outside the first and last keys; 0 with no key.
    float evaluate(float time) const;
    const std::vector<CurveKey>& keys() const { return keys_; }
    void addKey(CurveKey k);
    bool empty() const { return keys_.empty(); }

    // [{"time":0,"value":0,"inTangent":0,"outTangent":1}, ...]; false when malformed.
    bool readJson(const nlohmann::json& j);

private:
    std::vector<CurveKey> keys_;
};

}  // namespace engine
