#pragma once
// HTML colour texts: "#RGB", "#RRGGBB", "#RGBA" and "#RRGGBBAA" (hex digits in either case).
#include <optional>
#include <string_view>

#include "engine/core/Types.hpp"

namespace engine {

// The colour of the text, or none for any other text (no names, no missing "#").
std::optional<Color32> parseHtmlColor32(std::string_view text);
std::optional<Color> parseHtmlColor(std::string_view text);

}  // namespace engine
