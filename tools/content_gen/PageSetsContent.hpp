#pragma once
// The page colouring screens' content: one normal page-set data asset per category of pages.json, the
// normal-page activity and an example activity of the second page set (game scene templates), the
// blank-page screen (scene 9) with its tool bar, the blank page, the tool bar's stamps and looks.
#include <filesystem>
#include <string>
#include <vector>

#include "Catalog.hpp"

namespace content_gen {

struct PageSetCategory {
    std::string name;
    std::vector<std::string> pages;  // sprite addresses, page 1 first
    std::vector<std::string> lines;  // the pages' line-art sprites, when the set draws them over the colours
};

// Writes under out; returns the catalogue entries of what it wrote; problems go to errors. categories are
// the normal list's, secondSet the second page set's tabs (one activity per page, as the list launches it).
std::vector<Location> writePageSetsContent(const std::filesystem::path& out,
                                           const std::vector<PageSetCategory>& categories,
                                           const std::vector<PageSetCategory>& secondSet,
                                           std::vector<std::string>& errors);

}  // namespace content_gen
