/*
 * Prepares a colouring page before the engine sets itself up, and looks after the way out of it.
 * Two page sets turn the player's selection into sprites, a folder and a file name on the engine:
 * one looks up a category and level and switches the engine's object off and on around the change,
 * the other parses an asset name and relies on running before the engine's first frame. Blank
 * pages only need a file name, by which the saved page is found again; their component also
 * reports play time on the back key. The last component saves the page when the game loader
 * announces a back press.
 */
#include "coloring/screens/PageSets.hpp"

#include <cctype>
#include <limits>

#include "coloring/ColoringMultipleSprites.hpp"
#include "coloring/screens/ColoringManagerNew.hpp"
#include "coloring/screens/SaveHold.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "foundation/GameLoader.hpp"
#include "foundation/HandOver.hpp"
#include "foundation/ServiceHandlers.hpp"
#include "foundation/SystemBackHandler.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

using namespace engine;

namespace {
// Writes one log line per parameter, also when no analytics service is there, so events can be
// followed in the log alone.
void sendEvent(const std::string& event, const AnalyticsParameters& params) {
    for (auto& [name, value] : params)
        log::info("EV_EventName::" + event + "::Parameter::" + name + "::Value::" + value);
    if (ServiceLocator::analytics)
        ServiceLocator::analytics->LogEvent(event, params);
    else
        log::warning("AnalyticsHandler missing");
}
}  // namespace

// ---- Normal page set

void NormalColoringHandler::start() {
    // The selected level counts from 1 and the list from 0: level 3 reads levels[2]. ApplyLevel
    // gets the 1-based number back for the file name.
    SelectItem(NornalCPSubselectionHandlerStatics::selectedCategory,
               NornalCPSubselectionHandlerStatics::selectedCategoryLevel - 1);
}

// Takes the first category whose name matches; later duplicates are not looked at. Unset entries
// are logged and skipped, so one hole in the list does not block the others. On any failure the
// engine is left untouched.
void NormalColoringHandler::SelectItem(const std::string& categoryName, int levelIndex) {
    const NCP_Category_SO* found = nullptr;
    for (size_t i = 0; i < categories.size() && !found; ++i) {
        const NCP_Category_SO* c = categories[i].get();
        if (!c) {
            log::error(format("NormalColoringHandler: category {0} of {1} is not set", i, object().path()));
            continue;
        }
        if (c->categoryName.empty())
            log::error(format("NormalColoringHandler: category asset {0} ({1}) has no name",
                              categories[i].reference, i));
        if (c->categoryName == categoryName) found = c;
    }
    if (!found) {
        log::error("Category '" + categoryName + "' not found!");
        return;
    }
    // Checked as int before the cast to size_t, since a negative index would become a huge one. A
    // selected level of 0 arrives as -1 and ends here.
    if (levelIndex < 0 || levelIndex >= static_cast<int>(found->levels.size())) {
        log::error(format("Invalid levelIndex {0}", levelIndex));
        return;
    }
    const LevelData& level = found->levels[static_cast<size_t>(levelIndex)];
    // The main sprite is required; the outline is optional, and without one ApplyLevel leaves the
    // engine's BorderTexture as it was.
    if (!level.mainSprite) {
        log::error(format("NormalColoringHandler: level {0} of category '{1}' has no mainSprite", levelIndex,
                          categoryName));
        return;
    }
    startRoutine(ApplyLevel(*found, level, levelIndex + 1));
}

// The category reference is read only before the first co_await; the level is a copy. Keep it so,
// as the caller has returned by the time the routine resumes.
Routine NormalColoringHandler::ApplyLevel(const NCP_Category_SO& category, LevelData level, int levelIndex) {
    Ref<ColoringMultipleSprites> engineRef = coloringManager;
    if (!engineRef) {
        log::error("NormalColoringHandler: no colouring engine set on " + object().path());
        co_return;
    }
    const std::string name = category.categoryName;
    // Off while the fields change, so that the set-up started by switching it on sees the new page
    // and not half of it.
    engineRef->object().setActive(false);
    if (auto* r = engineRef->object().getComponent<SpriteRenderer>()) r->sprite = level.mainSprite;
    if (level.outlineSprite) engineRef->BorderTexture = AssetRef<Texture>(level.outlineSprite->texture());
    engineRef->categoryFolderName = kNormalPagesFolder + name;
    // Category "Animals" with level 3 gives the file "Animals_3" in the normal pages folder under
    // "Animals". Changing this pattern would lose touch with pages saved earlier.
    engineRef->fileName = name + "_" + std::to_string(levelIndex);
    co_await nextFrame();
    // Switching the object on starts the engine's set-up with these fields.
    if (engineRef) engineRef->object().setActive(true);
}

// ---- Second page set

