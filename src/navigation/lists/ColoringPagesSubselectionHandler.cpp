/*
 * Runs a list of characters grouped under category tabs. On start it picks one of two tab strips,
 * settles the opening category, asks the loader for that tab's thumbnails, places the row and
 * wires the buttons. A tapped tab only moves the strip; the category itself changes in
 * OnPanelCentered, which also requests the new thumbnails. A tapped character is stored as
 * category plus number just before the scene switch. The category is held both in SelectionManager
 * and in selectedCategory, and the two are updated together when a panel is centred.
 */
#include "navigation/lists/ColoringPagesSubselectionHandler.hpp"

#include <any>
#include <cmath>
#include <tuple>

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/ScrollSnap.hpp"
#include "foundation/HandOver.hpp"
#include "foundation/dialogs/AppDataHandler.hpp"
#include "navigation/lists/AsyncSpriteLoader.hpp"
#include "navigation/lists/ListServices.hpp"

using namespace engine;

namespace {
// The centred tab of a strip's centring event (centred, previous) as bound in scene data.
[[maybe_unused]] int centredTab(const OpArg& a) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so the pair
    // is tried first, then a single int, and last the plain integer argument.
    if (auto* p = std::any_cast<std::tuple<int, int>>(&a.dynamic)) return std::get<0>(*p);
    if (auto* p = std::any_cast<int>(&a.dynamic)) return *p;
    return a.i;
}
}  // namespace

// The position in this list is the tab index: Animals is 0 and Vehicles is 4. Reordering it
// changes which tab each category opens.
const std::vector<std::string>& ColoringPagesSubselectionHandler::Categories() {
    static const std::vector<std::string> c = {"Animals", "Dinos", "Insects", "Underwater", "Vehicles"};
    return c;
}

void ColoringPagesSubselectionHandler::start() {
    // The plain strip is kept in CategoryTabsScroll by scene data; the one in use replaces it.
    ScrollSnap* plain = CategoryTabsScroll.get();
    ScrollSnap* forAds = CategoryTabsScrollForAds.get();
    if (ListServices::get().AreAdsSwitchedOff()) {
        log::info("DONT SHOW ADS");
        if (plain) plain->object().setActive(true);
        if (forAds) forAds->object().setActive(false);
    } else {
        log::info("SHOW ADS");
        if (forAds) forAds->object().setActive(true);
        if (plain) plain->object().setActive(false);
        // The code below uses only CategoryTabsScroll and tabButtons, so both must be replaced
        // before labels are set or the strip is moved.
        CategoryTabsScroll = forAds;
        tabButtons = tabButtonsForAds;
    }
    CategoriesNew = Categories();
    log::info(std::to_string(CategoriesNew.size()) + "-----------");
    setTabLabels();
    // Fills in the first category when none is chosen, which is what allows the next line to
    // dereference the optional.
    if (!SelectionManager::SelectedCategory() || SelectionManager::SelectedCategory()->empty())
        SelectionManager::SelectedCategory(CategoriesNew[0]);
    selectedCategory = *SelectionManager::SelectedCategory();
    int tab = tabOf(selectedCategory);
    // A stored category without a tab opens the first one, so the index passed on to the strip and
    // the loader is never negative.
    if (tab < 0) {
        log::warning("The character list has no tab " + selectedCategory + "; it opens on its first tab");
        tab = 0;
        selectedCategory = CategoriesNew[0];
    }
    CenteredPanel = tab;
    moveStripAtOnce(tab);
    log::info("From START=========>" + std::to_string(tab));
    // The opening tab's thumbnails are requested directly, so they do not depend on a centring
    // event.
    AsyncSpriteLoader::Instance()->LoadSpritesByCategoryAsync(tab);
    if (ScrollRect* row = _scrollRect.get()) {
        Ref<ScrollRect> ref(row);
        // Stores each change of the row, the tweened ones included, so the position is current
        // whenever the panel is left. The lambda captures only the row, which works because
        // lastScrollPosition is static.
        row->onValueChanged.addListener(AnyRef(this), [ref](Vec2) {
            if (ref) lastScrollPosition = ref->horizontalNormalizedPosition();
        });
        // The value -1 means no position has been stored yet, and the row then gets its opening
        // slide from 1 to 0. A stored value that is not finite is replaced by 0.
        if (lastScrollPosition != -1.f) {
            row->setHorizontalNormalizedPosition(std::isfinite(lastScrollPosition) ? lastScrollPosition
                                                                                   : 0.f);
        } else {
            row->setHorizontalNormalizedPosition(1.f);
            tween::toFloat([ref] { return ref ? ref->horizontalNormalizedPosition() : 0.f; },
                           [ref](const float& v) {
                               if (ref) ref->setHorizontalNormalizedPosition(v);
                           },
                           0.f, 0.6f)
                .setDelay(1.8f)
                .setTarget(AnyRef(static_cast<HandleBase*>(row)));
        }
    }
    AddButtonClickEvents();
    playIntro(0);
}

