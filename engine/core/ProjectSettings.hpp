#pragma once
// Project-wide settings: tags, layers, sorting layers, collision matrices, physics defaults, build list.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Types.hpp"

namespace engine {

struct ProjectSettings {
    std::vector<std::string> tags;
    std::array<std::string, 32> layers;
    std::vector<std::string> sortingLayers;
    // Bit j of row i: layers i and j collide.
    std::array<uint32_t, 32> collision2D;
    std::array<uint32_t, 32> collision3D;
    Vec2 gravity2D{0, -9.81f};
    Vec3 gravity3D{0, -9.81f, 0};
    float fixedDeltaTime = 0.02f;
    float dragThreshold = 10.f;
    // Scene and template files holding more objects are refused.
    static constexpr size_t kDefaultMaxSceneObjects = 100'000;
    size_t maxSceneObjects = kDefaultMaxSceneObjects;
    // Scene files by build index, relative to the content pack.
    std::vector<std::string> buildList;
    // The app's own named settings (store links and other addresses), from "settings" in project.json.
    std::map<std::string, std::string, std::less<>> settings;

    ProjectSettings();
    static ProjectSettings& get();
    void restoreDefaults();

    bool hasTag(std::string_view tag) const;
    // -1 for an unknown name.
    int layerIndex(std::string_view name) const;
    uint32_t layerMask(std::initializer_list<std::string_view> names) const;
    int sortingLayerIndex(std::string_view name) const;
    // The named setting, or empty when it is not set.
    std::string setting(std::string_view name) const;
    bool layersCollide2D(int a, int b) const { return (collision2D[a] >> b) & 1u; }
    bool layersCollide3D(int a, int b) const { return (collision3D[a] >> b) & 1u; }
    void setCollision2D(int a, int b, bool on);
    void setCollision3D(int a, int b, bool on);
};

}  // namespace engine
