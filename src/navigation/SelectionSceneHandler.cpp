/*
 * Runs the selection screen: it maps scene names to build indices, places or animates the button
 * row, and turns clicks into scene switches. awake builds the map that clicks on 3D games need
 * later. A click saves the scroll position, records the choice in shared preference state, logs it
 * and asks the facade to switch scene. The next start picks up what was left behind: the scroll
 * position, the running 3D game's start time and the rate-us count. Going back to the home scene
 * clears the scroll position.
 */
#include "navigation/SelectionSceneHandler.hpp"

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/scene/SceneManager.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "foundation/GameSequenceRateUs.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/SystemBackHandler.hpp"
#include "navigation/NavigationServices.hpp"
#include "navigation/SceneReveal.hpp"

using namespace engine;

namespace MainApp::Scripts {

namespace {
// Removes the prefix wherever it occurs, not just at the front: "Canvas_Canvas_Farm" becomes
// "Farm". Each pass shortens the name, so the loop ends.
std::string withoutListPrefix(std::string name) {
    const std::string prefix = "Canvas_";
    for (size_t p; (p = name.find(prefix)) != std::string::npos;) name.erase(p, prefix.size());
    return name;
}

// "Scenes/Home.json" -> "Home".
std::string sceneFileName(const std::string& path) {
    std::string name =
        path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    // Only the last extension is cut: "Level.2.json" gives "Level.2", and a name without a dot
    // stays whole.
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
}  // namespace

void SelectionSceneHandler::awake() {
    // Keys carry no folder, so scenes with the same file name in different folders collide, and
    // the lower build index wins.
    _sceneDictionary.clear();
    SceneManager& sm = SceneManager::get();
    for (int i = 0; i < sm.sceneCount(); ++i) {
        const std::string key = sceneFileName(sm.scenePath(i));
        if (!_sceneDictionary.emplace(key, i).second)
            log::warning(format("Scene name {0} is in the build list twice; index {1} is kept", key,
                                _sceneDictionary[key]));
    }
}

// Returns -1 for a name not in the build list; the match is exact, including case.
int SelectionSceneHandler::SceneIndex(const std::string& name) const {
    auto it = _sceneDictionary.find(name);
    return it == _sceneDictionary.end() ? -1 : it->second;
}

// Warns just once per handler, because the fallback is kept after the first call. It is the run's
// shared instance, so changes made by an animation are seen by other screens using it.
SelectionPageTweenData& SelectionSceneHandler::TweenData() {
    if (tweenData.asset) return *tweenData.asset;
    if (!fallbackTween_) {
        log::warning("SelectionSceneHandler.tweenData is not set; a new asset's values are used");
        fallbackTween_ = SelectionPageTweenData::SharedDefault();
    }
    return *fallbackTween_;
}

void SelectionSceneHandler::onEnable() {
    if (SystemBackHandler* back = SystemBackHandler::Instance()) {
        // Removed before being added, so enabling the object again does not make one back press
        // run the handler twice.
        back->OnSelectionBackPress.remove(this, &SelectionSceneHandler::OnBackButtonClicked);
        back->OnSelectionBackPress.add(this, &SelectionSceneHandler::OnBackButtonClicked);
    } else {
        log::warning("SystemBackHandler missing; the back key does not reach the selection screen");
    }
}

// The subscription made in onEnable ends here, not on disable; without this the back handler would
// keep a reference to a destroyed screen.
void SelectionSceneHandler::onDestroy() {
    if (SystemBackHandler* back = SystemBackHandler::Instance())
        back->OnSelectionBackPress.remove(this, &SelectionSceneHandler::OnBackButtonClicked);
}

void SelectionSceneHandler::start() {
    // Arriving by a waited switch (back from a direct activity) leaves the screen covered.
    navigation::RevealIfCovered();

    ScrollRect* scroll = scrollRect.get();
    if (!scroll) log::error("SelectionSceneHandler.scrollRect is not set");
    for (size_t i = 0; i < ButtonGameObjs.size(); ++i)
        if (!ButtonGameObjs[i]) log::warning(format("SelectionSceneHandler.ButtonGameObjs[{0}] is empty", i));
    // -1 marks that no position is remembered. With a remembered one the row is placed there
    // directly, and neither the opening scroll nor the button animation plays.
    if (_scrollHorizontalPosition != -1.f) {
        if (scroll) scroll->setHorizontalNormalizedPosition(_scrollHorizontalPosition);
    } else if (scroll) {
        // The row starts at its right end and slides to the left; the button animation waits for
        // that to complete. Its delay argument of 0 leaves the asset's own startDelay in force.
        scroll->setHorizontalNormalizedPosition(1.f);
        Ref<ScrollRect> r = scroll;
        Ref<SelectionSceneHandler> self = this;
        tween::toFloat([r] { return r ? r->horizontalNormalizedPosition() : 0.f; },
                       [r](const float& v) {
                           if (r) r->setHorizontalNormalizedPosition(v);
                       },
                       0.f, INTRO_SCROLL_DURATION)
            .setDelay(INTRO_SCROLL_DELAY)
            .setTarget(AnyRef(static_cast<HandleBase*>(scroll)))
            .onComplete([self] {
                if (self)
                    self->TweenData().PlayButtonAnimation(self->scrollRect.get(), self->ButtonGameObjs, 0.f);
            });
    }

    // The hand-over record is a value: "none yet" is the empty record.
    for (size_t i = 0; i < buttonDataList.size(); ++i) {
        Button* b = buttonDataList[i].ButtonReference.get();
        if (!b) {
            log::error(format("SelectionSceneHandler.buttonDataList[{0}] ({1}) has no ButtonReference", i,
                              buttonDataList[i].PrefabName));
            continue;
        }
        Ref<SelectionSceneHandler> self = this;
        // Captures the index rather than a reference into the list, and checks it again on click,
        // so a list that has since shrunk or moved is not read out of bounds.
        b->onClick.addListener(AnyRef(static_cast<HandleBase*>(this)), [self, i] {
            if (!self || i >= self->buttonDataList.size()) return;
            // Must come before the scene switch, while the scroll view still exists to be read.
            self->RememberScroll();
            self->SetGameSceneData(self->buttonDataList[i]);
        });
    }

    // Passing false actively hides a banner left up by another screen, instead of leaving it as it
    // was.
    navigation::ShowBanner(showBannerAd && !navigation::AdsSwitchedOff());

    // Reports the visit to a 3D game once, on return: opened at 40 s and back at 75 s gives 35 s,
    // which falls into sec_30_60 with the local buckets. The bucket is the parameter's name and
    // the game its value.
    if (_3dGameLoaded) {
        _3dGameLoaded = false;
        const float spent = Time::time() - _3dGameStartTime;
        navigation::LogEvent("time_spent", {{navigation::TimeGroup(spent), _3dGameName}});
    }
    // SetGameSceneData adds one for each 3D game it opens, so from zero the third opening brings
    // the dialog on the next start. The count restarts even if the facade is missing.
    if (GameSequenceHandlerStatics::rateUsCounter > 2) {
        GameSequenceHandlerStatics::rateUsCounter = 0;
        if (PluginManager* pm = navigation::Facade()) pm->ShowRateUsDialog();
    }
}

// Without a scroll view the previously remembered value stays.
void SelectionSceneHandler::RememberScroll() {
    if (ScrollRect* s = scrollRect.get()) _scrollHorizontalPosition = s->horizontalNormalizedPosition();
}

void SelectionSceneHandler::SetGameSceneData(const ButtonData& data) {
    PluginManager* pm = navigation::Facade();
    // Stores the raw PrefabName, prefix included; the cleaned form is used for analytics only.
    SelectionScenePreference::CategoryData.categoryName = data.PrefabName;
    const std::string cleaned = navigation::CleanObjectName(withoutListPrefix(data.PrefabName));
    if (data.IsSubSelection) {
        navigation::LogEvent("category_selected", {{"category_name", cleaned}});
        if (pm) pm->SwitchScene(GameScenes::SubSelectionScene);
    } else {
        navigation::LogEvent("sub_category_selected", {{"sub_category_name", cleaned}});
        // Clears any index left from an earlier choice, since this button bypasses the
        // sub-selection screen.
        SubSelectionScenePreference::GameIndex = -1;
        if (data.Is3dGame) {
            // Looked up first: an unknown name makes no record, so no time is ever reported for it.
            const int index = SceneIndex(data.PrefabName);
            if (index < 0) {
                log::error("SelectionSceneHandler: no scene named \"" + data.PrefabName +
                           "\" in the build list; the 3D game is not opened");
                // Leaves before the click sound and the rate-us count; the selection event has
                // already been logged.
                return;
            }
            _3dGameName = data.PrefabName;
            _3dGameLoaded = true;
            _3dGameStartTime = Time::time();
            if (pm) pm->SwitchScene(index);
            ++GameSequenceHandlerStatics::rateUsCounter;
        }
        // A direct 2D button opens no scene here: its own bound action does.
    }
    if (pm) pm->PlaySound(CommonSound::ButtonClick);
}

// Entry for buttons bound in scene data. It passes the choice through currentSelectedCategory and
// leaves CategoryData as it was, unlike the buttonDataList path.
void SelectionSceneHandler::OpenSubSelectionByCategory(const std::string& category) {
    navigation::LogEvent("category_selected", {{"category_name", category}});
    RememberScroll();
    PluginManager* pm = navigation::Facade();
    if (pm) pm->PlaySound(CommonSound::ButtonClick);
    currentSelectedCategory = category;
    if (pm) pm->SwitchScene(GameScenes::SubSelectionScene);
}

// Only records the choice; opening the scene takes a separate call, such as the GotoScene
// operation below.
void SelectionSceneHandler::SetAsTemplateGame(const std::string& category) {
    currentSelectedCategory = category;
    usingTemplate = true;
}

void SelectionSceneHandler::HandleCategoryButtonClicked(const std::string& jsonName) {
    PluginManager* pm = navigation::Facade();
    if (pm) pm->PlaySound(CommonSound::PlayButtonClick);
    // Emptied first so that a categoryName from an earlier click does not remain beside the new
    // file name: "animals" leaves just categoryJsonName "animals.json".
    SelectionScenePreference::CategoryData = {};
    SelectionScenePreference::CategoryData.categoryJsonName = jsonName + ".json";
    navigation::LogEvent("category_selected", {{"category_name", jsonName}});
    if (pm) pm->SwitchScene(GameScenes::SubSelectionScene);
}

void SelectionSceneHandler::GotoScene__ColoringPagesSubSelectionScene() {
    if (PluginManager* pm = navigation::Facade()) pm->SwitchScene(GameScenes::SubSelectionScene);
}

// The negative punch makes the target dip inwards before it springs back, all within 0.2 s.
void SelectionSceneHandler::PunchScale(Object* target) {
    if (!target) return;
    tween::punchScale(target->transform(), Vec3(-0.2f), 0.2f, 1, 1.f);
}

void SelectionSceneHandler::OpenMoreApps(const std::string& what) {
    log::info("SelectionSceneHandler.OpenMoreApps: " + what);
}

void SelectionSceneHandler::OnBackButtonClicked() { startRoutine(BackFlow()); }

Routine SelectionSceneHandler::BackFlow() {
    // Forgets the position, so the next visit plays the opening scroll and button animation again.
    _scrollHorizontalPosition = -1.f;
    PluginManager* pm = navigation::Facade();
    if (pm) {
        pm->PlaySound(CommonSound::PlayButtonClick);
        // The callback captures nothing, so it does not depend on this screen still existing when
        // it runs.
        pm->SwitchScene(GameScenes::HomeScene, [] {
            navigation::ShowInterstitial();
            navigation::ShowMoreApps();
        });
    }
    navigation::LogEvent("back_button", {{"from_screen", "selection_screen"}});
    // The await is what makes this function a coroutine that startRoutine can run; no work follows
    // it.
    co_await waitEndOfFrame();
}

}  // namespace MainApp::Scripts

using MainApp::Scripts::SelectionSceneHandler;
using ButtonData = MainApp::Scripts::SelectionSceneHandler::ButtonData;

ENGINE_RECORD(ButtonData, "SelectionSceneHandler.ButtonData") {
    t.field("ButtonReference", &ButtonData::ButtonReference);
    t.field("PrefabName", &ButtonData::PrefabName);
    t.field("IsSubSelection", &ButtonData::IsSubSelection);
    t.field("Is3dGame", &ButtonData::Is3dGame);
}

// Scene data refers to these fields and operations by their string names, so renaming one here
// breaks existing bindings. The opFn entries unpack the bound argument: a.s for text, a.object for
// the object to punch, which may be null.
ENGINE_COMPONENT(SelectionSceneHandler, "MainApp.Scripts.SelectionSceneHandler") {
    t.field("buttonDataList", &SelectionSceneHandler::buttonDataList);
    t.field("showBannerAd", &SelectionSceneHandler::showBannerAd);
    t.field("scrollRect", &SelectionSceneHandler::scrollRect);
    t.field("ButtonGameObjs", &SelectionSceneHandler::ButtonGameObjs);
    t.field("tweenData", &SelectionSceneHandler::tweenData);
    t.opFn("OpenSubSelectionByCategory", ArgKind::String,
           [](SelectionSceneHandler& s, const OpArg& a) { s.OpenSubSelectionByCategory(a.s); });
    t.opFn("SetAsTemplateGame", ArgKind::String,
           [](SelectionSceneHandler& s, const OpArg& a) { s.SetAsTemplateGame(a.s); });
    t.opFn("HandleCategoryButtonClicked", ArgKind::String,
           [](SelectionSceneHandler& s, const OpArg& a) { s.HandleCategoryButtonClicked(a.s); });
    t.op("GotoScene__ColoringPagesSubSelectionScene",
         &SelectionSceneHandler::GotoScene__ColoringPagesSubSelectionScene);
    t.opFn("PunchScale", ArgKind::Object,
           [](SelectionSceneHandler& s, const OpArg& a) { s.PunchScale(a.object.get()); });
    t.opFn("OpenMoreApps", ArgKind::String,
           [](SelectionSceneHandler& s, const OpArg& a) { s.OpenMoreApps(a.s); });
    t.op("OnBackButtonClicked", &SelectionSceneHandler::OnBackButtonClicked);
}