std::optional<NormalColoring_Starlo_DataSet::Parsed> NormalColoring_Starlo_DataSet::parse(
    const std::string& assetName, bool& badFormat) {
    // Splits a name into category and number: "NCPStarlo_Cat12_b" gives "Cat" and 12. Only a
    // missing prefix sets badFormat, which the caller logs; an empty name, or one lacking letters
    // or digits, returns nothing without a message.
    static constexpr std::string_view kPrefix = "NCPStarlo_";
    badFormat = false;
    if (assetName.empty()) return std::nullopt;
    if (assetName.rfind(kPrefix, 0) != 0) {
        badFormat = true;
        return std::nullopt;
    }
    std::string rest = assetName;
    // Repeated prefixes go as well: "NCPStarlo_NCPStarlo_Cat3" leaves "Cat3".
    for (size_t p; (p = rest.find(kPrefix)) != std::string::npos;) rest.erase(p, kPrefix.size());
    // Without a further underscore, find gives npos and substr keeps the whole rest.
    const std::string first = rest.substr(0, rest.find('_'));
    Parsed out;
    for (char ch : first) {
        // isalpha and isdigit are undefined for negative values, which a plain char may hold.
        const auto u = static_cast<unsigned char>(ch);
        // Letters and digits are gathered separately, wherever they stand: "Cat1b2" gives "Catb"
        // and 12. Other characters are dropped.
        if (std::isalpha(u))
            out.category += ch;
        else if (std::isdigit(u))
            out.numberText += ch;
    }
    if (out.category.empty() || out.numberText.empty()) return std::nullopt;
    long long n = 0;
    for (char d : out.numberText) {
        n = n * 10 + (d - '0');
        // Held at the int maximum and stopped there, so a long row of digits can overflow neither
        // n nor the cast below.
        if (n > std::numeric_limits<int>::max()) {
            n = std::numeric_limits<int>::max();
            break;
        }
    }
    out.number = static_cast<int>(n);
    return out;
}

void NormalColoring_Starlo_DataSet::start() {
    ParseAndSetData(SubSelectionScenePreference::GameData.gamePrefabName);
}

void NormalColoring_Starlo_DataSet::ParseAndSetData(const std::string& assetName) {
    bool badFormat = false;
    const std::optional<Parsed> p = parse(assetName, badFormat);
    if (badFormat) {
        log::error("Invalid asset name format: " + assetName);
        return;
    }
    if (!p) return;
    const CategorySprites* found = nullptr;
    for (const CategorySprites& c : allCategories)
        if (c.categoryName == p->category) {
            found = &c;
            break;
        }
    if (!found) {
        log::error("Category '" + p->category + "' not found.");
        return;
    }
    const size_t n = static_cast<size_t>(p->number);
    // Number 1 is the first entry, and 0 is refused. The two lists run in parallel, so the index
    // must exist in both; with 5 sprites and 4 borders, number 5 is out of range.
    if (p->number >= 1 && n <= found->sprites.size() && n <= found->borderTextures.size()) {
        // The file name uses the parsed number, not its text: "Cat03" is saved as "Cat_3".
        SetGameData(found->borderTextures[n - 1], found->sprites[n - 1], kStarloPagesFolder + p->category,
                    format("{0}_{1}", p->category, p->number));
        return;
    }
    log::error(format("Index {0} out of range for category '{1}'.", p->number, p->category));
}

void NormalColoring_Starlo_DataSet::SetGameData(const AssetRef<Sprite>& borderSprite,
                                                const AssetRef<Sprite>& mainSprite,
                                                const std::string& categoryName,
                                                const std::string& fileName) {
    if (!_coloringManager) {
        log::error("ColoringManager is not assigned.");
        return;
    }
    // Checked before the first write, so the engine gets either the full set of fields or none of
    // them.
    if (!borderSprite || !mainSprite) {
        log::error("Border or main sprite is not assigned.");
        return;
    }
    _coloringManager->BorderTexture = AssetRef<Texture>(borderSprite->texture());
    _coloringManager->categoryFolderName = categoryName;
    _coloringManager->fileName = fileName;
    if (auto* r = _coloringManager->object().getComponent<SpriteRenderer>()) r->sprite = mainSprite;
    log::info("Set Game Data: category = " + categoryName + ", file = " + fileName);
}

// ---- Blank pages

void BlackPages_FileNameSetting::start() {
    if (_coloringManager)
        _coloringManager->fileName = NonTemplateSubSelectionHandlerStatics::SelectedPageIndex.value_or("");
    // Start of the play time that SetTimeSpentEVEvent reports.
    _startTime = Time::realtimeSinceStartup();
}

void BlackPages_FileNameSetting::onEnable() {
    if (SystemBackHandler* back = SystemBackHandler::Instance()) {
        // Removed first, so enabling the component again does not leave two subscriptions and send
        // the events twice. The subscription ends in onDestroy, not on disabling.
        back->OnGameBackPress.remove(this, &BlackPages_FileNameSetting::InDeviceBackButton);
        back->OnGameBackPress.add(this, &BlackPages_FileNameSetting::InDeviceBackButton);
    }
}

