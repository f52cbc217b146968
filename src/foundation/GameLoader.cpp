/*
 * Brings the chosen activity into the game scene and handles the way out of it. A routine started
 * with the scene takes the activity's name from the hand-over statics, waits for the asset
 * catalogue, loads the template, registers it with the template library and instantiates it.
 * Leaving silences the audio handlers, tells the listeners, asks for the scene switch and logs the
 * play time. Loading and leaving share the activity's name and the start time. The back-key
 * subscription and the library entry are undone when the object is destroyed.
 */
#include "foundation/GameLoader.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/scene/Instantiate.hpp"
#include "engine/scene/TemplateLibrary.hpp"
#include "foundation/AssetCatalogHelper.hpp"
#include "foundation/Extensions.hpp"
#include "foundation/GameSequenceRateUs.hpp"
#include "foundation/HandOver.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/ServiceHandlers.hpp"
#include "foundation/SystemBackHandler.hpp"
#include "foundation/TemplateSpawner.hpp"

using namespace engine;
using Library::Extensions::ComponentExtensions;

namespace {
// One debug line per parameter, then the event.
void logEvent(const std::string& event, const AnalyticsParameters& params) {
    for (auto& [name, value] : params)
        log::debug("EV_EventName::" + event + "::Parameter::" + name + "::Value::" + value);
    // Analytics is optional; without a service the debug lines above are the only trace of the
    // event.
    if (ServiceLocator::analytics)
        ServiceLocator::analytics->LogEvent(event, params);
    else
        log::warning("AnalyticsHandler missing");
}

// May return null, so each caller tests the result; the warning is logged here to spare them doing
// it.
PluginManager* facade() {
    PluginManager* pm = PluginManager::Instance();
    if (!pm) log::warning("PluginManager missing");
    return pm;
}
}  // namespace

void GameLoader::onEnable() {
    if (SystemBackHandler* back = SystemBackHandler::Instance()) {
        // Removed first, so enabling twice never subscribes twice.
        back->OnGameBackPress.remove(this, &GameLoader::OnBackKey);
        back->OnGameBackPress.add(this, &GameLoader::OnBackKey);
    } else {
        log::warning("SystemBackHandler missing; the back key does not reach the game scene");
    }
}

void GameLoader::onDestroy() {
    // The shared template goes with the scene; the catalogue handle is released at the scene unload.
    if (!templateReference_.empty()) TemplateLibrary::get().remove(templateReference_);
    if (SystemBackHandler* back = SystemBackHandler::Instance())
        back->OnGameBackPress.remove(this, &GameLoader::OnBackKey);
    // The base teardown comes last, after the subscription that points at this object is gone.
    SingletonComponent<GameLoader>::onDestroy();
}

void GameLoader::start() { startRoutine(LoadActivity()); }

Routine GameLoader::LoadActivity() {
    // At the launch value 0 this takes the sub-selection branch, whose name stays empty until that
    // screen has written a record. Only -1 makes the category name the asset.
    const bool direct = SubSelectionScenePreference::GameIndex == -1;
    _gameAssetName = direct ? SelectionScenePreference::CategoryData.categoryName
                            : SubSelectionScenePreference::GameData.gamePrefabName;
    log::debug("GameLoader hand-over: " + SubSelectionScenePreference::GameData.gamePrefabName);
    log::debug("GameLoader loads: " + _gameAssetName);
    // The name is looked up in the catalogue's listing, so wait for it.
    AssetCatalogHelper::Instance();
    // Waits are polled by hand: capturing awaiters in co_await temporaries are released twice by
    // this compiler once the routine suspends.
    if (auto init = AssetCatalogHelper::WaitForInit())
        while (init->keepWaiting()) co_await nextFrame();
    // A shared cell, because the load callback may run while this routine is suspended; the
    // callback holds its own reference to it. It stays null if no template is delivered.
    auto kept = std::make_shared<const TemplateData*>(nullptr);
    auto wait = AssetCatalogHelper::LoadAsset<TemplateData>(
        _gameAssetName, [kept](TemplateData* t) { *kept = t; }, false);
    if (wait) {
        while (wait->keepWaiting()) co_await nextFrame();
    } else {
        co_await nextFrame();
    }
    // The delivered pointer decides success, not the end of the wait. Stopping here leaves nothing
    // registered, so onDestroy has no library entry to remove.
    if (!*kept) {
        OnLoadFailed("no activity template named \"" + _gameAssetName + "\"");
        co_return;
    }
    log::debug("GameLoader loaded: " + (*kept)->source);
    // The catalogue's copy is shared with the template library (no copy, no second parse) while the
    // scene lives; the loader forgets it when the scene goes.
    const std::string reference = TemplateSpawner::Reference(_gameAssetName);
    // Ownership is taken from the load operation's first result, but only if that is the very
    // object the callback delivered. Otherwise the pointer is wrapped with a deleter that does
    // nothing, so the library dropping its entry never frees an object it does not own.
    std::shared_ptr<const TemplateData> shared;
    if (const auto& state = wait->OperationHandle.state(); state && !state->results.empty())
        shared = std::static_pointer_cast<const TemplateData>(state->results[0]);
    if (shared.get() != *kept)
        shared = std::shared_ptr<const TemplateData>(*kept, [](const TemplateData*) {});
    // Must come before instantiate, which is given only the reference string. The reference is
    // also remembered before the build, so a failed build still gets its entry removed in
    // onDestroy.
    TemplateLibrary::get().add(reference, std::move(shared));
    templateReference_ = reference;
    placed_ = instantiate(reference, Vec3(0.f), Quat(1.f, 0.f, 0.f, 0.f), &transform());
    if (!placed_) {
        OnLoadFailed("the activity \"" + _gameAssetName + "\" could not be built");
        co_return;
    }
    // The play clock starts once the activity stands, so loading time is not counted as play.
    _startTime = Time::time();
    loadFinished_ = true;
}

