#pragma once
// A curve of keys (time, value, tangents and weights), evaluated as cubic Hermite segments; fields of
// content files and custom tween eases.
#include <vector>

#include "engine/core/FieldCodec.hpp"

namespace engine {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    float inWeight = 1.f / 3.f;
    float outWeight = 1.f / 3.f;
    bool operator==(const CurveKey&) const = default;
};

struct AnimationCurve {
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<CurveKey> k) : keys(std::move(k)) {}
    std::vector<CurveKey> keys;
    // Before the first key and after the last the end values hold.
    float evaluate(float t) const;
    static AnimationCurve linear(float t0, float v0, float t1, float v1);
    static AnimationCurve constant(float t0, float t1, float v);
    bool operator==(const AnimationCurve&) const = default;
};

template <>
struct FieldCodec<AnimationCurve> {
    static constexpr FieldKind kind = FieldKind::Curve;
    static bool read(AnimationCurve& c, const nlohmann::json& j, ReadContext& ctx);
    static nlohmann::json write(const AnimationCurve& c, WriteContext& ctx);
};

}  // namespace engine
