/*
 * Generates five small games as data: a slide puzzle, two jigsaws, a two-lane drive and a maze.
 * One SVG is rendered at two sizes for the puzzles, then a shared Writer passes through one
 * function per game, which draws sprites and builds a tree of JSON objects. Objects refer to each
 * other by path and to sprites by address, all plain strings, so a renamed object needs each of
 * its references changed too. Every game ends as two templates, the game and a sequence that names
 * it. Random choices start from fixed seeds.
 */
#include "GameTemplatesContent.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "GameContentJson.hpp"
#include "Image.hpp"
#include "MazeLayout.hpp"
#include "SvgRenderer.hpp"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace content_gen {
namespace {

using game_json::call;
using game_json::comp;
using game_json::object;
using game_json::refTo;
using game_json::renderSvg;
using game_json::vec;

// Pixels per world unit. Sizes measured in the pictures are divided by this to place objects, so
// 640 pixels become 6.4 units.
constexpr double kPpu = 100.0;

using Writer = game_json::TemplateWriter;

// Copies the w x h rectangle whose top left pixel is (x0, y0), alpha included. Nothing is clipped,
// so the rectangle must lie wholly inside src.
Image crop(const Image& src, int x0, int y0, int w, int h) {
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Four bytes per pixel, rows stored from the top. The cast makes the whole index
            // calculation run in size_t.
            const std::uint8_t* p = &src.rgba[(static_cast<size_t>(y + y0) * src.width + x + x0) * 4];
            out.set(x, y, p[0], p[1], p[2], p[3]);
        }
    return out;
}

// ---------------------------------------------------------------- scene objects

ordered_json spriteRenderer(const std::string& sprite, const std::string& layer, int order,
                            std::vector<double> color = {1, 1, 1, 1}) {
    return comp("SpriteRenderer", {{"sprite", {{"asset", sprite}}},
                                   {"color", color},
                                   {"sortingLayerName", layer},
                                   {"sortingOrder", order}});
}

ordered_json box(double w, double h) { return comp("BoxCollider2D", {{"size", {w, h}}}); }

// onGameInit is written just when there are calls to bind; a game without them has no such field
// in its template.
ordered_json miniGame(const std::string& name, ordered_json onInit = ordered_json::array()) {
    ordered_json f{{"nextGameTransitionType", "DefaultTransition"}, {"playConfettiOnEnd", true}};
    if (!onInit.empty()) f["onGameInit"] = std::move(onInit);
    (void)name;
    return comp("MiniGame", f);
}

// The game is named by its template address, so the string passed here must equal the one its
// template is written under.
ordered_json sequence(const std::string& name, const std::string& game) {
    return object(name, vec(0, 0),
                  ordered_json::array(
                      {comp("GameSequenceHandler", {{"bgMusic", {{"asset", "Sound_InGameBGMusic"}}},
                                                    {"victorySoundClip", {{"asset", "Sfx_Victory"}}},
                                                    {"miniGameAddresses", ordered_json::array({game})}})}));
}

// A ring of stars shown when a puzzle is solved.
ordered_json sparkle(const std::string& name, double radius) {
    ordered_json stars = ordered_json::array();
    for (int i = 0; i < 8; ++i) {
        // Steps of 45 degrees on an ellipse 0.6 times as high as it is wide. With radius 5.8, star
        // 0 sits at (5.8, 0) and star 2 at (0, 3.48).
        const double a = i * 3.14159265358979 / 4.0;
        ordered_json s =
            object("Star " + std::to_string(i), vec(radius * std::cos(a), radius * 0.6 * std::sin(a)),
                   ordered_json::array({spriteRenderer("Sprite_StarFilled", "Overlay", 5)}));
        s["transform"]["scale"] = vec(0.6, 0.6, 1);
        stars.push_back(s);
    }
    ordered_json o = object(name, vec(0, 0), ordered_json::array(), stars);
    // Written as inactive, so the ring stays hidden until something switches it on at run time.
    o["active"] = false;
    return o;
}

// ---------------------------------------------------------------- slide puzzle

// The art is 16:10, so every picture made from it keeps that shape.
constexpr int kSlideW = 1017, kSlideH = 636, kStripW = 339;

