#include "SvgRenderer.hpp"

#include <librsvg/rsvg.h>

namespace content_gen {

namespace {
constexpr double kEdgeOffset = 0.37;
}

std::string drawSvg(cairo_t* cr, const std::string& svgText, double x, double y, double w, double h) {
    GError* err = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svgText.data()), svgText.size(), &err);
    if (!handle) {
        std::string msg = err ? err->message : "unreadable SVG";
        if (err) g_error_free(err);
        return msg;
    }
    RsvgRectangle viewport{x, y, w, h};
    std::string result;
    if (!rsvg_handle_render_document(handle, cr, &viewport, &err)) {
        result = err ? err->message : "SVG render failed";
        if (err) g_error_free(err);
    }
    g_object_unref(handle);
    return result;
}

std::optional<Image> renderSvgOnWhite(const std::string& svgText, int w, int h, std::string& error) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // A sub-pixel offset puts every edge, also of straight lines on the art's grid, partly across a pixel,
    // so each line gets grey anti-aliased edge pixels.
    error = drawSvg(cr, svgText, kEdgeOffset, kEdgeOffset, w, h);
    cairo_destroy(cr);
    std::optional<Image> img;
    if (error.empty()) img = imageFromSurface(surface);
    cairo_surface_destroy(surface);
    return img;
}

}  // namespace content_gen
