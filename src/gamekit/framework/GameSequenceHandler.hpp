#pragma once
// The ordered sequence of an activity: its mini-games one after another, in list order or one
// random member of each group. Between games: confetti, the overlay covers, an interstitial may
// show, the finished game goes and the next is loaded and revealed; after the last game the
// sequence is complete and the last game stays on screen.
#include <string>
#include <vector>

#include "engine/anim/Animator.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/core/CallbackList.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Routine.hpp"
#include "engine/scene/TemplateLibrary.hpp"
#include "foundation/GameSequenceRateUs.hpp"
#include "foundation/SingletonComponent.hpp"
#include "gamekit/framework/MiniGame.hpp"

class NamedObjectPool;

struct MiniGameGroupAddress {
    std::vector<std::string> miniGamesGroup;
};

class GameSequenceHandler : public SingletonComponent<GameSequenceHandler>,
                            public GameSequenceHandlerStatics {
  public:
    engine::AssetRef<engine::AudioClip> bgMusic;
    bool haveRandomGame = false;
    std::string VictoryObjectName = "Confetti_1";
    engine::Ref<engine::Animator> victoryAnimator;
    engine::AssetRef<engine::AudioClip> victorySoundClip;
    engine::CallbackList<> onSequenceComplete;
    std::vector<std::string> miniGameAddresses;
    std::vector<MiniGameGroupAddress> _miniGameGroupAddresses;
    LoadingTransitionType loadingTransitionType = LoadingTransitionType::DefaultTransition;
    float sequenceStartTime = 0;
    engine::Ref<NamedObjectPool> objectPool;

    static inline const int32_t VictoryTrigger = engine::stateNameHash("victory");

    void OnCreated() override;
    void start() override;

    void SkipCurrentGame();
    void _LoadNextMiniGame();
    void HandleTransition(TransitionType type);
    void GoBack();
    void LoadNextSequence(const std::string& sequenceName);

    MiniGame* CurrentGame() const { return _currentGame.get(); }
    int CurrentGameIndex() const { return _currentGameIndex; }
    bool IsGameLoading() const { return _isGameLoading; }
    // Steps in this sequence: groups in random mode, else addresses.
    int StepCount() const;

  private:
    engine::Routine FirstFrame();
    engine::Routine Advance();
    engine::Routine LoadNextGameAsset();
    std::string GetNextGameAddress();
    void PlaceGame(const engine::TemplateData& data, const std::string& address);
    void OnSequenceOver();
    std::string Who() const;

    engine::Ref<MiniGame> _currentGame;
    bool _toShowConfetti = false;
    int _currentGameIndex = 0;
    bool _isGameLoading = false;
    engine::WaitForSeconds _halfSecond{0.5f}, _twoSeconds{2.f};
};