// Cuts the picture into three equal columns; 3 x 339 = 1017, so no pixel column is left over.
// Strip i shows column i of the picture, and its starting place comes separately from slideStart.
// The number in a strip's name therefore tells its part of the picture, not where it lies at the
// start.
void writeSlide(Writer& w, const Image& picture) {
    for (int i = 0; i < 3; ++i) {
        Image strip = crop(picture, i * kStripW, 0, kStripW, kSlideH);
        // A light edge so neighbouring strips read apart.
        for (int y = 0; y < kSlideH; ++y)
            for (int x : {0, 1, kStripW - 2, kStripW - 1}) strip.set(x, y, 255, 255, 255, 255);
        w.sprite("Sprite_SlideStrip" + std::to_string(i), strip);
    }
    const std::string root = "MiniGame_SlidePuzzle";
    // place[i] is the place strip i starts at, not the strip that lies at place i. With {1, 2, 0},
    // strip 0 starts in the middle, strip 1 on the right and strip 2 on the left.
    const std::vector<int> place = slideStart(22);
    // Centres of the three places. A strip is 339 pixels or 3.39 units wide, so at this distance
    // neighbouring strips touch without a gap.
    const double px[3] = {-3.39, 0, 3.39};
    ordered_json strips = ordered_json::array();
    for (int i = 0; i < 3; ++i) {
        const std::string n = "Strip " + std::to_string(i);
        // The collider of 3.3 x 6.3 is a little smaller than the picture of 3.39 x 6.36, which
        // leaves 0.09 units between neighbours, so a press near a joint cannot hit two strips. The
        // bound call passes the strip's own number, by which the manager can tell the strips
        // apart.
        strips.push_back(object(
            n, vec(px[place[static_cast<size_t>(i)]], 0),
            ordered_json::array(
                {box(3.3, 6.3),
                 comp("Draggable", {{"tagToCompare", "strip"},
                                    {"dragDelay", 0.2},
                                    {"onIncorrectHandle", 1},
                                    {"resetDuration", 0.3},
                                    {"onPointerDownCallbacks",
                                     ordered_json::array(
                                         {call(root, "SlidePuzzleManager", "Draggable_OnPointerDown", i)})}}),
                 comp("SpriteRendererGroup", {{"populateOnStart", true}})}),
            ordered_json::array({object("Picture", vec(0, 0),
                                        ordered_json::array({spriteRenderer(
                                            "Sprite_SlideStrip" + std::to_string(i), "Default", 1)}))})));
    }
    ordered_json slots = ordered_json::array();
    // Slot i stays at place i, whatever strip lies there. Its 1.6 wide collider leaves 1.79 units
    // to the next slot, and its bound call reports the place number, where a strip's call reports
    // the strip number.
    for (int i = 0; i < 3; ++i)
        slots.push_back(object(
            "Slot " + std::to_string(i), vec(px[i], 0, 0.5),
            ordered_json::array(
                {box(1.6, 5.0),
                 comp("Container",
                      {{"tagToCompare", "strip"},
                       {"acceptObjects", true},
                       {"setPositionOnHandle", false},
                       {"onHandleInteraction", ordered_json::array({call(root, "SlidePuzzleManager",
                                                                         "Container_OnHandle", i)})}})})));
    // The slots open when a strip is pressed, and lie behind the strips, so a press always finds a strip.
    for (ordered_json& slot : slots) slot["active"] = false;
    // Has the same centre and the same 10.17 unit width as the three strips side by side, so it
    // can take their place without a visible jump.
    ordered_json finalImage =
        object("Final Image", vec(0, 0, -0.1),
               ordered_json::array({spriteRenderer("Sprite_SlidePicture", "Foreground", 2)}));
    finalImage["active"] = false;
    // The shadow reuses the picture: black at a quarter opacity turns it into a dark shape,
    // shifted 0.15 right and down to show beside the strips.
    ordered_json children = ordered_json::array(
        {object(
             "Shadow", vec(0.15, -0.15, 0.1),
             ordered_json::array({spriteRenderer("Sprite_SlidePicture", "Background", 0, {0, 0, 0, 0.25})})),
         object("Strips", vec(0, 0), ordered_json::array(), strips),
         object("Slots", vec(0, 0), ordered_json::array(), slots), finalImage, sparkle("Sparkle", 5.8)});
    // The lists run in index order, so entry i matches the number i in the bound calls. The paths
    // repeat the object names given above and must change along with them.
    ordered_json draggables = ordered_json::array(), containers = ordered_json::array();
    for (int i = 0; i < 3; ++i) {
        draggables.push_back(refTo(root + "/Strips/Strip " + std::to_string(i)));
        containers.push_back(refTo(root + "/Slots/Slot " + std::to_string(i)));
    }
    ordered_json game = object(
        root, vec(0, 0),
        ordered_json::array({miniGame(root), comp("MiniGameAudioHandler"),
                             comp("SlidePuzzleManager", {{"_sprite", {{"asset", "Sprite_SlidePicture"}}},
                                                         {"_draggables", draggables},
                                                         {"_containers", containers},
                                                         {"_shadow", refTo(root + "/Shadow")},
                                                         {"_finalImage", refTo(root + "/Final Image")},
                                                         {"_sparkleEffect", refTo(root + "/Sparkle")}})}),
        children);
    w.templ(root, game);
    w.templ("Sequence_SlidePuzzle", sequence("Sequence_SlidePuzzle", root));
}

// ---------------------------------------------------------------- jigsaw pieces

struct Cut {
    // Number of regions. Labels run from 0 to count - 1, and boxes holds one entry for each.
    int count = 0;
    std::vector<int> label;  // per pixel, -1 outside every piece
    struct Box {
        int x0, y0, x1, y1;  // inclusive
    };
    // boxes[k] encloses all pixels labelled k, in picture pixels with y growing downwards.
    std::vector<Box> boxes;
};

// Labels every pixel and grows the boxes in the same pass. regionOf must answer with 0 to count -
// 1 for each pixel of the picture, since its result is used directly as an index into boxes.
Cut cutPicture(int w, int h, int count, const std::function<int(int, int)>& regionOf) {
    Cut c;
    c.count = count;
    c.label.assign(static_cast<size_t>(w) * h, -1);
    // Boxes start inside out, so the first pixel of a region sets all four sides. A region that
    // got no pixel would stay that way and give writePieces a negative size, so each region needs
    // at least one.
    c.boxes.assign(static_cast<size_t>(count), {w, h, -1, -1});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int k = regionOf(x, y);
            c.label[static_cast<size_t>(y) * w + x] = k;
            auto& b = c.boxes[static_cast<size_t>(k)];
            b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x),
            b.y1 = std::max(b.y1, y);
        }
    return c;
}

// What a game needs to place one piece and its slot. The entry at index k belongs to region k of
// the cut, and the games rely on that order.
struct PieceArt {
    std::string pieceSprite, slotSprite;
    double cx, cy;  // the box centre relative to the picture centre, world units (y up)
    double w, h;    // the box, world units
};

// Pieces are the picture inside their region with a dark edge; slots the region's silhouette.
std::vector<PieceArt> writePieces(Writer& wr, const Image& picture, const Cut& cut,
                                  const std::string& prefix) {
    std::vector<PieceArt> out;
    const int W = picture.width, H = picture.height;
    // Answers -1 beyond the picture. That differs from every region number, so the rim of the
    // picture counts as an edge and gets the dark line as well.
    auto at = [&](int x, int y) {
        return x < 0 || y < 0 || x >= W || y >= H ? -1 : cut.label[static_cast<size_t>(y) * W + x];
    };
    for (int k = 0; k < cut.count; ++k) {
        const auto& b = cut.boxes[static_cast<size_t>(k)];
        const int bw = b.x1 - b.x0 + 1, bh = b.y1 - b.y0 + 1;
        Image piece(bw, bh), slot(bw, bh);
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                const int px = x + b.x0, py = y + b.y0;
                // Boxes can overlap: in the parts jigsaw, piece 0 ends at column 212 while the
                // knob of piece 1 begins at 160. Pixels of another region are skipped here and
                // drawn by their own piece.
                if (at(px, py) != k) continue;
                bool edge = false;
                // A pixel is edge when something other than region k lies one or two pixels to its
                // left, right, top or bottom. The line is thus drawn inside the region, and a
                // joint between two assembled pieces shows four dark pixels, two from each side.
                for (int d = 1; d <= 2 && !edge; ++d)
                    edge = at(px - d, py) != k || at(px + d, py) != k || at(px, py - d) != k ||
                           at(px, py + d) != k;
                const std::uint8_t* p = &picture.rgba[(static_cast<size_t>(py) * W + px) * 4];
                if (edge) {
                    piece.set(x, y, 60, 45, 35, 255);
                    slot.set(x, y, 90, 90, 110, 230);
                } else {
                    piece.set(x, y, p[0], p[1], p[2], 255);
                    // The slot's inside is white at alpha 110 of 255, so what lies behind shows
                    // through, while its border at 230 stays clearly visible.
                    slot.set(x, y, 255, 255, 255, 110);
                }
            }
        PieceArt a;
        a.pieceSprite = "Sprite_" + prefix + "Piece" + std::to_string(k);
        a.slotSprite = "Sprite_" + prefix + "Slot" + std::to_string(k);
        wr.sprite(a.pieceSprite, piece);
        wr.sprite(a.slotSprite, slot);
        // x1 is inclusive, so the box really ends at x1 + 1. Columns 0 to 212 of a 640 pixel wide
        // picture give (106.5 - 320) / 100 = -2.135.
        a.cx = ((b.x0 + b.x1 + 1) / 2.0 - W / 2.0) / kPpu;
        // Rows count downwards but world y grows upwards, hence the reversed subtraction: a box in
        // the upper half gets a positive centre.
        a.cy = (H / 2.0 - (b.y0 + b.y1 + 1) / 2.0) / kPpu;
        a.w = bw / kPpu;
        a.h = bh / kPpu;
        out.push_back(a);
    }
    return out;
}

