/*
 * Holds the one process-wide set of project settings and looks up tags, layers and sorting layers
 * by name. The constructor goes through restoreDefaults, so a new object and a reset one start
 * from the same values. Layers are slots 0 to 31, and the same number serves as the bit in a layer
 * mask and as row and bit in the collision matrices, which the two setters keep symmetric.
 */
#include "engine/core/ProjectSettings.hpp"

namespace engine {

ProjectSettings::ProjectSettings() { restoreDefaults(); }

ProjectSettings& ProjectSettings::get() {
    static ProjectSettings s;
    return s;
}

std::string ProjectSettings::setting(std::string_view name) const {
    auto it = settings.find(name);
    return it == settings.end() ? std::string() : it->second;
}

// Sets every data member, so nothing from an earlier project remains after a reset.
void ProjectSettings::restoreDefaults() {
    settings.clear();
    tags = {"Untagged",       "Respawn",     "Finish", "EditorOnly", "MainCamera", "Player",
            "GameController", "Collectable", "Wall",   "Sticker",    "Animal",     "Correct"};
    // Slots not named below, such as 3 and 12 to 31, stay empty and cannot be found by name.
    layers = {};
    layers[0] = "Default";
    layers[1] = "TransparentFX";
    layers[2] = "Ignore Raycast";
    layers[4] = "Water";
    layers[5] = "UI";
    layers[6] = "Layer6";
    layers[7] = "Character";
    layers[8] = "Stickers";
    layers[9] = "Interaction Layer";
    layers[10] = "Layer10";
    layers[11] = "TouchInputLayer";
    sortingLayers = {"Background", "Default",   "Midground", "Character",
                     "Foreground", "Selection", "UI",        "Overlay"};
    // All pairs must be switched on before the loop below, or this fill would undo its exceptions.
    collision2D.fill(0xFFFFFFFFu);
    collision3D.fill(0xFFFFFFFFu);
    // The interaction layer is only for overlap queries: it collides with nothing.
    for (int i = 0; i < 32; ++i) {
        setCollision2D(9, i, false);
        setCollision3D(9, i, false);
    }
    gravity2D = {0, -9.81f};
    gravity3D = {0, -9.81f, 0};
    fixedDeltaTime = 0.02f;
    dragThreshold = 10.f;
    maxSceneObjects = kDefaultMaxSceneObjects;
    buildList.clear();
}

bool ProjectSettings::hasTag(std::string_view tag) const {
    for (auto& t : tags)
        if (t == tag) return true;
    return false;
}

int ProjectSettings::layerIndex(std::string_view name) const {
    // The empty check keeps an empty name from matching the first unnamed slot.
    for (int i = 0; i < 32; ++i)
        if (!layers[i].empty() && layers[i] == name) return i;
    return -1;
}

// Unknown names add no bit. With the defaults, "Water" and "UI" are layers 4 and 5 and give 0x30.
uint32_t ProjectSettings::layerMask(std::initializer_list<std::string_view> names) const {
    uint32_t m = 0;
    for (auto n : names) {
        int i = layerIndex(n);
        if (i >= 0) m |= 1u << i;
    }
    return m;
}

int ProjectSettings::sortingLayerIndex(std::string_view name) const {
    for (size_t i = 0; i < sortingLayers.size(); ++i)
        if (sortingLayers[i] == name) return static_cast<int>(i);
    return -1;
}

// Both rows change together, so the answer is the same for (a, b) and (b, a). Neither index is
// checked; both must be 0 to 31.
void ProjectSettings::setCollision2D(int a, int b, bool on) {
    if (on) {
        collision2D[a] |= 1u << b;
        collision2D[b] |= 1u << a;
    } else {
        collision2D[a] &= ~(1u << b);
        collision2D[b] &= ~(1u << a);
    }
}
void ProjectSettings::setCollision3D(int a, int b, bool on) {
    if (on) {
        collision3D[a] |= 1u << b;
        collision3D[b] |= 1u << a;
    } else {
        collision3D[a] &= ~(1u << b);
        collision3D[b] &= ~(1u << a);
    }
}

}  // namespace engine
