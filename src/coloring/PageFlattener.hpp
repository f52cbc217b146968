#pragma once
// Builds the saved page picture: RGBA8 at the page's size, transparent except the region pixels (where
// the region mask and the painted layer are both fully opaque) and, drawn last, the line pixels with
// alpha 200 or more.
#include "engine/core/Types.hpp"
#include "engine/image/Picture.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

class PageFlattener {
  public:
    PageFlattener(int width, int height) : page_(width, height) {}

    // One region: its painted layer and its mask (same size), the mask's bottom-left pixel on the page.
    // Pixels falling outside the page are skipped.
    void addRegion(const engine::Picture& layer, const engine::Picture& mask, engine::Vec2i padding);
    // The line art; a picture of another size is centred on the page (pixels matched by position).
    void addLines(const engine::Picture& lines);

    const engine::Picture& picture() const { return page_; }
    engine::Picture& picture() { return page_; }
    engine::Picture take() { return std::move(page_); }

  private:
    engine::Picture page_;
};

}  // namespace OrvoBase::Core::GameTemplates::Coloring
