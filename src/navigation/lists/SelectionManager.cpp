/*
 * Turns activity kinds into their names and registers the same names with the engine's enum
 * registry while statics are initialised. Registration goes through toText, so both uses share one
 * table.
 */
#include "navigation/lists/SelectionManager.hpp"

#include "engine/core/FieldCodec.hpp"

// The position in the table is the enum value, so 9 gives "ColorByNumberPixel"; a value outside 0
// to 23, such as 24 or -1, gives "Glow".
const char* toText(CurrentCategory c) {
    static const char* names[] = {"Glow",
                                  "Mandala",
                                  "BlankColoring",
                                  "WiggleColoring",
                                  "BlankWiggle",
                                  "BlankGlow",
                                  "Explore",
                                  "ColoringPages",
                                  "Stickers",
                                  "ColorByNumberPixel",
                                  "PuzzleAndColor",
                                  "ConnectTheDotsAndColor",
                                  "ColoringPagesNormal",
                                  "ColorAndFeed",
                                  "ColorAndDrive",
                                  "Coloring3D",
                                  "ColorAndDash",
                                  "MonsterTruck",
                                  "SurpriseEgg",
                                  "FlowerPattern",
                                  "HexagonColorByNo",
                                  "ButtonArt",
                                  "StickerByNumber",
                                  "HairDraw"};
    const int i = static_cast<int>(c);
    return i >= 0 && i < 24 ? names[i] : "Glow";
}

// The variable exists only so that the lambda runs once at start-up. A new kind needs both the
// table and the two 24s extended, or it reads as "Glow" and is not registered.
[[maybe_unused]] static const bool kCurrentCategoryEnum = [] {
    std::vector<std::pair<std::string, int>> members;
    for (int i = 0; i < 24; ++i) members.emplace_back(toText(static_cast<CurrentCategory>(i)), i);
    return engine::registerEnum<CurrentCategory>(members);
}();
