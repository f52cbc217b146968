/*
 * Builds the car mini game: sprites, a horn sound and two JSON templates, one for the game and one
 * for the sequence that plays it. carTrackGround is the shared source of the road's shape: the
 * ground pictures, the edge colliders and the height of the signal come from it, so a change there
 * moves them together. The scene is assembled as JSON objects that point at each other by full
 * path from MiniGame_Car, so renaming an object means changing the paths that name it. Sprite
 * names likewise link the scene to the pictures that writeCarGameContent writes.
 */
#include "CarGameContent.hpp"

#include <cairo.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "GameContentJson.hpp"
#include "Image.hpp"
#include "Sounds.hpp"
#include "SvgRenderer.hpp"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace content_gen {

namespace {

using game_json::call;
using game_json::comp;
using game_json::object;
using game_json::refTo;
using game_json::vec;

constexpr double kPi = 3.14159265358979;
// Width in world units. Art is drawn at 100 pixels a unit, so a tile picture is 2000 pixels wide,
// and x runs from -10 to 10 around the tile's centre.
constexpr double kTileWidth = 20.0;
constexpr double kLow = -1.0, kHigh = 2.0;  // ground heights of connections 0 and 1
// The ground picture spans these heights (local y), so the view never sees below it.
constexpr double kGroundTop = 3.2, kGroundBottom = -7.0;
constexpr double kHillsTop = 3.0, kHillsBottom = -5.0;
// The car camera stands 60 units in front of the car; each section's distance from it sets its depth.
constexpr double kCamDistance = 60.0;
const std::string kRoot = "MiniGame_Car";

// The car game's own art: SVG strings and the SVG files under art/car-game.
struct Writer : game_json::TemplateWriter {
    void svgSprite(const std::string& address, const std::string& svg, int w, int h) {
        std::string err;
        const Image img = game_json::renderSvg(svg, w, h, err);
        if (!err.empty())
            problems.push_back(address + ": " + err);
        else
            sprite(address, img);
    }
    void artSprite(const fs::path& source, const char* file, const std::string& address, int w, int h) {
        const fs::path path = source / "tools/content_gen/art/car-game" / file;
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Copying through rdbuf leaves the flags of in alone, so this test after the read still
        // shows whether the file opened. An empty file passes it and goes on to the SVG renderer.
        if (!in)
            problems.push_back("cannot read " + path.string());
        else
            svgSprite(address, text.str(), w, h);
    }
};

// ---------------------------------------------------------------- scene objects

ordered_json spriteRenderer(const std::string& sprite, const std::string& layer, int order) {
    return comp("SpriteRenderer",
                {{"sprite", {{"asset", sprite}}}, {"sortingLayerName", layer}, {"sortingOrder", order}});
}

ordered_json picture(const std::string& name, const std::string& sprite, const std::string& layer, int order,
                     ordered_json position, double sx = 1, double sy = 1) {
    // array() is spelled out because nlohmann may take a brace list holding a single JSON value as
    // that value itself, and a component list has to stay a list.
    ordered_json o =
        object(name, std::move(position), ordered_json::array({spriteRenderer(sprite, layer, order)}));
    if (sx != 1 || sy != 1) o["transform"]["scale"] = vec(sx, sy, 1);
    return o;
}

ordered_json rect(ordered_json anchor, ordered_json position, ordered_json size) {
    return {{"anchorMin", anchor},
            {"anchorMax", anchor},
            {"pivot", {0.5, 0.5}},
            {"anchoredPosition", std::move(position)},
            {"sizeDelta", std::move(size)}};
}

// ---------------------------------------------------------------- track art

double smooth(double t) {
    // Clamping first holds the result at 0 or 1 outside the ramp. The curve has no slope at either
    // end, so a climb joins level ground without a kink: 0.25 gives 0.0625 * 2.5 = 0.156.
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

double hillsTop(double x) {
    // Whole periods over the tile width, so neighbouring tiles meet.
    return 0.6 + 1.1 * std::sin(2 * kPi * x / kTileWidth) +
           0.45 * std::sin(2 * kPi * 3 * x / kTileWidth + 1.0);
}

std::string groundSvg(const std::string& kind) {
    const int w = static_cast<int>(kTileWidth * 100),
              h = static_cast<int>((kGroundTop - kGroundBottom) * 100);
    auto py = [&](double y) { return (kGroundTop - y) * 100; };
    std::ostringstream surface, grass;
    // Steps of 0.25 are exact in binary, so x == -10 holds on the first pass and the last point is
    // exactly 10, on the tile's edge.
    for (double x = -10; x <= 10.001; x += 0.25) {
        const double px = (x + 10) * 100;
        surface << (x == -10 ? "M" : " L") << px << " " << py(carTrackGround(kind, x));
    }
    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << w << " " << h << "\" width=\"" << w
      << "\" height=\"" << h << "\">";
    s << "<path d=\"" << surface.str() << " L" << w << " " << h << " L0 " << h << " Z\" fill=\"#9a6b3f\"/>";
    // Stones in the soil, the same in every tile kind.
    for (int i = 0; i < 6; ++i)
        s << "<ellipse cx=\"" << 170 + i * 330 << "\" cy=\"" << h - 120 - (i % 3) * 110
          << "\" rx=\"46\" ry=\"24\" fill=\"#7d5431\"/>";
    s << "<path d=\"" << surface.str() << "\" fill=\"none\" stroke=\"#5cbf3f\" stroke-width=\"46\"/>";
    s << "<path d=\"" << surface.str() << "\" fill=\"none\" stroke=\"#7fd957\" stroke-width=\"14\" "
      << "transform=\"translate(0 -14)\"/>";
    s << "</svg>";
    return s.str();
}

std::string hillsSvg() {
    const int w = static_cast<int>(kTileWidth * 100), h = static_cast<int>((kHillsTop - kHillsBottom) * 100);
    auto py = [&](double y) { return (kHillsTop - y) * 100; };
    std::ostringstream back, front;
    for (double x = -10; x <= 10.001; x += 0.25) {
        const double px = (x + 10) * 100;
        back << (x == -10 ? "M" : " L") << px << " " << py(hillsTop(x));
        // The front ridge makes two full waves over the tile, so it meets its neighbour as well.
        // It stays between -2.3 and -0.9 and is painted last, covering the foot of the back one.
        front << (x == -10 ? "M" : " L") << px << " "
              << py(-1.6 + 0.7 * std::sin(2 * kPi * 2 * x / kTileWidth + 2.0));
    }
    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << w << " " << h << "\" width=\"" << w
      << "\" height=\"" << h << "\">";
    s << "<path d=\"" << back.str() << " L" << w << " " << h << " L0 " << h << " Z\" fill=\"#a6dc8a\"/>";
    s << "<path d=\"" << front.str() << " L" << w << " " << h << " L0 " << h << " Z\" fill=\"#86c96b\"/>";
    s << "</svg>";
    return s.str();
}

// The sky is a vertical gradient: one pixel a unit is enough, the object is scaled up.
Image skyPicture() {
    Image img(20, 40);
    for (int y = 0; y < 40; ++y) {
        const double t = y / 39.0;
        for (int x = 0; x < 20; ++x)
            img.set(x, y, static_cast<std::uint8_t>(92 + 110 * t), static_cast<std::uint8_t>(168 + 70 * t),
                    static_cast<std::uint8_t>(235 + 15 * t));
    }
    return img;
}

// ---------------------------------------------------------------- tiles

struct TileKind {
    const char* kind;
    const char* name;
    // These have to agree with the heights carTrackGround gives at x -10 and 10: up starts at -1
    // and ends at 2, so it is 0, 1.
    int start, end;
};

const TileKind kKinds[] = {{"flat", "Flat Tile", 0, 0},
                           {"up", "Up Tile", 0, 1},
                           {"down", "Down Tile", 1, 0},
                           {"high", "High Flat Tile", 1, 1}};

// Shared by tile() and the sprite writer so that both spell the name alike: up becomes
// Sprite_TrackGroundUp. The kind must not be empty, as its first letter is replaced.
std::string groundSprite(const std::string& kind) {
    std::string k = kind;
    k[0] = static_cast<char>(std::toupper(k[0]));
    return "Sprite_TrackGround" + k;
}

// Section distances from the car camera: sky far, hills between, ground at the car's depth.
struct SectionDepth {
    const char* section;
    const char* sortingLayer;
    int order;
    // With the perspective car camera this makes the parallax: hills at 110 seem to move sideways
    // at 60 / 110 = 0.55 of the ground's speed, and the sky at 60 / 200 = 0.3.
    double distance;
};
// The order of rows counts: tile() picks them by index 0, 1 and 2 for sky, hills and ground. The
// layers and orders here are repeated by hand in its sorting groups.
const SectionDepth kSections[] = {{"Background", "Background", 0, 200},
                                  {"Midground", "Background", 1, 110},
                                  {"Ground", "Midground", 0, kCamDistance}};

// A tile as a template (inactive, under the templates) or laid (active, under the track at x).
ordered_json tile(const std::string& kind, const std::string& name, int start, int end, bool puzzle,
                  const std::string& parentPath, bool laid, double x) {
    // References are built from this path, so parentPath must be the place where the caller really
    // puts the tile.
    const std::string path = parentPath + "/" + name;
    // Laid tiles carry the depths the generator would give them.
    auto z = [&](int section) { return laid ? kSections[section].distance - kCamDistance : 0.0; };
    // At 100 pixels a unit the 20 by 40 gradient is 0.2 by 0.4 units, so the scale makes it 20.2
    // wide, 0.1 over each tile edge, and 40 tall. The car camera at its widest, 10 degrees, sees
    // about 35 units of height at distance 200.
    ordered_json sky =
        object("Sky", vec(0, 0, z(0)),
               ordered_json::array(
                   {comp("SortingGroup", {{"sortingLayerName", "Background"}, {"sortingOrder", 0}})}),
               ordered_json::array(
                   {picture("Gradient", "Sprite_TrackSky", "Background", 0, vec(0, 2), 101, 100),
                    picture("Cloud A", "Sprite_TrackCloud", "Background", 1, vec(-5, 9), 2.2, 2.2),
                    picture("Cloud B", "Sprite_TrackCloud", "Background", 1, vec(5.5, 12.5), 1.6, 1.6)}));
    // The 1.002 widens the picture by 0.04 units, so neighbouring hills overlap slightly instead
    // of leaving a gap.
    ordered_json hills =
        object("Hills", vec(0, 0, z(1)),
               ordered_json::array(
                   {comp("SortingGroup", {{"sortingLayerName", "Background"}, {"sortingOrder", 1}})}),
               ordered_json::array({picture("Picture", "Sprite_TrackHills", "Background", 0,
                                            vec(0, (kHillsTop + kHillsBottom) / 2), 1.002, 1)}));
    // The collider samples the same function as the ground picture, every 0.5 units instead of
    // 0.25, so the car rolls along the line that is drawn. Its ends lie on the tile's edges, where
    // a tile with a matching connection carries on at the same height.
    ordered_json points = ordered_json::array();
    for (double px = -10; px <= 10.001; px += 0.5) points.push_back({px, carTrackGround(kind, px)});
    ordered_json ground = object(
        "Ground", vec(0, 0, z(2)),
        ordered_json::array({comp("SortingGroup", {{"sortingLayerName", "Midground"}, {"sortingOrder", 0}}),
                             comp("EdgeCollider2D", {{"points", points}})}),
        ordered_json::array({picture("Picture", groundSprite(kind), "Default", 0,
                                     vec(0, (kGroundTop + kGroundBottom) / 2), 1.002, 1)}));
    ordered_json children = ordered_json::array({sky, hills, ground});
    ordered_json fields{
        {"TileWidth", kTileWidth},
        {"Connections", {{"Start", start}, {"End", end}}},
        {"Layers",
         ordered_json::array({{{"Section", "Background"}, {"LayerSortingGroup", refTo(path + "/Sky")}},
                              {{"Section", "Midground"}, {"LayerSortingGroup", refTo(path + "/Hills")}},
                              {{"Section", "Ground"}, {"LayerSortingGroup", refTo(path + "/Ground")}}})}};
    std::string type = "FillerTile";
    if (puzzle) {
        type = "PuzzleTile";
        // base is the road height at the signal, -1 on flat ground. The signal picture is 400
        // pixels or 4 units tall, so its centre 2 above base puts its foot on the road. The
        // trigger at x -4 uses the same base, which fits only while the puzzle tile is level
        // between the two.
        const double signalX = 5.0, base = carTrackGround(kind, signalX);
        ordered_json green =
            picture("Green Light", "Sprite_TrackGreenLamp", "Midground", 2, vec(0, 0, -0.01));
        // Starts hidden. Because playOnAwake is set, switching the light on also sounds the horn,
        // with no separate call.
        green["active"] = false;
        green["components"].push_back(
            comp("AudioSource", {{"clip", "Audio/CarGame/Sfx_CarHorn.wav"}, {"playOnAwake", true}}));
        children.push_back(object("Signal", vec(signalX, base + 2.0, 0),
                                  ordered_json::array({spriteRenderer("Sprite_TrackSignal", "Midground", 1)}),
                                  ordered_json::array({green})));
        // Stands 9 units before the signal and reaches from 0.5 below the road to 4.5 above it, so
        // a car on the road has to cross it.
        ordered_json trigger = comp("BoxCollider2D", {{"size", {0.5, 5.0}}, {"isTrigger", true}});
        children.push_back(
            object("Trigger", vec(-4.0, base + 2.0, 0),
                   ordered_json::array(
                       {trigger, comp("Rigidbody2DTriggers",
                                      {{"_tagToCompare", "Car"},
                                       {"OnOverlapEnter",
                                        ordered_json::array({call(path, "PuzzleTile", "StartPuzzle")})}})})));
        // The puzzle: one big star to tap. Its collider sits in the layer the input camera sees (and
        // draws nothing of); the picture is a child in the default layer.
        ordered_json star = object(
            "Star", vec(0, 0.9, kCamDistance),
            ordered_json::array(
                {comp("BoxCollider2D", {{"size", {2.2, 2.2}}, {"isTrigger", true}}),
                 comp("Tappable",
                      {{"onTap", ordered_json::array({call(path, "PuzzleTile", "CompletePuzzle", 0.5),
                                                      call(kRoot, "MiniGame", "EndGame", 4.0)})}})}),
            ordered_json::array({picture("Picture", "Sprite_CarPuzzleStar", "Foreground", 0, vec(0, 0, 0))}));
        // The input camera's mask is bit 11 alone, so this layer has to be number 11 or taps never
        // reach the star.
        star["layer"] = "TouchInputLayer";
        // The star is a child, so it is off with the camera and cannot be tapped until the camera
        // is switched on. The camera's z of -60 plus the star's local 60 puts the star at z 0, in
        // the ground's plane. The priority of 30 ranks above the car camera's 20.
        ordered_json camera =
            object("Puzzle Camera", vec(signalX + 2.0, base + 2.0, -kCamDistance),
                   ordered_json::array(
                       {comp("VirtualCamera",
                             {{"priority", 30}, {"lens", {{"projection", 2}, {"orthographicSize", 4.2}}}})}),
                   ordered_json::array({star}));
        camera["active"] = false;
        children.push_back(camera);
        fields["_puzzleCamera"] = refTo(path + "/Puzzle Camera");
        fields["_signalTransform"] = refTo(path + "/Signal");
        fields["_greenLightTransform"] = refTo(path + "/Signal/Green Light");
    }
    ordered_json o = object(name, vec(x, 0, 0), ordered_json::array({comp(type, fields)}), children);
    // Unity copies keep this flag, so a tile cloned from a template starts inactive and has to be
    // switched on.
    if (!laid) o["active"] = false;
    return o;
}

// ---------------------------------------------------------------- the car

ordered_json car() {
    const std::string c = kRoot + "/Car";
    // Joints, wheel bodies, tyres and mudguards are all placed from these numbers and so stay
    // aligned. The wheels' lowest point is 0.05 - 0.5 - 0.38 = -0.83, so the car starts 0.17 above
    // the flat tile's road at -1.
    const double wheelX = 0.85, wheelY = -0.5, radius = 0.38;
    // The sign of x tells the wheels apart: negative is the rear, which alone has its motor on.
    // The motor speed starts at 0, so nothing drives the car until it is set.
    auto joint = [&](double x) {
        return comp("WheelJoint2D",
                    {{"connectedBody", refTo(c + (x < 0 ? "/Rear Wheel" : "/Front Wheel"))},
                     {"anchor", {x, wheelY}},
                     {"useMotor", x < 0},
                     {"motor", {{"motorSpeed", 0}, {"maxMotorTorque", 60}}},
                     {"suspension", {{"dampingRatio", 0.8}, {"frequency", 5}, {"angle", 90}}}});
    };
    // The two joints must stay in this order: the controller's front joint is reached by index 1
    // on Chassis, after the rear one.
    ordered_json chassis =
        object("Chassis", vec(0, 0),
               ordered_json::array(
                   {comp("Rigidbody2D", {{"mass", 3.0}, {"useAutoMass", false}, {"angularDrag", 1.0}}),
                    comp("BoxCollider2D", {{"size", {2.3, 0.6}}, {"offset", {0, 0.05}}}), joint(-wheelX),
                    joint(wheelX), comp("Rigidbody2DTriggers", {{"_tagToCompare", "Car"}})}),
               ordered_json::array({picture("Body", "Sprite_CarBody", "Midground", 5, vec(0, 0.3, 0))}));
    auto wheelBody = [&](const char* name, double x) {
        return object(name, vec(x, wheelY),
                      ordered_json::array({comp("Rigidbody2D", {{"mass", 0.6}, {"useAutoMass", false}}),
                                           comp("CircleCollider2D", {{"radius", radius}})}));
    };
    // Tyre and mudguard pictures are separate objects beside the wheel bodies, not children of
    // them, so physics alone does not move them. The controller is given references to both.
    ordered_json children = ordered_json::array(
        {chassis, wheelBody("Rear Wheel", -wheelX), wheelBody("Front Wheel", wheelX),
         picture("Rear Tyre", "Sprite_CarTyre", "Midground", 6, vec(-wheelX, wheelY, -0.01)),
         picture("Front Tyre", "Sprite_CarTyre", "Midground", 6, vec(wheelX, wheelY, -0.01)),
         picture("Rear Mudguard", "Sprite_CarMudguard", "Midground", 7, vec(-wheelX, wheelY + 0.24, -0.02)),
         picture("Front Mudguard", "Sprite_CarMudguard", "Midground", 7, vec(wheelX, wheelY + 0.24, -0.02))});
    return object("Car", vec(0, 0.05),
                  ordered_json::array({comp("CandyCarController",
                                            {{"ControlsTransform", refTo(kRoot + "/Controls")},
                                             {"_rearWheelJoint", refTo(c + "/Chassis")},
                                             {"_frontWheelJoint", {{"ref", c + "/Chassis"}, {"index", 1}}},
                                             {"_rearWheel", refTo(c + "/Rear Wheel")},
                                             {"_frontWheel", refTo(c + "/Front Wheel")},
                                             {"_rearWheelGraphics", refTo(c + "/Rear Tyre")},
                                             {"_frontWheelGraphics", refTo(c + "/Front Tyre")},
                                             {"_rearWheelGuardGraphics", refTo(c + "/Rear Mudguard")},
                                             {"_frontWheelGuardGraphics", refTo(c + "/Front Mudguard")},
                                             {"_carRigidBody", refTo(c + "/Chassis")},
                                             {"_centerOfMassOffset", {0, -0.35}}})}),
                  children);
}

// x also chooses the corner: a positive one is measured from the left edge, a negative one from
// the right. At 190 the 220 wide button covers 80 to 300. op must name a CandyCarController
// method; it is called on press, and StopCar on release.
ordered_json driveButton(const std::string& name, const std::string& sprite, double x, const char* op) {
    ordered_json trigger =
        comp("EventSystems.EventTrigger",
             {{"triggers",
               ordered_json::array(
                   {{{"eventID", "PointerDown"},
                     {"callback", ordered_json::array({call(kRoot + "/Car", "CandyCarController", op)})}},
                    {{"eventID", "PointerUp"},
                     {"callback",
                      ordered_json::array({call(kRoot + "/Car", "CandyCarController", "StopCar")})}}})}});
    return {{"name", name},
            {"layer", "UI"},
            {"rectTransform", rect(x > 0 ? vec(0, 0) : vec(1, 0), vec(x, 170, 0), {220, 220})},
            {"components",
             ordered_json::array(
                 {comp("Image", {{"sprite", {{"asset", sprite}}}, {"raycastTarget", true}}), trigger})}};
}

// The canvas is scaled from 1920 by 1080 with width and height weighted equally, so button offsets
// are in those units. The car's ControlsTransform path relies on the name Controls.
ordered_json controls() {
    return {{"name", "Controls"},
            {"layer", "UI"},
            {"rectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"sizeDelta", {1920, 1080}}}},
            {"components",
             ordered_json::array({comp("Canvas", {{"renderMode", "ScreenSpaceOverlay"}, {"sortingOrder", 5}}),
                                  comp("CanvasScaler", {{"uiScaleMode", "ScaleWithScreenSize"},
                                                        {"referenceResolution", {1920, 1080}},
                                                        {"matchWidthOrHeight", 0.5}}),
                                  comp("GraphicRaycaster")})},
            {"children",
             ordered_json::array({driveButton("Left Button", "Sprite_CarButtonLeft", 190, "MoveLeft"),
                                  driveButton("Right Button", "Sprite_CarButtonRight", -190, "MoveRight")})}};
}

// Left to right as laid in the template: the car starts on the flat tile at 0, then an up and a down
// tile; the palette's counters then force the puzzle tile as the next tile on the right.
const TileKind kLaid[] = {{"flat", "Start Tile", 0, 0}, {"up", "Tile 1", 0, 1}, {"down", "Tile 2", 1, 0}};

ordered_json game() {
    const std::string templates = kRoot + "/Tile Templates", track = kRoot + "/Track";
    ordered_json tpls = ordered_json::array();
    for (const TileKind& k : kKinds)
        tpls.push_back(tile(k.kind, k.name, k.start, k.end, false, templates, false, 0));
    tpls.push_back(tile("flat", "Puzzle Tile", 0, 0, true, templates, false, 0));
    ordered_json tplRoot = object("Tile Templates", vec(0, 0), ordered_json::array(), tpls);
    tplRoot["active"] = false;
    ordered_json laid = ordered_json::array(), laidRefs = ordered_json::array();
    // Tiles are laid one width apart, at 0, 20 and 40, and each End equals the next Start, so the
    // road runs on without a step.
    for (size_t i = 0; i < std::size(kLaid); ++i) {
        const TileKind& k = kLaid[i];
        laid.push_back(
            tile(k.kind, k.name, k.start, k.end, false, track, true, kTileWidth * static_cast<double>(i)));
        laidRefs.push_back(refTo(track + "/" + k.name));
    }
    // start and end repeat what kKinds says of the tile with that name, so change both together.
    // current is 0 except for the puzzle tile, which starts at 2 against a guaranteed 3.
    auto entry = [&](const char* name, int start, int end, int weight, int guaranteed, int current = 0) {
        return ordered_json{{"TileGroup", ordered_json::array({refTo(templates + "/" + name)})},
                            {"Connections", {{"Start", start}, {"End", end}}},
                            {"OccurenceFactor", weight},
                            {"GuaranteedSpawn", guaranteed},
                            {"CurrentSpawn", current}};
    };
    ordered_json sections = ordered_json::array();
    for (const SectionDepth& s : kSections)
        sections.push_back({{"Section", s.section},
                            {"SortingLayerOverride", s.sortingLayer},
                            {"SortOrder", s.order},
                            {"DistanceFromCamera", s.distance}});
    // The scope covers the laid tiles edge to edge: -20 / 2 = -10 on the left and 20 * (3 - 0.5) =
    // 50 on the right. It follows the length of kLaid, but the scope connections, 0 at both ends,
    // are fixed and must be kept in step by hand.
    ordered_json generator = object(
        "Track Generator", vec(0, 0),
        ordered_json::array(
            {comp("TrackGenerator",
                  {{"_trackParentTransform", refTo(track)},
                   {"_autoGenerateTrack", true},
                   {"_trackBufferDistance", 60.0},
                   {"_tilePalette",
                    ordered_json::array({entry("Puzzle Tile", 0, 0, 1, 3, 2), entry("Flat Tile", 0, 0, 3, 6),
                                         entry("Up Tile", 0, 1, 2, 6), entry("Down Tile", 1, 0, 2, 2),
                                         entry("High Flat Tile", 1, 1, 2, 6)})},
                   {"_sectionOverrides", sections},
                   {"_trackScope", {-kTileWidth / 2, kTileWidth * (std::size(kLaid) - 0.5)}},
                   {"_trackScopeConnections", {0, 0}},
                   {"_activeTrackList", laidRefs}})}));
    // An 8 degree view from 60 away shows 2 * 60 * tan(4 degrees) = 8.4 units of height at the
    // ground. The orthographic size of 4.2 in the puzzle and input cameras is a half height, so
    // they frame the same 8.4. The far plane at 400 leaves room for the sky at 200.
    ordered_json carCamera =
        object("Car Camera", vec(0, 0, -kCamDistance),
               ordered_json::array({comp("VirtualCamera", {{"priority", 20},
                                                           {"lens",
                                                            {{"projection", 1},
                                                             {"fieldOfView", 8.0},
                                                             {"nearClipPlane", 1.0},
                                                             {"farClipPlane", 400.0}}}})}));
    // Touches on the world go through this orthographic camera: it sees only the touch input layer, where
    // nothing is drawn.
    ordered_json inputCamera = object("Input Camera", vec(0, 0, -10),
                                      ordered_json::array({comp("Camera", {{"orthographic", true},
                                                                           {"orthographicSize", 4.2},
                                                                           {"clearFlags", "Nothing"},
                                                                           {"cullingMask", 1 << 11},
                                                                           {"depth", -5.0}}),
                                                           comp("EventSystems.Physics2DRaycaster")}));
    inputCamera["tag"] = "Untagged";
    // The follow target is the chassis and not the car's root, since the rigid body that moves is
    // on the chassis.
    ordered_json cameraController =
        object("Camera Controller", vec(0, 0),
               ordered_json::array(
                   {comp("CarGameCameraController", {{"_inputCamera", refTo(kRoot + "/Input Camera")},
                                                     {"_carCamera", refTo(kRoot + "/Car Camera")},
                                                     {"_followTransform", refTo(kRoot + "/Car/Chassis")},
                                                     {"_lookAheadOffsetX", 3.0},
                                                     {"_minFov", 8.0},
                                                     {"_maxFov", 10.0},
                                                     {"_camDistance", kCamDistance}})}));
    ordered_json mini{{"nextGameTransitionType", "DefaultTransition"}, {"playConfettiOnEnd", true}};
    return object(
        kRoot, vec(0, 0), ordered_json::array({comp("MiniGame", mini), comp("MiniGameAudioHandler")}),
        ordered_json::array({tplRoot, object("Track", vec(0, 0), ordered_json::array(), laid), generator,
                             car(), carCamera, inputCamera, cameraController, controls()}));
}

// Two short rising beeps, a car's friendly horn.
std::vector<float> horn() {
    std::vector<float> s(static_cast<size_t>(0.5 * kSampleRate));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const bool second = t >= 0.25;
        const double local = second ? t - 0.25 : t;
        const double f = second ? 523.25 : 440.0;
        // A 10 ms rise, then a straight fall to zero at 0.22 s, which leaves 30 ms of silence.
        // Each beep starts and ends at zero, so the change of pitch makes no click. At 0.05 s into
        // a beep the level is 1 - 0.05 / 0.22 = 0.77.
        const double env = std::min(1.0, local / 0.01) * std::max(0.0, 1.0 - local / 0.22);
        s[i] = static_cast<float>(env *
                                  (0.35 * std::sin(2 * kPi * f * t) + 0.15 * std::sin(2 * kPi * 2 * f * t)));
    }
    return s;
}

}  // namespace

// The ramp takes the middle 12 units, x -6 to 6, and 4 level units remain on each side, so joined
// tiles meet flat. For up at x -3, t is smooth(0.25) = 0.156 and the height -1 + 3 * 0.156 =
// -0.53. A kind not named here, such as flat, gives kLow.
double carTrackGround(const std::string& kind, double x) {
    const double t = smooth((x + 6) / 12);
    if (kind == "up") return kLow + (kHigh - kLow) * t;
    if (kind == "down") return kHigh - (kHigh - kLow) * t;
    if (kind == "high") return kHigh;
    return kLow;
}

std::vector<std::string> writeCarGameContent(const fs::path& source, const fs::path& out,
                                             std::vector<Location>& catalog) {
    std::vector<std::string> problems;
    std::error_code ec;
    fs::create_directories(out / "Sprites/CarGame", ec);
    fs::create_directories(out / "Audio/CarGame", ec);
    Writer w{{out, catalog, problems, "CarGame", "cargame"}};
    // Sizes are pixels at 100 a unit and have to suit the colliders: the tyre's 80 gives 0.8 units
    // over a wheel 0.76 across.
    w.artSprite(source, "car_body.svg", "Sprite_CarBody", 260, 130);
    w.artSprite(source, "wheel.svg", "Sprite_CarTyre", 80, 80);
    w.artSprite(source, "mudguard.svg", "Sprite_CarMudguard", 100, 50);
    w.artSprite(source, "button_left.svg", "Sprite_CarButtonLeft", 200, 200);
    w.artSprite(source, "button_right.svg", "Sprite_CarButtonRight", 200, 200);
    w.artSprite(source, "signal.svg", "Sprite_TrackSignal", 100, 400);
    w.artSprite(source, "green_light.svg", "Sprite_TrackGreenLamp", 100, 400);
    w.artSprite(source, "cloud.svg", "Sprite_TrackCloud", 300, 120);
    w.artSprite(source, "puzzle_button.svg", "Sprite_CarPuzzleStar", 240, 240);
    w.sprite("Sprite_TrackSky", skyPicture());
    w.svgSprite("Sprite_TrackHills", hillsSvg(), static_cast<int>(kTileWidth * 100),
                static_cast<int>((kHillsTop - kHillsBottom) * 100));
    // Sizes repeat the expressions in groundSvg, so picture and viewBox agree. The puzzle tile
    // uses the flat kind and needs no picture of its own.
    for (const TileKind& k : kKinds)
        w.svgSprite(groundSprite(k.kind), groundSvg(k.kind), static_cast<int>(kTileWidth * 100),
                    static_cast<int>((kGroundTop - kGroundBottom) * 100));
    // The green light's AudioSource names this path, not the address Sfx_CarHorn, so the two must
    // be changed together.
    const std::string id = "Audio/CarGame/Sfx_CarHorn.wav";
    if (!writeWav(out / id, horn()))
        problems.push_back("cannot write " + id);
    else
        catalog.push_back({id, "Sfx_CarHorn", "audio", {"Audios"}});
    w.templ(kRoot, game());
    // The sequence lists the game by kRoot, the same address the game template is written under
    // just before.
    w.templ("Sequence_Car",
            ordered_json{{"name", "Sequence_Car"},
                         {"transform", {{"position", vec(0, 0)}}},
                         {"components", ordered_json::array(
                                            {comp("GameSequenceHandler",
                                                  {{"bgMusic", {{"asset", "Sound_InGameBGMusic"}}},
                                                   {"victorySoundClip", {{"asset", "Sfx_Victory"}}},
                                                   {"miniGameAddresses", ordered_json::array({kRoot})}})})}});
    return problems;
}

}  // namespace content_gen
