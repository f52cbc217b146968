/*
 * Runs an activity's mini-games in order, loading each template when its turn comes and advancing
 * when the placed game reports completion. Control goes from start through FirstFrame to
 * _LoadNextMiniGame, then to LoadNextGameAsset and PlaceGame; PlaceGame subscribes
 * _LoadNextMiniGame to the new game's completion, which closes the loop by way of Advance.
 * _isGameLoading is set before an advance starts and cleared once a game is placed, so requests in
 * between are dropped. While a game is on screen, _currentGameIndex already points at the one
 * after it.
 */
#include "gamekit/framework/GameSequenceHandler.hpp"

#include <memory>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "foundation/AssetCatalogHelper.hpp"
#include "foundation/AudioHandler.hpp"
#include "foundation/Extensions.hpp"
#include "foundation/GameLoader.hpp"
#include "foundation/HandOver.hpp"
#include "foundation/LoadingSceneHandler.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/TemplateSpawner.hpp"
#include "gamekit/framework/FrameworkServices.hpp"
#include "gamekit/framework/NamedObjectPool.hpp"

using namespace engine;

namespace {
// An empty string counts as blank too, because the search then finds nothing.
bool isBlank(const std::string& s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }
}  // namespace

std::string GameSequenceHandler::Who() const { return "GameSequenceHandler on \"" + object().name() + "\""; }

void GameSequenceHandler::OnCreated() {
    if (bgMusic) {
        if (PluginManager* pm = PluginManager::Instance()) {
            if (auto* audio = pm->Audio()) audio->ChangeBgMusic(bgMusic.asset);
        } else {
            log::warning("PluginManager missing; the sequence's music is not set");
        }
    }
    transform().setPosition(Vec3(0.f));
    _currentGameIndex = 0;
    Object* poolObject = Object::create("Game Object Pool", &transform());
    objectPool = poolObject->addComponent<NamedObjectPool>();
    // Start of the time_taken value that OnSequenceOver reports; the wait for the catalogue and
    // the first load are part of it.
    sequenceStartTime = Time::time();
}

void GameSequenceHandler::start() { startRoutine(FirstFrame()); }

// Waits are polled by hand: capturing awaiters in co_await temporaries are released twice by this
// compiler once the routine suspends.
Routine GameSequenceHandler::FirstFrame() {
    log::info("GameSequenceHandler START");
    AssetCatalogHelper::Instance();
    // No asset is requested until the catalogue's init wait has ended; with a null wait the
    // routine goes straight on.
    if (auto init = AssetCatalogHelper::WaitForInit())
        while (init->keepWaiting()) co_await nextFrame();
    // The load may finish after this handler is gone, so the callback holds a Ref that it checks
    // and its own copies of the strings.
    Ref<GameSequenceHandler> self(this);
    const std::string confetti = VictoryObjectName;
    const std::string who = Who();
    auto wait = AssetCatalogHelper::LoadAsset<TemplateData>(
        confetti,
        [self, confetti, who](TemplateData* t) {
            if (GameSequenceHandler* s = self.get())
                s->victoryAnimator = gamekit::PlaceConfetti(t, confetti, who);
        },
        false);
    // A null wait means no load was started; passing null data makes PlaceConfetti log its
    // warning.
    if (!wait) gamekit::PlaceConfetti(nullptr, confetti, who);
    // The confetti load is not awaited, so it cannot delay the first game. Until it arrives
    // victoryAnimator is empty and Advance skips the trigger.
    _LoadNextMiniGame();
}

int GameSequenceHandler::StepCount() const {
    return static_cast<int>(haveRandomGame ? _miniGameGroupAddresses.size() : miniGameAddresses.size());
}

// A skip takes the same path as a completed game, including the confetti if the current game asked
// for it.
void GameSequenceHandler::SkipCurrentGame() {
    if (_isGameLoading) {
        log::info("Next Game is already loading");
        return;
    }
    _LoadNextMiniGame();
}

void GameSequenceHandler::_LoadNextMiniGame() {
    if (_isGameLoading) {
        log::info("Next Game is already loading");
        return;
    }
    // Set before the routine starts, so a second completion or skip during the advance is refused.
    // PlaceGame clears it; after a failed load or the end of the sequence it stays set.
    _isGameLoading = true;
    // The first game has no confetti, cover or ad before it.
    startRoutine(_currentGameIndex == 0 ? LoadNextGameAsset() : Advance());
}

