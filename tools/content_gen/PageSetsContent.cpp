/*
 * Generates the colouring screens' pictures, page data and scene descriptions, and returns
 * catalogue entries for the pictures, data and activities. The first group of functions paints
 * images pixel by pixel; the second builds JSON objects, from small pieces such as rect and image
 * up to toolBarCanvas and pageObject. writePageSetsContent combines them into activities and
 * scenes and writes the files. Objects point at one another by name path and at pictures by
 * catalogue address, so a name or address has to be changed wherever it is spelled. Failed writes
 * add a message to errors and the work goes on.
 */
#include "PageSetsContent.hpp"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Image.hpp"
#include "Palette.hpp"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace content_gen {
namespace {

constexpr int kBlankWidth = 2048, kBlankHeight = 922;
constexpr int kStamp = 100, kLook = 96;
constexpr int kRealisticCount = 4;
constexpr int kRealisticSize = 128;

// The stream's state covers both a failed open and a failed write. create_directories throws if
// the folder cannot be made, so that case does not come back as false.
bool writeJsonFile(const fs::path& p, const ordered_json& j) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << j.dump(2) << "\n";
    return static_cast<bool>(out);
}

// ---- Pictures

Image disc(int size, double radius, double softness, std::uint8_t v = 255) {
    Image img(size, size);
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c);
            // A softness of zero takes the hard-edge branch and so avoids dividing by it.
            // Otherwise alpha falls from 1 to 0 over the last softness pixels: with radius 45 and
            // softness 2, d = 44 gives 0.5, stored as 128.
            double a =
                softness <= 0 ? (d <= radius ? 1.0 : 0.0) : std::clamp((radius - d) / softness, 0.0, 1.0);
            img.set(x, y, v, v, v, static_cast<std::uint8_t>(std::lround(a * 255)));
        }
    return img;
}

Image softBrush() {
    Image img(kStamp, kStamp);
    const double c = (kStamp - 1) / 2.0, r = kStamp / 2.0;
    for (int y = 0; y < kStamp; ++y)
        for (int x = 0; x < kStamp; ++x) {
            // The square root keeps the stamp fuller than a straight fall-off: halfway out t is
            // 0.5, which gives alpha 180 instead of 128.
            const double t = std::clamp(1.0 - std::hypot(x - c, y - c) / r, 0.0, 1.0);
            img.set(x, y, 255, 255, 255, static_cast<std::uint8_t>(std::lround(std::sqrt(t) * 255)));
        }
    return img;
}

Image pencilStamp() {
    Image img = disc(kStamp, kStamp * 0.45, 2.0);
    // The grain comes from scaling alpha alone, at every fourth byte from index 3, by 0.45 to 1;
    // the colour stays white. The fixed seed repeats the same grain on each run.
    Rng rng(0x9e11c11);
    for (std::size_t i = 3; i < img.rgba.size(); i += 4)
        img.rgba[i] = static_cast<std::uint8_t>(img.rgba[i] * rng.range(0.45, 1.0));
    return img;
}

Image sprayDots() {
    Image img(kStamp, kStamp);
    Rng rng(0x5b7a7);
    const double c = (kStamp - 1) / 2.0;
    for (int n = 0; n < 260; ++n) {
        // Taking the root of the uniform number spreads the dots evenly over the area; without it
        // they would crowd the centre. The radius is at most 47, so a dot starts between 2 and 96
        // and its 2 x 2 pixels stay inside 100.
        const double a = rng.range(0, 6.283185307), r = std::sqrt(rng.uniform()) * kStamp * 0.47;
        const int x = static_cast<int>(c + r * std::cos(a)), y = static_cast<int>(c + r * std::sin(a));
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                if (x + dx < kStamp && y + dy < kStamp) img.set(x + dx, y + dy, 255, 255, 255, 255);
    }
    return img;
}

// A rim of the given width in rgb around a white inside whose opacity is fill: 0.6 becomes alpha
// 153. Pixels beyond outer are not touched and keep what a new Image holds.
Image ring(int size, double outer, double width, std::array<std::uint8_t, 3> rgb, double fill) {
    Image img(size, size);
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c);
            if (d > outer) continue;
            const bool edge = d > outer - width;
            img.set(x, y, edge ? rgb[0] : 255, edge ? rgb[1] : 255, edge ? rgb[2] : 255,
                    static_cast<std::uint8_t>(edge ? 255 : std::lround(fill * 255)));
        }
    return img;
}

