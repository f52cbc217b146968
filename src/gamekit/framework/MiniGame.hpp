#pragma once
// The root component of every mini-game: raises its init, complete, back and unload events, sends
// the completion analytics event and offers small services (sounds, overlay, delayed end) that
// scene data binds to. Templates that derive from it run its creation step first.
#include <string>

#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "foundation/GameScenes.hpp"
#include "foundation/SoundSource.hpp"

class GameSequenceHandler;

enum class TransitionType { In = 0, Out = 1 };

class MiniGame : public engine::Component {
  public:
    engine::Ref<GameSequenceHandler> gameSequenceHandler;
    LoadingTransitionType nextGameTransitionType = LoadingTransitionType::DefaultTransition;
    bool playConfettiOnEnd = true;
    engine::CallbackList<> onGameComplete;
    engine::CallbackList<> onGameBack;
    engine::CallbackList<> onGameInit;
    engine::CallbackList<> onGameUnload;
    float miniGameStartTime = 0;  // seconds of game time at creation
    bool showBannerAd = true;

    void awake() override { OnCreated(); }

    // Creation: the ordered sequence among the ancestors, the start time, the banner rule.
    virtual void OnCreated();
    virtual void InitGame();
    void OnBack();
    void EndGame();
    void EndGame(float delay);

    void PlaySound(const SoundClip& clip);
    void PlayBgSound(const SoundClip& clip);
    void ShowLoadingTransition(int transitionType);
    void StopLoadingTransition();

    // The five-second label of a duration (the completion event's own table).
    static std::string GetTimeGroups(float time);
    // Removes every ".prefab", then "(Clone)", then "/", then "./".
    static std::string CleanObjectName(std::string name);
};
