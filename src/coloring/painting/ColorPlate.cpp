/*
 * Holds what one palette plate paints with and works out its index from its object's name. The
 * Init overloads set the paint values from code, while start() looks up the page manager and sets
 * Index.
 */
#include "coloring/painting/ColorPlate.hpp"

#include <charconv>

#include "coloring/painting/ColoringPagesUIManager.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Button.hpp"

namespace PaintingGame {

using namespace engine;

// Leaves IsGradient and gradientType as they were; a plate that is reused for a plain colour keeps
// its old gradient values unless the longer overload is called.
void ColorPlate::Init(engine::Color color, AssetRef<engine::Sprite> sprite) {
    log::info("Init Color Plate");
    Color = color;
    Sprite = std::move(sprite);
}

void ColorPlate::Init(engine::Color color, AssetRef<engine::Sprite> sprite, bool isGradirent,
                      ::GradientType type) {
    Color = color;
    Sprite = std::move(sprite);
    IsGradient = isGradirent;
    gradientType = type;
}

std::optional<int> ColorPlate::indexOf(const std::string& name) {
    const size_t a = name.find('_');
    if (a == std::string::npos) return std::nullopt;
    const size_t b = name.find('_', a + 1);
    const std::string_view part =
        std::string_view(name).substr(a + 1, b == std::string::npos ? b : b - a - 1);
    int n = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
    // The whole part must be a number that fits an int: "Plate_7" and "Plate_7_big" give 7, while
    // "Plate_", "Plate_7b" and a name without "_" give none.
    if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
    return n;
}

// Index keeps its earlier value when the name has no usable number, so the warning prints the
// value that stays in force.
void ColorPlate::start() {
    _uiManager = World::get().findFirst<ColoringPagesUIManager>();
    if (const std::optional<int> n = indexOf(object().name()))
        Index = *n;
    else
        log::warning(
            format("ColorPlate: {0} has no number as the second \"_\" part of its name; Index stays {1}",
                   object().path(), Index));
}

ENGINE_COMPONENT(ColorPlate, "PaintingGame.ColorPlate") {
    t.field("PanelType", &ColorPlate::panelType);
    t.field("Color", &ColorPlate::Color);
    t.field("Sprite", &ColorPlate::Sprite);
    t.field("IsGradient", &ColorPlate::IsGradient);
    t.field("GradientType", &ColorPlate::gradientType);
    t.field("Button", &ColorPlate::Button);
}

}  // namespace PaintingGame
