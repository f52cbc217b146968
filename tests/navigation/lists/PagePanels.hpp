/*
 * Builds small object trees that hold a list handler and its loader, with the fields those
 * components need filled in from code. Both panels lay out a tab strip with addTabs() and a page
 * row with makeRow(), and stay inactive until open() switches the root on, so the wiring is
 * complete before the components start. The panels hold plain pointers and have no destructor: the
 * objects outlive the struct, and a test that wants them gone destroys root. savedPage() gives the
 * path where a loader looks for a page.
 */
#pragma once
// The two page list panels in miniature, built in code as the packaged panels are built from data.
#include "ListFixtures.hpp"
#include "navigation/lists/AsyncSpriteLoader.hpp"
#include "navigation/lists/NornalCPSubselectionHandler.hpp"

namespace lists_test {

struct Row {
    engine::ScrollRect* scroll = nullptr;
    engine::RectTransform* content = nullptr;
};

// A horizontal scroll view under parent with a content rect of the given width.
inline Row makeRow(const std::string& name, engine::Transform* parent, float viewWidth, float contentWidth) {
    engine::Object* view = uiObject(name, parent, {viewWidth, 200});
    engine::Object* content = uiObject("Content", &view->transform(), {contentWidth, 200});
    auto* rt = static_cast<engine::RectTransform*>(&content->transform());
    // Anchors and pivot sit at the left middle, so the content starts at the view's left edge and
    // reaches out to the right. Ten page buttons make it 2000 wide in a 400 wide view, which
    // leaves 1600 to scroll.
    rt->setAnchorMin({0, 0.5f});
    rt->setAnchorMax({0, 0.5f});
    rt->setPivot({0, 0.5f});
    auto* sr = view->addComponent<engine::ScrollRect>();
    sr->content = rt;
    sr->viewport = static_cast<engine::RectTransform*>(&view->transform());
    sr->horizontal = true;
    sr->vertical = false;
    sr->inertia = false;
    return {sr, rt};
}

template <class List>
void addTabs(List& list, engine::Transform* canvas, int tabs) {
    // Each tab is as wide as the view, so one tab fills it at a time; the tab positions are 150,
    // 450, 750 and so on.
    Row strip = makeRow("Tabs", canvas, 300, 300.f * tabs);
    for (int i = 0; i < tabs; ++i) {
        engine::Object* t = uiObject("Tab_" + std::to_string(i), &strip.content->transform(), {300, 100});
        static_cast<engine::RectTransform*>(&t->transform())->setAnchoredPosition({150.f + 300.f * i, 0});
        t->addComponent<engine::Image>();
        list.tabButtons.emplace_back(t->addComponent<engine::Button>());
    }
    list.CategoryTabsScroll = strip.scroll->object().template addComponent<engine::ScrollSnap>();
}

// Normal list: the first `tabs` categories get atlases of ten sprites (none past atlasTabs).
struct NormalPanel {
    engine::Object* root = nullptr;
    NornalCPSubselectionHandler* list = nullptr;
    NormalCPAsyncSpriteLoader* loader = nullptr;
    std::vector<engine::Object*> slots;
    Row row;

