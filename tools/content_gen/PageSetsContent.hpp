#pragma once
// The page colouring screens' content: one normal page-set data asset per category of pages.json, the
// normal-page activity and an example activity of the second page set (game scene templates), the
// blank-page screen (scene 9) with its tool bar, the blank page, the tool bar's stamps and looks.
#include <filesystem>
#include <nlohmann/json.hpp>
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

// The page tool bar's canvas (buttons, palettes, preview and the tool bar object "ToolBar" with the
// gallery capture and the painting loop). prefix: the path of the canvas's parent ("" at scene root);
// page: the engine object's path; backTarget/backType/backOp: what the back button calls.
nlohmann::ordered_json toolBarCanvas(const std::string& prefix, const std::string& page,
                                     const std::string& backTarget, const std::string& backType,
                                     const std::string& backOp,
                                     const std::string& barType = "ColoringManagerNew");
// A colouring engine's object "Page" with its sprite renderer; canvas: the tool canvas's parent path.
nlohmann::ordered_json pageObject(const std::string& sprite, bool active, double x, double scale,
                                  const std::string& folder, const std::string& file,
                                  const std::string& canvas);

}  // namespace content_gen
