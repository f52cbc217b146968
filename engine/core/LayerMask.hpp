#pragma once
// A set of layers: written as a list of layer names or as an integer of bits.
#include <cstdint>

#include "engine/core/FieldCodec.hpp"

namespace engine {

struct LayerMask {
    uint32_t value = 0;
    bool contains(int layer) const { return layer >= 0 && layer < 32 && ((value >> layer) & 1u); }
    static LayerMask everything() { return {0xffffffffu}; }
    bool operator==(const LayerMask&) const = default;
};

template <>
struct FieldCodec<LayerMask> {
    static constexpr FieldKind kind = FieldKind::LayerMask;
    static bool read(LayerMask& m, const nlohmann::json& j, ReadContext& ctx);
    static nlohmann::json write(const LayerMask& m, WriteContext& ctx);
};

}  // namespace engine