void BlackPages_FileNameSetting::onDestroy() {
    if (SystemBackHandler* back = SystemBackHandler::Instance())
        back->OnGameBackPress.remove(this, &BlackPages_FileNameSetting::InDeviceBackButton);
}

void BlackPages_FileNameSetting::InDeviceBackButton() {
    // The events go out first, before the tool bar acts on the back press.
    SetTimeSpentEVEvent();
    if (_coloringManagerNew)
        _coloringManagerNew->OnBackButtonPressed();
    else
        log::error("BlackPages_FileNameSetting: no ColoringManagerNew set on " + object().path());
}

void BlackPages_FileNameSetting::SetTimeSpentEVEvent() {
    const std::string gameName =
        "BlankColoring_" + NonTemplateSubSelectionHandlerStatics::SelectedPageIndex.value_or("");
    sendEvent("back_button", {{"from_screen", "game_screen"}});
    const float played = Time::realtimeSinceStartup() - _startTime;
    // With analytics the service turns the seconds into a time group; without it, 75.8 seconds
    // become "75s", which then shows up in the log only.
    const std::string label = ServiceLocator::analytics ? ServiceLocator::analytics->GetTimeGroups(played)
                                                        : format("{0}s", static_cast<int>(played));
    sendEvent("game_data", {{"play_time", label}, {"game_name", gameName}});
}

// ---- Saving on the way out of an activity

void PageSaveOnGameBack::start() {
    // The loader is looked up once, at the first frame; one that appears later is not listened to.
    if (GameLoader* loader = World::get().findFirst<GameLoader>())
        loader->OnBackPressed.addListener(this, [this] { OnGameBack(); });
    else
        log::warning("PageSaveOnGameBack: no GameLoader; the page is not saved on the way back");
}

void PageSaveOnGameBack::OnGameBack() {
    if (_coloringManager) SavePageHoldingSwitch(*this, *_coloringManager);
}

// Does no saving itself: it passes the press to the loader, and the page is saved through the
// listener added in start.
void PageSaveOnGameBack::OnBackButtonClick() {
    if (GameLoader* loader = World::get().findFirst<GameLoader>())
        loader->OnBackButtonPressed(true);
    else
        log::warning("PageSaveOnGameBack: no GameLoader to go back through");
}

// ---- Types

ENGINE_RECORD(LevelData, "LevelData") {
    t.field("mainSprite", &LevelData::mainSprite);
    t.field("outlineSprite", &LevelData::outlineSprite);
}

ENGINE_RECORD(NCP_Category_SO, "NCP_Category_SO") {
    t.field("categoryName", &NCP_Category_SO::categoryName);
    t.field("levels", &NCP_Category_SO::levels);
}

using CategorySprites = NormalColoring_Starlo_DataSet::CategorySprites;
ENGINE_RECORD(CategorySprites, "CategorySprites") {
    t.field("categoryName", &CategorySprites::categoryName);
    t.field("sprites", &CategorySprites::sprites);
    t.field("borderTextures", &CategorySprites::borderTextures);
}

// Sets no execution order, unlike the two types below; ApplyLevel controls the moment of the
// engine's set-up by switching its object.
ENGINE_COMPONENT(NormalColoringHandler, "NormalColoringHandler") {
    t.field("categories", &NormalColoringHandler::categories);
    t.field("coloringManager", &NormalColoringHandler::coloringManager);
}

ENGINE_COMPONENT(NormalColoring_Starlo_DataSet, "NormalColoring_Starlo_DataSet") {
    t.field("_coloringManager", &NormalColoring_Starlo_DataSet::_coloringManager);
    t.field("allCategories", &NormalColoring_Starlo_DataSet::allCategories);
    t.field("CategoryName", &NormalColoring_Starlo_DataSet::CategoryName);
    // Before the engine's first frame, whose set-up reads the fields set here.
    t.executionOrder(-100);
}

ENGINE_COMPONENT(BlackPages_FileNameSetting, "BlackPages_FileNameSetting") {
    t.field("_coloringManager", &BlackPages_FileNameSetting::_coloringManager);
    t.field("_coloringManagerNew", &BlackPages_FileNameSetting::_coloringManagerNew);
    t.op("InDeviceBackButton", &BlackPages_FileNameSetting::InDeviceBackButton);
    // Before the engine's first frame: its set-up restores the saved page by this file name.
    t.executionOrder(-100);
    t.op("SetTimeSpentEVEvent", &BlackPages_FileNameSetting::SetTimeSpentEVEvent);
}

ENGINE_COMPONENT(PageSaveOnGameBack, "PageSaveOnGameBack") {
    t.field("_coloringManager", &PageSaveOnGameBack::_coloringManager);
    // Callable by name as well as through the loader's event.
    t.op("OnGameBack", &PageSaveOnGameBack::OnGameBack);
    t.op("OnBackButtonClick", &PageSaveOnGameBack::OnBackButtonClick);
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
