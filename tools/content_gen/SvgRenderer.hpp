#pragma once
// Renders SVG line art through librsvg onto opaque white.
#include <cairo.h>

#include <optional>
#include <string>

#include "Image.hpp"

namespace content_gen {

// Draws the document scaled to fit the box (x, y, w, h), centred, keeping its aspect ratio.
// Returns an error text, empty on success.
std::string drawSvg(cairo_t* cr, const std::string& svgText, double x, double y, double w, double h);

// A w x h picture: opaque white, the document fitted and centred on it.
std::optional<Image> renderSvgOnWhite(const std::string& svgText, int w, int h, std::string& error);

}  // namespace content_gen
