#pragma once
// The endless activity: a queue of mini-game addresses (shuffled by default) that refills itself,
// with a few games loaded ahead so the next one appears at once. Confetti between games by a
// counting rule; no overlay and no ads between games; it ends only when the child leaves.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Routine.hpp"
#include "engine/scene/TemplateLibrary.hpp"
#include "foundation/SingletonComponent.hpp"
#include "gamekit/framework/MiniGame.hpp"

class ActivitySequenceHandler : public SingletonComponent<ActivitySequenceHandler> {
  public:
    struct CachedGame {
        std::string address;
        std::shared_ptr<const engine::TemplateData> data;
    };

    engine::AssetRef<engine::AudioClip> bgMusic;
    bool randomizeActivitySequence = true;
    int activityPrecacheCount = 3;
    std::vector<std::string> miniGameAddresses;
    std::string confettiObjectName = "Confetti_1";
    engine::AssetRef<engine::AudioClip> victorySoundClip;
    int showConfettiAfterGames = 3;

    static inline const int32_t VictoryTrigger = engine::stateNameHash("victory");
    static inline const engine::WaitForSeconds VictoryWait{4.5f};

    void OnCreated() override;
    void start() override;

    // Starts an advance; ignored with a log line while one runs.
    void SkipCurrentMiniGame();
    void HandleTransition(TransitionType type);
    void GoBack();
    void ResetActivitySequence();
    engine::Routine CacheMiniGames(int count);
    // Whether an advance with this count plays the confetti.
    bool ShowsConfetti(int gamesCompleted) const;

    MiniGame* CurrentGame() const { return _currentGame.get(); }
    int GamesCompleted() const { return _gamesCompleted; }
    size_t CachedCount() const { return _cachedMiniGames.size(); }
    const std::deque<std::string>& ActivitySequence() const { return _activitySequence; }
    engine::Animator* ConfettiAnimator() const { return _confettiAnimator.get(); }

  private:
    engine::Routine FirstFrame();
    engine::Routine LoadNextMiniGame();
    engine::Routine HandleConfetti();
    engine::Routine _LoadNextMiniGame();
    void InvalidAddress();
    void StartCaching(int count);

    engine::Ref<MiniGame> _currentGame;
    std::deque<CachedGame> _cachedMiniGames;
    std::deque<std::string> _activitySequence;
    engine::Ref<engine::Animator> _confettiAnimator;
    int _gamesCompleted = -1;
    bool advancing_ = false;
    bool failed_ = false;
    int cachingRuns_ = 0;
};