// Tapping the current tab ends after its button is reset. For another tab only the panel indexes
// and the strip change here; SelectionManager keeps the old category until OnPanelCentered runs.
void ColoringPagesSubselectionHandler::ClickedOnCategory(int index) {
    log::info(std::to_string(index));
    resetLastTabButton();
    const int current = tabOf(SelectionManager::SelectedCategory().value_or(""));
    log::info(std::to_string(current) + ".....current..." + std::to_string(index));
    if (index == current) return;
    // An index with no category name is dropped before it can reach the panel indexes or the
    // strip.
    if (categoryAt(index).empty()) return;
    CenteredPanel = lastCenteredPanel = index;
    moveStrip(index);
    playIntro(0.1f);
}

void ColoringPagesSubselectionHandler::OnPanelCentered(int t, int) {
    log::info("ON PANEL CENTERED " + std::to_string(t));
    const std::string c = categoryAt(t);
    if (c.empty()) return;
    CenteredPanel = t;
    ListServices::get().PlaySound(CommonSound::ButtonClick);
    // Both copies are set here: ClickedOnCategory compares against the shared one, while GetAction
    // builds the character name from the member.
    SelectionManager::SelectedCategory(c);
    selectedCategory = c;
    AsyncSpriteLoader::Instance()->LoadSpritesByCategoryAsync(t);
    setBackgroundOf(t);
}

void ColoringPagesSubselectionHandler::AddButtonClickEvents() {
    for (const Ref<Button>& b : ButtonGameObjs) {
        if (!b) continue;
        const int n = numberOf(*b);
        // A button without a positive number gets no listener, since the number becomes part of
        // the character's name.
        if (n <= 0) continue;
        Ref<ColoringPagesSubselectionHandler> self(this);
        b->onClick.addListener(AnyRef(this), [self, n] {
            if (self) self->GetAction(n);
        });
    }
}

// With Dinos selected, button 3 gives "Dinos_3". The name is built at the tap, so the same ten
// listeners serve whichever tab is showing.
void ColoringPagesSubselectionHandler::GetAction(int n) {
    const std::string character = selectedCategory + "_" + std::to_string(n);
    SelectionManager::SelectedCharacter(character);
    IListServices& s = ListServices::get();
    s.LogEvent("sub_category_selected", {{"sub_category_name", character}});
    s.PlaySound(CommonSound::ButtonClick);
    s.SwitchScene(GameScenes::ColoringPages);
}

ENGINE_COMPONENT(ColoringPagesSubselectionHandler, "ColoringPagesSubselectionHandler") {
    using T = ColoringPagesSubselectionHandler;
    // The fields with a spelled-out type are the inherited ones: the address of an inherited
    // member has the base class's type, not T's.
    t.field<Ref<ScrollSnap>>("CategoryTabsScroll", &T::CategoryTabsScroll);
    t.field("CategoryTabsScrollForAds", &T::CategoryTabsScrollForAds);
    t.field<std::vector<Ref<Button>>>("tabButtons", &T::tabButtons);
    t.field("tabButtonsForAds", &T::tabButtonsForAds);
    t.field<Ref<ScrollRect>>("_scrollRect", &T::_scrollRect);
    t.field<std::vector<Ref<Button>>>("ButtonGameObjs", &T::ButtonGameObjs);
    t.field<Ref<Image>>("bgImage", &T::bgImage);
    t.field<std::vector<std::string>>("BgColors", &T::BgColors);
    t.op("ClickedOnCategory", &T::ClickedOnCategory);
    // The event argument arrives untyped and is unpacked by centredTab. OnPanelCentered ignores
    // its second parameter, so 0 is passed.
    t.opFn("OnPanelCentered", ArgKind::Dynamic,
           [](T& self, const OpArg& a) { self.OnPanelCentered(centredTab(a), 0); });
    t.opFn("PunchScale", ArgKind::Object, [](T& self, const OpArg& a) { self.PunchScale(a.object.get()); });
}
