#pragma once
// The sorting-layer names the 2D kit draws on; "Selection" holds a piece while it is held.
namespace SortingLayers {
inline constexpr const char* Background = "Background";
inline constexpr const char* Midground = "Midground";
inline constexpr const char* Foreground = "Foreground";
inline constexpr const char* Selection = "Selection";
inline constexpr const char* UI = "UI";
inline constexpr const char* Overlay = "Overlay";
}  // namespace SortingLayers