// Also 16:10; in the world the jigsaw picture measures 6.4 x 4 units.
constexpr int kJigW = 640, kJigH = 400;

// A dashed frame, 4 pixels thick, along the inside of the image's border.
Image outline(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool border = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
            // Counting along x + y gives slanted dashes by one formula for all four sides. In the
            // top row, columns 0 to 13 are drawn, 14 to 27 left out, and so on.
            const bool dash = ((x + y) / 14) % 2 == 0;
            if (border && dash) img.set(x, y, 80, 80, 110, 255);
        }
    return img;
}

// The pieces are stored at their solved positions, shrunk to nothing, each with a slot at the same
// centre. The places where they wait for the player travel separately in _partsData, so solved and
// starting layouts can be changed independently of each other.
void writePartsJigsaw(Writer& w, const Image& picture) {
    // Three columns; the middle piece has a knob into the left one, the right piece a knob into the middle.
    Cut cut = cutPicture(kJigW, kJigH, 3, [](int x, int y) {
        auto in = [&](double cx, double cy, double r) {
            return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
        };
        // The knobs are tested before the columns, because a knob lies across a border and would
        // otherwise go to the column it reaches into. Pixel (170, 200) is 22 away from the first
        // centre, within the radius of 32, so it belongs to piece 1 although its x is below 213.
        if (in(192, 200, 32)) return 1;
        if (in(405, 200, 32)) return 2;
        return x < 213 ? 0 : (x < 427 ? 1 : 2);
    });
    const std::vector<PieceArt> art = writePieces(w, picture, cut, "Parts");
    // 16 pixels larger than the picture, so 8 on each side: 4 for the frame itself and 4 of free
    // space between frame and picture.
    w.sprite("Sprite_PartsOutline", outline(kJigW + 16, kJigH + 16));
    const std::string root = "MiniGame_JigsawParts";
    const std::string manager = "JigsawPuzzlePartsManager";
    ordered_json area = ordered_json::array();
    // Where the pieces pop in: a row right of the outline (local to the split area).
    const double startX[3] = {5.4, 8.0, 10.6}, startY[3] = {0.3, -0.3, 0.2};
    ordered_json parts = ordered_json::array();
    for (int k = 0; k < 3; ++k) {
        const PieceArt& a = art[static_cast<size_t>(k)];
        // Each piece has its own depth and sorting order, so pieces that overlap while being
        // dragged have a fixed order and do not flicker.
        ordered_json piece =
            object("Piece " + std::to_string(k), vec(a.cx, a.cy, -0.01 * (k + 1)),
                   ordered_json::array({box(a.w, a.h),
                                        comp("Draggable", {{"dragDelay", 0.2}, {"resetDuration", 0.4}}),
                                        comp("SpriteRendererGroup", {{"populateOnStart", true}}),
                                        spriteRenderer(a.pieceSprite, "Midground", 1 + k)}));
        // Zero width and height hide the piece at first. The size it should have when it waits,
        // 0.85, stands in _partsData below.
        piece["transform"]["scale"] = vec(0, 0, 1);
        area.push_back(piece);
        // Pieces and slots alternate under one parent, so piece k is child 2k and its slot child
        // 2k + 1. The slot's collider is a square of 0.6 times the shorter side of the box: piece
        // 0, 2.13 units wide and 4 high, gets a slot collider of 1.278.
        area.push_back(
            object("Slot " + std::to_string(k), vec(a.cx, a.cy, 0.05),
                   ordered_json::array({box(std::min(a.w, a.h) * 0.6, std::min(a.w, a.h) * 0.6),
                                        comp("Container"), spriteRenderer(a.slotSprite, "Background", 2)})));
        // Entry k describes piece k. Positions are local to the split area, whose centre is at x =
        // -3.4, so the first piece waits at x = 2.0 in the game.
        parts.push_back({{"LocalPosition", vec(startX[k], startY[k], -0.01 * (k + 1))},
                         {"LocalRotation", vec(0, 0, 0)},
                         {"LocalScale", vec(0.85, 0.85, 1)}});
    }
    ordered_json finalImage =
        object("Final Image", vec(0, 0, -0.2),
               ordered_json::array({spriteRenderer("Sprite_PuzzlePicture", "Foreground", 3)}));
    finalImage["active"] = false;
    // Shares x = -3.4 with the split area, so outline, faint guide picture and final image line up
    // with the solved pieces. If one of the two parents moves, the other has to move with it.
    ordered_json dotted =
        object("Dotted Line", vec(-3.4, 0, 0.1),
               ordered_json::array({spriteRenderer("Sprite_PartsOutline", "Background", 1)}),
               ordered_json::array({object("Guide", vec(0, 0, 0.05),
                                           ordered_json::array({spriteRenderer(
                                               "Sprite_PuzzlePicture", "Background", 0, {1, 1, 1, 0.2})})),
                                    finalImage}));
    ordered_json splitArea =
        object("Split Area", vec(-3.4, 0, 0),
               ordered_json::array({comp("SpriteRenderer", {{"sortingLayerName", "Background"}})}), area);
    // The round is wired in the data: the MiniGame component starts the manager through
    // onGameInit, and the manager's OnGameOver calls EndGame back on the same object. Both calls
    // find their target by the name in root.
    ordered_json game = object(
        root, vec(0, 0),
        ordered_json::array(
            {miniGame(root, ordered_json::array({call(root, manager, "OnGameInit")})),
             comp("MiniGameAudioHandler"),
             comp(manager, {{"_splitArea", refTo(root + "/Split Area")},
                            {"_partsData", parts},
                            {"_dottedLine", refTo(root + "/Dotted Line")},
                            {"_finalImage", refTo(root + "/Dotted Line/Final Image")},
                            {"_partsEnterClip", {{"asset", "Sfx_Pop"}}},
                            {"OnGameOver", ordered_json::array({call(root, "MiniGame", "EndGame", 1.0)})}})}),
        ordered_json::array({dotted, splitArea, sparkle("Sparkle", 4.0)}));
    w.templ(root, game);
    w.templ("Sequence_JigsawParts", sequence("Sequence_JigsawParts", root));
}

