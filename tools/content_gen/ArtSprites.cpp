/*
 * Turns a list of SVG files into PNG sprites, one at a time. Each passes from file text to a cairo
 * surface, then to an Image and a PNG, and is catalogued last. A failure adds a message and moves
 * on, so the returned list holds only sprites whose PNG was written.
 */
#include "ArtSprites.hpp"

#include <cairo.h>

#include <fstream>
#include <sstream>

#include "Image.hpp"
#include "SvgRenderer.hpp"

namespace content_gen {

namespace fs = std::filesystem;

std::vector<Location> renderArtSprites(const fs::path& artDir, const fs::path& out, const std::string& folder,
                                       const std::vector<ArtSprite>& art, std::vector<std::string>& errors) {
    std::vector<Location> locations;
    std::error_code ec;
    fs::create_directories(out / "Sprites" / folder, ec);
    for (const ArtSprite& a : art) {
        const fs::path svgPath = artDir / (std::string(a.name) + ".svg");
        std::ifstream in(svgPath, std::ios::binary);
        if (!in) {
            errors.push_back("cannot read art " + svgPath.string());
            continue;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a.width, a.height);
        cairo_t* cr = cairo_create(surface);
        const std::string err = drawSvg(cr, ss.str(), 0, 0, a.width, a.height);
        cairo_destroy(cr);
        // Finishes pending drawing, so the pixels read next are complete.
        cairo_surface_flush(surface);
        Image img = imageFromSurface(surface);
        cairo_surface_destroy(surface);
        // Checked only after both cairo objects are released, so this early exit leaves neither
        // behind.
        if (!err.empty()) {
            errors.push_back(std::string(a.name) + ".svg: " + err);
            continue;
        }
        const std::string id = "Sprites/" + folder + "/" + std::string(a.name) + ".png";
        if (!writePng(out / id, img)) {
            errors.push_back("cannot write " + id);
            continue;
        }
        locations.push_back({id, a.name, "sprite", {"Sprites"}});
    }
    return locations;
}

}  // namespace content_gen
