/*
 * Plays mini games one after another without end. Addresses move from a queue through asynchronous
 * loads into a cache of template data, and one cached template at a time is spawned as the current
 * game. FirstFrame fills the cache and starts the first game; a game's completion then calls
 * SkipCurrentMiniGame, which unloads it, spawns the next and orders one replacement load. Three
 * members coordinate the routines: advancing_ admits one advance at a time, cachingRuns_ counts
 * running loads, and failed_ stops everything once an address proves bad.
 */
#include "gamekit/framework/ActivitySequenceHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "foundation/AssetCatalogHelper.hpp"
#include "foundation/AudioHandler.hpp"
#include "foundation/Extensions.hpp"
#include "foundation/GameSequenceRateUs.hpp"
#include "foundation/LoadingSceneHandler.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/TemplateSpawner.hpp"
#include "gamekit/framework/FrameworkServices.hpp"

using namespace engine;

namespace {
constexpr const char* kInvalidAddress = "ActivitySequenceHandler: Invalid address in activity sequence";
// An empty string counts as blank too, since the search then finds nothing.
bool isBlank(const std::string& s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

// A missing plugin manager and a missing audio handler give the same warning; callers then carry
// on without sound.
Plovik::Modules::AudioHandler::AudioHandler* audioService() {
    PluginManager* pm = PluginManager::Instance();
    auto* audio = pm ? pm->Audio() : nullptr;
    if (!audio) log::warning("AudioHandler missing");
    return audio;
}
}  // namespace

void ActivitySequenceHandler::OnCreated() {
    if (bgMusic)
        if (auto* audio = audioService()) audio->ChangeBgMusic(bgMusic.asset);
    if (showConfettiAfterGames <= 0)
        log::warning(
            format("ActivitySequenceHandler on \"{0}\": showConfettiAfterGames is {1}; no confetti plays",
                   object().name(), showConfettiAfterGames));
    // A count of 0 would end the CacheMiniGames loop before it loaded anything.
    if (activityPrecacheCount < 1) {
        log::warning(format("ActivitySequenceHandler on \"{0}\": activityPrecacheCount is {1}; 1 is used",
                            object().name(), activityPrecacheCount));
        activityPrecacheCount = 1;
    }
    ResetActivitySequence();
    transform().setPosition(Vec3(0.f));
}

void ActivitySequenceHandler::start() { startRoutine(FirstFrame()); }

// Starts a new round holding each listed address once. The shuffle works on a copy, so
// miniGameAddresses keeps its authored order. Rounds are shuffled separately, so the last game of
// one can also open the next.
void ActivitySequenceHandler::ResetActivitySequence() {
    _activitySequence.clear();
    if (randomizeActivitySequence) {
        std::vector<std::string> copy = miniGameAddresses;
        CustomExtensions::Shuffle(copy);
        _activitySequence.assign(copy.begin(), copy.end());
    } else {
        _activitySequence.assign(miniGameAddresses.begin(), miniGameAddresses.end());
    }
}

void ActivitySequenceHandler::InvalidAddress() {
    log::error(kInvalidAddress);
    // Several loads can fail in turn: each is logged, but only the first one leaves the screen.
    if (failed_) return;
    failed_ = true;
    GoBack();
}

// Waits are polled by hand: capturing awaiters in co_await temporaries are released twice by this
// compiler once the routine suspends.
Routine ActivitySequenceHandler::FirstFrame() {
    AssetCatalogHelper::Instance();
    // The catalogue has to be initialised before the first load; a null result means there is
    // nothing to wait for.
    if (auto init = AssetCatalogHelper::WaitForInit())
        while (init->keepWaiting()) co_await nextFrame();
    // Counted like a background run, so an advance requested meanwhile waits for this one instead
    // of starting its own load.
    ++cachingRuns_;
    co_await CacheMiniGames(activityPrecacheCount);
    --cachingRuns_;
    // InvalidAddress has already started the way back, so neither a game nor the reveal may
    // follow.
    if (failed_) co_return;
    // Shared with the callback, which may outlive this routine's locals; the handle lets it detect
    // that the component is gone.
    auto arrived = std::make_shared<bool>(false);
    Ref<ActivitySequenceHandler> self(this);
    const std::string confetti = confettiObjectName;
    const std::string who = "ActivitySequenceHandler on \"" + object().name() + "\"";
    auto wait = AssetCatalogHelper::LoadAsset<TemplateData>(
        confetti,
        [self, confetti, who, arrived](TemplateData* t) {
            *arrived = true;
            if (auto* s = self.get()) s->_confettiAnimator = gamekit::PlaceConfetti(t, confetti, who);
        },
        false);
    if (wait)
        while (wait->keepWaiting()) co_await nextFrame();
    // Reached when the load ended without calling back. The sequence starts regardless, as
    // confetti is optional.
    if (!*arrived) gamekit::PlaceConfetti(nullptr, confetti, who);
    log::info("Starting activity sequence");
    SkipCurrentMiniGame();
    // The callback list is empty because _LoadNextMiniGame calls InitGame itself.
    LoadingSceneHandler::Instance()->StopLoading(std::make_shared<CallbackList<>>());
}

// Loads up to count templates one at a time, each finishing before the next begins, and appends
// them to the cache in queue order.
Routine ActivitySequenceHandler::CacheMiniGames(int count) {
    log::info(format("Caching {0} mini games", count));
    while (count > 0 && !failed_) {
        if (_activitySequence.empty()) {
            // An empty list would refill empty and nest without end.
            if (miniGameAddresses.empty()) {
                InvalidAddress();
                co_return;
            }
            // Refilling here lets a count larger than the address list repeat games.
            ResetActivitySequence();
            co_await CacheMiniGames(count);
            --count;
            continue;
        }
        // Copied because pop_front destroys the element. It leaves the queue before the load
        // begins, so a second run takes a different address.
        const std::string address = _activitySequence.front();
        _activitySequence.pop_front();
        if (isBlank(address)) {
            InvalidAddress();
            co_return;
        }
        auto called = std::make_shared<bool>(false);
        Ref<ActivitySequenceHandler> self(this);
        auto wait = AssetCatalogHelper::LoadAsset<TemplateData>(
            address,
            [self, address, called](TemplateData* t) {
                *called = true;
                ActivitySequenceHandler* s = self.get();
                if (!s) return;
                if (!t) {
                    // Sets failed_, which ends the loop at its next check.
                    s->InvalidAddress();
                    return;
                }
                // Caches its own copy of the data, not the pointer passed in, and keeps the
                // address for spawning and error messages.
                s->_cachedMiniGames.push_back({address, std::make_shared<const TemplateData>(*t)});
                log::info(format("Cached Size increased to {0}", s->_cachedMiniGames.size()));
            },
            false);
        // Without a wait object the callback still gets one frame to arrive before the check
        // below.
        if (wait)
            while (wait->keepWaiting()) co_await nextFrame();
        else
            co_await nextFrame();
        // A load that never answers (an address the catalogue does not hold) is an invalid address.
        if (!*called) {
            InvalidAddress();
            co_return;
        }
        --count;
    }
}

void ActivitySequenceHandler::StartCaching(int count) {
    // Raised before the routine starts, so _LoadNextMiniGame's polling loop sees the run at once
    // and does not start another.
    ++cachingRuns_;
    // The lambda takes parameters instead of captures: parameters are copied into the coroutine's
    // frame, while captures would vanish with the temporary lambda at the end of this statement.
    startRoutine([](ActivitySequenceHandler* s, int n) -> Routine {
        co_await s->CacheMiniGames(n);
        --s->cachingRuns_;
    }(this, count));
}

// False only where the remainder is 1: with 3, counts 1 and 4 show none while 2, 3, 5 and 6 do.
// With 1 the remainder is always 0, so every count shows it. The guard also prevents a modulo by
// zero.
bool ActivitySequenceHandler::ShowsConfetti(int gamesCompleted) const {
    if (showConfettiAfterGames <= 0) return false;
    return gamesCompleted % showConfettiAfterGames != 1;
}

// Serves the first start, a game's completion and a manual skip alike, so a skipped game counts as
// completed too. Calls during a running advance are dropped, not queued.
void ActivitySequenceHandler::SkipCurrentMiniGame() {
    if (advancing_) {
        log::info("Next Game is already loading");
        return;
    }
    if (failed_) return;
    advancing_ = true;
    startRoutine(LoadNextMiniGame());
}

Routine ActivitySequenceHandler::HandleConfetti() {
    if (!ShowsConfetti(_gamesCompleted)) co_return;
    log::info(format("Playing confetti after {0} games", _gamesCompleted));
    if (Animator* a = _confettiAnimator.get()) a->setTrigger(VictoryTrigger);
    if (victorySoundClip)
        if (auto* audio = audioService()) audio->PlaySound(victorySoundClip.asset);
    // The wait applies even when neither animator nor clip is set. The finished game stays in
    // place meanwhile, as LoadNextMiniGame destroys it only afterwards.
    co_await VictoryWait;
}

Routine ActivitySequenceHandler::LoadNextMiniGame() {
    ++_gamesCompleted;
    co_await HandleConfetti();
    if (MiniGame* current = _currentGame.get()) {
        // Invoked before destroy, so listeners still find the game alive.
        current->onGameUnload.invoke();
        destroy(&current->object());
    }
    _currentGame.reset();
    gamekit::StopEveryMiniGameAudio();
    if (_gamesCompleted == 0) ++GameSequenceHandlerStatics::rateUsCounter;
    co_await _LoadNextMiniGame();
    advancing_ = false;
}

Routine ActivitySequenceHandler::_LoadNextMiniGame() {
    log::info("Loading next mini game");
    // After a quick skip the replacing load may still be on its way: wait for it.
    while (_cachedMiniGames.empty() && !failed_) {
        // The zero check keeps this loop from starting another load on every frame.
        if (cachingRuns_ == 0) StartCaching(1);
        co_await nextFrame();
    }
    if (failed_) co_return;
    CachedGame next = std::move(_cachedMiniGames.front());
    _cachedMiniGames.pop_front();
    Ref<Object> placed = TemplateSpawner::Spawn(*next.data, next.address, &transform());
    // Looks at the root object only; a MiniGame on a child is rejected as an invalid address.
    MiniGame* game = placed ? placed->getComponent<MiniGame>() : nullptr;
    if (!game) {
        log::error("ActivitySequenceHandler: the template \"" + next.address +
                   "\" has no MiniGame at its root");
        InvalidAddress();
        co_return;
    }
    _currentGame = game;
    Transform& t = placed->transform();
    // Overwrites whatever root transform the template was authored with.
    t.setPosition(Vec3(0.f));
    t.setLocalScale(Vec3(1.f));
    t.setRotation(Quat(1.f, 0.f, 0.f, 0.f));
    // Subscribed before InitGame, so a completion raised inside it is heard; clearing advancing_
    // first lets that call through.
    game->onGameComplete.addListener(this, &ActivitySequenceHandler::SkipCurrentMiniGame);
    advancing_ = false;
    game->InitGame();
    // Replaces the template just used: a cache of 2 drops to 1 here and returns to 2.
    StartCaching(1);
}

void ActivitySequenceHandler::HandleTransition(TransitionType type) {
    if (!PluginManager::Instance()) return;
    if (type == TransitionType::In) {
        LoadingSceneHandler::Instance()->StartLoading(
            _currentGame ? _currentGame->nextGameTransitionType : LoadingTransitionType::DefaultTransition);
        return;
    }
    // Any type other than In lands here. The handle is captured now, so if this game is gone by
    // the reveal, nothing is initialised.
    auto reveal = std::make_shared<CallbackList<>>();
    reveal->addListener([g = _currentGame] {
        if (MiniGame* m = g.get()) m->InitGame();
    });
    LoadingSceneHandler::Instance()->StopLoading(reveal);
}

void ActivitySequenceHandler::GoBack() {
    gamekit::GoBackThroughLoader(true, "ActivitySequenceHandler on \"" + object().name() + "\"");
}

ENGINE_COMPONENT(ActivitySequenceHandler, "ActivitySequenceHandler") {
    t.field("bgMusic", &ActivitySequenceHandler::bgMusic);
    t.field("randomizeActivitySequence", &ActivitySequenceHandler::randomizeActivitySequence);
    t.field("activityPrecacheCount", &ActivitySequenceHandler::activityPrecacheCount);
    t.field("miniGameAddresses", &ActivitySequenceHandler::miniGameAddresses);
    t.field("confettiObjectName", &ActivitySequenceHandler::confettiObjectName);
    t.field("victorySoundClip", &ActivitySequenceHandler::victorySoundClip);
    t.field("showConfettiAfterGames", &ActivitySequenceHandler::showConfettiAfterGames);
    t.op("SkipCurrentMiniGame", &ActivitySequenceHandler::SkipCurrentMiniGame);
    t.op("GoBack", &ActivitySequenceHandler::GoBack);
    // The integer is cast unchecked; a value that is not In acts as a reveal.
    t.opFn("HandleTransition", ArgKind::Int, [](ActivitySequenceHandler& s, const OpArg& a) {
        s.HandleTransition(static_cast<TransitionType>(a.i));
    });
}