// Tiling "realistic" pictures: wood grain, stone, fur and leaves, made from noise.
Image realistic(int kind) {
    Image img(kRealisticSize, kRealisticSize);
    Rng rng(0xA11CE + static_cast<std::uint64_t>(kind));
    std::vector<double> noise(static_cast<std::size_t>(kRealisticSize * kRealisticSize));
    for (double& n : noise) n = rng.uniform();
    // k turns the picture's width into one full circle. The waves below use whole multiples of it,
    // so they meet themselves at the opposite edge and the picture tiles; a fractional multiple
    // would show a seam.
    const double k = 6.283185307 / kRealisticSize;
    for (int y = 0; y < kRealisticSize; ++y)
        for (int x = 0; x < kRealisticSize; ++x) {
            const double n = noise[static_cast<std::size_t>(y * kRealisticSize + x)];
            double r = 0, g = 0, b = 0;
            if (kind == 0) {  // wood
                // Six bands across, bent sideways by a slower wave in y. v stays between 0.1 and
                // 1.0, so red runs from 128 to 200.
                const double v = 0.5 + 0.5 * std::sin(x * k * 6 + 2 * std::sin(y * k * 2)) * 0.8 + 0.1 * n;
                r = 120 + 80 * v, g = 70 + 50 * v, b = 30 + 20 * v;
            } else if (kind == 1) {  // stone
                const double v = 0.6 + 0.4 * n * std::fabs(std::sin(x * k * 3) * std::cos(y * k * 3));
                r = g = b = 90 + 120 * v;
            } else if (kind == 2) {  // fur
                const double v = 0.5 + 0.5 * std::sin(y * k * 20 + n * 3);
                r = 170 + 60 * v, g = 120 + 50 * v, b = 60 + 30 * v;
            } else {  // leaves
                const double v = 0.5 + 0.5 * std::sin(x * k * 4) * std::sin(y * k * 4);
                r = 40 + 40 * n, g = 110 + 110 * v, b = 40 + 30 * n;
            }
            // The formulas above stay within 0 to 255 already; the clamp matters when their
            // numbers are changed, because casting an out-of-range double to a byte is undefined.
            img.set(x, y, static_cast<std::uint8_t>(std::clamp(r, 0.0, 255.0)),
                    static_cast<std::uint8_t>(std::clamp(g, 0.0, 255.0)),
                    static_cast<std::uint8_t>(std::clamp(b, 0.0, 255.0)), 255);
        }
    return img;
}

// A blank page: a frame around three panels, so a child can fill and frame at once.
Image blankPage() {
    Image img(kBlankWidth, kBlankHeight);
    for (int y = 0; y < kBlankHeight; ++y)
        for (int x = 0; x < kBlankWidth; ++x) {
            const bool frame = x < 12 || y < 12 || x >= kBlankWidth - 12 || y >= kBlankHeight - 12;
            const bool divider = std::abs(x - kBlankWidth / 3) < 5 || std::abs(x - 2 * kBlankWidth / 3) < 5;
            const std::uint8_t v = frame || divider ? 0 : 255;
            img.set(x, y, v, v, v, 255);
        }
    return img;
}

// ---- Scene objects

ordered_json vec(std::initializer_list<double> v) { return ordered_json(std::vector<double>(v)); }

// Both anchors are the same point, so the object does not stretch with its parent and sizeDelta is
// simply its size.
ordered_json rect(ordered_json anchor, ordered_json pivot, ordered_json pos, ordered_json size) {
    return {{"anchorMin", anchor},
            {"anchorMax", anchor},
            {"pivot", pivot},
            {"anchoredPosition", pos},
            {"sizeDelta", size}};
}

// Four decimals keep the numbers in the JSON short: 120 becomes 0.4706.
ordered_json color(std::array<std::uint8_t, 3> rgb, double a = 1) {
    return vec({std::round(rgb[0] / 255.0 * 1e4) / 1e4, std::round(rgb[1] / 255.0 * 1e4) / 1e4,
                std::round(rgb[2] / 255.0 * 1e4) / 1e4, a});
}

