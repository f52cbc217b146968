#pragma once
// The sub-selection panels of the page lists, written as packaged resources by path.
#include <filesystem>
#include <string>
#include <vector>

namespace content_gen {

// Writes resources/SubSelectionUIPrefabs/Canvas_NormalCP_New.json and Canvas_NormalCP_Starlo.json;
// returns the problems found (empty when all went well).
std::vector<std::string> writeListPanels(const std::filesystem::path& out,
                                         const std::vector<std::string>& normalTabs,
                                         const std::vector<std::string>& normalAtlases,
                                         const std::vector<std::string>& secondTabs);

}  // namespace content_gen
