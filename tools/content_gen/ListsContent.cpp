// The page list panels: a full-screen canvas with the background, a snapping strip of category tabs
// above a scrolling row of page buttons, the list component and its thumbnail loader. Every reference
// inside a panel is a path from the panel's root.
#include "ListsContent.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace content_gen {
namespace {

// Both panel builders use this size for the root rectangle and the scaler's reference resolution,
// and the tab padding is derived from the width, so every other size below is in these units.
constexpr float kWidth = 1920, kHeight = 1080;

// Builds the rectTransform object. pos must hold at least two values, as they are read by index;
// the third coordinate is fixed at 0. Where the two anchors coincide, size is the real size; where
// they span the parent, it is added to the parent's, so {0, 0} fills it and a negative value
// shrinks it.
ordered_json rect(std::vector<float> anchorMin, std::vector<float> anchorMax, std::vector<float> pivot,
                  std::vector<float> pos, std::vector<float> size) {
    return {{"anchorMin", anchorMin},
            {"anchorMax", anchorMax},
            {"pivot", pivot},
            {"anchoredPosition", {pos[0], pos[1], 0}},
            {"sizeDelta", size}};
}

ordered_json image(std::vector<float> color) { return {{"type", "Image"}, {"fields", {{"color", color}}}}; }

// Assembles one node of the panel tree. The node's name is also a segment of the path that
// references use, so renaming a node means changing each path string that runs through it. The
// children key is left out when there are none.
ordered_json object(const std::string& name, ordered_json rt, ordered_json components,
                    ordered_json children = ordered_json::array()) {
    // A braced list of one element is that element, not an array of it.
    if (components.is_object()) components = ordered_json::array({components});
    // A lone child such as a tab's label can arrive as a bare object; wrapping it keeps children a
    // list in the file.
    if (children.is_object()) children = ordered_json::array({children});
    ordered_json o;
    o["name"] = name;
    o["rectTransform"] = std::move(rt);
    o["components"] = std::move(components);
    if (!children.empty()) o["children"] = std::move(children);
    return o;
}

// Describes one event action: which object, which component on it, and which operation. Callers
// add "arg" themselves when the operation takes one.
ordered_json call(const std::string& target, const std::string& component, const std::string& op) {
    return {{"target", target}, {"component", component}, {"op", op}};
}

// A soft colour per tab, as HTML hex without "#".
std::string tabColour(size_t i) {
    static const char* colours[] = {"FFE9B0", "D8F3C8", "CDE8FF", "FFD6E0", "E6DAFF",
                                    "FFE0C2", "C9F1EE", "F4F1C0", "DDE6F0", "F1DCC8"};
    // The palette repeats after ten tabs, so tab 10 gets the colour of tab 0 and no index runs
    // past the table.
    return colours[i % 10];
}

// Describes one tabbed panel for panel(). Tabs and atlases are matched by index, and atlases is
// read for each tab without a length check, so it must be at least as long as tabs. Tab names
// become object names and should differ, since two equal names would give the same reference path.
struct PanelSpec {
    std::string name;    // root object
    std::string list;    // list component
    std::string loader;  // loader component
    std::vector<std::string> tabs;
    std::vector<std::string> atlases;  // one per tab ("" for none)
    // Number of page cards built into the row, independent of the number of tabs.
    int buttons = 10;
    // Names the cards "Pool_N", puts each thumbnail one level deeper, and gives the list the
    // cards' parent instead of a reference per button. It takes precedence over character when
    // cards are named.
    bool pooled = false;
    bool character = false;  // a second strip for screens with a banner, buttons "Character_N"
};

// Builds the whole panel as JSON: first the tab strip, the cards and the background, then the list
// and loader fields that point at them, and last the root that holds both. The fields find their
// objects only through path strings, so names used while building and names used in the paths must
// change together.
ordered_json panel(const PanelSpec& p) {
    const std::string root = p.name;
    const float tabW = 300, tabH = 130, stripH = 170;
    // Tabs: the content pads so the first and last tab can sit in the middle.
    auto makeStrip = [&](const std::string& stripName, float top) {
        ordered_json tabs = ordered_json::array();
        for (size_t i = 0; i < p.tabs.size(); ++i) {
            // A tap sends the tab's index. That index is also the position in tabButtons, BgColors
            // and spriteAtlasArray, which are filled in the same order further down, so the tabs
            // cannot be reordered in one place only.
            ordered_json click = ordered_json::array();
            ordered_json c = call(root, p.list, "ClickedOnCategory");
            c["arg"] = static_cast<int>(i);
            click.push_back(c);
            tabs.push_back(
                object("Tab_" + p.tabs[i], rect({0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {tabW, tabH}),
                       {image({1, 1, 1, 1}), {{"type", "Button"}, {"fields", {{"onClick", click}}}}},
                       {object("Label", rect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
                               {{{"type", "Text"},
                                 {"fields",
                                  {{"text", p.tabs[i]},
                                   {"fontSize", 40},
                                   {"alignment", "MiddleCenter"},
                                   {"color", {0.2, 0.2, 0.3, 1}}}}}})}));
        }
        // With the numbers above, (1920 - 300) / 2 = 810 on each side. Unscrolled, the first tab
        // covers 810 to 1110, so its centre is at 960, the middle of the panel; tab i needs a
        // scroll of 300 * i to get there.
        const float pad = (kWidth - tabW) / 2;
        // The width of 0 is only a start: the fitter sets it from the padding and the tabs. Four
        // tabs give 810 + 4 * 300 + 810 = 2820. The group leaves child sizes alone, so the tabs
        // keep their own 300 by 130.
        ordered_json stripContent =
            object("Content", rect({0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {0, tabH}),
                   {{{"type", "HorizontalLayoutGroup"},
                     {"fields",
                      {{"spacing", 0},
                       {"padding", {pad, pad, 0, 0}},
                       {"childAlignment", "MiddleLeft"},
                       {"childControlWidth", false},
                       {"childControlHeight", false},
                       {"childForceExpandWidth", false},
                       {"childForceExpandHeight", false}}}},
                    {{"type", "ContentSizeFitter"}, {"fields", {{"horizontalFit", "PreferredSize"}}}}},
                   tabs);
        // Snapping to a tab reaches the same list component as tapping one, but through another
        // operation.
        ordered_json centred = ordered_json::array();
        ordered_json centre = call(root, p.list, "OnPanelCentered");
        centre["arg"] = {{"dynamic", true}};  // the centred tab
        centred.push_back(centre);
        // The scroll and snap components sit on the same object, so a reference to the strip's
        // path can name either type.
        ordered_json strip = object(
            "Tabs", rect({0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {0, stripH}),
            {image({1, 1, 1, 0.35f}),
             {{"type", "RectMask2D"}},
             {{"type", "ScrollRect"}, {"fields", {{"horizontal", true}, {"vertical", false}}}},
             {{"type", "SnapScrollView"}, {"fields", {{"startingPanel", 0}, {"onPanelCentered", centred}}}}},
            {stripContent});
        // The caller's name and offset replace the ones given above, so one builder serves both
        // strips. The name has to be the one used in the reference paths, "Tabs" or "TabsForAds".
        strip["name"] = stripName;
        strip["rectTransform"]["anchoredPosition"] = {0, top, 0};
        return strip;
    };
    // The strip hangs from its top edge, so an offset of -20 and a height of 170 make it cover 20
    // to 190 below the panel's top.
    ordered_json strip = makeStrip("Tabs", -20);

    // Page buttons: a white card with the thumbnail inside.
    const float cardW = 560, cardH = 560, thumbSize = 520;
    ordered_json cards = ordered_json::array();
    for (int i = 0; i < p.buttons; ++i) {
        // Numbering starts at 1. The reference loop below rebuilds the "Button_" and "Character_"
        // names from the same counter, so prefix and start must agree there.
        const std::string name = p.pooled      ? "Pool_" + std::to_string(i + 1)
                                 : p.character ? "Character_" + std::to_string(i + 1)
                                               : "Button_" + std::to_string(i + 1);
        // A 520 picture centred in a 560 card leaves a margin of 20 on each side.
        ordered_json thumb =
            object("img", rect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {thumbSize, thumbSize}),
                   {image({1, 1, 1, 1})});
        // The thumbnail's path depends on the kind of panel: Pool_1/RawImage/img for pooled cards,
        // Button_1/img or Character_1/img for the others. The RawImage node has no components of
        // its own and just fills the card.
        ordered_json children = ordered_json::array();
        if (p.pooled)
            children.push_back(object("RawImage", rect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
                                      ordered_json::array(), {thumb}));
        else
            children.push_back(thumb);
        // The button carries no click action here; the list component receives the buttons, or
        // their parent, through its fields.
        ordered_json card = object(name, rect({0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {cardW, cardH}),
                                   {image({1, 1, 1, 1}), {{"type", "Button"}}}, children);
        cards.push_back(card);
    }
    // The fitter widens this content as in the tab strip: ten cards need 60 + 10 * 560 + 9 * 40 +
    // 60 = 6080, twelve need 7280.
    ordered_json rowContent =
        object("Content", rect({0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {0, cardH}),
               {{{"type", "HorizontalLayoutGroup"},
                 {"fields",
                  {{"spacing", 40},
                   {"padding", {60, 60, 0, 0}},
                   {"childAlignment", "MiddleLeft"},
                   {"childControlWidth", false},
                   {"childControlHeight", false},
                   {"childForceExpandWidth", false},
                   {"childForceExpandHeight", false}}}},
                {{"type", "ContentSizeFitter"}, {"fields", {{"horizontalFit", "PreferredSize"}}}}},
               cards);
    // The row is 1080 - 260 = 820 high and its centre lies 110 below the panel's, so it covers 240
    // to 1060 from the top. That leaves 50 free under the strip, which ends at 190.
    ordered_json row =
        object("Pages", rect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -110}, {0, -260}),
               {image({1, 1, 1, 0}),
                {{"type", "RectMask2D"}},
                {{"type", "ScrollRect"}, {"fields", {{"horizontal", true}, {"vertical", false}}}}},
               {rowContent});
    ordered_json background = object("Background", rect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
                                     {image({1.0f, 0.91f, 0.69f, 1})});

    // The list and the loader.
    ordered_json tabButtons = ordered_json::array(), colours = ordered_json::array(),
                 atlases = ordered_json::array();
    // One pass fills all three arrays, so entry i of each belongs to tab i.
    for (size_t i = 0; i < p.tabs.size(); ++i) {
        tabButtons.push_back({{"ref", root + "/Tabs/Content/Tab_" + p.tabs[i]}, {"type", "Button"}});
        colours.push_back(tabColour(i));
        // A tab without an atlas gets a null entry instead of being skipped, which would shift the
        // atlases of all later tabs.
        atlases.push_back(p.atlases[i].empty() ? ordered_json(nullptr)
                                               : ordered_json{{"asset", p.atlases[i]}});
    }
    // References to a component carry a path and a type, while fields that mean an object, such as
    // buttonParent below, hold the plain path string.
    ordered_json listFields = {{"BgColors", colours},
                               {"bgImage", {{"ref", root + "/Background"}, {"type", "Image"}}},
                               {"tabButtons", tabButtons},
                               {"CategoryTabsScroll", {{"ref", root + "/Tabs"}, {"type", "SnapScrollView"}}},
                               {"_scrollRect", {{"ref", root + "/Pages"}, {"type", "ScrollRect"}}}};
    ordered_json loaderFields = {{"spriteAtlasArray", atlases}};
    if (p.pooled) {
        listFields["buttonParent"] = root + "/Pages/Content";
    } else {
        // Entry i of both arrays belongs to the same card: the button on the card and the path of
        // its thumbnail object.
        ordered_json buttons = ordered_json::array(), slots = ordered_json::array();
        for (int i = 0; i < p.buttons; ++i) {
            const std::string b =
                root + "/Pages/Content/" + (p.character ? "Character_" : "Button_") + std::to_string(i + 1);
            buttons.push_back({{"ref", b}, {"type", "Button"}});
            slots.push_back(b + "/img");
        }
        listFields["ButtonGameObjs"] = buttons;
        loaderFields["ColoringPagesButtonImages"] = slots;
        loaderFields["scrollViewContent"] = root + "/Pages/Content";
    }
    ordered_json children = {background, strip, row};
    // Both strips are present in this panel and the list gets separate references to each. At -130
    // the second one covers 130 to 300 from the top.
    if (p.character) {
        // The strip for screens with a banner sits lower, leaving the top for the banner.
        children.push_back(makeStrip("TabsForAds", -130));
        ordered_json forAds = ordered_json::array();
        // The second strip repeats the same tabs in the same order, so index i means the same
        // category in tabButtons and tabButtonsForAds.
        for (size_t i = 0; i < p.tabs.size(); ++i)
            forAds.push_back({{"ref", root + "/TabsForAds/Content/Tab_" + p.tabs[i]}, {"type", "Button"}});
        listFields["CategoryTabsScrollForAds"] = {{"ref", root + "/TabsForAds"}, {"type", "SnapScrollView"}};
        listFields["tabButtonsForAds"] = forAds;
    }
    // The field objects are copied into the root here, so anything added to listFields or
    // loaderFields has to be added before this point.
    ordered_json o =
        object(root, rect({0, 0}, {0, 0}, {0, 0}, {0, 0}, {kWidth, kHeight}),
               {{{"type", "Canvas"}, {"fields", {{"renderMode", "ScreenSpaceOverlay"}, {"sortingOrder", 1}}}},
                {{"type", "CanvasScaler"},
                 {"fields",
                  {{"uiScaleMode", "ScaleWithScreenSize"},
                   {"referenceResolution", {kWidth, kHeight}},
                   {"matchWidthOrHeight", 0.5}}}},
                {{"type", "GraphicRaycaster"}},
                {{"type", p.list}, {"fields", listFields}},
                {{"type", p.loader}, {"fields", loaderFields}}},
               children);
    return {{"format", 1}, {"objects", {o}}};
}

// A panel with one scrolling row of buttons, each with a thumbnail image, and its list component.
struct RowPanelSpec {
    std::string name;
    std::vector<ordered_json> components;  // the list component first; its fields get the row's references
    std::vector<std::string> buttons;      // object names
    std::vector<std::string> labels;       // optional texts under the pictures
    // Must be at least as long as buttons, because it is read for each button without a check;
    // labels and clicks may be shorter.
    std::vector<std::string> thumbs;       // the thumbnail images' object names
    std::vector<ordered_json> clicks;      // per button (may be empty)
    // When false, the pictures are still built but the list component gets no references to them.
    bool thumbnailsField = true;
    std::string thumbnailsFieldName = "Thumbnail_Images";
};

// Builds a panel without tabs. The spec is taken by value because its first component is extended
// with references to the row; components must therefore not be empty.
ordered_json rowPanel(RowPanelSpec p) {
    const std::string root = p.name;
    const float cardW = 460, cardH = 460;
    ordered_json cards = ordered_json::array(), buttonRefs = ordered_json::array(),
                 thumbRefs = ordered_json::array();
    for (size_t i = 0; i < p.buttons.size(); ++i) {
        const std::string path = root + "/Row/Content/" + p.buttons[i];
        ordered_json children = ordered_json::array();
        // The picture is raised by 20 in the 460 high card, leaving 70 below it and 30 above.
        children.push_back(object(p.thumbs[i],
                                  rect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {400, 360}),
                                  {image({1, 1, 1, 1})}));
        if (i < p.labels.size())
            children.push_back(object("Label", rect({0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 10}, {440, 70}),
                                      {{{"type", "Text"},
                                        {"fields",
                                         {{"text", p.labels[i]},
                                          {"fontSize", 40},
                                          {"alignment", "MiddleCenter"},
                                          {"color", {0.2, 0.2, 0.3, 1}}}}}}));
        ordered_json button = {{"type", "Button"}};
        // A button with no click entry, or an empty one, is written without a fields key.
        if (i < p.clicks.size() && !p.clicks[i].empty()) button["fields"] = {{"onClick", p.clicks[i]}};
        cards.push_back(object(p.buttons[i], rect({0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {cardW, cardH}),
                               {image({1, 1, 1, 1}), button}, children));
        buttonRefs.push_back({{"ref", path}, {"type", "Button"}});
        thumbRefs.push_back({{"ref", path + "/" + p.thumbs[i]}, {"type", "Image"}});
    }
    // Eight cards give a content width of 60 + 8 * 460 + 7 * 40 + 60 = 4080.
    ordered_json content =
        object("Content", rect({0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {0, cardH}),
               {{{"type", "HorizontalLayoutGroup"},
                 {"fields",
                  {{"spacing", 40},
                   {"padding", {60, 60, 0, 0}},
                   {"childAlignment", "MiddleLeft"},
                   {"childControlWidth", false},
                   {"childControlHeight", false},
                   {"childForceExpandWidth", false},
                   {"childForceExpandHeight", false}}}},
                {{"type", "ContentSizeFitter"}, {"fields", {{"horizontalFit", "PreferredSize"}}}}},
               cards);
    ordered_json row =
        object("Row", rect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -60}, {0, -200}),
               {image({1, 1, 1, 0}),
                {{"type", "RectMask2D"}},
                {{"type", "ScrollRect"}, {"fields", {{"horizontal", true}, {"vertical", false}}}}},
               {content});
    ordered_json background = object("Background", rect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
                                     {image({0.86f, 0.93f, 1.0f, 1})});
    // This refers to the component inside p, so the fields added here are in place when the
    // components are copied into comps below. Fields the spec already set, such as categoryName,
    // stay.
    ordered_json& list = p.components.front();
    list["fields"]["_scrollRect"] = {{"ref", root + "/Row"}, {"type", "ScrollRect"}};
    list["fields"]["ButtonGameObjs"] = buttonRefs;
    if (p.thumbnailsField) list["fields"][p.thumbnailsFieldName] = thumbRefs;
    ordered_json comps = {
        {{"type", "Canvas"}, {"fields", {{"renderMode", "ScreenSpaceOverlay"}, {"sortingOrder", 1}}}},
        {{"type", "CanvasScaler"},
         {"fields",
          {{"uiScaleMode", "ScaleWithScreenSize"},
           {"referenceResolution", {kWidth, kHeight}},
           {"matchWidthOrHeight", 0.5}}}},
        {{"type", "GraphicRaycaster"}}};
    for (ordered_json& c : p.components) comps.push_back(c);
    ordered_json o =
        object(root, rect({0, 0}, {0, 0}, {0, 0}, {0, 0}, {kWidth, kHeight}), comps, {background, row});
    return {{"format", 1}, {"objects", {o}}};
}

// Lists the specs of all panels without tabs: the blank pages, the explore worlds, six drawing
// modes and three template lists.
std::vector<RowPanelSpec> rowPanels() {
    std::vector<RowPanelSpec> out;
    // Makes n names counting up from a given number: ("Blank_", 8, 1) gives Blank_1 to Blank_8,
    // ("Page_", 8, 0) gives Page_0 to Page_7.
    auto numbered = [](const std::string& prefix, int n, int from) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) v.push_back(prefix + std::to_string(i + from));
        return v;
    };
    // The blank pages, numbered from 1.
    out.push_back({"Canvas_BlankColoring",
                   {{{"type", "BlankSelectionScreenHandler"}, {"fields", ordered_json::object()}}},
                   numbered("Blank_", 8, 1),
                   {},
                   std::vector<std::string>(8, "Thumb"),
                   {}});
    // The explore worlds.
    {
        // Each name serves three times, as object name, as visible label and as the argument of
        // the button's click, so changing one changes all three.
        const std::vector<std::string> worlds = {"Beach",      "FancyLand",   "Lake",  "Night",
                                                 "Park",       "Sky",         "Space", "Street",
                                                 "Underwater", "UnicornWorld"};
        RowPanelSpec w{"Canvas_ExploreScreen",
                       {{{"type", "ExploreSubselectionHandler"}, {"fields", ordered_json::object()}}},
                       worlds,
                       worlds,
                       std::vector<std::string>(worlds.size(), "Thumb"),
                       {}};
        w.thumbnailsField = false;
        // Clicks are matched to buttons by index, so they are added in the order of worlds.
        for (const std::string& world : worlds) {
            ordered_json c = call("Canvas_ExploreScreen", "ExploreSubselectionHandler", "OpenSceneCreator");
            c["arg"] = world;
            w.clicks.push_back(ordered_json::array({c}));
        }
        out.push_back(std::move(w));
    }
    // The drawing modes' saved work: page index from 0.
    struct Mode {
        const char* panel;
        const char* category;
        int scene;
    };
    // Several modes share a scene number, for example 11 for the first three; the category is then
    // what sets their components apart.
    const Mode modes[] = {{"Canvas_GlowColoring", "Glow", 11},
                          {"Canvas_MandalaColoring", "Mandala", 11},
                          {"Canvas_GlowBlankColoring", "BlankGlow", 11},
                          {"Canvas_WiggleColoring", "WiggleColoring", 10},
                          {"Canvas_WiggleBlankColoring", "BlankWiggle", 10},
                          {"Canvas_StickerColoring", "Stickers", 12}};
    for (const Mode& m : modes)
        out.push_back({m.panel,
                       {{{"type", "NonTemplateSubSelectionHandler"},
                         {"fields", {{"categoryName", m.category}, {"targetScene", m.scene}}}}},
                       numbered("Page_", 8, 0),
                       {},
                       std::vector<std::string>(8, "Thumb"),
                       {}});
    // The colour-then-play template lists: items launch through the sub-selection screen's rules; their
    // thumbnails are named after the files the modes write.
    struct TemplateList {
        const char* panel;
        const char* category;
        const char* item;   // item name prefix, + N from 1
        const char* thumb;  // thumbnail name prefix, + k from 0
        const char* flag;   // vehicle manager flag or ""
    };
    const TemplateList lists[] = {
        {"Canvas_HairDraw", "HairDraw", "HairDraw_Level_", "Thumb_", ""},
        {"Canvas_ColorAndDash", "ColorAndDash", "ColorAndDash_Level_", "Thumb_Dash", ""},
        {"Canvas_MonsterTruck", "MonsterTruck", "MonsterTruck_Level_", "Thumb_Truck",
         "isMonsterTruckColorAndDrive"},
    };
    for (const TemplateList& l : lists) {
        // All three lists use the same target scene and differ in their category and in the
        // optional flag.
        ordered_json fields = {{"categoryName", l.category}, {"targetScene", 4}, {"usingTemplate", true}};
        // The flag's text itself becomes the field's key, so only the truck list gets one.
        if (*l.flag) fields[l.flag] = true;
        // The selection handler must come first, since rowPanel() writes the row's references into
        // the first component. SubSelectionLaunch sits on the same root object that the clicks
        // below target.
        RowPanelSpec t{l.panel,
                       {{{"type", "NonTemplateSubSelectionHandler"}, {"fields", fields}},
                        {{"type", "SubSelectionLaunch"}},
                        {{"type", "RevealSceneOnStart"}}},
                       numbered(l.item, 6, 1),
                       {},
                       numbered(l.thumb, 6, 0),
                       {}};
        // The count matches the six buttons, and the argument equals the button's own name. Items
        // count from 1 but thumbnails from 0, so HairDraw_Level_1 shows Thumb_0.
        for (int i = 0; i < 6; ++i) {
            ordered_json c = call(l.panel, "SubSelectionLaunch", "Launch");
            c["arg"] = std::string(l.item) + std::to_string(i + 1);
            t.clicks.push_back(ordered_json::array({c}));
        }
        out.push_back(std::move(t));
    }
    return out;
}

