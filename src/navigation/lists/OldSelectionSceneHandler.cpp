/*
 * Builds two lists of buttons from JSON text, one of categories and one of games. The category
 * list reads a text asset it is given and makes its buttons within start(), while the game list
 * looks its text up in the catalog, waits for the load and makes its buttons a frame later. Both
 * parse through listArray and readFields, which turn malformed data into a warning and fewer
 * buttons instead of an exception. A tap copies the tapped entry into static preference fields,
 * which carry the choice beyond this scene.
 */
#include "navigation/lists/OldSelectionSceneHandler.hpp"

#include <nlohmann/json.hpp>

#include "engine/assets/Catalog.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/scene/Instantiate.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "navigation/lists/ListHandOver.hpp"
#include "navigation/lists/ListServices.hpp"

using namespace engine;

namespace OrvoBase::MainApp {

namespace {

// The array under key of a list text; empty, with a line naming the list and field, when it is not one.
nlohmann::json listArray(const std::string& text, const std::string& source, const char* key) {
    // The last argument turns exceptions off, so broken text comes back as a discarded value.
    // Empty text counts as broken too, which is how a missing asset ends up as a warning and an
    // empty list.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        log::warning("List " + source + " is not JSON");
        return nlohmann::json::array();
    }
    if (!j.is_object()) {
        log::warning("List " + source + " is not a JSON object");
        return nlohmann::json::array();
    }
    auto it = j.find(key);
    // A missing key gives an empty array without a warning, unlike a key that holds the wrong
    // type.
    if (it == j.end()) return nlohmann::json::array();
    if (!it->is_array()) {
        log::warning(std::string("List ") + source + ": " + key + " is not an array");
        return nlohmann::json::array();
    }
    return *it;
}

// Reads the string fields of an entry; false (with a line) when the entry or a field has the wrong type.
bool readFields(const nlohmann::json& e, const std::string& source, const char* key, size_t index,
                std::initializer_list<std::pair<const char*, std::string*>> fields) {
    if (!e.is_object()) {
        log::warning("List " + source + ": " + key + "[" + std::to_string(index) + "] is not an object");
        return false;
    }
    // Fields are written one by one, so a refusal at a later field can leave earlier ones filled.
    // The callers pass a fresh struct per entry and drop it when the result is false.
    for (auto& [name, out] : fields) {
        auto it = e.find(name);
        // An absent or null field keeps its default and the entry still counts. An entry {} is
        // therefore accepted with its strings empty, whereas a number in place of a name rejects
        // the whole entry.
        if (it == e.end() || it->is_null()) continue;
        if (!it->is_string()) {
            log::warning("List " + source + ": " + key + "[" + std::to_string(index) + "]." + name +
                         " is not a string");
            return false;
        }
        *out = it->get<std::string>();
    }
    return true;
}

Object* makeButton(const Ref<Object>& prefab, const Ref<Transform>& parent) {
    if (!prefab) return nullptr;
    // The copy is switched on explicitly, so the prefab itself may be kept inactive. A null result
    // means there was no prefab or no copy, and the callers skip that entry.
    Ref<Object> copy = instantiate(*prefab, parent.get());
    if (copy) copy->setActive(true);
    return copy.get();
}

}  // namespace

std::vector<CategoryData> parseCategoryList(const std::string& text, const std::string& source) {
    std::vector<CategoryData> out;
    const nlohmann::json a = listArray(text, source, "categoryDataArray");
    for (size_t i = 0; i < a.size(); ++i) {
        CategoryData c;
        // A rejected entry is left out and the rest close up: if entry 1 of three is bad, the
        // result holds entries 0 and 2 at positions 0 and 1. The index in a warning refers to the
        // JSON array, not to the result.
        if (readFields(a[i], source, "categoryDataArray", i,
                       {{"categoryName", &c.categoryName},
                        {"categoryThumbnailName", &c.categoryThumbnailName},
                        {"categoryJsonName", &c.categoryJsonName}}))
            out.push_back(std::move(c));
    }
    return out;
}

