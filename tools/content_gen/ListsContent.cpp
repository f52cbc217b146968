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

constexpr float kWidth = 1920, kHeight = 1080;

ordered_json rect(std::vector<float> anchorMin, std::vector<float> anchorMax, std::vector<float> pivot,
                  std::vector<float> pos, std::vector<float> size) {
    return {{"anchorMin", anchorMin},
            {"anchorMax", anchorMax},
            {"pivot", pivot},
            {"anchoredPosition", {pos[0], pos[1], 0}},
            {"sizeDelta", size}};
}

ordered_json image(std::vector<float> color) { return {{"type", "Image"}, {"fields", {{"color", color}}}}; }

ordered_json object(const std::string& name, ordered_json rt, ordered_json components,
                    ordered_json children = ordered_json::array()) {
    // A braced list of one element is that element, not an array of it.
    if (components.is_object()) components = ordered_json::array({components});
    if (children.is_object()) children = ordered_json::array({children});
    ordered_json o;
    o["name"] = name;
    o["rectTransform"] = std::move(rt);
    o["components"] = std::move(components);
    if (!children.empty()) o["children"] = std::move(children);
    return o;
}

ordered_json call(const std::string& target, const std::string& component, const std::string& op) {
    return {{"target", target}, {"component", component}, {"op", op}};
}

// A soft colour per tab, as HTML hex without "#".
std::string tabColour(size_t i) {
    static const char* colours[] = {"FFE9B0", "D8F3C8", "CDE8FF", "FFD6E0", "E6DAFF",
                                    "FFE0C2", "C9F1EE", "F4F1C0", "DDE6F0", "F1DCC8"};
    return colours[i % 10];
}

struct PanelSpec {
    std::string name;    // root object
    std::string list;    // list component
    std::string loader;  // loader component
    std::vector<std::string> tabs;
    std::vector<std::string> atlases;  // one per tab ("" for none)
    int buttons = 10;
    bool pooled = false;
};

ordered_json panel(const PanelSpec& p) {
    const std::string root = p.name;
    const float tabW = 300, tabH = 130, stripH = 170;
    // Tabs: the content pads so the first and last tab can sit in the middle.
    ordered_json tabs = ordered_json::array();
    for (size_t i = 0; i < p.tabs.size(); ++i) {
        ordered_json click = ordered_json::array();
        ordered_json c = call(root, p.list, "ClickedOnCategory");
        c["arg"] = static_cast<int>(i);
        click.push_back(c);
        tabs.push_back(object("Tab_" + p.tabs[i],
                              rect({0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {tabW, tabH}),
                              {image({1, 1, 1, 1}), {{"type", "Button"}, {"fields", {{"onClick", click}}}}},
                              {object("Label", rect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
                                      {{{"type", "Text"},
                                        {"fields",
                                         {{"text", p.tabs[i]},
                                          {"fontSize", 40},
                                          {"alignment", "MiddleCenter"},
                                          {"color", {0.2, 0.2, 0.3, 1}}}}}})}));
    }
    const float pad = (kWidth - tabW) / 2;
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
    ordered_json centred = ordered_json::array();
    ordered_json centre = call(root, p.list, "OnPanelCentered");
    centre["arg"] = {{"dynamic", true}};  // the centred tab
    centred.push_back(centre);
    ordered_json strip =
        object("Tabs", rect({0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {0, stripH}),
               {image({1, 1, 1, 0.35f}),
                {{"type", "RectMask2D"}},
                {{"type", "ScrollRect"}, {"fields", {{"horizontal", true}, {"vertical", false}}}},
                {{"type", "ScrollSnap"}, {"fields", {{"startingPanel", 0}, {"onPanelCentered", centred}}}}},
               {stripContent});

    // Page buttons: a white card with the thumbnail inside.
    const float cardW = 560, cardH = 560, thumbSize = 520;
    ordered_json cards = ordered_json::array();
    for (int i = 0; i < p.buttons; ++i) {
        const std::string name =
            p.pooled ? "Pool_" + std::to_string(i + 1) : "Button_" + std::to_string(i + 1);
        ordered_json thumb =
            object("img", rect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {thumbSize, thumbSize}),
                   {image({1, 1, 1, 1})});
        ordered_json children = ordered_json::array();
        if (p.pooled)
            children.push_back(object("RawImage", rect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
                                      ordered_json::array(), {thumb}));
        else
            children.push_back(thumb);
        ordered_json card = object(name, rect({0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {cardW, cardH}),
                                   {image({1, 1, 1, 1}), {{"type", "Button"}}}, children);
        cards.push_back(card);
    }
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
    for (size_t i = 0; i < p.tabs.size(); ++i) {
        tabButtons.push_back({{"ref", root + "/Tabs/Content/Tab_" + p.tabs[i]}, {"type", "Button"}});
        colours.push_back(tabColour(i));
        atlases.push_back(p.atlases[i].empty() ? ordered_json(nullptr)
                                               : ordered_json{{"asset", p.atlases[i]}});
    }
    ordered_json listFields = {{"BgColors", colours},
                               {"bgImage", {{"ref", root + "/Background"}, {"type", "Image"}}},
                               {"tabButtons", tabButtons},
                               {"CategoryTabsScroll", {{"ref", root + "/Tabs"}, {"type", "ScrollSnap"}}},
                               {"_scrollRect", {{"ref", root + "/Pages"}, {"type", "ScrollRect"}}}};
    ordered_json loaderFields = {{"spriteAtlasArray", atlases}};
    if (p.pooled) {
        listFields["buttonParent"] = root + "/Pages/Content";
    } else {
        ordered_json buttons = ordered_json::array(), slots = ordered_json::array();
        for (int i = 0; i < p.buttons; ++i) {
            const std::string b = root + "/Pages/Content/Button_" + std::to_string(i + 1);
            buttons.push_back({{"ref", b}, {"type", "Button"}});
            slots.push_back(b + "/img");
        }
        listFields["ButtonGameObjs"] = buttons;
        loaderFields["ColoringPagesButtonImages"] = slots;
        loaderFields["scrollViewContent"] = root + "/Pages/Content";
    }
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
               {background, strip, row});
    return {{"format", 1}, {"objects", {o}}};
}

bool write(const fs::path& path, const ordered_json& j) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << j.dump(1) << "\n";
    return static_cast<bool>(out);
}

}  // namespace

std::vector<std::string> writeListPanels(const fs::path& out, const std::vector<std::string>& normalTabs,
                                         const std::vector<std::string>& normalAtlases,
                                         const std::vector<std::string>& secondTabs) {
    std::vector<std::string> problems;
    const fs::path dir = out / "resources/SubSelectionUIPrefabs";
    PanelSpec normal{"Canvas_NormalCP_New",
                     "NornalCPSubselectionHandler",
                     "NormalCPAsyncSpriteLoader",
                     normalTabs,
                     normalAtlases,
                     10,
                     false};
    std::vector<std::string> secondAtlases;
    for (const std::string& t : secondTabs) secondAtlases.push_back(t + "_StarloThumbnails");
    PanelSpec second{"Canvas_NormalCP_Starlo",
                     "NornalCPStarloSubselectionHandler",
                     "NormalCPStarloAsyncSpriteLoader",
                     secondTabs,
                     secondAtlases,
                     12,
                     true};
    for (const PanelSpec* p : {&normal, &second})
        if (!write(dir / (p->name + ".json"), panel(*p))) problems.push_back("cannot write panel " + p->name);
    return problems;
}

}  // namespace content_gen
