#pragma once
// What the game content writers share: the template and sprite writer and the small builders of scene
// objects and components they write templates with.
#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Catalog.hpp"
#include "Image.hpp"
#include "SvgRenderer.hpp"

namespace content_gen::game_json {

using nlohmann::ordered_json;

// Sprites go to Sprites/<spriteFolder>/, templates to templates/<templateFolder>/; a failed write is a
// problem, a written file a catalogue location.
struct TemplateWriter {
    std::filesystem::path out;
    std::vector<Location>& catalog;
    std::vector<std::string>& problems;
    std::string spriteFolder;
    std::string templateFolder;

    void sprite(const std::string& address, const Image& img) {
        const std::string id = "Sprites/" + spriteFolder + "/" + address + ".png";
        if (!writePng(out / id, img))
            problems.push_back("cannot write " + id);
        else
            catalog.push_back({id, address, "sprite", {"Sprites"}});
    }
    void templ(const std::string& address, const ordered_json& root) {
        const std::string id = "templates/" + templateFolder + "/" + address + ".json";
        std::error_code ec;
        std::filesystem::create_directories((out / id).parent_path(), ec);
        std::ofstream f(out / id, std::ios::binary);
        f << ordered_json{{"format", 1}, {"objects", ordered_json::array({root})}}.dump(1) << "\n";
        if (!f)
            problems.push_back("cannot write " + id);
        else
            catalog.push_back({id, address, "template", {"GameAssets"}});
    }
};

// An SVG drawn into a w x h picture; err says why it failed, if it did.
inline Image renderSvg(const std::string& svg, int w, int h, std::string& err) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    err = drawSvg(cr, svg, 0, 0, w, h);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    Image img = imageFromSurface(surface);
    cairo_surface_destroy(surface);
    return img;
}

inline ordered_json vec(double x, double y, double z = 0) { return ordered_json::array({x, y, z}); }

inline ordered_json object(const std::string& name, ordered_json position, ordered_json components,
                           ordered_json children = ordered_json::array()) {
    ordered_json o{{"name", name}, {"transform", {{"position", std::move(position)}}}};
    o["components"] = std::move(components);
    if (!children.empty()) o["children"] = std::move(children);
    return o;
}

inline ordered_json comp(const std::string& type, ordered_json fields = ordered_json::object()) {
    ordered_json c{{"type", type}};
    if (!fields.empty()) c["fields"] = std::move(fields);
    return c;
}

// A bound call of op on target's component, with an optional argument.
inline ordered_json call(const std::string& target, const std::string& component, const std::string& op,
                         ordered_json arg = nullptr) {
    ordered_json c{{"target", target}, {"component", component}, {"op", op}};
    if (!arg.is_null()) c["arg"] = std::move(arg);
    return c;
}

inline ordered_json refTo(const std::string& path) { return {{"ref", path}}; }

}  // namespace content_gen::game_json
