#pragma once
// Resizing pictures to an exact size.
#include "engine/image/Picture.hpp"

namespace engine {

// Bilinear when growing; when shrinking, trilinear from a 2x2 box mip chain (two levels around the
// scale, each sampled bilinearly, blended by the fractional level). Returns an empty picture for an
// empty source or a non-positive size.
Picture resizePicture(const Picture& src, int width, int height);

}  // namespace engine