// What the cut made, kept with the game for whoever re-cuts it: boxes in world units around the picture's
// centre and in texture pixels (bottom-left origin). The per-pixel region lists are left out: they would
// put the whole picture's pixels into the template the game loads.
ordered_json randomCutRecord(const std::string& root, const Cut& cut, const std::vector<PieceArt>& art) {
    // Written as 0xRRGGBB. The index is taken modulo 10, so an eleventh piece would get the first
    // colour again.
    static const int kColors[10] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x8FA1FF,
                                    0x6ECFBD, 0xB7FF72, 0xC865FF, 0xDB1DA5, 0x00A86F};
    ordered_json colors = ordered_json::array(), paths = ordered_json::array(),
                 centers = ordered_json::array(), mins = ordered_json::array(), maxs = ordered_json::array(),
                 minPx = ordered_json::array(), maxPx = ordered_json::array();
    for (int k = 0; k < cut.count; ++k) {
        const auto& b = cut.boxes[static_cast<size_t>(k)];
        const PieceArt& a = art[static_cast<size_t>(k)];
        const int c = kColors[k % 10];
        // Splits the number into red, green and blue bytes and adds an alpha of about one half:
        // 0x8FA1FF becomes 143, 161, 255, 127.
        colors.push_back({c >> 16, (c >> 8) & 0xFF, c & 0xFF, 127});
        paths.push_back(a.pieceSprite);
        centers.push_back({a.cx, a.cy});
        // The lower side comes from the last pixel row, since world y grows upwards, and the
        // inclusive y1 needs the + 1. A box over all rows, 0 to 399, runs from (200 - 400) / 100 =
        // -2 up to 2.
        mins.push_back({(b.x0 - kJigW / 2.0) / kPpu, (kJigH / 2.0 - (b.y1 + 1)) / kPpu});
        maxs.push_back({(b.x1 + 1 - kJigW / 2.0) / kPpu, (kJigH / 2.0 - b.y0) / kPpu});
        // Measured from the bottom, row y becomes 399 - y, which swaps the two ends: y1 gives the
        // minimum here and y0 the maximum below. Both stay inclusive.
        minPx.push_back({b.x0, kJigH - 1 - b.y1});
        maxPx.push_back({b.x1, kJigH - 1 - b.y0});
    }
    // The refs name the Picture and Pieces children that writeRandomJigsaw adds to the root, so
    // those names have to agree.
    return comp("GameInitializer", {{"_useFixedPoints", false},
                                    {"_containers", refTo(root + "/Picture")},
                                    {"_draggables", refTo(root + "/Pieces")},
                                    {"_numOfParts", cut.count},
                                    {"_pieceSize", 1.75},
                                    {"_spriteRenderer", refTo(root)},
                                    {"_width", kJigW},
                                    {"_height", kJigH},
                                    {"_visual", refTo(root + "/Picture")},
                                    {"_regionColors", colors},
                                    {"_spritePaths", paths},
                                    {"_centerPositions", centers},
                                    {"_minPositions", mins},
                                    {"_maxPositions", maxs},
                                    {"_minPixel", minPx},
                                    {"_maxPixel", maxPx}});
}

// The regions are the areas nearest to each of four points. Every piece shares a tag with its
// slot, and no other pair has that tag. The solved picture is centred on the root, and the pieces
// wait in a column to its right.
void writeRandomJigsaw(Writer& w, const Image& picture) {
    // Regions around four seeded points, one in each quarter of the picture.
    Rng rng(2212);
    // Filled row by row, so points 0 and 1 lie in the upper half and 2 and 3 in the lower, and a
    // point's index becomes its piece number. Each point keeps to the middle part of its quarter,
    // columns 96 to 224 on the left for instance, so no region ends up empty or very thin. The
    // braces fix the order of the two draws, x before y, so one seed cannot give different points
    // with another compiler.
    std::vector<std::pair<double, double>> pts;
    for (int qy = 0; qy < 2; ++qy)
        for (int qx = 0; qx < 2; ++qx)
            pts.push_back(
                {(qx + rng.range(0.3, 0.7)) * kJigW / 2.0, (qy + rng.range(0.3, 0.7)) * kJigH / 2.0});
    Cut cut = cutPicture(kJigW, kJigH, 4, [&](int x, int y) {
        int best = 0;
        double bd = 1e18;
        for (size_t i = 0; i < pts.size(); ++i) {
            const double d =
                (x - pts[i].first) * (x - pts[i].first) + (y - pts[i].second) * (y - pts[i].second);
            // Squared distances are enough to find the nearest point. With the strict comparison a
            // tie goes to the lower index, so each pixel has exactly one owner.
            if (d < bd) bd = d, best = static_cast<int>(i);
        }
        return best;
    });
    const std::vector<PieceArt> art = writePieces(w, picture, cut, "Random");
    const std::string root = "MiniGame_JigsawRandom";
    ordered_json slots = ordered_json::array(), pieces = ordered_json::array();
    // Heights of the waiting pieces from top to bottom, about 1.9 units apart, one for each piece.
    const double column[4] = {2.9, 0.95, -0.95, -2.9};
    for (int k = 0; k < 4; ++k) {
        const PieceArt& a = art[static_cast<size_t>(k)];
        const std::string tag = "Piece_" + std::to_string(k);
        // The slot names itself as storage parent, with its own origin as the single fixed
        // position. It sits at the centre of the piece's box, so a piece held there at scale 1
        // covers exactly the part of the picture it was cut from.
        slots.push_back(object(
            "Slot " + std::to_string(k), vec(a.cx, a.cy, 0.05),
            ordered_json::array(
                {box(std::min(a.w, a.h) * 0.6, std::min(a.w, a.h) * 0.6),
                 comp("Container", {{"tagToCompare", tag},
                                    {"storageParent", refTo(root + "/Picture/Slot " + std::to_string(k))},
                                    {"useFixedPositions", true},
                                    {"fixedPositions", ordered_json::array({vec(0, 0, 0)})},
                                    {"animate", true},
                                    {"animDuration", 0.3},
                                    {"setScaleOnHandle", true},
                                    {"childLocalScale", 1.0},
                                    {"setSortingLayer", true},
                                    {"sortingLayer", "Default"}}),
                 [&] {
                     // The silhouette is kept in the template but switched off. The flag belongs
                     // beside the component's type, not among its fields, so it is set after the
                     // renderer is built.
                     ordered_json r = spriteRenderer(a.slotSprite, "Background", 2);
                     r["enabled"] = false;
                     return r;
                 }()})));
        ordered_json piece = object(
            "Piece " + std::to_string(k), vec(0, column[k], -0.01 * (k + 1)),
            ordered_json::array(
                {box(a.w, a.h),
                 comp("Draggable", {{"tagToCompare", tag}, {"dragDelay", 0.2}, {"resetDuration", 0.4}}),
                 comp("SpriteRendererGroup", {{"populateOnStart", true}}),
                 spriteRenderer(a.pieceSprite, "Midground", 1 + k)}));
        // Waiting pieces are shown at three quarters of their size to fit the column; the slot's
        // childLocalScale of 1.0 is the full size.
        piece["transform"]["scale"] = vec(0.75, 0.75, 1);
        pieces.push_back(piece);
    }
    // The counter's target of 4 is the number of pieces. It has to change together with the count
    // given to cutPicture, the points and the column heights. The root itself carries the picture
    // at a quarter opacity as a guide under the slots.
    ordered_json game = object(
        root, vec(0, 0, 0),
        ordered_json::array(
            {miniGame(root, ordered_json::array({call(root, "JigsawRandomGameManager", "OnGameInit")})),
             comp("MiniGameAudioHandler"), comp("OrvoBase.GameUtils.Scripts.Counter", {{"targetValue", 4}}),
             spriteRenderer("Sprite_PuzzlePicture", "Background", 0, {1, 1, 1, 0.25}),
             comp("JigsawRandomGameManager"), randomCutRecord(root, cut, art)}),
        ordered_json::array({object("Pieces", vec(6.4, 0, 0), ordered_json::array(), pieces)}));
    // The slots sit over the picture, which the game object itself shows.
    game["children"].insert(game["children"].begin(),
                            object("Picture", vec(0, 0, 0), ordered_json::array(), slots));
    w.templ(root, game);
    w.templ("Sequence_JigsawRandom", sequence("Sequence_JigsawRandom", root));
}

