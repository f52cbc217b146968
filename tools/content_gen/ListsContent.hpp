#pragma once
// The sub-selection panels of the page lists, written as packaged resources by path.
#include <filesystem>
#include <string>
#include <vector>

namespace content_gen {

// Writes the list panels under resources/SubSelectionUIPrefabs/ (the page lists, the character list, the
// saved-work, blank-page, explore-world and template lists);
// returns the problems found (empty when all went well).
std::vector<std::string> writeListPanels(const std::filesystem::path& out,
                                         const std::vector<std::string>& normalTabs,
                                         const std::vector<std::string>& normalAtlases,
                                         const std::vector<std::string>& secondTabs,
                                         const std::vector<std::string>& characterTabs);

}  // namespace content_gen