// Returns false when the file cannot be opened, but a directory that cannot be created throws.
// Keys keep their insertion order and binary mode keeps line ends as written, so equal input gives
// equal text.
bool write(const fs::path& path, const ordered_json& j) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << j.dump(1) << "\n";
    return static_cast<bool>(out);
}

}  // namespace

// Writes three tabbed panels and then the row panels, one JSON file each, named after the root
// object. A failed write adds a message and the remaining panels are still written. normalAtlases
// needs an entry for each normal tab; the other two atlas lists are derived from their tab names.
std::vector<std::string> writeListPanels(const fs::path& out, const std::vector<std::string>& normalTabs,
                                         const std::vector<std::string>& normalAtlases,
                                         const std::vector<std::string>& secondTabs,
                                         const std::vector<std::string>& characterTabs) {
    std::vector<std::string> problems;
    const fs::path dir = out / "resources/SubSelectionUIPrefabs";
    PanelSpec normal{"Canvas_NormalCP_New",
                     "NornalCPSubselectionHandler",
                     "NormalCPAsyncSpriteLoader",
                     normalTabs,
                     normalAtlases,
                     10,
                     false};
    // A tab named "Animals" would get the atlas "Animals_StarloThumbnails", so no entry in this
    // panel is null.
    std::vector<std::string> secondAtlases;
    for (const std::string& t : secondTabs) secondAtlases.push_back(t + "_StarloThumbnails");
    PanelSpec second{"Canvas_NormalCP_Starlo",
                     "NornalCPStarloSubselectionHandler",
                     "NormalCPStarloAsyncSpriteLoader",
                     secondTabs,
                     secondAtlases,
                     12,
                     true};
    std::vector<std::string> characterAtlases;
    for (const std::string& t : characterTabs) characterAtlases.push_back(t + "_CharacterThumbnails");
    PanelSpec characters{"Canvas_ColoringPages",
                         "ColoringPagesSubselectionHandler",
                         "AsyncSpriteLoader",
                         characterTabs,
                         characterAtlases,
                         10,
                         false,
                         true};
    for (const PanelSpec* p : {&normal, &second, &characters})
        if (!write(dir / (p->name + ".json"), panel(*p))) problems.push_back("cannot write panel " + p->name);
    for (RowPanelSpec& r : rowPanels()) {
        // The name is copied first because the spec is moved into rowPanel() on the next line,
        // while the error message still needs it.
        const std::string name = r.name;
        if (!write(dir / (name + ".json"), rowPanel(std::move(r))))
            problems.push_back("cannot write panel " + name);
    }
    return problems;
}

}  // namespace content_gen