// An empty sprite name leaves the field out, for a flat tinted rectangle, and raycastTarget is
// written just when clicks should pass through the image.
ordered_json image(const std::string& sprite, ordered_json tint, bool raycast = true) {
    ordered_json f;
    if (!sprite.empty()) f["sprite"] = {{"asset", sprite}};
    f["color"] = std::move(tint);
    if (!raycast) f["raycastTarget"] = false;
    return {{"type", "Image"}, {"fields", f}};
}

// Anchored to the parent's bottom edge and hung from its own top edge, so the text sits 2 units
// below the button. It takes no clicks.
ordered_json label(const std::string& text, int size = 22) {
    return {{"name", "Label"},
            {"rectTransform", rect(vec({0.5, 0}), vec({0.5, 1}), vec({0, -2, 0}), vec({150, 30}))},
            {"components",
             {{{"type", "Text"},
               {"fields",
                {{"text", text},
                 {"fontSize", size},
                 {"color", vec({0.15, 0.15, 0.2, 1})},
                 {"alignment", "MiddleCenter"},
                 {"raycastTarget", false}}}}}}};
}

// x and y count from the parent's top left corner to the button's centre, so going down needs a
// negative y. Without onClick the field is left out; such buttons are reached through the
// references in the tool bar's fields instead.
ordered_json button(const std::string& name, double x, double y, const std::string& sprite, ordered_json tint,
                    const std::string& text, ordered_json onClick = nullptr) {
    ordered_json b = {{"type", "Button"}};
    if (!onClick.is_null()) b["fields"] = {{"onClick", std::move(onClick)}};
    return {{"name", name},
            {"rectTransform", rect(vec({0, 1}), vec({0.5, 0.5}), vec({x, y, 0}), vec({96, 96}))},
            {"components", {image(sprite, std::move(tint)), b}},
            {"children", {label(text)}}};
}

// A tool button: its own image is the highlight behind the tool's icon.
ordered_json toolButton(const std::string& name, double x, double y, const std::string& icon,
                        const std::string& text) {
    ordered_json b = button(name, x, y, "ColorSwatch", vec({0, 0, 0, 0}), text);
    // The icon takes no clicks, leaving them to the button's own image, which is fully transparent
    // at first. Stamps are white, so icons whose name begins with Stamp get a dark tint to show
    // up; the others keep their own colours.
    b["children"].push_back(
        {{"name", "Icon"},
         {"rectTransform", rect(vec({0.5, 0.5}), vec({0.5, 0.5}), vec({0, 0, 0}), vec({72, 72}))},
         {"components",
          {image(icon, icon.rfind("Stamp", 0) == 0 ? vec({0.25, 0.25, 0.3, 1}) : vec({1, 1, 1, 1}),
                 false)}}});
    return b;
}

ordered_json call(const std::string& target, const std::string& component, const std::string& op) {
    return ordered_json::array({{{"target", target}, {"component", component}, {"op", op}}});
}

// A palette: a snapping horizontal list of item buttons (colour tints or pictures).
ordered_json palette(const std::string& name, const std::vector<ordered_json>& items) {
    ordered_json children = ordered_json::array();
    for (const ordered_json& it : items) children.push_back(it);
    // The side padding of 117 is (330 - 96) / 2, the view's width less an item's, halved, so the
    // first and last items can be scrolled to the middle. The height is 96 + 7 + 7 = 110. The
    // width starts at 0 because the ContentSizeFitter sets it from the items.
    ordered_json content = {
        {"name", "Content"},
        {"rectTransform", rect(vec({0, 0.5}), vec({0, 0.5}), vec({0, 0, 0}), vec({0, 110}))},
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
        {"children", children}};
    // Palettes share the same centred place in their panel, so they lie on top of one another. The
    // mask cuts the longer content down to these 330 x 120 units.
    return {{"name", name},
            {"rectTransform", rect(vec({0.5, 0.5}), vec({0.5, 0.5}), vec({0, 0, 0}), vec({330, 120}))},
            {"components",
             {image("", vec({1, 1, 1, 0.85})),
              {{"type", "RectMask2D"}},
              {{"type", "ScrollRect"}, {"fields", {{"horizontal", true}, {"vertical", false}}}},
              {{"type", "ScrollSnap"}, {"fields", {{"startingPanel", 0}}}}}},
            {"children", {content}}};
}

