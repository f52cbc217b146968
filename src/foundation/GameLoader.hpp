#pragma once
// The game scene's activity loader: loads the activity chosen on the previous screen from the asset
// catalogue by name, places it, times the play, and runs the way back out of the activity.
#include <string>

#include "engine/core/CallbackList.hpp"
#include "engine/core/Delegate.hpp"
#include "engine/core/Routine.hpp"
#include "foundation/SingletonComponent.hpp"

class GameLoader : public SingletonComponent<GameLoader> {
  public:
    engine::CallbackList<> OnBackPressed;
    engine::Delegate<> OnBackPressedEvent;

    void start() override;
    void onEnable() override;
    void onDestroy() override;

    // The way back from an activity's own back button or a sequencer.
    void OnBackButtonPressed(bool playSound);
    // The way back from the back key (checks the rate-us count first).
    void OnBackButtonPressed();

    const std::string& GameAssetName() const { return _gameAssetName; }
    engine::Object* PlacedActivity() const { return placed_.get(); }
    bool LoadFinished() const { return loadFinished_; }

    static constexpr float RATE_US_DELAY = 0.5f;

  private:
    engine::Routine LoadActivity();
    void OnLoadFailed(const std::string& why);
    void OnBackKey() { OnBackButtonPressed(); }
    std::string _gameAssetName;
    float _startTime = 0;
    engine::Ref<engine::Object> placed_;
    bool loadFinished_ = false;
    std::string templateReference_;
    bool rateUsAskedByBackKey_ = false;
};
