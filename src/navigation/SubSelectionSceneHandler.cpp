/*
 * Builds the item list of the chosen category and turns a tap on an item into a launch. start
 * reads the category key from SelectionSceneHandler's static fields, builds the packaged panel
 * and, in template mode, also starts TemplateLoad, which fetches a list from the catalogue and
 * wires its buttons. A tap ends in HandleSubCategoryButtonClicked, which writes the level and the
 * activity name into static fields, where they outlive this screen, before it requests the scene
 * switch. Back runs through BackFlow, which stops the session timer started in start and clears
 * template mode.
 */
#include "navigation/SubSelectionSceneHandler.hpp"

#include <charconv>

#include "engine/assets/Catalog.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/scene/Instantiate.hpp"
#include "engine/scene/TemplateLibrary.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "foundation/AssetCatalogHelper.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/SystemBackHandler.hpp"
#include "navigation/NavigationServices.hpp"
#include "navigation/SceneReveal.hpp"
#include "navigation/SelectionSceneHandler.hpp"
#include "navigation/SubSelectionButton.hpp"

using namespace engine;
using MainApp::Scripts::SelectionSceneHandler;
using MainApp::Scripts::SubSelectionScene::SubSelectionButton;

namespace OrvoBase::MainApp {

namespace {
// Cuts blanks at both ends and keeps inner ones: " a b " has b = 1 and e = 3, so three characters
// from position 1 remain, "a b". Text of blanks alone gives an empty string.
std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Accepts a number only if it fills the whole text: "12" and "-3" pass, while "12a", " 12", "+12"
// and a value too large for int give nothing. Callers that allow blanks trim first.
std::optional<int> parseInt(const std::string& text) {
    if (text.empty()) return std::nullopt;
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// Depth first, in child order.
void collectButtons(Object& o, std::vector<SubSelectionButton*>& out) {
    // A parent is added before its children. This order matters, as WireTemplateButtons gives
    // running numbers to the buttons in the order found here.
    if (auto* b = o.getComponent<SubSelectionButton>()) out.push_back(b);
    for (Transform* c : o.transform().children()) collectButtons(c->object(), out);
}

// How an item name becomes a launch: which part of the name, counted from 1, holds the level, and
// which activity is loaded in place of the item name.
struct LaunchRule {
    int field;
    const char* sequence;  // null: the item name is handed over
};
}  // namespace

// The keys are compared letter by letter with currentSelectedCategory. A key that is not listed
// makes LoadCategory log a warning and leave the panel area empty.
const std::map<std::string, std::string>& SubSelectionSceneHandler::PanelTable() {
    static const std::map<std::string, std::string> table = {
        {"Stickers", "SubSelectionUIPrefabs/Canvas_StickerColoring"},
        {"ColoringPages", "SubSelectionUIPrefabs/Canvas_ColoringPages"},
        {"ExploreScene", "SubSelectionUIPrefabs/Canvas_ExploreScreen"},
        {"WiggleLines", "SubSelectionUIPrefabs/Canvas_WiggleColoring"},
        {"ScribblePad", "SubSelectionUIPrefabs/Canvas_BlankColoring"},
        {"Glow", "SubSelectionUIPrefabs/Canvas_GlowColoring"},
        {"BlankGlow", "SubSelectionUIPrefabs/Canvas_GlowBlankColoring"},
        {"BlankWiggle", "SubSelectionUIPrefabs/Canvas_WiggleBlankColoring"},
        {"Mandala", "SubSelectionUIPrefabs/Canvas_MandalaColoring"},
        {"NormalCP_New", "SubSelectionUIPrefabs/Canvas_NormalCP_New"},
        {"ColorAndDash", "SubSelectionUIPrefabs/Canvas_ColorAndDash"},
        {"MonsterTruck", "SubSelectionUIPrefabs/Canvas_MonsterTruck"},
        {"NormalCP_Starlo", "SubSelectionUIPrefabs/Canvas_NormalCP_Starlo"},
        {"HairDraw", "SubSelectionUIPrefabs/Canvas_HairDraw"},
    };
    return table;
}

// Skips k - 1 underscores, then reads up to the next one or the end. For "Page_Cat_12" and k = 3,
// start moves to 5 and then 9, and "12" gives 12. An empty field, as in "Page__12" with k = 2,
// gives nothing.
std::optional<int> SubSelectionSceneHandler::NumberField(const std::string& name, int k) {
    size_t start = 0;
    for (int i = 1; i < k; ++i) {
        const size_t p = name.find('_', start);
        if (p == std::string::npos) return std::nullopt;
        start = p + 1;
    }
    const size_t end = name.find('_', start);
    return parseInt(name.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

void SubSelectionSceneHandler::onEnable() {
    if (SystemBackHandler* back = SystemBackHandler::Instance()) {
        // Removing first keeps a single subscription when the component is enabled more than once;
        // otherwise one back press would start BackFlow several times.
        back->OnSubSelectionBackPress.remove(this, &SubSelectionSceneHandler::OnBackButtonClicked);
        back->OnSubSelectionBackPress.add(this, &SubSelectionSceneHandler::OnBackButtonClicked);
    } else {
        log::warning("SystemBackHandler missing; the back key does not reach the sub-selection screen");
    }
}

void SubSelectionSceneHandler::onDestroy() {
    if (SystemBackHandler* back = SystemBackHandler::Instance())
        back->OnSubSelectionBackPress.remove(this, &SubSelectionSceneHandler::OnBackButtonClicked);
    SingletonComponent<SubSelectionSceneHandler>::onDestroy();
}

void SubSelectionSceneHandler::start() {
    if (Object* img = _backBtnImage.get())
        img->setActive(false);
    else
        log::error("SubSelectionSceneHandler._backBtnImage is not set");
    SelectionSessionTimer::Start(Time::time());
    // Has to come before LoadCategory, which searches this copy and not the table itself.
    categoryPrefabs = PanelTable();
    const std::string& key = SelectionSceneHandler::currentSelectedCategory;
    LoadCategory(key);
    const bool adsOff = navigation::AdsSwitchedOff();
    // The image was hidden above, so only these keys bring it back: NormalCP_Starlo in both cases,
    // ColoringPages and NormalCP_New only while ads are on.
    const bool showBack = adsOff
                              ? key == "NormalCP_Starlo"
                              : key == "ColoringPages" || key == "NormalCP_New" || key == "NormalCP_Starlo";
    if (showBack)
        if (Object* img = _backBtnImage.get()) img->setActive(true);
    navigation::ShowBanner(!adsOff && showBannerAd);
    // Template mode comes on top of the LoadCategory call above, so a template category without a
    // packaged panel first logs the "Category not found" warning and then gets its list here.
    if (SelectionSceneHandler::usingTemplate) startRoutine(TemplateLoad());
}

void SubSelectionSceneHandler::LoadCategory(const std::string& category) {
    Transform* parent = parentTransform.get();
    if (!parent)
        log::error("SubSelectionSceneHandler.parentTransform is not set; panels go to the scene root");
    // Walks a copy of the child list, so that destroying a child cannot disturb the list being
    // walked. The old panel goes before the lookup, so an unknown category leaves the area empty.
    if (parent)
        for (Transform* c : std::vector<Transform*>(parent->children())) engine::destroy(&c->object());
    auto it = categoryPrefabs.find(category);
    if (it == categoryPrefabs.end()) {
        log::warning("Category not found: " + category);
        return;
    }
    auto panel = Catalog::get().loadResource<TemplateData>(it->second);
    if (!panel) {
        log::error("SubSelectionSceneHandler: the panel " + it->second + " did not load");
        return;
    }
    const std::string reference = "resource:" + it->second;
    // The template library takes text of a whole template file, so the panel's root object is
    // wrapped as the only entry of such a file. The "resource:" prefix keeps its name apart from
    // the "catalog:" lists of TemplateLoad.
    nlohmann::json file{{"format", 1}, {"objects", nlohmann::json::array({panel->root})}};
    TemplateLibrary::get().add(reference, file.dump());
    currentSubSectionObject = parent ? instantiate(reference, parent) : instantiate(reference);
    if (!currentSubSectionObject)
        log::error("SubSelectionSceneHandler: the panel " + it->second + " could not be built");
}

Routine SubSelectionSceneHandler::TemplateLoad() {
    // A copy, since the static field may change while the routine waits over several frames.
    const std::string name = SelectionScenePreference::CategoryData.categoryName;
    AssetCatalogHelper::Instance();
    // Waits are polled by hand (see GameLoader).
    if (auto init = AssetCatalogHelper::WaitForInit())
        while (init->keepWaiting()) co_await nextFrame();
    // The holder is shared with the callback, so a late answer still has a valid place to write to
    // even if this routine has already ended.
    auto kept = std::make_shared<const TemplateData*>(nullptr);
    auto wait = AssetCatalogHelper::LoadAsset<TemplateData>(
        name, [kept](TemplateData* t) { *kept = t; }, false);
    if (wait) {
        while (wait->keepWaiting()) co_await nextFrame();
    } else {
        // Without a wait object there is nothing to poll, so one frame is given before the result
        // is checked.
        co_await nextFrame();
    }
    if (!*kept) {
        // Nothing would call back: show the screen without a list, and back still works.
        log::error("SubSelectionSceneHandler: no item list named \"" + name + "\"");
        navigation::RevealIfCovered();
        // Finished means that the attempt is over, also when no list was found.
        templateLoadFinished_ = true;
        co_return;
    }
    const std::string reference = "catalog:" + name;
    nlohmann::json file{{"format", 1}, {"objects", nlohmann::json::array({(*kept)->root})}};
    TemplateLibrary::get().add(reference, file.dump());
    Ref<Object> list = instantiate(reference);
    while (!list) co_await nextFrame();
    if (Canvas* canvas = list->getComponentInChildren<Canvas>(true)) {
        canvas->setWorldCamera(Camera::main());
        canvas->setEnabled(true);
    }
    navigation::RevealIfCovered();
    WireTemplateButtons(*list);
    templateLoadFinished_ = true;
}

// Gives each button an item name and an index taken from its object name. "Cat_2 ~ 5 ~ x" becomes
// item "Cat_2" with index 5; plain "Cat_2" gets the next running number, and so does "Cat_2~x",
// with a warning. An explicit index does not advance the counter, so it can equal a running one.
void SubSelectionSceneHandler::WireTemplateButtons(Object& root) {
    std::vector<SubSelectionButton*> buttons;
    collectButtons(root, buttons);
    for (SubSelectionButton* sb : buttons) {
        const std::string objectName = sb->object().name();
        std::string item = objectName;
        int index = 0;
        const size_t tilde = objectName.find('~');
        if (tilde != std::string::npos) {
            item = trim(objectName.substr(0, tilde));
            std::string rest = objectName.substr(tilde + 1);
            const size_t third = rest.find('~');  // a third part is ignored
            if (third != std::string::npos) rest = rest.substr(0, third);
            if (auto n = parseInt(trim(rest))) {
                index = *n;
            } else {
                log::warning("SubSelectionButton " + sb->object().path() +
                             ": the index after \"~\" is not a number; the running counter is used");
                index = _gameIndex++;
            }
        } else {
            index = _gameIndex++;
        }
        // A name such as "~x" ends here after it has taken a running number, which is not reused,
        // so later buttons keep counting from the next one.
        if (item.empty()) {
            log::warning("SubSelectionButton " + sb->object().path() + " has no item name; not wired");
            continue;
        }
        Button* b = sb->buttonReference.get();
        if (!b) continue;
        Ref<SubSelectionSceneHandler> self = this;
        // item and index are captured by value because the loop's variables are gone when the tap
        // comes. self is tested because the handler may be destroyed by then.
        b->onClick.addListener(AnyRef(static_cast<HandleBase*>(this)), [self, item, index] {
            if (!self) return;
            // The index is handed over only when the tap launched something.
            if (self->HandleSubCategoryButtonClicked(item)) SubSelectionScenePreference::GameIndex = index;
        });
    }
}

// Applies the category's launch rule, if it has one, then hands over the data and requests the
// scene. Categories without a rule load the item name itself as the activity in GameScene.
bool SubSelectionSceneHandler::HandleSubCategoryButtonClicked(const std::string& itemName) {
    navigation::LogEvent("sub_category_selected",
                         {{"sub_category_name", navigation::CleanObjectName(itemName)}});
    static const std::map<std::string, LaunchRule> rules = {
        {"HexagonColorByNo", {3, "HexagonColorByNo_Sequence"}},
        {"ButtonArt", {3, "ButtonArtGame_Sequence"}},
        {"StickerByNumber", {3, "StickerByNumber_Sequence"}},
        {"HairDraw", {3, "HairDrawGame_Sequence"}},
        {"Coloring3D", {2, nullptr}},
    };
    const std::string& key = SelectionSceneHandler::currentSelectedCategory;
    std::string name = itemName;
    int scene = static_cast<int>(GameScenes::GameScene);
    std::optional<int> n;
    auto rule = rules.find(key);
    if (rule != rules.end()) {
        n = NumberField(itemName, rule->second.field);
        if (!n) {
            log::error(
                format("SubSelectionSceneHandler: item \"{0}\" of {1} has no number in field {2}; nothing "
                       "is launched",
                       itemName, key, rule->second.field));
            // Returns before the sound, the counter and the hand-over data are touched, so a
            // failed tap leaves the values of the previous launch in place; only the event has
            // been logged.
            return false;
        }
        // HexagonColorByNo and StickerByNumber keep the number as written, ButtonArt and HairDraw
        // store one less: a 7 in the name gives 7 for the first two and 6 for the others.
        if (key == "HexagonColorByNo")
            HexColoringManagerStatics::levelNumber = *n;
        else if (key == "ButtonArt")
            ButtonArtGame::GameHandlerStatics::levelNo = *n - 1;
        else if (key == "StickerByNumber")
            ColorByNumber::SceneManagerBaseStatics::CurrentIndex = *n;
        else if (key == "HairDraw")
            WiggleLine::HairDrawHandlerStatics::selectedLevel = *n - 1;
        if (rule->second.sequence) name = rule->second.sequence;
    }
    PluginManager* pm = navigation::Facade();
    if (pm) pm->PlaySound(CommonSound::ButtonClick);
    // The running number stands only for calls that do not come from a wired button. With three
    // buttons numbered 0, 1 and 2, a tap on the second writes 3 here, and its listener then
    // replaces it with 1.
    SubSelectionScenePreference::GameIndex = _gameIndex++;
    // Cleared as a whole first, so that no field of an earlier launch is carried into this one.
    SubSelectionScenePreference::GameData = {};
    SubSelectionScenePreference::GameData.gamePrefabName = name;
    if (key == "Coloring3D") {
        // n holds a value here: Coloring3D has a rule, and a missing number has already returned
        // above. Item "House_4" selects model 3.
        FarmColoring3D::ColoringSceneManagerStatics::Coloring3dSelectedModel = *n - 1;
        scene = static_cast<int>(GameScenes::HouseColoring3DScene);
    }
    if (pm) pm->SwitchSceneAndWait(scene, true);
    return true;
}

void SubSelectionSceneHandler::OnBackButtonClicked() { startRoutine(BackFlow()); }

// Logs the visit and returns to the selection screen. The timer is stopped first because the
// stopped time is part of the event.
Routine SubSelectionSceneHandler::BackFlow() {
    const float stayed = SelectionSessionTimer::Stop(Time::time());
    navigation::LogEvent("category_data",
                         {{"play_time", navigation::TimeGroup(stayed)},
                          {"category_name", SelectionSceneHandler::currentSelectedCategory}});
    navigation::LogEvent("back_button", {{"from_screen", "sub_selection_screen"}});
    PluginManager* pm = navigation::Facade();
    if (pm) {
        pm->PlaySound(CommonSound::ButtonClick);
        // The interstitial is passed along as a callback of the switch and not shown directly, so
        // its timing is up to SwitchScene.
        pm->SwitchScene(GameScenes::SelectionScene, [] { navigation::ShowInterstitial(); });
    }
    // Reset even without a PluginManager. If it stayed set, the next visit would start
    // TemplateLoad again for a category that has only a packaged panel.
    SelectionSceneHandler::usingTemplate = false;
    co_await waitEndOfFrame();
}

}  // namespace OrvoBase::MainApp

using OrvoBase::MainApp::SubSelectionSceneHandler;

ENGINE_COMPONENT(SubSelectionSceneHandler, "OrvoBase.MainApp.SubSelectionSceneHandler") {
    t.field("parentTransform", &SubSelectionSceneHandler::parentTransform);
    t.field("_backBtnImage", &SubSelectionSceneHandler::_backBtnImage);
    t.field("showBannerAd", &SubSelectionSceneHandler::showBannerAd);
    t.opFn("LoadCategory", ArgKind::String,
           [](SubSelectionSceneHandler& s, const OpArg& a) { s.LoadCategory(a.s); });
    // The result is dropped on this path, so GameIndex keeps the running number written during the
    // launch.
    t.opFn("HandleSubCategoryButtonClicked", ArgKind::String,
           [](SubSelectionSceneHandler& s, const OpArg& a) { s.HandleSubCategoryButtonClicked(a.s); });
    t.op("OnBackButtonClicked", &SubSelectionSceneHandler::OnBackButtonClicked);
}