void GameLoader::OnLoadFailed(const std::string& why) {
    // Nothing would reveal the scene: show it with the error, and the back key leads out.
    log::error("GameLoader: " + why);
    // True after a failure as well: it says that loading has ended, not that an activity exists.
    // PlacedActivity() is null in that case.
    loadFinished_ = true;
    if (PluginManager* pm = facade()) {
        pm->RevealScene();
        PluginManager::ShowInternalIssuePopUp();
    }
}

void GameLoader::OnBackButtonPressed() {
    log::info(format("CHECK RATE US ====> {0}", GameSequenceHandlerStatics::rateUsCounter));
    // A count of 2 passes without a prompt; a count of 3 prompts and starts again from 0.
    if (GameSequenceHandlerStatics::rateUsCounter > 2) {
        GameSequenceHandlerStatics::rateUsCounter = 0;
        ComponentExtensions::Invoke(
            this,
            [] {
                // The manager is looked up when the delayed call runs, not captured now, so one
                // that has gone by then gives a warning instead of a stale pointer.
                if (PluginManager* pm = facade()) pm->ShowRateUsDialog();
            },
            RATE_US_DELAY);
        log::info("RateUs call on back press");
        // Set only around the call below, which reads it to skip the second rating check. It is
        // cleared afterwards so that a later call from an activity's own button runs that check
        // again.
        rateUsAskedByBackKey_ = true;
    }
    OnBackButtonPressed(true);
    rateUsAskedByBackKey_ = false;
}

// Audio stops before the listeners run, and the delegate is raised last, after the switch has been
// requested and the events logged. Without a plugin manager the switch, music and click are
// skipped, but listeners and analytics still run.
void GameLoader::OnBackButtonPressed(bool playSound) {
    for (IMiniGameAudioHandler* a : World::get().findAll<IMiniGameAudioHandler>()) a->StopSound();
    OnBackPressed.invoke();
    PluginManager* pm = facade();
    // These are build indexes from GameScenes: an item opened from the sub-selection (index 0,
    // say) returns to scene 3, an activity opened directly (-1) to scene 2.
    const int target = SubSelectionScenePreference::GameIndex != -1 ? 3 : 2;
    if (pm) {
        pm->SwitchSceneAndWait(target, true, [] {
            if (auto* ads = World::get().findFirst<IAdsHandler>(true))
                ads->ShowInterstitialAd();
            else
                log::warning("AdsHandler missing");
        });
        pm->PlayDefaultBgMusic();
    }
    logEvent("back_button", {{"from_screen", "game_screen"}});
    const float played = Time::time() - _startTime;
    // Without analytics the fraction is cut off: 12.9 seconds is logged as "12s".
    std::string bucket = ServiceLocator::analytics ? ServiceLocator::analytics->GetTimeGroups(played)
                                                   : format("{0}s", static_cast<int>(played));
    std::string name = ServiceLocator::analytics ? ServiceLocator::analytics->CleanObjectName(_gameAssetName)
                                                 : _gameAssetName;
    logEvent("game_data", {{"play_time", bucket}, {"game_name", name}});
    if (playSound && pm) pm->PlaySound(CommonSound::ButtonClick);
    if (rateUsAskedByBackKey_)
        // This press already asks for a rating; the counter's check could ask a second time.
        log::info("Rate-us count skipped: this back press already asks for a rating");
    else if (auto* counter = World::get().findFirst<IRateUsCounter>(true))
        counter->CheckRateUSCondition();
    else
        log::warning("RateUsCounterHanlder missing");
    if (OnBackPressedEvent.hasListeners()) OnBackPressedEvent.raise();
}

ENGINE_COMPONENT(GameLoader, "GameLoader") {
    t.field("OnBackPressed", &GameLoader::OnBackPressed);
    // Only the overload with the sound flag is registered by name; a call through it does not run
    // the back key's counter threshold.
    t.opFn("OnBackButtonPressed", ArgKind::Bool,
           [](GameLoader& g, const OpArg& a) { g.OnBackButtonPressed(a.b); });
}