std::vector<GameData> parseGameList(const std::string& text, const std::string& source) {
    std::vector<GameData> out;
    const nlohmann::json a = listArray(text, source, "gameDataArray");
    for (size_t i = 0; i < a.size(); ++i) {
        GameData g;
        // Same rules as for categories: one badly typed field costs that game its place, but the
        // other games are still read.
        if (readFields(a[i], source, "gameDataArray", i,
                       {{"gameName", &g.gameName},
                        {"gameThumbnailName", &g.gameThumbnailName},
                        {"gamePrefabName", &g.gamePrefabName},
                        {"bgMusicName", &g.bgMusicName}}))
            out.push_back(std::move(g));
    }
    return out;
}

void SelectionButtonHandler::SetThumbnail(std::shared_ptr<Sprite> sprite) {
    // A null sprite is a valid argument and empties the image, so no earlier picture stays on the
    // button.
    if (Image* img = _thumbnailImage.get()) {
        if (sprite)
            img->setSprite(std::move(sprite));
        else
            img->clearSprite();
    }
}

void SelectionButtonHandler::SetTitle(const std::string& title) {
    if (Text* t = _title.get()) t->setText(title);
}

void SelectionButtonHandler::SetAction(std::function<void()> action) {
    Button* b = _button.get();
    if (!b) return;
    // The action replaces the previous one; without this removal, setting it twice would make a
    // single tap run both.
    b->onClick.removeAllListeners();
    b->onClick.addListener(AnyRef(this), std::move(action));
}

// ---------------------------------------------------------------- categories

void OldSelectionSceneHandler::start() {
    const TextAsset* text = _selectionSceneJson.get();
    // The asset's reference serves just to name the list in warnings, with "category list"
    // standing in when there is none.
    GenerateButton(parseCategoryList(text ? text->text : std::string(), _selectionSceneJson.reference.empty()
                                                                            ? "category list"
                                                                            : _selectionSceneJson.reference));
}

void OldSelectionSceneHandler::GenerateButton(const std::vector<CategoryData>& list) {
    for (const CategoryData& entry : list) {
        Object* o = makeButton(selectionButtonPrefab, selectionButtonsParentTransform);
        auto* h = o ? o->getComponent<SelectionButtonHandler>() : nullptr;
        if (!h) continue;
        // Clears whatever picture the prefab came with, since no thumbnail is loaded for
        // categories here.
        h->SetThumbnail(nullptr);
        h->SetTitle(entry.categoryName);
        // The entry is captured by value because start() passes a temporary list, which is gone
        // long before a tap arrives.
        h->SetAction([entry] {
            IListServices& s = ListServices::get();
            s.LogEvent("category_selected", {{"category_name", entry.categoryJsonName}});
            // The chosen category is stored before the switch is requested, so it is in place when
            // the next scene starts.
            SelectionScenePreference::CategoryData = entry;
            s.SwitchScene(GameScenes::SubSelectionScene);
        });
    }
}

void OldSelectionSceneHandler::OnBackButtonClicked() {
    IListServices& s = ListServices::get();
    s.SwitchScene(GameScenes::HomeScene);
    s.LogEvent("back_button", {{"from_screen", "selection_screen"}});
}

// ---------------------------------------------------------------- games

std::string OldSubSelectionSceneHandler::CleanObjectName(const std::string& name) {
    std::string s = name;
    auto cut = [&s](const std::string& what) {
        // Repeats until the text no longer occurs, and ends because each round shortens the
        // string. "Farm/Cow(Clone).prefab" becomes "FarmCow".
        for (size_t p; (p = s.find(what)) != std::string::npos;) s.erase(p, what.size());
    };
    cut(".prefab");
    cut("(Clone)");
    cut("/");
    cut("./");
    return s;
}

void OldSubSelectionSceneHandler::start() {
    // The leading slash ties the match to the start of a file name, so a longer name that merely
    // ends in the same words is not taken.
    _selectionScreenJsonName = std::string("/") + kListName + ".json";
    startRoutine(load());
}

