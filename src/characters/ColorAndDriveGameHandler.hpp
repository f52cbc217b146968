#pragma once
// The colour half of the colour-then-drive game: next, previous, tick and play buttons that walk the
// vehicle's tool bar through its three parts, and the hand-over to the drive half, which shows the
// saved parts on the car's body and wheels. The road, the car's physics and the stars are the drive
// half's own (not here yet): its root is shown with the three renderers.
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"

namespace engine {
class Button;
class SpriteRenderer;
}  // namespace engine

namespace OrvoBase::Core::GameTemplates::Coloring {
class ColoringManagerForCar;
}

class ColorAndDriveGameHandler : public engine::Component {
  public:
    static constexpr float kNextWait = 0.5f, kPreviousWait = 0.1f, kShowWait = 1.f;

    engine::Ref<engine::Button> tickButton, nextButton, prevButton, playButton;
    engine::Ref<engine::Object> _coloringGame, _carGame;
    engine::Ref<OrvoBase::Core::GameTemplates::Coloring::ColoringManagerForCar> _coloringManager;
    engine::Ref<engine::SpriteRenderer> carSpriteRenderer, rearWheelSpriteRenderer, frontWheelSpriteRenderer;
    bool isThisMonstertruckGame = false;

    engine::Routine OnNextButtonClicked();
    engine::Routine OnPreviousButtonClicked();
    engine::Routine OnPlayButtonClicked();
    engine::Routine StartCarGame();
    void OnTickButtonClicked();
    void DisableAllButtons();
    void DisablePreviousAndNextButtons();
    void SetSortingLayersAndSpriteColors();
    // Saves every part while the colour half is shown (the game scene's way back runs it).
    void OnBackButtonClicked();
    // The game's back button: leaves through the game scene's loader.
    void GameBack();

    void start() override;

  private:
    void click();
    bool busy_ = false;
};
