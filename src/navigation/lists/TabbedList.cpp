/*
 * Common behaviour for lists whose categories are tabs: a tab index selects the category, the
 * background colour, the strip panel and the tab button. These come from separate arrays that are
 * matched by index and may differ in length, so each lookup checks its own range. A missing widget
 * or an index outside the range leaves the screen as it is.
 */
#include "navigation/lists/TabbedList.hpp"

#include <charconv>

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/image/HtmlColor.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/ScrollSnap.hpp"
#include "engine/ui/Text.hpp"
#include "foundation/LocalizationManager.hpp"
#include "navigation/lists/ListIntro.hpp"

using namespace engine;

void TabbedList::ChangeBgColor(const std::string& color) {
    if (auto c = parseHtmlColor("#" + color)) {
        if (Image* bg = bgImage.get()) bg->setColor(*c);
    }
    log::info("Color Changed================");
}

void TabbedList::PunchScale(Object* target) { ListIntro::punchScale(target); }

// With duplicate names the first tab wins. The -1 can be handed on to categoryAt or
// setBackgroundOf, which ignore it.
int TabbedList::tabOf(const std::string& category) const {
    for (size_t i = 0; i < CategoriesNew.size(); ++i)
        if (CategoriesNew[i] == category) return static_cast<int>(i);
    return -1;
}

std::string TabbedList::categoryAt(int tab) const {
    if (tab < 0 || tab >= static_cast<int>(CategoriesNew.size())) return {};
    return CategoriesNew[static_cast<size_t>(tab)];
}

void TabbedList::moveStripAtOnce(int tab) {
    if (ScrollSnap* s = CategoryTabsScroll.get()) {
        s->startingPanel = tab;
        s->goToPanelAtOnce(tab);
    }
}

void TabbedList::moveStrip(int tab) {
    if (ScrollSnap* s = CategoryTabsScroll.get()) s->goToPanel(tab);
}

// Works on lastCenteredPanel, so it has to run before that field is moved on to the new tab.
void TabbedList::resetLastTabButton() {
    if (lastCenteredPanel < 0 || lastCenteredPanel >= static_cast<int>(tabButtons.size())) return;
    Button* b = tabButtons[static_cast<size_t>(lastCenteredPanel)].get();
    if (!b) return;
    // The first tab's pulse loops without end, so it is killed before the button is eased back to
    // its normal size.
    tween::kill(AnyRef(&b->object()));
    tween::scale(b->object().transform(), 1.f, 0.1f);
}

void TabbedList::setBackgroundOf(int tab) {
    if (tab >= 0 && tab < static_cast<int>(BgColors.size()))
        ChangeBgColor(BgColors[static_cast<size_t>(tab)]);
}

// "Page_12_x" gives the field "12" and so 12; "Page_12" works too, as the field then runs to the
// end of the name.
int TabbedList::numberOf(const Button& button) {
    const std::string& name = button.object().name();
    const size_t a = name.find('_');
    if (a != std::string::npos) {
        const size_t b = name.find('_', a + 1);
        const std::string field = name.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
        int n = 0;
        auto [p, ec] = std::from_chars(field.data(), field.data() + field.size(), n);
        // The whole field must be digits with at most a leading minus: "1a" stops the parse before
        // the end and counts as no number.
        if (ec == std::errc() && p == field.data() + field.size() && !field.empty()) return n;
    }
    log::warning("List button " + name + " has no number after its first \"_\"; it is skipped");
    return 0;
}

void TabbedList::playIntro(float delay) { ListIntro::play(_scrollRect.get(), ButtonGameObjs, delay); }

// Stops at the shorter of the two arrays; a button without a "Label" child, or a label without a
// Text, is passed over.
void TabbedList::setTabLabels() {
    using OrvoPlugin::Modules::Localization::LocalizationManager;
    for (size_t i = 0; i < tabButtons.size() && i < CategoriesNew.size(); ++i) {
        Button* b = tabButtons[i].get();
        if (!b) continue;
        Transform* label = b->object().transform().find("Label");
        Text* text = label ? label->object().getComponent<Text>() : nullptr;
        if (text)
            text->setText(
                LocalizationManager::GetLocalizedText("Category_" + CategoriesNew[i], CategoriesNew[i]));
    }
}