ordered_json item(const std::string& name, const std::string& sprite, ordered_json tint) {
    return {{"name", name},
            {"rectTransform", rect(vec({0, 0.5}), vec({0.5, 0.5}), vec({0, 0, 0}), vec({96, 96}))},
            {"components", {image(sprite, std::move(tint)), {{"type", "Button"}}}}};
}

std::vector<ordered_json> colourItems(std::size_t from = 0) {
    std::vector<ordered_json> out;
    const auto& colours = paletteColors();
    for (std::size_t i = from; i < colours.size(); ++i)
        out.push_back(item(colours[i].name, "ColorSwatch", color(colours[i].rgb)));
    return out;
}

std::vector<ordered_json> pictureItems(bool glitter) {
    std::vector<ordered_json> out;
    const int n = glitter ? glitterCount() : patternCount();
    for (int i = 0; i < n; ++i) {
        const std::string nm = glitter ? glitterName(i) : patternName(i);
        // The address is the prefix plus the table's name, so a picture has to be registered as,
        // say, Glitter_Gold to be found. The white tint leaves its colours unchanged.
        out.push_back(item(nm, (glitter ? "Glitter_" : "Pattern_") + nm, vec({1, 1, 1, 1})));
    }
    return out;
}

// The tool bar canvas of ColoringManagerNew. prefix: the path of the canvas's parent ("" at scene
// root); page: the path of the engine's object; backTarget/backType/backOp: what the back button calls.
ordered_json toolBarCanvas(const std::string& prefix, const std::string& page, const std::string& backTarget,
                           const std::string& backType, const std::string& backOp,
                           const std::string& barType = "ColoringManagerNew") {
    const bool blank = barType == "BlankPageColoringManager";
    // These paths repeat the object names given in the tree returned below. A renamed object needs
    // the same change here, or its references point at nothing.
    const std::string c = prefix + "ToolCanvas/";
    const std::string tools = c + "ToolButtons/";
    const std::string panel = c + "PalettePanel/";
    ordered_json buttons = ordered_json::array();
    struct B {
        const char* name;
        const char* text;
        const char* sprite;
    };
    // The eraser stands last so that the blank-page bar can drop it by stopping at five.
    const B toolList[] = {
        {"ColourButton", "Colour", "ColorSwatch"},         {"SprayButton", "Spray", "StampSprayDots"},
        {"PencilButton", "Pencil", "StampPencil"},         {"GlitterButton", "Glitter", "Glitter_Gold"},
        {"PatternButton", "Pattern", "Pattern_PolkaDots"}, {"EraserButton", "Eraser", "StampSolidDisc"}};
    for (int i = 0; i < (blank ? 5 : 6); ++i)
        buttons.push_back(
            toolButton(toolList[i].name, 70, -70 - 130.0 * i, toolList[i].sprite, toolList[i].text));
    // Both columns share a grid of 130 units from -70: the sizes take -70, -200 and -330 at x =
    // 190, and the bucket follows at -460.
    for (int i = 1; i <= 3; ++i)
        buttons.push_back(button("Size_" + std::to_string(i), 190, -70 - 130.0 * (i - 1), "SizeNormal",
                                 vec({1, 1, 1, 1}), "Size " + std::to_string(i)));
    buttons.push_back(button("Bucket", 190, -460, "BucketNormal", vec({1, 1, 1, 1}), "Bucket"));
    buttons.push_back(button("Undo", 190, -590, "SizeNormal", vec({0.95, 0.8, 0.3, 1}), "Undo"));
    buttons.push_back(button("Redo", 190, -720, "SizeNormal", vec({0.5, 0.85, 0.45, 1}), "Redo"));
    // Clear, Back and Camera name the call they make; the buttons above have none and are handed
    // to the bar as references.
    buttons.push_back(button("Dustbin", 70, -850, "SizeNormal", vec({0.85, 0.45, 0.45, 1}), "Clear",
                             call(c + "ToolBar", barType, "DustbinButtonClick")));
    buttons.push_back(button("Back", 190, -850, "SizeNormal", vec({0.6, 0.7, 0.95, 1}), "Back",
                             call(backTarget, backType, backOp)));
    buttons.push_back(button("Camera", 70, -980, "SizeNormal", vec({0.7, 0.7, 0.75, 1}), "Camera",
                             call(c + "ToolBar", "PageGalleryCapture", "SaveTextureCamera")));

    const auto& colours = paletteColors();
    std::vector<ordered_json> pencils;
    for (const auto& col : colours) pencils.push_back(item(col.name, "StampPencil", color(col.rgb)));
    // The blank-page tool bar's realistic pictures come from the packaged resources at its first frame.
    if (blank) {
        // Just the buttons are made here; their number has to match the picture files that
        // writePageSetsContent writes with the same Realistic_ names.
        pencils.clear();
        for (int i = 0; i < kRealisticCount; ++i)
            pencils.push_back(item("Realistic_" + std::to_string(i), "ColorSwatch", vec({1, 1, 1, 1})));
    }
    ordered_json palettes = ordered_json::array({
        palette("ColorPalette", colourItems()),
        palette("SprayPalette", colourItems()),
        palette("GlitterPalette", pictureItems(true)),
        palette("PatternPalette", pictureItems(false)),
        palette("PencilPalette", pencils),
    });
    // Larger than a palette (360 x 140 against 330 x 120) and last among the children, so it
    // covers whichever one lies beneath. Without an eraser the blank-page bar has no use for it.
    if (!blank)
        palettes.push_back(
            {{"name", "EraserColorHidePanel"},
             {"rectTransform", rect(vec({0.5, 0.5}), vec({0.5, 0.5}), vec({0, 0, 0}), vec({360, 140}))},
             {"components", {image("", vec({0.3, 0.3, 0.35, 0.7}))}}});

    ordered_json brushTool = ordered_json::array();
    for (int i = 1; i <= 3; ++i) brushTool.push_back({{"ref", tools + "Size_" + std::to_string(i)}});
    // Two kinds of link: ref is an object's path inside the scene, asset is the catalogue address
    // of a picture or sound.
    auto ref = [](const std::string& p) { return ordered_json{{"ref", p}}; };
    auto asset = [](const std::string& a) { return ordered_json{{"asset", a}}; };
    // The keys are the component's field names, odd spellings included, so they must stay as they
    // are. The pencil button and palette fill the fields called realistic, for both bar types.
    ordered_json fields = {{"_coloringManger", ref(page)},
                           {"showBannerAd", true},
                           {"_colorPalette", ref(panel + "ColorPalette")},
                           {"_glitterPalette", ref(panel + "GlitterPalette")},
                           {"_patternPalette", ref(panel + "PatternPalette")},
                           {"_realisticPatternPalette", ref(panel + "PencilPalette")},
                           {"_SprayPalette", ref(panel + "SprayPalette")},
                           {"_brushTool", brushTool},
                           {"_bucketTool", ref(tools + "Bucket")},
                           {"_colorButton", ref(tools + "ColourButton")},
                           {"_glitterButton", ref(tools + "GlitterButton")},
                           {"_patternButton", ref(tools + "PatternButton")},
                           {"_undoButton", ref(tools + "Undo")},
                           {"_redoButton", ref(tools + "Redo")},
                           {"_screenshotButton", ref(tools + "Camera")},
                           {"_EraserButton", ref(tools + "EraserButton")},
                           {"_realisticPatternButton", ref(tools + "PencilButton")},
                           {"_sprayButton", ref(tools + "SprayButton")},
                           {"_selectedLineSizeSprite", asset("SizeSelected")},
                           {"_nonSelectedLineSizeSprite", asset("SizeNormal")},
                           {"_selectedBucket", asset("BucketSelected")},
                           {"_nonSelectedBucket", asset("BucketNormal")},
                           {"_sprayImage", asset("StampSprayDots")},
                           {"_pencilImage", asset("StampPencil")},
                           {"_brushImage", asset("StampSoftBrush")},
                           {"_defaultImage", asset("StampSolidDisc")},
                           {"EraserColorHidePanel", ref(panel + "EraserColorHidePanel")}};
    // The blank-page component takes a different set: the eraser's button and panel were not built
    // above, so references to them would lead nowhere, and the spray picture goes under sprayImage
    // without the underscore.
    if (blank) {
        for (const char* f : {"_SprayPalette", "_EraserButton", "_pencilImage", "_brushImage",
                              "_defaultImage", "EraserColorHidePanel", "_sprayImage"})
            fields.erase(f);
        fields["sprayImage"] = asset("StampSprayDots");
    }

    // The ToolBar object has no look of its own; it holds the components that tie the rest
    // together. Preview starts inactive, and PageGalleryCapture has the references to it and to
    // the picture inside. The canvas is laid out for 1920 x 1080.
    return {{"name", "ToolCanvas"},
            {"rectTransform", rect(vec({0, 0}), vec({0, 0}), vec({0, 0, 0}), vec({1920, 1080}))},
            {"components",
             {{{"type", "Canvas"}, {"fields", {{"renderMode", "ScreenSpaceOverlay"}, {"sortingOrder", 10}}}},
              {{"type", "CanvasScaler"},
               {"fields",
                {{"uiScaleMode", "ScaleWithScreenSize"},
                 {"referenceResolution", vec({1920, 1080})},
                 {"matchWidthOrHeight", 0.5}}}}}},
            {"children",
             {{{"name", "ToolButtons"},
               {"rectTransform", rect(vec({0, 0.5}), vec({0, 0.5}), vec({20, 0, 0}), vec({260, 1060}))},
               {"components", {image("", vec({0.82, 0.9, 1.0, 0.95}))}},
               {"children", buttons}},
              {{"name", "PalettePanel"},
               {"rectTransform", rect(vec({1, 0.5}), vec({1, 0.5}), vec({0, 0, 0}), vec({380, 200}))},
               {"components", {image("", vec({0.82, 0.9, 1.0, 0.95}))}},
               {"children", palettes}},
              {{"name", "Preview"},
               {"active", false},
               {"rectTransform", rect(vec({0.5, 0.5}), vec({0.5, 0.5}), vec({0, 0, 0}), vec({1000, 580}))},
               {"components", {image("", vec({1, 1, 1, 1}))}},
               {"children",
                {{{"name", "Picture"},
                  {"rectTransform", rect(vec({0.5, 0.5}), vec({0.5, 0.5}), vec({0, 0, 0}), vec({960, 540}))},
                  {"components", {{{"type", "RawImage"}, {"fields", {{"raycastTarget", false}}}}}}}}}},
              {{"name", "ToolBar"},
               {"components",
                {{{"type", barType}, {"fields", fields}},
                 {{"type", "PageGalleryCapture"},
                  {"fields",
                   {{"_coloringManager", ref(page)},
                    {"displayUI", ref(c + "Preview")},
                    {"DisplayImg", ref(c + "Preview/Picture")}}}},
                 {{"type", "LoopingSound"}, {"fields", {{"loopingClip", asset("Sound_Brush")}}}}}}}}}};
}