Routine OldSubSelectionSceneHandler::load() {
    std::string address;
    for (const CatalogLocation& l : Catalog::get().locations())
        if (l.type == "text" && l.id.find(_selectionScreenJsonName) != std::string::npos) {
            // The first matching location wins, so the catalog's order decides if several text
            // assets fit.
            address = l.id;
            break;
        }
    std::string text;
    if (address.empty()) {
        log::error("No asset found matching: " + _selectionScreenJsonName);
    } else {
        AssetHandle<TextAsset> h = Catalog::get().load<TextAsset>(address);
        // The lambda holds its own copy of the handle while the routine is suspended.
        co_await waitUntil([h] { return h.isDone(); });
        // The text is copied out before the handle is released, because the asset may not be read
        // after that. A failed load leaves text empty, and parseGameList then warns and returns no
        // games.
        if (const TextAsset* t = h.result()) text = t->text;
        h.release();
    }
    _subSelectionSceneData = parseGameList(text, _selectionScreenJsonName);
    startRoutine(GenerateButton(_subSelectionSceneData));
}

// The list is taken by value on purpose: the routine pauses before it reads the list, and a
// reference could outlive its source by then.
Routine OldSubSelectionSceneHandler::GenerateButton(std::vector<GameData> list) {
    co_await nextFrame();
    for (size_t i = 0; i < list.size(); ++i) {
        Object* o = makeButton(selectionButtonPrefab, selectionButtonsParentTransform);
        auto* h = o ? o->getComponent<SelectionButtonHandler>() : nullptr;
        if (!h) continue;
        // Entry and index are copied for the tap, as the loop and the routine's own list will have
        // ended. The index is the position in the parsed list, counted from 0.
        const GameData entry = list[i];
        const int index = static_cast<int>(i);
        h->SetTitle(entry.gameName);
        h->SetAction([entry, index] {
            IListServices& s = ListServices::get();
            s.PlaySound(CommonSound::ButtonClick);
            s.LogEvent("sub_category_selected",
                       {{"sub_category_name", CleanObjectName(entry.gamePrefabName)}});
            // Both statics are set together so that the stored index belongs to the stored game.
            SubSelectionScenePreference::GameData = entry;
            SubSelectionScenePreference::GameIndex = index;
        });
    }
}

void OldSubSelectionSceneHandler::OnBackButtonClicked() {
    IListServices& s = ListServices::get();
    s.PlaySound(CommonSound::ButtonClick);
    s.LogEvent("back_button", {{"from_screen", "sub_selection_screen"}});
    s.SwitchScene(GameScenes::HomeScene);
}

ENGINE_COMPONENT(SelectionButtonHandler, "OrvoBase.MainApp.SelectionButtonHandler") {
    using T = SelectionButtonHandler;
    t.field("_button", &T::_button);
    t.field("_thumbnailImage", &T::_thumbnailImage);
    t.field("_title", &T::_title);
}

ENGINE_COMPONENT(SubSelectionButtonHandler, "OrvoBase.MainApp.SubSelectionButtonHandler") {
    using T = SubSelectionButtonHandler;
    t.base<SelectionButtonHandler>();
    // The button's fields are listed again for the derived type, with their types given because
    // the members belong to the base class.
    t.field<Ref<Button>>("_button", &T::_button);
    t.field<Ref<Image>>("_thumbnailImage", &T::_thumbnailImage);
    t.field<Ref<Text>>("_title", &T::_title);
}

ENGINE_COMPONENT(OldSelectionSceneHandler, "OrvoBase.MainApp.OldSelectionSceneHandler") {
    using T = OldSelectionSceneHandler;
    // These bound fields must be filled before start() runs, as the buttons are built there and
    // not on a later call.
    t.field("_selectionSceneJson", &T::_selectionSceneJson);
    t.field("selectionButtonPrefab", &T::selectionButtonPrefab);
    t.field("selectionButtonsParentTransform", &T::selectionButtonsParentTransform);
    t.op("OnBackButtonClicked", &T::OnBackButtonClicked);
}

ENGINE_COMPONENT(OldSubSelectionSceneHandler, "OrvoBase.MainApp.OldSubSelectionSceneHandler") {
    using T = OldSubSelectionSceneHandler;
    // No list asset is bound here, in contrast to the category scene: start() composes the name
    // and load() searches the catalog for it.
    t.field("selectionButtonPrefab", &T::selectionButtonPrefab);
    t.field("selectionButtonsParentTransform", &T::selectionButtonsParentTransform);
    t.op("OnBackButtonClicked", &T::OnBackButtonClicked);
}

}  // namespace OrvoBase::MainApp
