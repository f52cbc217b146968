/*
 * Keeps colour and opacity in separate key lists, so each can change at its own times, and
 * declares the codec that lets a gradient be stored like any other field.
 */
#pragma once
// A colour gradient: colour keys and alpha keys over [0, 1], blended or fixed (stepped).
#include <vector>

#include "engine/core/FieldCodec.hpp"
#include "engine/core/Types.hpp"

namespace engine {

// Renumbering these would change the meaning of integers stored through the enum codec.
enum class GradientMode { Blend = 0, Fixed = 1 };

struct GradientColorKey {
    Color color{1, 1, 1, 1};
    float time = 0;
};
struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

struct Gradient {
    std::vector<GradientColorKey> colorKeys;
    std::vector<GradientAlphaKey> alphaKeys;
    GradientMode mode = GradientMode::Blend;
    Color evaluate(float t) const;
};

template <>
struct FieldCodec<Gradient> {
    static constexpr FieldKind kind = FieldKind::Gradient;
    static bool read(Gradient& g, const nlohmann::json& j, ReadContext& ctx);
    static nlohmann::json write(const Gradient& g, WriteContext& ctx);
};

}  // namespace engine