// canvas is the path of the tool canvas's parent with a trailing slash, or empty at scene root; it
// leads to the two panels left out of screenshots. An empty sprite name leaves the renderer
// without a picture, and active is written just when the object starts switched off.
ordered_json pageObject(const std::string& sprite, bool active, double x, double scale,
                        const std::string& folder, const std::string& file, const std::string& canvas) {
    ordered_json o = {{"name", "Page"}};
    if (!active) o["active"] = false;
    o["transform"] = {{"position", vec({x, 0, 0})}, {"scale", vec({scale, scale, 1})}};
    ordered_json sr = {{"sortingOrder", 0}};
    if (!sprite.empty()) sr["sprite"] = {{"asset", sprite}};
    o["components"] = {
        {{"type", "SpriteRenderer"}, {"fields", sr}},
        {{"type", "ColoringMultipleSprites"},
         {"fields",
          {{"screenshotExclusionObjects",
            {{{"ref", canvas + "ToolCanvas/ToolButtons"}}, {{"ref", canvas + "ToolCanvas/PalettePanel"}}}},
           {"InitializeOnStart", true},
           {"categoryFolderName", folder},
           {"fileName", file},
           {"CurrentBrushData",
            {{"BrushColor", vec({0.9, 0.22, 0.21, 1})},
             {"BrushSize", 0.3},
             {"PatternScale", vec({1, 1})}}}}}}};
    return o;
}

}  // namespace

