#pragma once
// The region search of the single-board colouring: the same 4-neighbour search as SplitTexture, with its
// own fillable test (red above 50, whatever the other channels).
#include <vector>

#include "coloring/SplitTexture.hpp"
#include "engine/image/Picture.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

class ImageProcessor {
  public:
    explicit ImageProcessor(const engine::Picture& picture);
    // Also fills `regions` with every region of more than one pixel, in the order of their first pixel.
    ImageProcessor(const engine::Picture& picture, std::vector<std::vector<int>>& regions);

    static bool IsWhitePixel(engine::Color32 c) { return c.r > 50; }
    int GetIndex(int x, int y) const { return x + y * split_.width(); }
    // The region from a pixel (the pixel itself even when it is not fillable); empty outside the picture.
    std::vector<int> FindContinuousPixels(int x, int y);
    std::vector<std::vector<int>> AutoFindAllPixel();

  private:
    SplitTexture split_;
};

}  // namespace OrvoBase::Core::GameTemplates::Coloring
