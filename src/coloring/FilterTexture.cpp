/*
 * Makes an RGBA8 copy of a picture and clears the pixels that differ too much from a reference
 * colour. One constructor filters the whole copy at once; the other leaves it to filterRows, band
 * by band.
 */
#include "coloring/FilterTexture.hpp"

#include <cstring>

namespace OrvoBase::Core::GameTemplates::Coloring {

// Both bounds are exclusive: reference 100 with tolerance 10 accepts 91 to 109, and tolerance 0
// accepts nothing.
bool FilterTexture::passes(engine::Color32 c, engine::Color32 ref, int tol) {
    auto in = [tol](int v, int r) { return r - tol < v && v < r + tol; };
    return in(c.r, ref.r) && in(c.g, ref.g) && in(c.b, ref.b) && in(c.a, ref.a);
}

FilterTexture::FilterTexture(const engine::Picture& source)
    : _textureCopy(std::make_shared<engine::Picture>(source.format() == engine::PixelFormat::RGBA8
                                                         ? source
                                                         : source.converted(engine::PixelFormat::RGBA8))) {}

FilterTexture::FilterTexture(const engine::Picture& source, engine::Color32 reference, int tolerance)
    : FilterTexture(source) {
    filterRows(reference, tolerance, 0, _textureCopy->height());
}

// The row range is not clamped, so it must lie inside the picture. The pointer runs straight
// across row ends, which needs tightly packed rows.
void FilterTexture::filterRows(engine::Color32 reference, int tolerance, int y0, int y1) {
    if (!_textureCopy) return;
    // Per-channel pass table, so the filter is one lookup per channel.
    bool ok[4][256];
    const int refs[4] = {reference.r, reference.g, reference.b, reference.a};
    for (int ch = 0; ch < 4; ++ch)
        for (int v = 0; v < 256; ++v) ok[ch][v] = refs[ch] - tolerance < v && v < refs[ch] + tolerance;
    uint8_t* p = _textureCopy->row(y0);
    const size_t n = static_cast<size_t>(y1 - y0) * static_cast<size_t>(_textureCopy->width());
    for (size_t i = 0; i < n; ++i, p += 4)
        if (!(ok[0][p[0]] & ok[1][p[1]] & ok[2][p[2]] & ok[3][p[3]])) std::memset(p, 0, 4);
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