// Writes in order: pictures, category data, the normal activity, one activity per page of the
// second set, then the two blank-page scenes and their realistic pictures. Entries are added even
// when a write failed, so errors is what tells success. The scenes and the realistic pictures get
// no entry.
std::vector<Location> writePageSetsContent(const fs::path& out,
                                           const std::vector<PageSetCategory>& categories,
                                           const std::vector<PageSetCategory>& secondSet,
                                           std::vector<std::string>& errors) {
    std::vector<Location> cat;
    const std::vector<std::string> sprites = {"Sprites"};
    auto picture = [&](const std::string& address, const Image& img) {
        const std::string id = "Sprites/PageScreens/" + address + ".png";
        fs::create_directories(out / "Sprites/PageScreens");
        if (!writePng(out / id, img)) errors.push_back("cannot write " + id);
        cat.push_back({id, address, "sprite", sprites});
    };
    picture("BlankPage", blankPage());
    picture("StampSoftBrush", softBrush());
    picture("StampPencil", pencilStamp());
    picture("StampSprayDots", sprayDots());
    picture("StampSolidDisc", disc(kStamp, kStamp / 2.0, 0));
    // Selected and normal looks share size and shape and differ in the rim, 10 wide and blue
    // against 4 wide and grey, so swapping them does not shift the button.
    picture("SizeSelected", ring(kLook, kLook / 2.0, 10, {14, 170, 227}, 1));
    picture("SizeNormal", ring(kLook, kLook / 2.0, 4, {120, 120, 130}, 1));
    picture("BucketSelected", ring(kLook, kLook / 2.0, 10, {14, 170, 227}, 0.6));
    picture("BucketNormal", ring(kLook, kLook / 2.0, 4, {120, 120, 130}, 0.6));

    // One data asset per category, so a re-keyed page index flows through.
    ordered_json categoryRefs = ordered_json::array();
    for (const PageSetCategory& c : categories) {
        // Made as an explicit array so that a category without pages is written as an empty list
        // and not as null.
        ordered_json levels = ordered_json::array();
        for (const std::string& p : c.pages)
            levels.push_back({{"mainSprite", {{"asset", p}}}, {"outlineSprite", nullptr}});
        const std::string address = "NCP_" + c.name;
        const std::string id = "data/PageSets/" + address + ".json";
        if (!writeJsonFile(out / id, {{"type", "NCP_Category_SO"},
                                      {"fields", {{"categoryName", c.name}, {"levels", levels}}}}))
            errors.push_back("cannot write " + id);
        cat.push_back({id, address, "data", {"Json"}});
        categoryRefs.push_back({{"asset", address}});
    }

    // The normal-page activity: the engine's object stays off until the handler has applied the page.
    const std::string normal = "NormalColoring_Sequence";
    // The page's path starts with the root's name because references count from the top of the
    // scene; the same prefix, with a slash, goes to pageObject and toolBarCanvas.
    ordered_json normalRoot = {
        {"name", normal},
        {"components",
         {{{"type", "NormalColoringHandler"},
           {"fields", {{"categories", categoryRefs}, {"coloringManager", {{"ref", normal + "/Page"}}}}}},
          {{"type", "PageSaveOnGameBack"}, {"fields", {{"_coloringManager", {{"ref", normal + "/Page"}}}}}},
          // The game scene waits for its activity to reveal it.
          {{"type", "RevealSceneOnStart"}}}},
        {"children",
         {pageObject("", false, 0.9, 0.45, "", "", normal + "/"),
          toolBarCanvas(normal + "/", normal + "/Page", normal, "PageSaveOnGameBack", "OnBackButtonClick")}}};
    if (!writeJsonFile(out / ("templates/" + normal + ".json"), {{"format", 1}, {"objects", {normalRoot}}}))
        errors.push_back("cannot write the normal-page activity");
    cat.push_back({"templates/" + normal + ".json", normal, "template", {"GameAssets"}});

    // The second page set's activities: one per page, named as the list launches it
    // ("NCPStarlo_<tab><N>_Sequence_<N>"); each holds every tab's pictures and picks its page by its name.
    ordered_json sets = ordered_json::array();
    // Built once and copied into each activity of the second set, since an activity holds the
    // whole list.
    for (const PageSetCategory& c : secondSet) {
        ordered_json main = ordered_json::array(), borders = ordered_json::array();
        for (size_t i = 0; i < c.pages.size(); ++i) {
            main.push_back({{"asset", c.pages[i]}});
            // The two lists must stay the same length, index by index. A page without its own line
            // art stands in for it: with 3 pages and 2 lines, the third border is the third page.
            borders.push_back({{"asset", i < c.lines.size() ? c.lines[i] : c.pages[i]}});
        }
        sets.push_back({{"categoryName", c.name}, {"sprites", main}, {"borderTextures", borders}});
    }
    for (const PageSetCategory& c : secondSet)
        for (size_t n = 1; n <= c.pages.size(); ++n) {
            // n counts from 1 and appears twice: the second page of a tab named Tab becomes
            // NCPStarlo_Tab2_Sequence_2. The name is also the file name, the catalogue address and
            // the root of the paths, so these change together.
            const std::string starlo =
                "NCPStarlo_" + c.name + std::to_string(n) + "_Sequence_" + std::to_string(n);
            ordered_json starloRoot = {
                {"name", starlo},
                {"components",
                 {{{"type", "NormalColoring_Starlo_DataSet"},
                   {"fields", {{"_coloringManager", {{"ref", starlo + "/Page"}}}, {"allCategories", sets}}}},
                  {{"type", "PageSaveOnGameBack"},
                   {"fields", {{"_coloringManager", {{"ref", starlo + "/Page"}}}}}},
                  {{"type", "RevealSceneOnStart"}}}},
                {"children",
                 {pageObject("", true, 0.9, 0.45, "", "", starlo + "/"),
                  toolBarCanvas(starlo + "/", starlo + "/Page", starlo, "PageSaveOnGameBack",
                                "OnBackButtonClick")}}};
            const std::string id = "templates/Starlo/" + starlo + ".json";
            if (!writeJsonFile(out / id, {{"format", 1}, {"objects", {starloRoot}}}))
                errors.push_back("cannot write the second page set's activity " + starlo);
            cat.push_back({id, starlo, "template", {"GameAssets"}});
        }

    // Scene 9: the blank page with ColoringManagerNew; the file is named after the chosen page index and
    // both backs (key and button) go through BlackPages_FileNameSetting.
    ordered_json camera = {
        {"name", "Main Camera"},
        {"tag", "MainCamera"},
        {"transform", {{"position", vec({0, 0, -10})}}},
        {"components",
         {{{"type", "Camera"},
           {"fields",
            {{"orthographic", true}, {"orthographicSize", 8}, {"backgroundColor", vec({0.93, 0.95, 1, 1})}}}},
          {{"type", "Physics2DRaycaster"}}}}};
    ordered_json names = {{"name", "PageFileName"},
                          {"components",
                           {{{"type", "BlackPages_FileNameSetting"},
                             {"fields",
                              {{"_coloringManager", {{"ref", "Page"}}},
                               {"_coloringManagerNew", {{"ref", "ToolCanvas/ToolBar"}}}}}}}}};
    // These objects stand at scene root, so the prefix is empty and the page's path is plain Page.
    // Back goes to the PageFileName object, which must be part of the same list.
    ordered_json scene = {
        {"format", 1},
        {"objects",
         {camera, pageObject("BlankPage", true, 0.9, 0.72, "BlankColoring", "", ""),
          toolBarCanvas("", "Page", "PageFileName", "BlackPages_FileNameSetting", "InDeviceBackButton"),
          names}}};
    if (!writeJsonFile(out / "scenes/BlankPageColoring.json", scene))
        errors.push_back("cannot write scene 9");

    // The self-contained blank-page screen (its own back key, rate-us and banner), opened with --scene, and
    // the pictures its realistic list loads.
    fs::create_directories(out / "resources/PaintingGames/RealisticImages");
    for (int i = 0; i < kRealisticCount; ++i) {
        const std::string rel =
            "resources/PaintingGames/RealisticImages/Realistic_" + std::to_string(i) + ".png";
        if (!writePng(out / rel, realistic(i))) errors.push_back("cannot write " + rel);
    }
    // Here the tool bar itself answers the back button, so no PageFileName object is needed; the
    // type name passed last also switches toolBarCanvas to its blank-page form.
    ordered_json blankBar = {{"format", 1},
                             {"objects",
                              {camera, pageObject("BlankPage", true, 0.9, 0.72, "BlankColoring", "", ""),
                               toolBarCanvas("", "Page", "ToolCanvas/ToolBar", "BlankPageColoringManager",
                                             "BackFromBlankColoring", "BlankPageColoringManager")}}};
    if (!writeJsonFile(out / "scenes/BlankPageColoringSelfContained.json", blankBar))
        errors.push_back("cannot write the self-contained blank-page scene");
    return cat;
}

}  // namespace content_gen
