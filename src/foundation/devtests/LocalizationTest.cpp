/*
 * Shows one localized key in each available locale, one row per locale, and lets a dropdown switch
 * the key. The start method hooks the dropdown and launches build, which loads the table, fills
 * the key list and creates the rows. Later selections reach OnValueChange, which starts a font and
 * a string request for each row. Both sides rely on shared order: option index equals index in
 * _keys, and row index equals locale index.
 */
#include "foundation/devtests/LocalizationTest.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/platform/Localization.hpp"
#include "engine/scene/Instantiate.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/Text.hpp"

namespace OrvoPlugin::Modules::Localization {

namespace {
// Returns null for a missing row or too few children, so callers can pass the result on unchecked.
// Child 0 is the label and child 1 the translated text.
engine::Text* TextOf(engine::Transform* row, int child) {
    if (!row || row->childCount() <= child) return nullptr;
    return row->child(child)->object().getComponent<engine::Text>();
}
}  // namespace

// The listener is attached before the table has loaded. A selection made that early is harmless,
// because _keys is still empty and OnValueChange returns at its range test.
void LocalizationTest::start() {
    if (engine::Dropdown* d = _dropdown.get())
        d->onValueChanged.addListener(this, &LocalizationTest::OnValueChange);
    startRoutine(build());
}

engine::Routine LocalizationTest::build() {
    auto& loc = engine::Localization::get();
    loc.loadTable(_mainTable);
    // The keys are read only once loading has ended; the routine yields until then instead of
    // blocking.
    co_await engine::waitWhile([this] { return engine::Localization::get().isTableLoading(_mainTable); });
    _keys = loc.keys(_mainTable);
    if (engine::Dropdown* d = _dropdown.get()) {
        d->clearOptions();
        // Options go in with the same order as _keys, since OnValueChange uses the selected index
        // to look up the key.
        d->addOptions(_keys);
    }
    if (_keys.empty()) {
        engine::log::warning("LocalizationTest: table " + _mainTable + " has no key; no rows");
        co_return;
    }
    engine::Object* templ = _localizedTextTemplate.get();
    engine::Transform* content = _content.get();
    // The dropdown is already filled at this point, so a missing template or content costs only
    // the rows.
    if (!templ || !content) co_return;
    // Rows are appended in locale order, and OnValueChange later pairs child i with locale i. The
    // content should therefore hold no other children ahead of them.
    for (const engine::LocaleInfo& l : loc.availableLocales()) {
        engine::Ref<engine::Object> row = engine::instantiate(*templ, content);
        if (!row) continue;
        row->setName("Row " + l.code);
        // Activated explicitly, so that a template kept inactive still gives visible rows.
        row->setActive(true);
        if (engine::Text* label = TextOf(&row->transform(), 0)) label->setText(l.displayName + ": ");
        // Captured as a handle because the string arrives later, when the row may have been
        // destroyed.
        engine::Ref<engine::Text> field(TextOf(&row->transform(), 1));
        startRoutine(GetLocalizedString(_mainTable, _keys[0], l.code, [field](const std::string& s) {
            if (engine::Text* t = field.get()) t->setText(s);
        }));
    }
}

void LocalizationTest::OnValueChange(int value) {
    engine::Transform* content = _content.get();
    if (!content || value < 0 || value >= static_cast<int>(_keys.size())) return;
    const auto& locales = engine::Localization::get().availableLocales();
    // Stops at the shorter of the two lists, so a locale without a row is passed over.
    for (size_t i = 0; i < locales.size() && static_cast<int>(i) < content->childCount(); ++i) {
        engine::Ref<engine::Text> field(TextOf(content->child(static_cast<int>(i)), 1));
        const std::string code = locales[i].code;
        // Font and string are fetched by separate routines, so either may arrive first and neither
        // waits for the other.
        startRoutine(GetLocalizedFont("FontTable", "font", code, [field](const std::string& font) {
            if (engine::Text* t = field.get()) t->setFontName(font);
        }));
        startRoutine(GetLocalizedString(_mainTable, _keys[static_cast<size_t>(value)], code,
                                        [field](const std::string& s) {
                                            if (engine::Text* t = field.get()) t->setText(s);
                                        }));
    }
}

// The strings and the callback are taken by value because the routine outlives the call;
// references to the caller's temporaries would dangle after the first suspension.
engine::Routine LocalizationTest::GetLocalizedString(std::string tableName, std::string key,
                                                     std::string locale,
                                                     std::function<void(const std::string&)> onSuccess) {
    auto r = engine::Localization::get().requestString(tableName, key, locale);
    co_await engine::waitUntil([r] { return r->isDone(); });
    // On failure the callback is skipped and the row keeps its previous text. The request is
    // released either way.
    if (r->succeeded() && onSuccess) onSuccess(r->result());
    r->release();
}

engine::Routine LocalizationTest::GetLocalizedFont(std::string tableName, std::string key, std::string locale,
                                                   std::function<void(const std::string&)> onSuccess) {
    auto r = engine::Localization::get().requestFont(tableName, key, locale);
    co_await engine::waitUntil([r] { return r->isDone(); });
    // Unlike the string version, a failure here is logged, as a locale may have no font entry of
    // its own.
    if (r->succeeded() && onSuccess)
        onSuccess(r->result());
    else
        engine::log::info("LocalizationTest: no \"" + key + "\" in " + tableName + " for " + locale +
                          "; the row keeps its font");
    r->release();
}

}  // namespace OrvoPlugin::Modules::Localization

using OrvoPlugin::Modules::Localization::LocalizationTest;
// Registered under the full dotted name, which scene data has to use. _keys is left out because
// build refills it from the table.
ENGINE_COMPONENT(LocalizationTest, "OrvoPlugin.Modules.Localization.LocalizationTest") {
    t.field("_mainTable", &LocalizationTest::_mainTable);
    t.field("_dropdown", &LocalizationTest::_dropdown);
    t.field("_localizedTextTemplate", &LocalizationTest::_localizedTextTemplate);
    t.field("_content", &LocalizationTest::_content);
    t.op("OnValueChange", &LocalizationTest::OnValueChange);
}
