#pragma once
// A copy of a picture that keeps the pixels near a reference colour: a pixel passes when every channel c
// satisfies reference - tolerance < c < reference + tolerance; every other pixel becomes (0, 0, 0, 0).
#include <memory>

#include "engine/core/Types.hpp"
#include "engine/image/Picture.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

class FilterTexture {
  public:
    FilterTexture(const engine::Picture& source, engine::Color32 reference, int tolerance);
    // A filter whose copy starts as the source itself (RGBA8) and is filtered band by band with filterRows.
    explicit FilterTexture(const engine::Picture& source);

    // Filters rows [y0, y1) of the copy in place.
    void filterRows(engine::Color32 reference, int tolerance, int y0, int y1);

    static bool passes(engine::Color32 c, engine::Color32 reference, int tolerance);

    // The filtered copy (RGBA8, the source's size); null after Dispose.
    const std::shared_ptr<engine::Picture>& GetTexture() const { return _textureCopy; }
    void Dispose() { _textureCopy.reset(); }

  private:
    std::shared_ptr<engine::Picture> _textureCopy;
};

}  // namespace OrvoBase::Core::GameTemplates::Coloring
