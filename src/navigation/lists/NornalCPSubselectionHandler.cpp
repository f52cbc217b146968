/*
 * Runs two tabbed lists of colouring pages, from opening on a remembered category to handing the
 * tapped page to the game scene. Both start() methods set the tab labels, place the strip, ask a
 * loader singleton for the tab's thumbnails and hook up the page buttons. A later tab tap moves
 * the strip, and the strip's centring event reaches OnPanelCentered, which loads the category.
 * CenteredPanel is the index that ties strip, loader and category name together, so it has to
 * change along with selectedCategory. The second list also refills its buttons from a pool and
 * stores a scroll position per category.
 */
#include "navigation/lists/NornalCPSubselectionHandler.hpp"

#include <any>
#include <cmath>
#include <tuple>

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/platform/Preferences.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Layout.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/ScrollSnap.hpp"
#include "navigation/lists/AsyncSpriteLoader.hpp"
#include "navigation/lists/ListHandOver.hpp"
#include "navigation/lists/ListServices.hpp"

using namespace engine;

namespace {
// The centred tab of a strip's centring event (centred, previous) as bound in scene data.
[[maybe_unused]] int centredTab(const OpArg& a) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so the
    // shapes can be tried in turn. A pair (5, 2) yields 5, a bare int yields itself, and anything
    // else falls back to the plain integer argument.
    if (auto* p = std::any_cast<std::tuple<int, int>>(&a.dynamic)) return std::get<0>(*p);
    if (auto* p = std::any_cast<int>(&a.dynamic)) return *p;
    return a.i;
}
}  // namespace