    explicit NormalPanel(int atlasTabs = 10, int buttons = 10) {
        root = engine::Object::create("Canvas_NormalCP_New");
        root->addComponent<engine::Canvas>();
        // Switched off before the handler and the loader are added, so that neither starts while
        // its fields are still empty.
        root->setActive(false);
        list = root->addComponent<NornalCPSubselectionHandler>();
        loader = root->addComponent<NormalCPAsyncSpriteLoader>();
        addTabs(*list, &root->transform(), 10);
        row = makeRow("Pages", &root->transform(), 400, 200.f * buttons);
        list->_scrollRect = row.scroll;
        for (int i = 0; i < buttons; ++i) {
            engine::Object* b =
                uiObject("Button_" + std::to_string(i + 1), &row.content->transform(), {200, 200});
            b->addComponent<engine::Image>();
            list->ButtonGameObjs.emplace_back(b->addComponent<engine::Button>());
            engine::Object* thumb = uiObject("Thumb", &b->transform(), {64, 64});
            thumb->addComponent<engine::Image>();
            slots.push_back(thumb);
            loader->ColoringPagesButtonImages.emplace_back(thumb);
        }
        const auto& cats = NornalCPSubselectionHandler::Categories();
        // The array gets an entry for each of the ten tabs, null from atlasTabs on, so an index
        // stays the tab's number.
        for (int t = 0; t < 10; ++t)
            loader->spriteAtlasArray.emplace_back(t < atlasTabs ? atlas(cats[static_cast<size_t>(t)], 10)
                                                                : nullptr);
        loader->scrollViewContent = &row.content->object();
    }
    void open() { root->setActive(true); }
};

// Unlike NormalPanel, this one gives the loader no images. Only the pool is handed over, through
// the list's buttonParent, and slot() reads the images the loader holds after opening.
struct StarloPanel {
    engine::Object* root = nullptr;
    NornalCPStarloSubselectionHandler* list = nullptr;
    NormalCPStarloAsyncSpriteLoader* loader = nullptr;
    engine::Object* pool = nullptr;
    Row row;

    // sprites[t]: the atlas size of tab t (0: no atlas).
    StarloPanel(std::vector<int> sprites, int poolSize) {
        root = engine::Object::create("Canvas_NormalCP_Starlo");
        root->addComponent<engine::Canvas>();
        root->setActive(false);
        list = root->addComponent<NornalCPStarloSubselectionHandler>();
        loader = root->addComponent<NormalCPStarloAsyncSpriteLoader>();
        addTabs(*list, &root->transform(), 7);
        row = makeRow("Pages", &root->transform(), 400, 200.f * poolSize);
        list->_scrollRect = row.scroll;
        pool = &row.content->object();
        list->buttonParent = pool;
        for (int i = 0; i < poolSize; ++i) {
            engine::Object* b = uiObject("Pool_" + std::to_string(i), &pool->transform(), {200, 200});
            b->addComponent<engine::Image>();
            b->addComponent<engine::Button>();
            engine::Object* raw = uiObject("RawImage", &b->transform(), {64, 64});
            engine::Object* img = uiObject("img", &raw->transform(), {64, 64});
            img->addComponent<engine::Image>();
        }
        const auto& cats = NornalCPStarloSubselectionHandler::Categories();
        for (size_t t = 0; t < 7; ++t) {
            // Tabs past the end of sprites count as 0: {3} gives tab 0 three pages and tabs 1 to 6
            // no atlas.
            const int n = t < sprites.size() ? sprites[t] : 0;
            loader->spriteAtlasArray.emplace_back(n > 0 ? atlas(cats[t], n) : nullptr);
        }
    }
    void open() { root->setActive(true); }
    engine::Object* slot(int i) const {
        // Null comes back when the loader holds no entry for the index, or when the entry's image
        // is gone. The index counts from 0 and must not be negative.
        if (i >= static_cast<int>(loader->ColoringPagesButtonImages.size())) return nullptr;
        auto* img = loader->ColoringPagesButtonImages[static_cast<size_t>(i)].get();
        return img ? &img->object() : nullptr;
    }
};

// The saved page of a set's category: <data>/SaveFiles/<set>\<category>/<category>_<n>.png.
inline std::filesystem::path savedPage(const std::filesystem::path& data, const std::string& set,
                                       const std::string& category, int n) {
    // The backslash is part of the folder name: where it is no path separator, this is one folder
    // called ColoringPagesNormal\Birds, not Birds inside another.
    return data / "SaveFiles" / (set + "\\" + category) / (category + "_" + std::to_string(n) + ".png");
}

}  // namespace lists_test
