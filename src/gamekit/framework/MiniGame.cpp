/*
 * Keeps the life of a mini-game in order, from creation through the scene-bound calls to its end.
 * Creation records the start time, and EndGame subtracts it from the current time for the
 * analytics event, so OnCreated has to run before any ending. Sounds and the loading overlay are
 * forwarded to shared services. The registration block at the bottom is what lets scene data reach
 * these methods by name.
 */
#include "gamekit/framework/MiniGame.hpp"

#include "engine/audio/AudioClip.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "foundation/Extensions.hpp"
#include "foundation/LoadingSceneHandler.hpp"
#include "foundation/PluginManager.hpp"
#include "gamekit/framework/FrameworkServices.hpp"
#include "gamekit/framework/GameSequenceHandler.hpp"

using namespace engine;
using Library::Extensions::ComponentExtensions;

void MiniGame::OnCreated() {
    // The start time is taken before the ads lookup because the method returns early when there is
    // no ads service, and EndGame needs the time either way.
    gameSequenceHandler = object().getComponentInParentFromParent<GameSequenceHandler>(true);
    miniGameStartTime = Time::time();
    IAdsHandler* ads = gamekit::FindAds();
    if (!ads) return;
    if (ads->AreAdsSwitchedOff() || !showBannerAd)
        ads->HideBannerAd();
    else
        ads->ShowBannerAd();
}

void MiniGame::InitGame() { onGameInit.invoke(); }

void MiniGame::OnBack() { onGameBack.invoke(); }

void MiniGame::EndGame() {
    log::info("Game Ended: " + object().name());
    // Listeners run before the analytics event is sent, so whatever they do happens ahead of the
    // logging.
    onGameComplete.invoke();
    gamekit::LogAnalyticsEvent("mini_game_completed",
                               {{"time_taken", GetTimeGroups(Time::time() - miniGameStartTime)},
                                {"game_name", gamekit::AnalyticsCleanName(object().name())}});
}

void MiniGame::EndGame(float delay) {
    // Calls the overload without arguments once the delay is over, so the time reported includes
    // the delay.
    ComponentExtensions::Invoke(
        this, [this] { EndGame(); }, delay);
}

void MiniGame::PlaySound(const SoundClip& clip) {
    if (PluginManager* pm = PluginManager::Instance()) pm->PlaySound(clip);
}

void MiniGame::PlayBgSound(const SoundClip& clip) {
    if (PluginManager* pm = PluginManager::Instance()) pm->ChangeBgSound(clip);
}

void MiniGame::ShowLoadingTransition(int transitionType) {
    LoadingSceneHandler::Instance()->StartLoading(static_cast<LoadingTransitionType>(transitionType));
}

void MiniGame::StopLoadingTransition() {
    // The empty callback list means nothing of this game's runs when the overlay closes.
    LoadingSceneHandler::Instance()->StopLoading(std::make_shared<CallbackList<>>());
}

std::string MiniGame::GetTimeGroups(float time) {
    static const char* const kLabels[] = {"0-5 seconds",   "6-10 seconds",  "11-15 seconds",
                                          "16-20 seconds", "21-25 seconds", "26-30 seconds",
                                          "31-35 seconds", "36-40 seconds", "41-45 seconds"};
    // Upper bounds are exclusive: 12.3 fails 5 and 10, passes 15 and gives "11-15 seconds", while
    // exactly 5 already gives "6-10 seconds". From 45 up the loop finds nothing and the last line
    // decides.
    for (int i = 0; i < 9; ++i)
        if (time < 5.f * static_cast<float>(i + 1)) return kLabels[i];
    return time < 60.f ? "46-60 seconds" : "1+ minute";
}

std::string MiniGame::CleanObjectName(std::string name) {
    // Each search starts again from the front until the text is gone. "Foo/Bar(Clone).prefab"
    // becomes "Foo/Bar(Clone)", then "Foo/Bar", then "FooBar".
    for (const char* cut : {".prefab", "(Clone)", "/", "./"})
        for (size_t p; (p = name.find(cut)) != std::string::npos;)
            name.erase(p, std::char_traits<char>::length(cut));
    return name;
}

ENGINE_COMPONENT(MiniGame, "MiniGame") {
    t.field("nextGameTransitionType", &MiniGame::nextGameTransitionType);
    t.field("playConfettiOnEnd", &MiniGame::playConfettiOnEnd);
    t.field("onGameComplete", &MiniGame::onGameComplete);
    t.field("onGameBack", &MiniGame::onGameBack);
    t.field("onGameInit", &MiniGame::onGameInit);
    t.field("onGameUnload", &MiniGame::onGameUnload);
    t.field("showBannerAd", &MiniGame::showBannerAd);
    t.op("InitGame", &MiniGame::InitGame);
    t.op("OnBack", &MiniGame::OnBack);
    // Two operations share this name and differ in argument kind: without an argument the game
    // ends at once, with a float it ends after that delay.
    t.opFn("EndGame", ArgKind::None, [](MiniGame& g, const OpArg&) { g.EndGame(); });
    t.opFn("EndGame", ArgKind::Float, [](MiniGame& g, const OpArg& a) { g.EndGame(a.f); });
    t.opFn("PlaySound", ArgKind::Dynamic,
           [](MiniGame& g, const OpArg& a) { g.PlaySound(gamekit::ClipArgument(a)); });
    // This call names the component but no operation, so it has to stay directly after the
    // registration it belongs to.
    gamekit::SetLastOpAssetType(typeid(MiniGame), typeid(AudioClip));
    t.opFn("PlayBgSound", ArgKind::Dynamic,
           [](MiniGame& g, const OpArg& a) { g.PlayBgSound(gamekit::ClipArgument(a)); });
    gamekit::SetLastOpAssetType(typeid(MiniGame), typeid(AudioClip));
    t.op("ShowLoadingTransition", &MiniGame::ShowLoadingTransition);
    t.op("StopLoadingTransition", &MiniGame::StopLoadingTransition);
}
