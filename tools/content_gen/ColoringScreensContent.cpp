/*
 * Draws line art with cairo and builds the JSON scenes and templates that show it: vehicle levels,
 * stickers, and a painting page with a test character. Small helpers return JSON fragments, the
 * page builders nest them into object trees, and writeColoringScreensContent writes the results
 * and returns the catalogue entries. The pieces are tied together by strings alone: a reference is
 * an object path and an asset is a catalogue address, so renaming an object or picture means
 * changing the places that refer to it too.
 */
#include "ColoringScreensContent.hpp"

#include <cairo.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "Image.hpp"
#include "PageSetsContent.hpp"
#include "Palette.hpp"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace content_gen {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Keep this below 10: the address "ColorAndDash_Level_1" would be part of "ColorAndDash_Level_10",
// which checkCatalog reports as a problem.
constexpr int kVehicleCars = 6;
// Four is also the number of shapes sticker() knows; a higher index falls into its last branch and
// draws the fish again. The sticker row in stickerScenes is centred for four as well.
constexpr int kStickers = 4, kStickerSize = 512;
constexpr double kLine = 9;

// Creates missing parent folders, replaces an old file and returns false when the stream failed,
// for instance because the file could not be opened. Binary mode keeps the line ends as plain "\n"
// on each platform.
bool writeJsonFile(const fs::path& p, const ordered_json& j) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << j.dump(2) << "\n";
    return static_cast<bool>(out);
}

// Line art on a transparent ground: the paths the painter gives are filled white and stroked black.
Image drawArt(int w, int h, const std::function<void(cairo_t*)>& paths, bool outlineOnly = false) {
    // A new ARGB32 surface starts fully transparent, so whatever the callback leaves unpainted
    // stays see-through.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_line_width(cr, kLine);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The callback does its own filling and stroking; only the line width and round joins are set
    // for it here.
    paths(cr);
    (void)outlineOnly;
    cairo_destroy(cr);
    // Pending drawing has to reach the pixel memory before the surface is read as an image, and
    // the surface can be freed only after that read.
    cairo_surface_flush(s);
    Image img = imageFromSurface(s);
    cairo_surface_destroy(s);
    return img;
}

