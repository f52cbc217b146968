/*
 * Turns one row of a label map into a byte mask, so that painting can be limited to the pixels
 * carrying a surface's label.
 */
#include "engine/paint/PaintSurface.hpp"

#include <algorithm>
#include <cstring>

namespace engine {

// Pixels outside the label map get 0. With lx0 = -2, n = 5 and labelWidth = 2, a is 2 and b is 4,
// so only out[2] and out[3] are compared.
void PaintSurface::clipRow(int y, int x0, int n, uint8_t* out) const {
    if (n <= 0) return;
    const int ly = y + labelOffset.y;
    if (ly < 0 || ly >= labelHeight) {
        std::memset(out, 0, size_t(n));
        return;
    }
    const int lx0 = x0 + labelOffset.x;
    const int a = std::clamp(-lx0, 0, n), b = std::clamp(labelWidth - lx0, 0, n);
    std::memset(out, 0, size_t(a));
    const size_t base = size_t(ly) * size_t(labelWidth);
    // Restrict: the byte stores must not be taken to alias the labels, so the loop vectorises.
    const uint32_t* __restrict l = labels + base + lx0;
    uint8_t* __restrict o = out;
    const uint32_t want = label;
    for (int i = a; i < b; ++i) o[i] = l[i] == want ? 255 : 0;
    if (b < n) std::memset(out + b, 0, size_t(n - b));
    if (extraIndex >= 0 && int64_t(extraIndex / labelWidth) == ly) {
        const int i = int(extraIndex % labelWidth) - lx0;
        if (i >= 0 && i < n) out[i] = 255;
    }
}

}  // namespace engine