// ---------------------------------------------------------------- two-lane road

// One 25.6-unit strip of sky, hills, road and grass whose two ends meet, so copies tile.
std::string roadSvg() {
    // Whatever meets the side edges has to match when copies stand side by side. The hills have a
    // period of 1280 pixels, so two full waves fit and both ends lie at mean height. The clouds
    // stay 200 pixels clear of the edges, and the lane dashes repeat every 160 pixels, 16 times in
    // all.
    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 2560 1080\" width=\"2560\" "
         "height=\"1080\">";
    s << "<rect x=\"0\" y=\"0\" width=\"2560\" height=\"1080\" fill=\"#a9dcff\"/>";
    s << "<path d=\"M0 440";
    for (int x = 0; x <= 2560; x += 40)
        s << " L" << x << " " << static_cast<int>(440 - 70 * std::sin(x * 2 * 3.14159265358979 / 1280.0));
    // Leads the line down behind the kerb and back to the left, so the wave becomes a closed shape
    // that can be filled.
    s << " L2560 580 L0 580 Z\" fill=\"#8fd46a\"/>";
    for (int i = 0; i < 4; ++i) {
        const int cx = 320 + i * 640;
        s << "<ellipse cx=\"" << cx << "\" cy=\"" << 150 + (i % 2) * 60
          << "\" rx=\"120\" ry=\"40\" fill=\"#ffffff\"/>";
    }
    s << "<rect x=\"0\" y=\"560\" width=\"2560\" height=\"20\" fill=\"#d9d9d9\"/>";
    s << "<rect x=\"0\" y=\"580\" width=\"2560\" height=\"380\" fill=\"#5a5d66\"/>";
    for (int x = 0; x < 2560; x += 160)
        s << "<rect x=\"" << x + 20 << "\" y=\"742\" width=\"100\" height=\"16\" fill=\"#ffe066\"/>";
    s << "<rect x=\"0\" y=\"960\" width=\"2560\" height=\"20\" fill=\"#d9d9d9\"/>";
    s << "<rect x=\"0\" y=\"980\" width=\"2560\" height=\"100\" fill=\"#6cbf4a\"/>";
    s << "</svg>";
    return s.str();
}

// Renders one drawing from the art folder and stores it as a sprite. On failure it records a
// problem, returns false and leaves the catalogue as it was. writeTwoLanes goes on regardless, so
// one bad drawing does not keep its templates from being written.
bool artSprite(Writer& w, const fs::path& source, const char* file, const std::string& address, int width,
               int height) {
    const fs::path path = source / "tools/content_gen/art/game-templates" / file;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A file that could not be opened leaves the stream in its failed state, so the test can wait
    // until after the copy.
    if (!in) {
        w.problems.push_back("cannot read " + path.string());
        return false;
    }
    std::string err;
    Image img = renderSvg(text.str(), width, height, err);
    if (!err.empty()) {
        w.problems.push_back(std::string(file) + ": " + err);
        return false;
    }
    w.sprite(address, img);
    return true;
}