Routine GameSequenceHandler::Advance() {
    if (_toShowConfetti) {
        log::info(format("Playing confetti after {0} games", _currentGameIndex));
        if (Animator* a = victoryAnimator.get()) a->setTrigger(VictoryTrigger);
        if (PluginManager* pm = PluginManager::Instance(); pm && victorySoundClip)
            pm->PlaySound(victorySoundClip.asset);
        // The four waits add up to 2 + 2 + 0.5 + 0.5 = 5 seconds, during which the finished game
        // stays in place.
        co_await _twoSeconds;
        co_await _twoSeconds;
        co_await _halfSecond;
        co_await _halfSecond;
    }
    // The index equals the number of games placed so far: with three steps it is 3 once the last
    // is on screen, and 3 >= 3 ends the sequence. The test follows the confetti, so the last game
    // can still be celebrated.
    if (_currentGameIndex >= StepCount()) {
        // The last game stays on screen and every later advance is refused.
        OnSequenceOver();
        co_return;
    }
    // Must run while _currentGame is still set, because the overlay type is read from it.
    HandleTransition(TransitionType::In);
    co_await _halfSecond;
    if (IAdsHandler* ads = gamekit::FindAds())
        ads->ShowInterstitialAd();
    else
        log::warning("AdsHandler missing");
    if (MiniGame* finished = _currentGame.get()) {
        // Undoes the add in PlaceGame while the game still exists, so the loader's event keeps no
        // listener for a destroyed game.
        if (GameLoader* loader = World::get().findFirst<GameLoader>(true))
            loader->OnBackPressedEvent.remove(finished, &MiniGame::OnBack);
        // Invoked before destroy, so the listeners still find the game alive.
        finished->onGameUnload.invoke();
        destroy(&finished->object());
    }
    _currentGame.reset();
    gamekit::StopEveryMiniGameAudio();
    co_await LoadNextGameAsset();
}

// Returns the address for the current step, or a blank string after logging the reason;
// LoadNextGameAsset treats any blank result as the signal to go back. In random mode the step
// picks the group and chance picks the member: with groups {A, B} and {C}, the sequence is A or B,
// then C.
std::string GameSequenceHandler::GetNextGameAddress() {
    const size_t i = static_cast<size_t>(_currentGameIndex);
    if (haveRandomGame) {
        if (i >= _miniGameGroupAddresses.size()) {
            log::error(format("{0}: _miniGameGroupAddresses[{1}] does not exist", Who(), i));
            return {};
        }
        const auto& group = _miniGameGroupAddresses[i].miniGamesGroup;
        if (group.empty()) {
            log::error(format("{0}: _miniGameGroupAddresses[{1}] is an empty group", Who(), i));
            return {};
        }
        std::string pick = Yondl::GameUtils::CollectionsExtension::GetRandomElement(group);
        if (isBlank(pick))
            log::error(format("{0}: _miniGameGroupAddresses[{1}] holds a blank address", Who(), i));
        return pick;
    }
    if (i >= miniGameAddresses.size()) {
        log::error(format("{0}: miniGameAddresses[{1}] does not exist", Who(), i));
        return {};
    }
    if (isBlank(miniGameAddresses[i])) log::error(format("{0}: miniGameAddresses[{1}] is blank", Who(), i));
    return miniGameAddresses[i];
}

Routine GameSequenceHandler::LoadNextGameAsset() {
    const std::string address = GetNextGameAddress();
    if (isBlank(address)) {
        GoBack();
        co_return;
    }
    // Shared ownership lets the callback write its result even if the routine has already ended.
    auto kept = std::make_shared<std::shared_ptr<const TemplateData>>();
    auto called = std::make_shared<bool>(false);
    auto wait = AssetCatalogHelper::LoadAsset<TemplateData>(
        address,
        [kept, called](TemplateData* t) {
            *called = true;
            // The template is copied because it is used after the callback has returned, when the
            // passed pointer may no longer be valid.
            if (t) *kept = std::make_shared<const TemplateData>(*t);
        },
        false);
    // The catalogue logs an address it does not hold; going back keeps the child from waiting
    // under the overlay for ever.
    if (!wait) {
        log::error(Who() + ": no mini-game \"" + address + "\" in the catalogue; going back");
        GoBack();
        co_return;
    }
    while (wait->keepWaiting()) co_await nextFrame();
    // Still empty both when the callback received null and when the wait ended without a callback.
    if (!*kept) {
        log::error(Who() + ": the mini-game \"" + address + "\" did not load; going back");
        GoBack();
        co_return;
    }
    PlaceGame(**kept, address);
}

