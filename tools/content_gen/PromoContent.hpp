#pragma once
// The sample cross-promotion file store ("promo-store/" in the pack): version texts, the three
// JSON lists with "{base}/…" links (the serving side fills in its own address), icons and store
// tiles rendered from SVG art, and two short videos whose frames show their own index.
#include <filesystem>
#include <string>
#include <vector>

namespace content_gen {
void writePromoContent(const std::filesystem::path& out, const std::filesystem::path& artDir,
                       std::vector<std::string>& errors);
}  // namespace content_gen