// Vehicle is the travelling parent at height zero; its child Motor holds the car and the lane
// height. The camera follows Vehicle, not Motor, so a change of lane moves neither the view nor
// the tap area.
void writeTwoLanes(Writer& w, const fs::path& source) {
    std::string err;
    w.sprite("Sprite_RoadStrip", renderSvg(roadSvg(), 2560, 1080, err));
    if (!err.empty()) w.problems.push_back("road strip: " + err);
    artSprite(w, source, "car.svg", "Sprite_RoadCar", 240, 120);
    artSprite(w, source, "wheel.svg", "Sprite_RoadWheel", 64, 64);
    artSprite(w, source, "cone.svg", "Sprite_RoadCone", 80, 100);
    artSprite(w, source, "flag.svg", "Sprite_RoadFlag", 120, 300);
    const std::string root = "MiniGame_TwoLanes";
    const std::string mgr = "DTLManager";
    // The two lane heights. The road strip is 1080 pixels high and centred on y = 0, so height y
    // lies on pixel row 540 - 100y: the lanes are at rows 660 and 840, and the dashes painted at
    // 742 to 758 run midway between them. Changing the lanes means changing the drawing too.
    const double minY = -3.0, maxY = -1.2;
    // The wheels are objects of their own, so they can turn without the car. Their order of 6 puts
    // them in front of the body, which has 5.
    ordered_json wheels = ordered_json::array(
        {object("Wheel Back", vec(-0.72, -0.42, -0.01),
                ordered_json::array({spriteRenderer("Sprite_RoadWheel", "Midground", 6)})),
         object("Wheel Front", vec(0.78, -0.42, -0.01),
                ordered_json::array({spriteRenderer("Sprite_RoadWheel", "Midground", 6)}))});
    // Starts in the upper lane, and zero gravity keeps it there. The collider of 2.2 x 0.9 is
    // smaller than the 2.4 x 1.2 picture, so slightly brushing something with the car's rim does
    // not count as contact.
    ordered_json motor =
        object("Motor", vec(0, maxY, 0),
               ordered_json::array({comp("Rigidbody2D", {{"bodyType", 1}, {"gravityScale", 0.0}}),
                                    box(2.2, 0.9), comp("SpriteRendererGroup", {{"populateOnStart", true}}),
                                    spriteRenderer("Sprite_RoadCar", "Midground", 5)}),
               wheels);
    // Covers 19.2 x 10.8 units, as high as the camera's view, and sits 5 units ahead of Vehicle
    // just as the camera does, so it stays in front of the player during the drive. The sprite has
    // alpha 0 and cannot be seen.
    ordered_json tapArea =
        object("Tap Area", vec(5, 0, -1),
               ordered_json::array(
                   {box(19.2, 10.8), spriteRenderer("Sprite_RoadStrip", "Overlay", 0, {1, 1, 1, 0}),
                    comp("Tappable", {{"onTap", ordered_json::array({call(root, mgr, "OnTap")})}})}));
    ordered_json vehicle =
        object("Vehicle", vec(-6, 0, 0), ordered_json::array(), ordered_json::array({motor, tapArea}));
    // Builds the pattern for one star or cone. pickUp selects the parent's name in the paths as
    // well as the field for the sound, so the row holding it must be called Stars for pick-ups and
    // Cones for the rest, or the refs would lead nowhere.
    auto pickup = [&](const std::string& name, const std::string& sprite, double size, const char* sound,
                      bool pickUp) {
        ordered_json f{
            {"_selfInteractionCol", refTo(root + "/" + (pickUp ? "Stars" : "Cones") + "/" + name)},
            {"_graphics", refTo(root + "/" + (pickUp ? "Stars" : "Cones") + "/" + name + "/Graphics")}};
        f[pickUp ? "_pickUpSound" : "_hitSound"] = {{"asset", sound}};
        ordered_json c = box(size, size);
        // A trigger reports contact without stopping or pushing the car. The flag is added to the
        // fields box has already created.
        c["fields"]["isTrigger"] = true;
        ordered_json o = object(
            name, vec(0, 0, 0), ordered_json::array({c, comp("InteractableObject", f)}),
            ordered_json::array({object("Graphics", vec(0, 0, 0),
                                        ordered_json::array({spriteRenderer(sprite, "Midground", 3)}))}));
        // Stays inactive because it serves as a template named by the row's handler, not as an
        // object on the road.
        o["active"] = false;
        return o;
    };
    // One row of five objects. Stars and cones use the same spacing of 9.0 but start at 6.0 and
    // 10.5, half a step apart, so a cone falls midway between two stars. At that spacing the last
    // star is at 42 and the last cone at 46.5, both before the flag at 58.
    auto row = [&](const std::string& name, const std::string& tplName, const std::string& sprite,
                   double startX, bool pickUp, const char* sound) {
        return object(
            name, vec(0, 0, 0),
            ordered_json::array({comp("InteractableObjectHandler",
                                      {{"_interactableObjectTemplates",
                                        ordered_json::array({refTo(root + "/" + name + "/" + tplName)})},
                                       {"_startX", startX},
                                       {"_deltaX", 9.0},
                                       {"_minY", minY},
                                       {"_maxY", maxY},
                                       {"_count", 5},
                                       {"_isPickable", pickUp},
                                       {"_manager", refTo(root)},
                                       {"_vehicleInteractable", refTo(root + "/Vehicle/Motor")},
                                       {"_vehicleSpriteRendererGroup", refTo(root + "/Vehicle/Motor")}})}),
            ordered_json::array({pickup(tplName, sprite, 0.9, sound, pickUp)}));
    };
    ordered_json lock =
        comp("CameraPositionLock", {{"LockY", true}, {"LockZ", true}, {"CameraPosition", vec(0, 0, -10)}});
    // Follows the vehicle along x with an offset of 5, which shows more of the road ahead than
    // behind, while y and z are locked. The orthographic size is half the view's height: 5.4 gives
    // 10.8 units, the height of the road strip.
    ordered_json camera = object(
        "Road Camera", vec(0, 0, -10),
        ordered_json::array({comp("VirtualCamera", {{"priority", 10},
                                                    {"lens", {{"projection", 2}, {"orthographicSize", 5.4}}},
                                                    {"follow", refTo(root + "/Vehicle")},
                                                    {"followOffset", vec(5, 0, -10)}}),
                             lock}));
    // The flag's position appears twice, as _endPosition and on the Flag object itself, and the
    // two must stay equal. The rows receive the root as their manager because the DTLManager
    // component sits on it.
    ordered_json game = object(
        root, vec(0, 0, 0),
        ordered_json::array(
            {miniGame(root, ordered_json::array({call(root, mgr, "StartVehicle")})),
             comp("MiniGameAudioHandler"),
             comp(mgr, {{"_vehicleTransform", refTo(root + "/Vehicle")},
                        {"_tires", ordered_json::array({refTo(root + "/Vehicle/Motor/Wheel Back"),
                                                        refTo(root + "/Vehicle/Motor/Wheel Front")})},
                        {"_background", refTo(root + "/Background")},
                        {"_currentSpeed", 6.0},
                        {"_minY", minY},
                        {"_maxY", maxY},
                        {"_endTransform", refTo(root + "/Flag")},
                        {"_endPosition", vec(58, -0.6, 0.2)},
                        {"OnGameOver", ordered_json::array({call(root, "MiniGame", "EndGame", 1.0)})}})}),
        ordered_json::array(
            {object("Background", vec(0, 0, 1),
                    ordered_json::array({spriteRenderer("Sprite_RoadStrip", "Background", 0)})),
             object("Flag", vec(58, -0.6, 0.2),
                    ordered_json::array({spriteRenderer("Sprite_RoadFlag", "Midground", 2)})),
             row("Stars", "Star", "Sprite_StarFilled", 6.0, true, "Sfx_Tap"),
             row("Cones", "Cone", "Sprite_RoadCone", 10.5, false, "Sfx_Pop"), vehicle, camera}));
    w.templ(root, game);
    w.templ("Sequence_TwoLanes", sequence("Sequence_TwoLanes", root));
}

// ---------------------------------------------------------------- maze

constexpr int kMazeW = 6, kMazeH = 4, kMazeSeed = 22;
// Together they make 1.5 units from tile to tile, so the 6 x 4 grid takes up 9 x 6 units.
constexpr double kTileSize = 1.4, kTileSpacing = 0.1;

// A path piece of 100 x 100 pixels (white, tinted in the game): bands from the centre to the named
// sides; pictures are top row first, so "bottom" is the last rows.
Image pathPiece(bool left, bool right, bool top, bool bottom) {
    Image img(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const int dx = x - 50, dy = y - 50;
            // Each arm runs from the centre to the image's border and is 33 pixels wide, -16 to
            // 16. Both directions include the centre line, so opposite arms join without a seam.
            const bool horiz = std::abs(dy) <= 16 && ((right && dx >= 0) || (left && dx <= 0));
            const bool vert = std::abs(dx) <= 16 && ((bottom && dy >= 0) || (top && dy <= 0));
            // A disc with the bands' half width as radius rounds off the outside of a bend, where
            // two arms alone would leave a notch.
            const bool hub = dx * dx + dy * dy <= 16 * 16;
            if (horiz || vert || hub) img.set(x, y, 255, 255, 255, 255);
        }
    return img;
}