void GameSequenceHandler::PlaceGame(const TemplateData& data, const std::string& address) {
    Ref<Object> placed = TemplateSpawner::Spawn(data, address, &transform());
    MiniGame* game = placed ? placed->getComponent<MiniGame>() : nullptr;
    if (!game) {
        // A built object stays until the scene changes.
        log::error(Who() + ": the template \"" + address + "\" has no MiniGame at its root; going back");
        GoBack();
        return;
    }
    _currentGame = game;
    // Overrides whatever pose the template's root was saved with.
    Transform& t = placed->transform();
    t.setPosition(Vec3(0.f));
    t.setLocalScale(Vec3(1.f));
    t.setRotation(Quat(1.f, 0.f, 0.f, 0.f));
    loadingTransitionType = game->nextGameTransitionType;
    // Read by Advance when this game ends; a later change to the game's own flag has no effect.
    _toShowConfetti = game->playConfettiOnEnd;
    if (GameLoader* loader = World::get().findFirst<GameLoader>(true))
        loader->OnBackPressedEvent.add(game, &MiniGame::OnBack);
    game->onGameComplete.addListener(this, &GameSequenceHandler::_LoadNextMiniGame);
    // The index is raised at the end of this method, so here it is still this game's own: 0 means
    // the first game, for which Advance never closed the overlay.
    if (_currentGameIndex != 0) {
        HandleTransition(TransitionType::Out);
    } else {
        // The reveal that the switch into the game scene left to the loaded scene.
        log::info("Stop Loading Called");
        auto reveal = std::make_shared<CallbackList<>>();
        // InitGame is left to the reveal callback, so the game does not begin at placement. The
        // counter goes up once per sequence, since only the first game takes this branch.
        reveal->addListener(AnyRef(game), [g = Ref<MiniGame>(game)] {
            if (MiniGame* m = g.get()) m->InitGame();
            ++rateUsCounter;
        });
        LoadingSceneHandler::Instance()->StopLoading(reveal);
    }
    _isGameLoading = false;
    // After the first game this becomes 1, so the next load reads entry 1.
    ++_currentGameIndex;
}

void GameSequenceHandler::HandleTransition(TransitionType type) {
    // Without a PluginManager neither the overlay call nor the InitGame of the reveal happens.
    if (!PluginManager::Instance()) return;
    if (type == TransitionType::In) {
        // The type saved at the last placement serves when no current game is left to ask.
        LoadingSceneHandler::Instance()->StartLoading(_currentGame ? _currentGame->nextGameTransitionType
                                                                   : loadingTransitionType);
        return;
    }
    auto reveal = std::make_shared<CallbackList<>>();
    // The Ref is captured now, so the reveal starts the game that was current at this call and
    // does nothing if that game is gone.
    reveal->addListener([g = _currentGame] {
        if (MiniGame* m = g.get()) m->InitGame();
    });
    LoadingSceneHandler::Instance()->StopLoading(reveal);
}

void GameSequenceHandler::GoBack() { gamekit::GoBackThroughLoader(false, Who()); }

void GameSequenceHandler::LoadNextSequence(const std::string& sequenceName) {
    log::info("GAME_INDEX " + SubSelectionScenePreference::GameData.gamePrefabName);
    // A GameIndex of -1 puts the name in the category selection, any other value in the game data.
    // Either is written before the scene switch is requested.
    if (SubSelectionScenePreference::GameIndex == -1)
        SelectionScenePreference::CategoryData.categoryName = sequenceName;
    else
        SubSelectionScenePreference::GameData.gamePrefabName = sequenceName;
    if (PluginManager* pm = PluginManager::Instance())
        pm->SwitchSceneAndWait(GameScenes::GameScene, true, {});
    else
        log::warning("PluginManager missing; the next sequence is not loaded");
}

// Reached from Advance with _isGameLoading still set and no PlaceGame to clear it, so completion
// is reported once per sequence.
void GameSequenceHandler::OnSequenceOver() {
    onSequenceComplete.invoke();
    log::info("Sequence Over");
    gamekit::LogAnalyticsEvent(
        "game_sequence_completed",
        {{"time_taken", gamekit::AnalyticsTimeGroups(Time::time() - sequenceStartTime)},
         {"sequence_name", gamekit::AnalyticsCleanName(object().name())}});
    rateUsCounter = 0;
}

ENGINE_RECORD(MiniGameGroupAddress, "MiniGameGroupAddress") {
    t.field("miniGamesGroup", &MiniGameGroupAddress::miniGamesGroup);
}

ENGINE_COMPONENT(GameSequenceHandler, "GameSequenceHandler") {
    t.field("bgMusic", &GameSequenceHandler::bgMusic);
    t.field("haveRandomGame", &GameSequenceHandler::haveRandomGame);
    t.field("VictoryObjectName", &GameSequenceHandler::VictoryObjectName);
    t.field("victorySoundClip", &GameSequenceHandler::victorySoundClip);
    t.field("onSequenceComplete", &GameSequenceHandler::onSequenceComplete);
    t.field("miniGameAddresses", &GameSequenceHandler::miniGameAddresses);
    t.field("_miniGameGroupAddresses", &GameSequenceHandler::_miniGameGroupAddresses);
    t.op("SkipCurrentGame", &GameSequenceHandler::SkipCurrentGame);
    t.op("GoBack", &GameSequenceHandler::GoBack);
    t.op("LoadNextSequence", &GameSequenceHandler::LoadNextSequence);
    // Scene data passes the transition as an integer; any value other than In takes the reveal
    // path.
    t.opFn("HandleTransition", ArgKind::Int, [](GameSequenceHandler& s, const OpArg& a) {
        s.HandleTransition(static_cast<TransitionType>(a.i));
    });
}