// Finishes the current path. The fill keeps the path so that the stroke can use it again, and the
// stroke then clears it, so the next shape starts empty. With fill on, a shape also hides the
// lines of shapes drawn before it, which makes the drawing order matter.
void fillStroke(cairo_t* cr, bool fill) {
    if (fill) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Starts a fresh sub-path so that no line is drawn from an earlier point to the first arc.
    // Cairo joins the end of one arc to the start of the next with a straight line, which gives
    // the four sides. The radius must not exceed half the shorter side; the car body uses 60 on a
    // height of 200.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// The body: a cabin with two windows over a long body with a door line and two lamps.
void carBody(cairo_t* cr, bool fill) {
    cairo_move_to(cr, 270, 230);
    cairo_line_to(cr, 360, 70);
    cairo_line_to(cr, 660, 70);
    cairo_line_to(cr, 780, 230);
    cairo_close_path(cr);
    fillStroke(cr, fill);
    roundedRect(cr, 40, 230, 944, 200, 60);
    fillStroke(cr, fill);
    cairo_move_to(cr, 300, 225);
    cairo_line_to(cr, 375, 95);
    cairo_line_to(cr, 500, 95);
    cairo_line_to(cr, 500, 225);
    cairo_close_path(cr);
    fillStroke(cr, fill);
    cairo_move_to(cr, 530, 225);
    cairo_line_to(cr, 530, 95);
    cairo_line_to(cr, 645, 95);
    cairo_line_to(cr, 740, 225);
    cairo_close_path(cr);
    fillStroke(cr, fill);
    cairo_move_to(cr, 515, 235);
    cairo_line_to(cr, 515, 425);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
    cairo_arc(cr, 930, 300, 30, 0, 2 * kPi);
    fillStroke(cr, fill);
    cairo_arc(cr, 95, 300, 26, 0, 2 * kPi);
    fillStroke(cr, fill);
    // Wheel arches, where the wheels sit.
    for (double cx : {250.0, 780.0}) {
        // The angles from pi to 2 pi give the upper half circle, because y grows downwards.
        // Centred at y 440 with radius 110, the arch reaches up to y 330, well into the body that
        // ends at y 430.
        cairo_arc(cr, cx, 440, 110, kPi, 2 * kPi);
        cairo_close_path(cr);
        // CLEAR cuts the arch out of the body, leaving transparent pixels, so it must come after
        // the body is drawn. The operator goes back to OVER before the stroke, or the black arch
        // line would erase as well.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill_preserve(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
    }
}

// A wheel: tyre, rim and hub with spokes (spokes: 5 rear, 6 front).
void wheel(cairo_t* cr, int spokes, bool fill) {
    const double c = 256;
    // The discs go from largest to smallest, since a filled disc covers what lies under it. The
    // outer edge, 240 plus half the line width of 9, ends 244.5 from the centre and so fits the
    // 256 available on a 512 picture.
    cairo_arc(cr, c, c, 240, 0, 2 * kPi);
    fillStroke(cr, fill);
    cairo_arc(cr, c, c, 160, 0, 2 * kPi);
    fillStroke(cr, fill);
    cairo_arc(cr, c, c, 50, 0, 2 * kPi);
    fillStroke(cr, fill);
    for (int i = 0; i < spokes; ++i) {
        // Spokes are spread evenly from angle 0: 72 degrees apart for 5 and 60 degrees apart for
        // 6. They run from the hub edge at 50 to the rim edge at 160, and all of them gather in
        // one path that is stroked once after the loop.
        const double a = 2 * kPi * i / spokes;
        cairo_move_to(cr, c + 50 * std::cos(a), c + 50 * std::sin(a));
        cairo_line_to(cr, c + 160 * std::cos(a), c + 160 * std::sin(a));
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
}

// Draws one of four shapes on a square of kStickerSize. The picture and its outline come from the
// same coordinates and differ just in fill, so the two textures line up pixel for pixel.
void sticker(cairo_t* cr, int kind, bool fill) {
    const double c = kStickerSize / 2.0;
    if (kind == 0) {  // star with a round face
        for (int i = 0; i < 10; ++i) {
            // Ten points 36 degrees apart, starting straight up, alternate between radius 230 for
            // the tips and 100 for the notches. Point 0 lands at (256, 26) and point 1 at about
            // (315, 175).
            const double a = -kPi / 2 + kPi * i / 5, r = i % 2 ? 100 : 230;
            (i ? cairo_line_to : cairo_move_to)(cr, c + r * std::cos(a), c + r * std::sin(a));
        }
        cairo_close_path(cr);
        fillStroke(cr, fill);
        cairo_arc(cr, c, c + 10, 70, 0, 2 * kPi);
        fillStroke(cr, fill);
    } else if (kind == 1) {  // heart with a band
        cairo_move_to(cr, c, 450);
        // The two curves mirror each other about x 256: the control points 20 and 492 add up to
        // 512, and so do 60 and 452. They meet at the notch at y 150 and at the tip at y 450.
        cairo_curve_to(cr, 20, 280, 60, 40, c, 150);
        cairo_curve_to(cr, 452, 40, 492, 280, c, 450);
        cairo_close_path(cr);
        fillStroke(cr, fill);
        cairo_move_to(cr, 80, 240);
        cairo_line_to(cr, 432, 240);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
    } else if (kind == 2) {  // flower: five petals round a centre
        for (int i = 0; i < 5; ++i) {
            // Petal centres lie 72 degrees apart on a circle of radius 130, about 153 from each
            // other. That is less than two petal radii of 95, so neighbours overlap, and the
            // centre disc is drawn last to sit on top of them.
            const double a = -kPi / 2 + 2 * kPi * i / 5;
            cairo_arc(cr, c + 130 * std::cos(a), c + 130 * std::sin(a), 95, 0, 2 * kPi);
            fillStroke(cr, fill);
        }
        cairo_arc(cr, c, c, 85, 0, 2 * kPi);
        fillStroke(cr, fill);
    } else {  // fish with a tail and an eye
        // The scale turns the circle into an ellipse of 190 by about 118. Restoring the matrix
        // before the stroke keeps the path but not the scale, so the line has the same width all
        // round.
        cairo_save(cr);
        cairo_translate(cr, c - 40, c);
        cairo_scale(cr, 1.0, 0.62);
        cairo_arc(cr, 0, 0, 190, 0, 2 * kPi);
        cairo_restore(cr);
        fillStroke(cr, fill);
        // The tail begins at x 340, inside the body's right edge at 406, so the two shapes overlap
        // without a gap.
        cairo_move_to(cr, 340, c);
        cairo_line_to(cr, 490, 130);
        cairo_line_to(cr, 490, 382);
        cairo_close_path(cr);
        fillStroke(cr, fill);
        cairo_arc(cr, 110, 220, 26, 0, 2 * kPi);
        fillStroke(cr, fill);
    }
}

// Character parts: plain shapes with a soft colour, each its own picture.
// The outline picture of a character part: "Character_Body" -> "CharLine_Body" (no address may hold
// another of its type).
std::string lineName(const std::string& part) { return "CharLine_" + part.substr(part.find('_') + 1); }

// lines: the outline alone (drawn over the painted part), else the part's fill with its outline.
Image characterPart(int w, int h, const std::function<void(cairo_t*)>& shape, double r, double g, double b,
                    bool lines = false) {
    // Capturing by reference is fine because drawArt runs the callback before it returns. The
    // shape adds only a path; the colour and the stroke are applied here.
    return drawArt(w, h, [&](cairo_t* cr) {
        shape(cr);
        // An outline picture skips the fill, so r, g and b have no effect on it and its inside
        // stays transparent over the painted part.
        if (!lines) {
            cairo_set_source_rgb(cr, r, g, b);
            cairo_fill_preserve(cr);
        }
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_stroke(cr);
    });
}

// ---- Scene helpers

ordered_json vec(std::initializer_list<double> v) { return ordered_json(std::vector<double>(v)); }
// Names another object of the same scene or template by its slash-separated path from the root
// object, such as "UICanvas/ToolBar".
ordered_json refTo(const std::string& p) { return {{"ref", p}}; }
// Names an asset by its catalogue address, not by its file path.
ordered_json asset(const std::string& a) { return {{"asset", a}}; }

// Both anchors are the same point, so the size is fixed and does not stretch with the parent. With
// the pivot in the middle, pos is the offset of the rectangle's centre from that anchor point.
ordered_json rect(ordered_json anchor, ordered_json pos, ordered_json size) {
    return {{"anchorMin", anchor},
            {"anchorMax", anchor},
            {"pivot", vec({0.5, 0.5})},
            {"anchoredPosition", pos},
            {"sizeDelta", size}};
}

ordered_json imageC(const std::string& sprite, ordered_json tint) {
    ordered_json f;
    // Without a sprite name the key is left out altogether, instead of writing a reference to an
    // asset with no address.
    if (!sprite.empty()) f["sprite"] = asset(sprite);
    f["color"] = std::move(tint);
    return {{"type", "Image"}, {"fields", f}};
}

// Hangs just under its parent: the centre lies 18 below the bottom edge, so a height of 30 covers
// the strip from 3 to 33 below. It is not a raycast target, so the text does not catch presses.
ordered_json label(const std::string& text) {
    return {{"name", "Label"},
            {"rectTransform", rect(vec({0.5, 0}), vec({0, -18, 0}), vec({170, 30}))},
            {"components",
             {{{"type", "Text"},
               {"fields",
                {{"text", text},
                 {"fontSize", 22},
                 {"color", vec({0.15, 0.15, 0.2, 1})},
                 {"alignment", "MiddleCenter"},
                 {"raycastTarget", false}}}}}}};
}

// Builds a square button with a caption under it. The press action and the active flag are written
// only when they differ from the defaults, so a button without onClick has to get its action at
// run time from a component that refers to it.
ordered_json uiButton(const std::string& name, ordered_json anchor, double x, double y,
                      const std::string& sprite, ordered_json tint, const std::string& text,
                      ordered_json onClick = nullptr, bool active = true, double size = 96) {
    ordered_json b = {{"type", "Button"}};
    if (!onClick.is_null()) b["fields"] = {{"onClick", std::move(onClick)}};
    ordered_json o = {{"name", name}};
    if (!active) o["active"] = false;
    o["rectTransform"] = rect(std::move(anchor), vec({x, y, 0}), vec({size, size}));
    o["components"] = {imageC(sprite, std::move(tint)), b};
    // The explicit array() matters: a brace list holding a single JSON value may be read as a copy
    // of that value, and children has to be a list even with one entry.
    o["children"] = ordered_json::array({label(text)});
    return o;
}

ordered_json call(const std::string& target, const std::string& component, const std::string& op,
                  ordered_json arg = nullptr) {
    ordered_json c = {{"target", target}, {"component", component}, {"op", op}};
    // Only null means that there is no argument. Values such as 0 and false are kept, which
    // sticker 0 and the camera button rely on.
    if (!arg.is_null()) c["arg"] = std::move(arg);
    return ordered_json::array({c});
}

// All positions and sizes on a canvas are in units of the 1920 by 1080 reference screen, which the
// scaler fits to the real one. A higher order draws in front of other canvases.
ordered_json canvas(const std::string& name, int order, ordered_json children) {
    return {
        {"name", name},
        {"layer", "UI"},
        {"rectTransform", rect(vec({0, 0}), vec({0, 0, 0}), vec({1920, 1080}))},
        {"components",
         {{{"type", "Canvas"}, {"fields", {{"renderMode", "ScreenSpaceOverlay"}, {"sortingOrder", order}}}},
          {{"type", "CanvasScaler"},
           {"fields",
            {{"uiScaleMode", "ScaleWithScreenSize"},
             {"referenceResolution", vec({1920, 1080})},
             {"matchWidthOrHeight", 0.5}}}},
          {{"type", "GraphicRaycaster"}}}},
        {"children", std::move(children)}};
}

// The size is half the visible height, so 5.4 shows 10.8 units, and 19.2 units across on a 16:9
// screen. The road strip in the vehicle levels is scaled to that width.
ordered_json camera(double size = 5.4) {
    return {{"name", "Main Camera"},
            {"tag", "MainCamera"},
            {"transform", {{"position", vec({0, 0, -10})}}},
            {"components",
             {{{"type", "Camera"},
               {"fields",
                {{"orthographic", true},
                 {"orthographicSize", size},
                 {"backgroundColor", vec({0.93, 0.95, 1, 1})}}}},
              {{"type", "Physics2DRaycaster"}}}}};
}

// The tool bar object inside a canvas made by toolBarCanvas.
ordered_json* toolBarComponent(ordered_json& canvasJson, const std::string& type) {
    // The pointer refers into canvasJson itself, so edits through it change the canvas. Finish
    // with it before adding children, since growing the list may move its elements.
    for (auto& child : canvasJson["children"])
        if (child["name"] == "ToolBar")
            for (auto& c : child["components"])
                if (c["type"] == type) return &c;
    // Null means that no such component was found; the callers then leave the canvas as it is
    // without reporting anything.
    return nullptr;
}

// Looks at direct children only and returns the first match, so deeper objects are reached by
// calling it once per level. The same limit on the pointer's lifetime applies.
ordered_json* childNamed(ordered_json& parent, const std::string& name) {
    for (auto& child : parent["children"])
        if (child["name"] == name) return &child;
    return nullptr;
}

// ---- The vehicle activities

ordered_json vehiclePart(const std::string& name, const std::string& sprite, bool active, double x, double y,
                         double scale, const std::string& file, const std::string& canvasPrefix) {
    ordered_json o = pageObject(sprite, active, x, scale, "ColorAndDash", file, canvasPrefix);
    o["name"] = name;
    // pageObject is given x but no y, so the whole position is replaced to set both.
    o["transform"]["position"] = vec({x, y, 0});
    return o;
}

// Builds one level as a single tree with two halves: ColoringGame, where the body and the wheels
// are coloured, and CarGame, which shows the car built from these parts and starts inactive. The
// references are full paths that begin with name, so name has to be the root object's name as
// well. For "ColorAndDash_Level_2" the body is "ColorAndDash_Level_2/ColoringGame/Body".
ordered_json vehicleActivity(const std::string& name, const std::string& car) {
    const std::string root = name + "/";
    const std::string col = root + "ColoringGame/";
    ordered_json bar = toolBarCanvas(col, col + "Body", name, "ColorAndDriveGameHandler", "GameBack",
                                     "ColoringManagerForCar");
    if (ordered_json* c = toolBarComponent(bar, "ColoringManagerForCar")) {
        ordered_json& f = (*c)["fields"];
        // This tool bar serves three pages, so the single page reference is replaced by a list, in
        // the same order as the parts below: body, rear wheel, front wheel.
        f.erase("_coloringManger");
        f["_coloringMangerList"] = {refTo(col + "Body"), refTo(col + "RearWheel"), refTo(col + "FrontWheel")};
        f["_deleteButton"] = refTo(col + "ToolCanvas/ToolButtons/Dustbin");
    }
    // The dustbin is bound by the tool bar itself.
    if (ordered_json* tools = childNamed(bar, "ToolButtons"))
        if (ordered_json* bin = childNamed(*tools, "Dustbin")) (*bin)["components"][1].erase("fields");
    const std::string drive = col + "ToolCanvas/DriveButtons/";
    // Four buttons stand 180 apart, centred on the row at -270, -90, 90 and 270. Play starts
    // hidden; the handler below has a reference to it.
    ordered_json driveButtons = {
        {"name", "DriveButtons"},
        {"rectTransform", rect(vec({0.5, 0}), vec({60, 80, 0}), vec({700, 120}))},
        {"children",
         {uiButton("Previous", vec({0.5, 0.5}), -270, 0, "SizeNormal", vec({0.95, 0.85, 0.5, 1}), "Previous"),
          uiButton("Next", vec({0.5, 0.5}), -90, 0, "SizeNormal", vec({0.55, 0.85, 0.55, 1}), "Next"),
          uiButton("Tick", vec({0.5, 0.5}), 90, 0, "SizeNormal", vec({0.5, 0.75, 0.95, 1}), "Done"),
          uiButton("Play", vec({0.5, 0.5}), 270, 0, "SizeNormal", vec({0.95, 0.55, 0.45, 1}), "Play", nullptr,
                   false)}}};
    // This must happen before the bar goes into the coloring object, which takes a copy; later
    // changes to bar would not reach the level.
    bar["children"].push_back(driveButtons);
    // Only the body page is active at the start. The page files do not follow the part order: for
    // Car2 the body uses Car2_1, the rear wheel Car2_3 and the front wheel Car2_2.
    ordered_json coloring = {
        {"name", "ColoringGame"},
        {"children",
         {vehiclePart("Body", "Vehicle_Body", true, 0.9, 1.3, 0.72, car + "_1", col),
          vehiclePart("RearWheel", "Vehicle_RearWheel", false, -0.9, -2.5, 0.42, car + "_3", col),
          vehiclePart("FrontWheel", "Vehicle_FrontWheel", false, 2.9, -2.5, 0.42, car + "_2", col), bar}}};
    auto renderer = [](const std::string& n, const std::string& sprite, double x, double y, double s,
                       int order) {
        return ordered_json{{"name", n},
                            {"transform", {{"position", vec({x, y, 0})}, {"scale", vec({s, s, 1})}}},
                            {"components",
                             {{{"type", "SpriteRenderer"},
                               {"fields", {{"sprite", asset(sprite)}, {"sortingOrder", order}}}}}}};
    };
    // The drive half: the car with the coloured parts on a road strip (the road and physics come later).
    ordered_json carGame = {
        {"name", "CarGame"},
        {"active", false},
        {"children",
         {{{"name", "Road"},
           {"transform", {{"position", vec({0, -3.6, 0})}, {"scale", vec({19.2, 1.6, 1})}}},
           {"components",
            {{{"type", "SpriteRenderer"},
              {"fields", {{"sprite", asset("ColorSwatch")}, {"color", vec({0.45, 0.4, 0.35, 1})}}}}}}},
          renderer("Car", "Vehicle_Body", 0, 0.2, 0.8, 2),
          renderer("RearWheel", "Vehicle_RearWheel", -2.1, -1.6, 0.36, 3),
          renderer("FrontWheel", "Vehicle_FrontWheel", 2.2, -1.6, 0.36, 3)}}};
    // Ties the two halves together from the root. Each path must match an object name set above:
    // the buttons sit in the tool canvas, and the three renderers belong to CarGame, not to the
    // pages of the same name that are being coloured.
    ordered_json handler = {{"type", "ColorAndDriveGameHandler"},
                            {"fields",
                             {{"tickButton", refTo(drive + "Tick")},
                              {"nextButton", refTo(drive + "Next")},
                              {"prevButton", refTo(drive + "Previous")},
                              {"playButton", refTo(drive + "Play")},
                              {"_coloringGame", refTo(root + "ColoringGame")},
                              {"_carGame", refTo(root + "CarGame")},
                              {"_coloringManager", refTo(col + "ToolCanvas/ToolBar")},
                              {"carSpriteRenderer", refTo(root + "CarGame/Car")},
                              {"rearWheelSpriteRenderer", refTo(root + "CarGame/RearWheel")},
                              {"frontWheelSpriteRenderer", refTo(root + "CarGame/FrontWheel")}}}};
    return {{"name", name},
            {"components", {handler, {{"type", "RevealSceneOnStart"}}}},
            {"children", {coloring, carGame}}};
}

// ---- The painting page (scene 7)

ordered_json panelItem(const std::string& name, const std::string& sprite, ordered_json tint) {
    // The position stays at zero because the layout group of snapPanel lines the items up; the
    // size of 96 is kept, since that group does not control its children's size.
    return {{"name", name},
            {"rectTransform", rect(vec({0, 0.5}), vec({0, 0, 0}), vec({96, 96}))},
            {"components", {imageC(sprite, std::move(tint)), {{"type", "Button"}}}}};
}

// Turns 8-bit channels into the range 0 to 1, rounded to four decimals to keep the JSON short,
// with full opacity. A channel of 128 gives 0.50196, written as 0.502.
ordered_json colourTint(const std::array<std::uint8_t, 3>& rgb) {
    return vec({std::round(rgb[0] / 255.0 * 1e4) / 1e4, std::round(rgb[1] / 255.0 * 1e4) / 1e4,
                std::round(rgb[2] / 255.0 * 1e4) / 1e4, 1});
}

// Builds a sideways scrolling strip that can stop with any item in the middle. The side padding of
// 117 comes from the sizes: (330 - 96) / 2, so even the first and the last item can reach the
// centre. Changing the panel width or the item size means working the padding out again.
ordered_json snapPanel(const std::string& name, ordered_json items) {
    ordered_json content = {
        {"name", "Content"},
        {"rectTransform",
         {{"anchorMin", vec({0, 0.5})},
          {"anchorMax", vec({0, 0.5})},
          {"pivot", vec({0, 0.5})},
          {"anchoredPosition", vec({0, 0, 0})},
          {"sizeDelta", vec({0, 110})}}},
        {"components",
         {{{"type", "HorizontalLayoutGroup"},
           {"fields",
            {{"spacing", 14},
             {"padding", vec({117, 117, 7, 7})},
             {"childAlignment", "MiddleLeft"},
             {"childControlWidth", false},
             {"childControlHeight", false},
             {"childForceExpandWidth", false},
             {"childForceExpandHeight", false}}}},
          {{"type", "ContentSizeFitter"}, {"fields", {{"horizontalFit", "PreferredSize"}}}}}},
        {"children", std::move(items)}};
    return {{"name", name},
            {"rectTransform", rect(vec({0.5, 0.5}), vec({0, 0, 0}), vec({330, 120}))},
            {"components",
             {imageC("", vec({1, 1, 1, 0.85})),
              {{"type", "RectMask2D"}},
              {{"type", "ScrollRect"}, {"fields", {{"horizontal", true}, {"vertical", false}}}},
              {{"type", "SnapScrollView"}, {"fields", {{"startingPanel", 0}}}}}},
            {"children", ordered_json::array({content})}};
}

// Builds the whole scene from the bottom up: the palette items, the two panels, the hidden photo
// overlay, and then the manager that refers to them by path.
ordered_json paintingPage() {
    const auto& colours = paletteColors();
    ordered_json colourItems = ordered_json::array(), sprayItems = ordered_json::array(),
                 pencilItems = ordered_json::array(), glitterItems = ordered_json::array(),
                 patternItems = ordered_json::array();
    // The colour, spray and pencil strips are filled in step, so Plate_3 stands for the same
    // palette colour in all three. Equal names do no harm here, because the references point at
    // the strips and not at single plates.
    for (size_t i = 0; i < colours.size(); ++i) {
        const std::string n = "Plate_" + std::to_string(i);
        colourItems.push_back(panelItem(n, "ColorSwatch", colourTint(colours[i].rgb)));
        sprayItems.push_back(panelItem(n, "ColorSwatch", colourTint(colours[i].rgb)));
        pencilItems.push_back(panelItem(n, "StampPencil", colourTint(colours[i].rgb)));
    }
    for (int i = 0; i < glitterCount(); ++i)
        glitterItems.push_back(
            panelItem("Plate_" + std::to_string(i), "Glitter_" + glitterName(i), vec({1, 1, 1, 1})));
    for (int i = 0; i < patternCount(); ++i)
        patternItems.push_back(
            panelItem("Plate_" + std::to_string(i), "Pattern_" + patternName(i), vec({1, 1, 1, 1})));
    const std::string ui = "UICanvas/";
    const std::string tools = ui + "ToolButtons/", panels = ui + "PalettePanel/";
    struct B {
        const char* name;
        const char* text;
        const char* icon;
    };
    // The loop below runs to a fixed 6, so a change in the number of entries must be made there
    // too.
    const B toolList[] = {
        {"ColourButton", "Colour", "ColorSwatch"},         {"SprayButton", "Spray", "StampSprayDots"},
        {"PencilButton", "Pencil", "StampPencil"},         {"GlitterButton", "Glitter", "Glitter_Gold"},
        {"PatternButton", "Pattern", "Pattern_PolkaDots"}, {"EraserButton", "Eraser", "StampSolidDisc"}};
    ordered_json buttons = ordered_json::array();
    for (int i = 0; i < 6; ++i) {
        // The tools form the left column at x 70, going down in steps of 130 from -70 to -720. The
        // buttons added after the loop use the same steps in a second column at x 190.
        ordered_json b = uiButton(toolList[i].name, vec({0, 1}), 70, -70 - 130.0 * i, "ColorSwatch",
                                  vec({0, 0, 0, 0.5}), toolList[i].text);
        b["children"].push_back({{"name", "Icon"},
                                 {"rectTransform", rect(vec({0.5, 0.5}), vec({0, 0, 0}), vec({72, 72}))},
                                 {"components", {imageC(toolList[i].icon, vec({1, 1, 1, 1}))}}});
        // The icon lies over the button, so it must let presses through. It was appended after the
        // label, which is why back() finds it.
        b["children"].back()["components"][0]["fields"]["raycastTarget"] = false;
        buttons.push_back(b);
    }
    buttons.push_back(uiButton("SmallSize", vec({0, 1}), 190, -70, "SizeNormal", vec({1, 1, 1, 1}), "Small"));
    buttons.push_back(
        uiButton("MediumSize", vec({0, 1}), 190, -200, "SizeNormal", vec({1, 1, 1, 1}), "Medium"));
    buttons.push_back(
        uiButton("Bucket", vec({0, 1}), 190, -330, "BucketNormal", vec({1, 1, 1, 1}), "Bucket"));
    buttons.push_back(
        uiButton("Undo", vec({0, 1}), 190, -460, "SizeNormal", vec({0.95, 0.8, 0.3, 1}), "Undo"));
    buttons.push_back(
        uiButton("Clear", vec({0, 1}), 190, -590, "SizeNormal", vec({0.85, 0.45, 0.45, 1}), "Clear"));
    // The one button here whose press is written into the scene. The other eleven are passed to
    // the manager as references in its fields below.
    buttons.push_back(
        uiButton("Camera", vec({0, 1}), 190, -720, "SizeNormal", vec({0.7, 0.7, 0.75, 1}), "Camera",
                 call("UICanvas/ToolBar", "ColoringPagesUIManager", "TakeScreenShot_func", false)));
    ordered_json toolPanel = {{"name", "ToolButtons"},
                              {"rectTransform", rect(vec({0, 0.5}), vec({150, 0, 0}), vec({260, 1060}))},
                              {"components", {imageC("", vec({0.82, 0.9, 1.0, 0.95}))}},
                              {"children", buttons}};
    // The five strips share one spot in the middle of the panel. EraserColorHidePanel comes last
    // and, at 360 by 140, is larger than a strip of 330 by 120, so it covers them while it is
    // shown.
    ordered_json palettePanel = {{"name", "PalettePanel"},
                                 {"rectTransform", rect(vec({1, 0.5}), vec({-190, 0, 0}), vec({380, 200}))},
                                 {"components", {imageC("", vec({0.82, 0.9, 1.0, 0.95}))}},
                                 {"children",
                                  {snapPanel("ColorPanel", colourItems),
                                   snapPanel("SprayPanel", sprayItems),
                                   snapPanel("PencilPanel", pencilItems),
                                   snapPanel("GlitterPanel", glitterItems),
                                   snapPanel("PatternPanel", patternItems),
                                   {{"name", "EraserColorHidePanel"},
                                    {"rectTransform", rect(vec({0.5, 0.5}), vec({0, 0, 0}), vec({360, 140}))},
                                    {"components", {imageC("", vec({0.3, 0.3, 0.35, 0.7}))}}}}}};
    ordered_json bg = {{"name", "bgImg"},
                       {"active", false},
                       {"rectTransform", rect(vec({0.5, 0.5}), vec({0, 0, 0}), vec({1920, 1080}))},
                       {"components", {imageC("", vec({0, 0, 0, 0.6}))}}};
    // The frame leaves a border of 20 on each side of the 960 by 540 picture, which has the same
    // proportions as the 1920 by 1080 canvas.
    ordered_json frame = {{"name", "PhotoFrame"},
                          {"active", false},
                          {"rectTransform", rect(vec({0.5, 0.5}), vec({0, 0, 0}), vec({1000, 580}))},
                          {"components", {imageC("", vec({1, 1, 1, 1}))}},
                          {"children",
                           {{{"name", "ScreenshotImg"},
                             {"rectTransform", rect(vec({0.5, 0.5}), vec({0, 0, 0}), vec({960, 540}))},
                             {"components", {imageC("", vec({1, 1, 1, 1}))}}}}}};
    // The paths must match the object names given above. The field names differ from those in
    // places: the realisticPattern fields take the pencil button and the pencil strip.
    ordered_json fields = {{"colorBtn", refTo(tools + "ColourButton")},
                           {"patternBtn", refTo(tools + "PatternButton")},
                           {"glitterBtn", refTo(tools + "GlitterButton")},
                           {"realisticPatternBtn", refTo(tools + "PencilButton")},
                           {"sprayPatternBtn", refTo(tools + "SprayButton")},
                           {"_EraserButton", refTo(tools + "EraserButton")},
                           {"fillBtn", refTo(tools + "Bucket")},
                           {"undoBtn", refTo(tools + "Undo")},
                           {"deleteBtn", refTo(tools + "Clear")},
                           {"smallBrushSizeBtn", refTo(tools + "SmallSize")},
                           {"mediumBrushSizeBtn", refTo(tools + "MediumSize")},
                           {"smallBrushSize", 0.3},
                           {"mediumBrushSize", 0.6},
                           {"colorScrollSnap", refTo(panels + "ColorPanel")},
                           {"patternScrollSnap", refTo(panels + "PatternPanel")},
                           {"glitterScrollSnap", refTo(panels + "GlitterPanel")},
                           {"realisticPatternScrollSnap", refTo(panels + "PencilPanel")},
                           {"_SprayScrollSnap", refTo(panels + "SprayPanel")},
                           {"bucketActive", asset("BucketSelected")},
                           {"bucketInactive", asset("BucketNormal")},
                           {"brushSizeActiveSprite", asset("SizeSelected")},
                           {"brushSizeInactiveSprite", asset("SizeNormal")},
                           {"EraserColorHidePanel", refTo(panels + "EraserColorHidePanel")},
                           {"_sprayImage", asset("StampSprayDots")},
                           {"_pencilImage", asset("StampPencil")},
                           {"_brushImage", asset("StampSoftBrush")},
                           {"_defaultImage", asset("StampSolidDisc")},
                           {"ss_count", 0},
                           {"PhotoFrame", refTo(ui + "PhotoFrame")},
                           {"ScreenshotImg", refTo(ui + "PhotoFrame/ScreenshotImg")},
                           {"bgImg", refTo(ui + "bgImg")},
                           {"UI", {refTo(ui + "ToolButtons"), refTo(ui + "PalettePanel")}}};
    // The camera button calls this object by the path "UICanvas/ToolBar", so its name and its
    // place directly under the canvas must stay.
    ordered_json bar = {{"name", "ToolBar"},
                        {"components",
                         {{{"type", "ColoringPagesUIManager"}, {"fields", fields}},
                          {{"type", "LoopingSound"}, {"fields", {{"loopingClip", asset("Sound_Brush")}}}}}}};
    // This address has to equal the one under which writeColoringScreensContent lists the
    // character template.
    ordered_json screen = {{"name", "ColoringPagesScreen"},
                           {"components",
                            {{{"type", "ColoringPagesGameScreenHandler"},
                              {"fields", {{"characterAddress", "TestCharacter"}}}}}}};
    // The canvas draws its children in order, so the dark background covers both panels and the
    // photo frame appears on top of it.
    return {
        {"format", 1},
        {"objects", {camera(), screen, canvas("UICanvas", 10, {toolPanel, palettePanel, bg, frame, bar})}}};
}

ordered_json characterTemplate() {
    // Makes one paintable part with its outline as a child. The child has no offset and is sorted
    // one step higher, so the line stays visible over the paint. The outline's address comes from
    // lineName, as it does where the picture is written: "Character_Tail" leads to
    // "CharLine_Tail".
    auto part = [](const std::string& name, const std::string& sprite, double x, double y, int order) {
        return ordered_json{
            {"name", name},
            {"layer", "Character"},
            {"transform", {{"position", vec({x, y, 0})}}},
            {"components",
             {{{"type", "SpriteRenderer"},
               {"fields",
                {{"sprite", asset(sprite)}, {"sortingLayerName", "Character"}, {"sortingOrder", order}}}},
              {{"type", "Painter"}},
              {{"type", "PaintableObject"}},
              {{"type", "PolygonCollider2D"}}}},
            {"children", ordered_json::array({{{"name", "Outline"},
                                               {"components",
                                                {{{"type", "SpriteRenderer"},
                                                  {"fields",
                                                   {{"sprite", asset(lineName(sprite))},
                                                    {"sortingLayerName", "Character"},
                                                    {"sortingOrder", order + 1}}}}}}}})}};
    };
    // The orders 1, 3 and 5 leave a free step for each outline: the tail uses 1 and 2, the body 3
    // and 4, the head 5 and 6. Closer numbers would mix one part's outline with the next part's
    // fill.
    ordered_json root = {
        {"name", "TestCharacter"},
        {"transform", {{"position", vec({0.8, -0.3, 0})}}},
        {"children",
         {part("Tail", "Character_Tail", 2.1, -1.2, 1), part("Body", "Character_Body", 0, -1.0, 3),
          part("Head", "Character_Head", 0, 2.3, 5)}}};
    return {{"format", 1}, {"objects", {root}}};
}

// ---- Stickers

ordered_json stickerScenes(ordered_json& book) {
    // Scene 12: a sticker book page stand-in; a sticker's press chooses it for colouring.
    ordered_json stickers = ordered_json::array(), images = ordered_json::array();
    for (int i = 0; i < kStickers; ++i) {
        const std::string n = "Sticker_" + std::to_string(i);
        // Four stickers stand at x -540, -180, 180 and 540. With a size of 300 there is a gap of
        // 60 between them. The press passes the index i to StickerManager.
        ordered_json b = uiButton(n, vec({0.5, 0.5}), -540 + 360.0 * i, 0, "Sticker_Pic_" + std::to_string(i),
                                  vec({1, 1, 1, 1}), "Sticker " + std::to_string(i),
                                  call("StickerBook", "StickerManager", "EditSticker", i), true, 300);
        stickers.push_back(b);
        // Added in index order, so entry i belongs to the same sticker as entry i of the
        // database's picture list.
        images.push_back(refTo("BookCanvas/" + n));
    }
    // Scene 12 goes back through the reference parameter, while scene 13 is the return value.
    book = {{"format", 1},
            {"objects",
             {camera(),
              canvas("BookCanvas", 5, stickers),
              {{"name", "StickerBook"},
               {"components",
                {{{"type", "StickerManager"},
                  {"fields", {{"stickerDatabase", asset("StickerBook")}, {"stickerImages", images}}}}}}}}}};
    // Scene 13: the sticker colouring screen; the screen starts the engine itself.
    ordered_json page = pageObject("", true, 0.9, 1.5, "", "", "");
    // The tool bar below is given this same name as the page it works on, so the two must change
    // together.
    page["name"] = "Sticker";
    for (auto& c : page["components"])
        if (c["type"] == "ColoringMultipleSprites") {
            // Left on, this flag would conflict with the screen starting the engine itself.
            c["fields"]["InitializeOnStart"] = false;
            c["fields"].erase("categoryFolderName");
            c["fields"].erase("fileName");
        }
    ordered_json bar = toolBarCanvas("", "Sticker", "ToolCanvas/ToolBar", "StickerColoringManager",
                                     "BackFromBlankColoring", "StickerColoringManager");
    if (ordered_json* c = toolBarComponent(bar, "StickerColoringManager")) {
        (*c)["fields"]["stickerDatabase"] = asset("StickerBook");
        (*c)["fields"]["showBannerAd"] = true;
    }
    // The camera button is bound by the screen after its set-up.
    if (ordered_json* tools = childNamed(bar, "ToolButtons"))
        if (ordered_json* cam = childNamed(*tools, "Camera")) (*cam)["components"][1].erase("fields");
    return {{"format", 1}, {"objects", {camera(), page, bar}}};
}

}  // namespace

// Writes the pictures, templates, sticker data and three scenes under out. A failed write adds a
// message to errors and the work goes on, and the catalogue entry is added regardless, so callers
// must look at errors and not just at the returned list. The scenes get no catalogue entry.
// Sprites such as "ColorSwatch" or "SizeNormal" are used here but not written here, so they have
// to come from elsewhere in the pack.
std::vector<Location> writeColoringScreensContent(const fs::path& out, std::vector<std::string>& errors) {
    std::vector<Location> cat;
    const std::vector<std::string> sprites = {"Sprites"};
    // Saves one image and lists it. The address doubles as the file name, so the id contains its
    // own address, as the first-match rule of checkCatalog expects.
    auto picture = [&](const std::string& address, const Image& img) {
        const std::string id = "Sprites/ColoringScreens/" + address + ".png";
        fs::create_directories(out / "Sprites/ColoringScreens");
        if (!writePng(out / id, img)) errors.push_back("cannot write " + id);
        cat.push_back({id, address, "sprite", sprites});
    };
    // Vehicle line art.
    picture("Vehicle_Body", drawArt(1024, 512, [](cairo_t* cr) { carBody(cr, true); }));
    // The rear wheel has 5 spokes and the front wheel 6, which makes the two pages differ.
    picture("Vehicle_RearWheel", drawArt(512, 512, [](cairo_t* cr) { wheel(cr, 5, true); }));
    picture("Vehicle_FrontWheel", drawArt(512, 512, [](cairo_t* cr) { wheel(cr, 6, true); }));
    for (int n = 1; n <= kVehicleCars; ++n) {
        // This name is the root object's name, the file name and the catalogue address at once.
        const std::string name = "ColorAndDash_Level_" + std::to_string(n);
        const std::string id = "templates/ColoringScreens/" + name + ".json";
        if (!writeJsonFile(out / id,
                           {{"format", 1}, {"objects", {vehicleActivity(name, "Car" + std::to_string(n))}}}))
            errors.push_back("cannot write " + id);
        cat.push_back({id, name, "template", {"GameAssets"}});
    }
    // Stickers: picture and outline of equal sizes, standalone textures.
    ordered_json stickerList = ordered_json::array(), borderList = ordered_json::array();
    for (int i = 0; i < kStickers; ++i) {
        const std::string pic = "Sticker_Pic_" + std::to_string(i),
                          line = "Sticker_Outline_" + std::to_string(i);
        picture(pic, drawArt(kStickerSize, kStickerSize, [i](cairo_t* cr) { sticker(cr, i, true); }));
        picture(line, drawArt(kStickerSize, kStickerSize, [i](cairo_t* cr) { sticker(cr, i, false); }));
        // Both lists grow together, so index i pairs a picture with its own outline.
        stickerList.push_back(asset(pic));
        borderList.push_back(asset(line));
    }
    {
        const std::string id = "data/StickerBook.json";
        if (!writeJsonFile(out / id,
                           {{"type", "StickerDatabase"},
                            {"fields", {{"stickerSprites", stickerList}, {"borderSprites", borderList}}}}))
            errors.push_back("cannot write " + id);
        cat.push_back({id, "StickerBook", "data", {"Json"}});
    }
    ordered_json book;
    // This call also fills book, so it has to come before book is written.
    const ordered_json stickerScene = stickerScenes(book);
    if (!writeJsonFile(out / "scenes/StickerSelectionScene.json", book))
        errors.push_back("cannot write scene 12");
    if (!writeJsonFile(out / "scenes/StickerColoringScene.json", stickerScene))
        errors.push_back("cannot write scene 13");
    // The test character and the painting page.
    const std::function<void(cairo_t*)> body = [](cairo_t* cr) {
        // Gives a path only, as characterPart does the painting. The ellipse of 195 by about 218
        // round (210, 240) stays inside the 420 by 480 picture with room for the line.
        cairo_save(cr);
        cairo_translate(cr, 210, 240);
        cairo_scale(cr, 1.0, 1.12);
        cairo_arc(cr, 0, 0, 195, 0, 2 * kPi);
        cairo_restore(cr);
    };
    const std::function<void(cairo_t*)> head = [](cairo_t* cr) {
        cairo_arc(cr, 180, 180, 150, 0, 2 * kPi);
        cairo_new_sub_path(cr);
        cairo_move_to(cr, 60, 110);
        cairo_line_to(cr, 40, 10);
        cairo_line_to(cr, 130, 50);
        cairo_close_path(cr);
        cairo_move_to(cr, 300, 110);
        cairo_line_to(cr, 320, 10);
        cairo_line_to(cr, 230, 50);
        cairo_close_path(cr);
    };
    // Two curves run out to the tip at (290, 20) and back, and closing the path joins their ends
    // at x 10.
    const std::function<void(cairo_t*)> tail = [](cairo_t* cr) {
        cairo_move_to(cr, 10, 120);
        cairo_curve_to(cr, 120, 190, 230, 170, 290, 20);
        cairo_curve_to(cr, 230, 110, 120, 110, 10, 60);
        cairo_close_path(cr);
    };
    // Holds a pointer to one of the shape functions above, which are locals that outlive the loop.
    // The size must be large enough for the shape and its line.
    struct PartArt {
        const char* name;
        int w, h;
        const std::function<void(cairo_t*)>* shape;
    };
    for (const PartArt& a :
         {PartArt{"Character_Body", 420, 480, &body}, PartArt{"Character_Head", 360, 340, &head},
          PartArt{"Character_Tail", 300, 200, &tail}}) {
        // The fill and the outline use the same shape and size, so the outline child lies exactly
        // over the part. The fill is nearly white.
        picture(a.name, characterPart(a.w, a.h, *a.shape, 0.97, 0.97, 0.97));
        picture(lineName(a.name), characterPart(a.w, a.h, *a.shape, 0, 0, 0, true));
    }
    {
        const std::string id = "templates/ColoringScreens/TestCharacter.json";
        if (!writeJsonFile(out / id, characterTemplate())) errors.push_back("cannot write " + id);
        cat.push_back({id, "TestCharacter", "template", {"GameAssets"}});
    }
    if (!writeJsonFile(out / "scenes/ColoringPages.json", paintingPage()))
        errors.push_back("cannot write scene 7");
    return cat;
}

}  // namespace content_gen