Image disc(int size, double outer, double inner, bool dot) {
    Image img(size, size);
    const double c = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
            if ((d <= outer && d >= inner) || (dot && d <= inner * 0.45)) img.set(x, y, 255, 255, 255, 255);
        }
    return img;
}

// A red body with black spots and the head on the right, so the figure looks along positive x.
// Anything that turns it has to count its angle from that direction.
Image walkerPicture() {
    Image img(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const double dx = x - 46.0, dy = y - 50.0;
            const double body = std::hypot(dx, dy), head = std::hypot(x - 82.0, dy);
            if (head <= 14) img.set(x, y, 30, 30, 30, 255);
            // Painted after the head, so the body covers the columns from 68 to 80 where the two
            // circles overlap.
            if (body <= 34) {
                const bool spot = std::hypot(dx - 8, dy - 14) < 7 || std::hypot(dx - 8, dy + 14) < 7 ||
                                  std::hypot(dx + 14, dy) < 7 || std::abs(dy) < 2;
                if (spot)
                    img.set(x, y, 30, 30, 30, 255);
                else
                    img.set(x, y, 230, 50, 50, 255);
            }
        }
    return img;
}

// The board under the tiles: cells and a wall wherever two neighbours are not linked.
Image mazeBoard(const MazeLayout& m, int cell) {
    const int W = m.width * cell, H = m.height * cell;
    Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) img.set(x, y, 255, 246, 214, 255);
    // Links are stored per direction, so both tiles are asked. A passage one way is enough to
    // leave the wall out.
    auto linked = [&](int a, int b) {
        for (int o : m.outlets[static_cast<size_t>(a)])
            if (o == b) return true;
        for (int o : m.outlets[static_cast<size_t>(b)])
            if (o == a) return true;
        return false;
    };
    // Fills a rectangle whose far sides are exclusive. It is clipped to the image, so callers may
    // pass edges outside it, such as px - t in the first column.
    auto wall = [&](int x0, int y0, int x1, int y1) {
        for (int y = std::max(0, y0); y < std::min(H, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(W, x1); ++x) img.set(x, y, 94, 60, 140, 255);
    };
    // Half a wall's thickness: a wall reaches 6 pixels into the cells on both sides. It is also
    // lengthened by this much at both ends, so walls that meet at a corner close without a gap.
    const int t = 6;
    for (int r = 0; r < m.height; ++r)
        for (int c = 0; c < m.width; ++c) {
            const int i = r * m.width + c;
            const int px = c * cell, py = (m.height - 1 - r) * cell;  // row 0 is the bottom row
            // Each cell looks after its right and upper border alone, so a border between two
            // cells is handled once. The upper neighbour is i + width, because rows count from the
            // bottom, and its border is the cell's first pixel row, py.
            if (c + 1 < m.width && !linked(i, i + 1))
                wall(px + cell - t, py - t, px + cell + t, py + cell + t);
            if (r + 1 < m.height && !linked(i, i + m.width)) wall(px - t, py - t, px + cell + t, py + t);
        }
    // The outer frame lies wholly inside the image, so it takes 2 * t to be as thick as the inner
    // walls.
    wall(0, 0, W, 2 * t);
    wall(0, H - 2 * t, W, H);
    wall(0, 0, 2 * t, H);
    wall(W - 2 * t, 0, W, H);
    return img;
}

