#pragma once
// The one place the lists write the game the game scene loads.
#include <string>

#include "foundation/HandOver.hpp"

inline void handOverGame(const std::string& activity, int gameIndex) {
    SubSelectionScenePreference::GameData = GameData{};
    SubSelectionScenePreference::GameData.gamePrefabName = activity;
    SubSelectionScenePreference::GameIndex = gameIndex;
}
