/*
 * Turns a picture into a map of fillable pixels and lets SplitTexture find the connected regions
 * in it. Callers get regions as lists of pixel indices, either from one starting pixel or for the
 * whole picture.
 */
#include "coloring/ImageProcessor.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

namespace {
// Stored row by row, so pixel (3, 2) of a picture 10 wide lands at index 23, matching GetIndex.
std::vector<uint8_t> redMap(const engine::Picture& p) {
    std::vector<uint8_t> out(p.pixelCount());
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            out[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(p.width())] =
                ImageProcessor::IsWhitePixel(p.pixel(x, y)) ? 1 : 0;
    return out;
}
}  // namespace

ImageProcessor::ImageProcessor(const engine::Picture& picture)
    : split_(redMap(picture), picture.width(), picture.height()) {}

ImageProcessor::ImageProcessor(const engine::Picture& picture, std::vector<std::vector<int>>& regions)
    : ImageProcessor(picture) {
    regions = AutoFindAllPixel();
}

std::vector<int> ImageProcessor::FindContinuousPixels(int x, int y) {
    SplitRegion r;
    if (!split_.split(x, y, r)) return {};
    return split_.pixelsOf(r);
}

std::vector<std::vector<int>> ImageProcessor::AutoFindAllPixel() {
    split_.autoSplit();
    std::vector<std::vector<int>> out;
    for (const SplitRegion& r : split_.regions()) out.push_back(split_.pixelsOf(r));
    return out;
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