// One layout feeds both the board picture and the links between tiles, so the walls the player
// sees agree with the moves the tiles allow.
void writeMaze(Writer& w) {
    const MazeLayout m = makeMaze(kMazeW, kMazeH, kMazeSeed);
    // The names give the corner of a loop where the piece sits, not the sides it opens to: TopLeft
    // joins right and bottom.
    w.sprite("Sprite_MazePieceTopLeft", pathPiece(false, true, false, true));
    w.sprite("Sprite_MazePieceTopRight", pathPiece(true, false, false, true));
    w.sprite("Sprite_MazePieceBottomLeft", pathPiece(false, true, true, false));
    w.sprite("Sprite_MazePieceBottomRight", pathPiece(true, false, true, false));
    w.sprite("Sprite_MazePieceHorizontal", pathPiece(true, true, false, false));
    w.sprite("Sprite_MazePieceVertical", pathPiece(false, false, true, true));
    w.sprite("Sprite_MazeStart", disc(100, 30, 0, false));
    w.sprite("Sprite_MazeEnd", disc(100, 34, 20, true));
    w.sprite("Sprite_MazeWalker", walkerPicture());
    const double pitch = kTileSize + kTileSpacing;
    // 1.5 units make cells of 150 pixels, so the board matches the tile grid laid over it.
    // Rounding, not truncating, keeps a tiny floating-point error from turning that into 149.
    w.sprite("Sprite_MazeBoard", mazeBoard(m, static_cast<int>(std::lround(pitch * kPpu))));
    const std::string root = "MiniGame_Maze";
    const std::string grid = root + "/Maze/Grid";
    auto tileName = [](int i) { return "Tile " + std::to_string(i); };
    // Tiles are numbered row by row from the bottom left, and the grid is centred on its parent.
    // In the 6 x 4 maze tile 0 lies at (-3.75, -2.25) and tile 23 at (3.75, 2.25).
    auto tilePos = [&](int i) {
        const int r = i / m.width, c = i % m.width;
        return std::pair<double, double>{(c - (m.width - 1) / 2.0) * pitch,
                                         (r - (m.height - 1) / 2.0) * pitch};
    };
    ordered_json tiles = ordered_json::array(), tileRefs = ordered_json::array();
    for (int i = 0; i < m.width * m.height; ++i) {
        // Links are written as paths, which are plain text, so a tile can refer to one that is
        // added later in the loop.
        ordered_json in = ordered_json::array(), out = ordered_json::array();
        for (int k : m.inlets[static_cast<size_t>(i)]) in.push_back(refTo(grid + "/" + tileName(k)));
        for (int k : m.outlets[static_cast<size_t>(i)]) out.push_back(refTo(grid + "/" + tileName(k)));
        // Every tile starts with the same straight piece, switched off, whatever its links are.
        // The generator below gets the full set of pieces.
        ordered_json renderer = spriteRenderer("Sprite_MazePieceHorizontal", "Midground", 2);
        renderer["enabled"] = false;
        const auto [x, y] = tilePos(i);
        ordered_json t =
            object(tileName(i), vec(x, y, 0),
                   ordered_json::array(
                       {renderer, box(1, 1),
                        comp("MazeTile",
                             {{"_inlets", in},
                              {"_outlets", out},
                              {"_isStartTile", i == m.start},
                              {"_isEndTile", i == m.end},
                              {"_isCorrectTile", static_cast<bool>(m.correct[static_cast<size_t>(i)])}})}));
        // Scaling also enlarges the 1 x 1 collider to 1.4, so with a pitch of 1.5 a strip of 0.1
        // between neighbouring tiles belongs to neither.
        t["transform"]["scale"] = vec(kTileSize, kTileSize, kTileSize);
        tiles.push_back(t);
        tileRefs.push_back(refTo(grid + "/" + tileName(i)));
    }
    const double colour[4] = {0.25, 0.55, 1.0, 1.0};
    ordered_json generator = comp(
        "MazeGenerator",
        {{"_mazeTileTextures",
          {{"TopLeft", {{"asset", "Sprite_MazePieceTopLeft"}}},
           {"TopRight", {{"asset", "Sprite_MazePieceTopRight"}}},
           {"BottomLeft", {{"asset", "Sprite_MazePieceBottomLeft"}}},
           {"BottomRight", {{"asset", "Sprite_MazePieceBottomRight"}}},
           {"Horizontal", {{"asset", "Sprite_MazePieceHorizontal"}}},
           {"Vertical", {{"asset", "Sprite_MazePieceVertical"}}}}},
         {"_startTileTexture", {{"asset", "Sprite_MazeStart"}}},
         {"_endTileTexture", {{"asset", "Sprite_MazeEnd"}}},
         {"_mazeTileColor", {colour[0], colour[1], colour[2], colour[3]}},
         {"_width", m.width},
         {"_height", m.height},
         {"_size", kTileSize},
         {"_spacing", kTileSpacing},
         {"_mazeParent", refTo(grid)},
         {"_currentMode", 2},
         {"_mazeTiles", tileRefs},
         {"OnCorrectTileEnter", ordered_json::array({call(root, "MiniGameAudioHandler", "PlayTapSound")})}});
    generator["fields"].erase("OnCorrectTileEnter");
    ordered_json mazeObj =
        object("Maze", vec(0, -0.2, 0), ordered_json::array({generator}),
               ordered_json::array(
                   {object("Board", vec(0, 0, 0.2),
                           ordered_json::array({spriteRenderer("Sprite_MazeBoard", "Background", 0)})),
                    object("Grid", vec(0, 0, 0), ordered_json::array(), tiles)}));
    // tilePos is relative to the grid, whose parent is shifted down by 0.2. The star and the
    // walker are placed beside that parent, not in it, so they subtract the 0.2 themselves.
    const auto [sx, sy] = tilePos(m.start);
    const auto [ex, ey] = tilePos(m.end);
    ordered_json endObj = object("End Star", vec(ex, ey - 0.2, -0.1),
                                 ordered_json::array({spriteRenderer("Sprite_StarFilled", "Foreground", 1)}));
    endObj["transform"]["scale"] = vec(0.55, 0.55, 1);
    // Waits 0.9 of a pitch, 1.35 units, to the left of the start tile's centre.
    ordered_json walker = object("Walker", vec(sx - pitch * 0.9, sy - 0.2, -0.2),
                                 ordered_json::array({spriteRenderer("Sprite_MazeWalker", "Foreground", 3)}));
    walker["transform"]["scale"] = vec(0.8, 0.8, 1);
    // The manager ends the round through _onMovementEnd, so EndGame is bound to the walker's
    // arrival and not to the completed path.
    ordered_json game = object(
        root, vec(0, 0, 0),
        ordered_json::array(
            {miniGame(root), comp("MiniGameAudioHandler"),
             comp("MazeGameManager",
                  {{"_mazeIndex", 0},
                   {"_mazeObjects", ordered_json::array({refTo(root + "/Maze")})},
                   {"_endObject", refTo(root + "/End Star")},
                   {"_moveObjectOnMaze", true},
                   {"_objectToMoveTemplate", refTo(root + "/Walker")},
                   {"_moveStartDelay", 0.3},
                   {"_moveSpeed", 3.0},
                   {"_rotateObject", true},
                   {"_onMovementEnd", ordered_json::array({call(root, "MiniGame", "EndGame", 1.0)})}})}),
        ordered_json::array({mazeObj, endObj, walker}));
    w.templ(root, game);
    w.templ("Sequence_Maze", sequence("Sequence_Maze", root));
}

}  // namespace

// Returns, for each strip, the place it starts at. The order {0, 1, 2} is missing from the table,
// so the puzzle cannot start solved. A row added to the table needs the modulus raised with it.
std::vector<int> slideStart(unsigned seed) {
    // The five unsolved orders; the seed picks one.
    static const int kOrders[5][3] = {{0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    Rng rng(seed);
    const int* o = kOrders[rng.next() % 5];
    return {o[0], o[1], o[2]};
}

// Adds what was written to catalog and returns the problems, an empty list when there were none.
// All games depend on the first step: if the shared picture cannot be read, the function returns
// before any of them is written, the road and the maze included.
std::vector<std::string> writeGameTemplatesContent(const fs::path& source, const fs::path& out,
                                                   std::vector<Location>& catalog) {
    std::vector<std::string> problems;
    std::error_code ec;
    // The writer creates the folder for templates itself but not the one for sprites, so that one
    // is made before the first sprite.
    fs::create_directories(out / "Sprites/GameTemplates", ec);
    // Holds references to both lists, so whatever the game functions record through it ends up in
    // catalog and problems here.
    Writer w{out, catalog, problems, "GameTemplates", "gametemplates"};
    const fs::path svgPath = source / "tools/content_gen/art/game-templates/puzzle_picture.svg";
    std::ifstream in(svgPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        problems.push_back("cannot read " + svgPath.string());
        return problems;
    }
    std::string err;
    // The drawing is rendered once for each size instead of scaling one picture, which keeps its
    // lines sharp in both.
    const Image slidePicture = renderSvg(text.str(), kSlideW, kSlideH, err);
    const Image jigPicture = renderSvg(text.str(), kJigW, kJigH, err);
    if (!err.empty()) {
        problems.push_back("puzzle_picture.svg: " + err);
        return problems;
    }
    // These two addresses are used by name in the puzzles for shadow, guide and final image, so
    // they have to match the strings there.
    w.sprite("Sprite_SlidePicture", slidePicture);
    w.sprite("Sprite_PuzzlePicture", jigPicture);
    writeSlide(w, slidePicture);
    writePartsJigsaw(w, jigPicture);
    writeRandomJigsaw(w, jigPicture);
    writeTwoLanes(w, source);
    writeMaze(w);
    return problems;
}

}  // namespace content_gen