namespace {

// The row scrolls from its right end to its left end on the first visit of a run.
void introScroll(ScrollRect& row, float delay, float duration) {
    // Position 1 is the right end and is set at once, so the row already stands there while the
    // tween waits out its delay. With a delay of 1.8 and a duration of 0.6 the row comes to rest
    // at 0, the left end, 2.4 s after the call.
    row.setHorizontalNormalizedPosition(1.f);
    // The tween outlives this call, so it holds a Ref and tests it on each use: the row may be
    // destroyed during the delay or halfway through the move.
    Ref<ScrollRect> ref(&row);
    tween::toFloat([ref] { return ref ? ref->horizontalNormalizedPosition() : 0.f; },
                   [ref](const float& v) {
                       if (ref) ref->setHorizontalNormalizedPosition(v);
                   },
                   0.f, duration)
        .setDelay(delay)
        .setTarget(AnyRef(static_cast<HandleBase*>(&row)));
}

// The tab a list opens on; an unknown category opens the first tab.
int startTab(const TabbedList& list, const std::string& category) {
    // A negative result from tabOf means the name is not in the list. Falling back to 0 gives the
    // callers an index they can pass to the strip and the loader without a further check.
    const int tab = list.tabOf(category);
    if (tab >= 0) return tab;
    log::warning("The list has no tab " + category + "; it opens on its first tab");
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- normal pages

const std::vector<std::string>& NornalCPSubselectionHandler::Categories() {
    // The position in this list is the tab index handed to the loader, so the order must match the
    // tabs. The spellings go into the reported page names as they stand; changing one also changes
    // what is reported.
    static const std::vector<std::string> c = {"Birds",     "Dinos",      "DomesticAnimals", "Foods",
                                               "Fruits",    "Princess",   "Underwater",      "Vegetables",
                                               "Vehicales", "WildAnimals"};
    return c;
}

std::string NornalCPSubselectionHandler::currentCategory() {
    return selectedCategory.empty() ? std::string("Birds") : selectedCategory;
}

void NornalCPSubselectionHandler::start() {
    // The category list is filled before the tab helpers and startTab run, since the opening tab
    // is looked up by name.
    CategoriesNew = Categories();
    log::info(std::to_string(CategoriesNew.size()) + "-----------");
    setTabLabels();
    const int tab = startTab(*this, currentCategory());
    CenteredPanel = tab;
    moveStripAtOnce(tab);
    log::info("From START=========>" + std::to_string(tab));
    // The buttons of this panel are fixed in the scene, so the loader can be started without
    // building any first, unlike in the second list.
    NormalCPAsyncSpriteLoader::Instance()->LoadSpritesByCategoryAsync(tab);
    if (ScrollRect* row = _scrollRect.get()) {
        Ref<ScrollRect> ref(row);
        // The position goes into a static, which is why the listener needs no reference to the
        // panel and why the next opening in the same run can pick it up.
        row->onValueChanged.addListener(AnyRef(this), [ref](Vec2) {
            if (ref) lastScrollPosition = ref->horizontalNormalizedPosition();
        });
        // Here -1 stands for "no position recorded yet" and selects the intro scroll. A NaN also
        // differs from -1, so it takes this branch too and is replaced by 0 through the isfinite
        // test.
        if (lastScrollPosition != -1.f)
            row->setHorizontalNormalizedPosition(std::isfinite(lastScrollPosition) ? lastScrollPosition
                                                                                   : 0.f);
        else
            introScroll(*row, 1.8f, 0.6f);
    }
    // Call this once per panel: it adds listeners without removing earlier ones, so a second call
    // would make one tap run GetAction twice.
    AddButtonClickEvents();
    playIntro(0);
    ListServices::get().RevealScene();
}

void NornalCPSubselectionHandler::ClickedOnCategory(int index) {
    const std::string c = categoryAt(index);
    if (c.empty()) {
        log::warning("ClickedOnCategory: no tab " + std::to_string(index));
        return;
    }
    // The category changes even when the tapped tab is already centred; in that case the strip
    // stays where it is and just the intro plays again. Thumbnails are not requested here, as that
    // belongs to OnPanelCentered.
    selectedCategory = c;
    resetLastTabButton();
    log::info("CenteredPanel: " + std::to_string(CenteredPanel));
    log::info("index: " + std::to_string(index));
    if (index != CenteredPanel) {
        // The index is stored before the strip moves, so code that runs during the move already
        // sees the new tab.
        CenteredPanel = lastCenteredPanel = index;
        moveStrip(index);
    }
    playIntro(0.1f);
}

void NornalCPSubselectionHandler::OnPanelCentered(int t, int) {
    log::info("ON PANEL CENTERED " + std::to_string(t));
    ListServices::get().PlaySound(CommonSound::ButtonClick);
    const std::string c = categoryAt(t);
    // An index without a category leaves the current tab, its category and its thumbnails as they
    // were.
    if (c.empty()) return;
    CenteredPanel = t;
    selectedCategory = c;
    NormalCPAsyncSpriteLoader::Instance()->LoadSpritesByCategoryAsync(t);
    setBackgroundOf(t);
}

void NornalCPSubselectionHandler::AddButtonClickEvents() {
    for (const Ref<Button>& b : ButtonGameObjs) {
        if (!b) continue;
        const int n = numberOf(*b);
        // Page numbers count from 1, so a result of 0 or less marks a button that stands for no
        // page, and it gets no listener.
        if (n <= 0) continue;
        Ref<NornalCPSubselectionHandler> self(this);
        b->onClick.addListener(AnyRef(this), [self, n] {
            if (self) self->GetAction(n);
        });
    }
}

void NornalCPSubselectionHandler::GetAction(int n) {
    const std::string c = currentCategory();
    // Page 3 of Birds gives "NormalColoring_Birds3_Sequence_3". This name is for logging and the
    // event; the game itself is handed over as "NormalColoring_Sequence" with the zero-based index
    // 2.
    const std::string name = "NormalColoring_" + c + std::to_string(n) + "_Sequence_" + std::to_string(n);
    log::info("sub_category_selected " + name);
    IListServices& s = ListServices::get();
    s.LogEvent("sub_category_selected", {{"sub_category_name", s.CleanObjectName(name)}});
    s.PlaySound(CommonSound::ButtonClick);
    // Written back because currentCategory() may have supplied the default: after a tap with no
    // category chosen, the static holds "Birds" instead of an empty string. Category, level and
    // hand-over are all set before the scene switch is requested.
    selectedCategory = c;
    selectedCategoryLevel = n;
    handOverGame("NormalColoring_Sequence", n - 1);
    s.SwitchSceneAndWait(GameScenes::GameScene, false);
}

// ---------------------------------------------------------------- second page set

const std::vector<std::string>& NornalCPStarloSubselectionHandler::Categories() {
    // As well as fixing the tab order, these names are part of the preference keys for the scroll
    // positions. Renaming one would leave its stored position behind under the old key.
    static const std::vector<std::string> c = {"Birds",     "Animals", "Underwater",    "Insects",
                                               "Vehicales", "Dino",    "MoreAppQuibbet"};
    return c;
}

void NornalCPStarloSubselectionHandler::start() {
    CategoriesNew = Categories();
    log::info(std::to_string(CategoriesNew.size()) + "-----------");
    setTabLabels();
    const int tab = startTab(*this, selectedCategory);
    CenteredPanel = tab;
    moveStripAtOnce(tab);
    log::info("From START=========>" + std::to_string(tab));
    // GenerateButtons comes before the load because it fills the loader's list of target images
    // for this tab, and before AddButtonClickEvents because it also fills ButtonGameObjs.
    GenerateButtons(tab);
    NormalCPStarloAsyncSpriteLoader::Instance()->LoadSpritesByCategoryAsync(tab);
    setBackgroundOf(tab);
    if (ScrollRect* row = _scrollRect.get()) {
        Ref<ScrollRect> ref(row);
        row->onValueChanged.addListener(AnyRef(this), [this, ref](Vec2) {
            if (ref && ref->content) {
                // The last x is kept in memory on each scroll change, so that SaveScrollPosition
                // still has a value when the row can no longer be read.
                rowX_ = ref->content->anchoredPosition().x;
                rowKnown_ = true;
            }
        });
    }
    AddButtonClickEvents();
    // The routine waits a frame before it moves the row, so the stored position takes effect after
    // start() has returned.
    startRoutine(RestoreScrollCoroutine());
    playIntro(0);
    ListServices::get().RevealScene();
    // Set last, so a panel that goes away before start() has finished does not write a scroll
    // position.
    started_ = true;
}

void NornalCPStarloSubselectionHandler::onDisable() {
    if (started_) SaveScrollPosition();
}

void NornalCPStarloSubselectionHandler::onDestroy() {
    // The save runs before the base class takes its own teardown steps. Clearing started_
    // afterwards keeps a later onDisable from storing the position again.
    if (started_) SaveScrollPosition();
    started_ = false;
    SingletonComponent::onDestroy();
}

void NornalCPStarloSubselectionHandler::ClickedOnCategory(int index) {
    const std::string c = categoryAt(index);
    if (c.empty()) {
        log::warning("ClickedOnCategory: no tab " + std::to_string(index));
        return;
    }
    // Must come before CenteredPanel changes: the preference key is built from that index, so
    // saving later would store the old tab's position under the new tab's name.
    SaveScrollPosition();
    selectedCategory = c;
    resetLastTabButton();
    if (index != CenteredPanel) {
        CenteredPanel = lastCenteredPanel = index;
        moveStrip(index);
    }
    playIntro(0.1f);
}

void NornalCPStarloSubselectionHandler::OnPanelCentered(int t, int) {
    log::info("ON PANEL CENTERED " + std::to_string(t));
    ListServices::get().PlaySound(CommonSound::ButtonClick);
    const std::string c = categoryAt(t);
    if (c.empty()) return;
    CenteredPanel = t;
    selectedCategory = c;
    // The order matters: the pool is dealt out for the new tab, then the dealt buttons get their
    // listeners, then the loader fills the images just registered, and finally the tab's stored
    // scroll position is restored.
    GenerateButtons(t);
    AddButtonClickEvents();
    NormalCPStarloAsyncSpriteLoader::Instance()->LoadSpritesByCategoryAsync(t);
    setBackgroundOf(t);
    startRoutine(RestoreScrollCoroutine());
}

int NornalCPStarloSubselectionHandler::GetAvailableSpriteCount(int tabIndex) {
    return NormalCPStarloAsyncSpriteLoader::Instance()->GetAvailableSpriteCount(tabIndex);
}

Object* NornalCPStarloSubselectionHandler::GetButtonFromPool(int index) {
    // Besides the range, this tests the Ref itself, because a pooled object may have been
    // destroyed while its slot remains.
    if (index < 0 || index >= static_cast<int>(buttonPool.size()) ||
        !buttonPool[static_cast<size_t>(index)]) {
        log::error(format("Button index {0} out of range!", index));
        return nullptr;
    }
    Object* o = buttonPool[static_cast<size_t>(index)].get();
    o->setActive(true);
    return o;
}

void NornalCPStarloSubselectionHandler::GenerateButtons(int tabIndex) {
    // The pool is gathered from the parent's children when it is empty, so ClearButtons causes a
    // fresh gathering on the next call. Otherwise the same objects are reused for whichever tab is
    // shown.
    if (buttonPool.empty())
        if (Object* parent = buttonParent.get())
            for (Transform* child : parent->transform().children()) buttonPool.emplace_back(&child->object());
    // Hides the previous tab's buttons and empties both lists that the loop below appends to;
    // without it the old tab's entries would stay in front of the new ones.
    DisableAllButtons();
    const int count = GetAvailableSpriteCount(tabIndex);
    log::info(std::to_string(count) + " sprite count");
    auto* loader = NormalCPStarloAsyncSpriteLoader::Instance();
    for (int i = 0; i < count; ++i) {
        Object* o = GetButtonFromPool(i);
        if (!o) break;  // the tab shows the pool's pages; the slots match the buttons shown
        if (auto* b = o->getComponent<Button>()) ButtonGameObjs.emplace_back(b);
        Image* img = nullptr;
        if (Transform* t = o->transform().find("RawImage/img")) img = t->object().getComponent<Image>();
        // The image is added even when it is null, so that slot i of the loader still belongs to
        // pooled button i.
        loader->ColoringPagesButtonImages.emplace_back(img);
        o->setName(format("Button_{0}", i + 1));
    }
}

void NornalCPStarloSubselectionHandler::DisableAllButtons() {
    for (const Ref<Object>& o : buttonPool)
        if (o) o->setActive(false);
    ButtonGameObjs.clear();
    NormalCPStarloAsyncSpriteLoader::Instance()->ColoringPagesButtonImages.clear();
}

void NornalCPStarloSubselectionHandler::ClearButtons() {
    if (Object* parent = buttonParent.get())
        for (Transform* child : parent->transform().children()) engine::destroy(&child->object());
    buttonPool.clear();
    ButtonGameObjs.clear();
    NormalCPStarloAsyncSpriteLoader::Instance()->ColoringPagesButtonImages.clear();
}

void NornalCPStarloSubselectionHandler::RestoreScrollAfterPooling() {
    startRoutine(RestoreScrollCoroutine());
}

void NornalCPStarloSubselectionHandler::AddButtonClickEvents() {
    for (const Ref<Button>& b : ButtonGameObjs) {
        if (!b) continue;
        // Pooled buttons come back here whenever a tab is centred, so the old listener has to go
        // first or taps would pile up. It is removed before the number is checked, which also
        // clears a button that then gets no action.
        b->onClick.removeAllListeners();
        const int n = numberOf(*b);
        if (n <= 0) continue;
        Ref<NornalCPStarloSubselectionHandler> self(this);
        b->onClick.addListener(AnyRef(this), [self, n] {
            if (self) self->GetAction(n);
        });
    }
}

void NornalCPStarloSubselectionHandler::GetAction(int n) {
    const std::string c = selectedCategory;
    // Two names are built for one page: page 4 of Dino is handed over as
    // "NCPStarlo_Dino4_Sequence_4" with index 3, but reported as "Cartoon_World_Dino4_Sequence_4".
    const std::string game = "NCPStarlo_" + c + std::to_string(n) + "_Sequence_" + std::to_string(n);
    const std::string reported = "Cartoon_World_" + c + std::to_string(n) + "_Sequence_" + std::to_string(n);
    IListServices& s = ListServices::get();
    const std::string clean = s.CleanObjectName(reported);
    log::info("LogEvent sub_category_selected sub_category_name=" + clean);
    s.LogEvent("sub_category_selected", {{"sub_category_name", clean}});
    s.PlaySound(CommonSound::ButtonClick);
    handOverGame(game, n - 1);
    s.SwitchSceneAndWait(GameScenes::GameScene, false);
}

std::string NornalCPStarloSubselectionHandler::GetScrollKey(const std::string& category) {
    return "Starlo_SubCategory_" + category + "_ScrollPos";
}

void NornalCPStarloSubselectionHandler::SaveScrollPosition() {
    const std::string c = categoryAt(CenteredPanel);
    if (c.empty()) return;
    // While the panel goes away its row may already read as destroyed: the last position it reported.
    ScrollRect* row = _scrollRect.get();
    if (row && row->content) {
        rowX_ = row->content->anchoredPosition().x;
        rowKnown_ = true;
    }
    // With no position seen yet, rowX_ is just its initial 0, and storing that would overwrite a
    // good value from an earlier visit.
    if (!rowKnown_) return;
    Preferences::setFloat(GetScrollKey(c), rowX_);
    Preferences::save();
}

Routine NornalCPStarloSubselectionHandler::RestoreScrollCoroutine() {
    // The wait gives newly shown buttons a frame to settle. The row and the tab are read after it,
    // so the position restored is that of the tab centred by then.
    co_await nextFrame();
    ScrollRect* row = _scrollRect.get();
    if (!row || !row->content) co_return;
    RectTransform& content = *row->content;
    // The content's size must be up to date before it is moved, because the number of visible
    // buttons may have just changed.
    LayoutRebuilder::forceRebuildLayoutImmediate(content);
    const std::string c = categoryAt(CenteredPanel);
    const std::string key = GetScrollKey(c);
    float x = Preferences::getFloat(key, 0.f);
    if (!std::isfinite(x)) {
        log::warning("Preference " + key + " is not a finite number; the row opens at 0");
        x = 0.f;
    }
    // Restores x alone and keeps the current y. For Birds the value comes from
    // "Starlo_SubCategory_Birds_ScrollPos", or is 0 if nothing was stored.
    content.setAnchoredPosition({x, content.anchoredPosition().y});
    log::info("=============== " + c + " " + std::to_string(x) + " ===============");
}

// ---------------------------------------------------------------- registration

ENGINE_COMPONENT(NornalCPSubselectionHandler, "NornalCPSubselectionHandler") {
    using T = NornalCPSubselectionHandler;
    // The field type is spelled out for inherited members, because a pointer to an inherited
    // member has the base class as its owner in C++.
    t.field<std::vector<std::string>>("BgColors", &T::BgColors);
    t.field<Ref<Image>>("bgImage", &T::bgImage);
    t.field<std::vector<Ref<Button>>>("tabButtons", &T::tabButtons);
    t.field<Ref<ScrollSnap>>("CategoryTabsScroll", &T::CategoryTabsScroll);
    t.field<Ref<ScrollRect>>("_scrollRect", &T::_scrollRect);
    t.field<std::vector<Ref<Button>>>("ButtonGameObjs", &T::ButtonGameObjs);
    t.op("ClickedOnCategory", &T::ClickedOnCategory);
    // The scene's event carries a dynamic value, so centredTab unpacks it first. The second
    // argument is passed as 0, as OnPanelCentered does not use it.
    t.opFn("OnPanelCentered", ArgKind::Dynamic,
           [](T& self, const OpArg& a) { self.OnPanelCentered(centredTab(a), 0); });
    t.opFn("PunchScale", ArgKind::Object, [](T& self, const OpArg& a) { self.PunchScale(a.object.get()); });
}

ENGINE_COMPONENT(NornalCPStarloSubselectionHandler, "NornalCPStarloSubselectionHandler") {
    using T = NornalCPStarloSubselectionHandler;
    t.field<std::vector<std::string>>("BgColors", &T::BgColors);
    t.field<Ref<Image>>("bgImage", &T::bgImage);
    t.field<std::vector<Ref<Button>>>("tabButtons", &T::tabButtons);
    t.field<Ref<ScrollSnap>>("CategoryTabsScroll", &T::CategoryTabsScroll);
    t.field<Ref<ScrollRect>>("_scrollRect", &T::_scrollRect);
    // ButtonGameObjs is not bound for this panel as it is for the other one; GenerateButtons fills
    // it from the children of this parent at run time.
    t.field("buttonParent", &T::buttonParent);
    t.op("ClickedOnCategory", &T::ClickedOnCategory);
    t.opFn("OnPanelCentered", ArgKind::Dynamic,
           [](T& self, const OpArg& a) { self.OnPanelCentered(centredTab(a), 0); });
    t.opFn("PunchScale", ArgKind::Object, [](T& self, const OpArg& a) { self.PunchScale(a.object.get()); });
    t.op("DisableAllButtons", &T::DisableAllButtons);
    t.op("ClearButtons", &T::ClearButtons);
    t.op("RestoreScrollAfterPooling", &T::RestoreScrollAfterPooling);
}
