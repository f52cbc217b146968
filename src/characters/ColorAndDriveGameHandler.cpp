/*
 * Walks a vehicle through its colouring steps by buttons, then swaps the colouring root for the
 * driving one. Next and previous run as routines that step _coloringManager and afterwards set the
 * buttons from its CurrentSpriteIndex. Tick reveals the play button, and play goes through
 * StartCarGame, which fills the three car renderers and switches the roots. The three routines
 * share busy_: each holds it across its waits, and the click listeners drop clicks meanwhile.
 */
#include "characters/ColorAndDriveGameHandler.hpp"

#include "coloring/screens/ColoringManagerForCar.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Button.hpp"
#include "foundation/GameLoader.hpp"
#include "foundation/PluginManager.hpp"

using namespace engine;
using OrvoBase::Core::GameTemplates::Coloring::ColoringManagerForCar;

namespace {
// Buttons are optional in the scene, so an unset one is skipped here instead of being tested at
// each call.
void setInteractable(const Ref<Button>& b, bool on) {
    if (b) b->setInteractable(on);
}
}  // namespace

void ColorAndDriveGameHandler::click() {
    if (PluginManager* pm = PluginManager::Instance()) pm->PlaySound(CommonSound::ButtonClick);
}

void ColorAndDriveGameHandler::start() {
    if (tickButton) tickButton->onClick.addListener(this, [this] { OnTickButtonClicked(); });
    if (nextButton)
        nextButton->onClick.addListener(this, [this] {
            // busy_ is tested here and not inside the routine, so other callers of these routines
            // have to test it themselves.
            if (!busy_) startRoutine(OnNextButtonClicked());
        });
    if (prevButton)
        prevButton->onClick.addListener(this, [this] {
            if (!busy_) startRoutine(OnPreviousButtonClicked());
        });
    if (playButton)
        playButton->onClick.addListener(this, [this] {
            if (!busy_) startRoutine(OnPlayButtonClicked());
        });
    // Starting state for the first part: there is nothing to go back to and nothing to confirm
    // yet, so next is the one button enabled.
    setInteractable(tickButton, false);
    setInteractable(prevButton, false);
    setInteractable(nextButton, true);
    // Has to follow the three calls above, because it turns the tick button back on after they
    // disabled it.
    if (isThisMonstertruckGame) DisablePreviousAndNextButtons();
    if (GameLoader* loader = World::get().findFirst<GameLoader>())
        loader->OnBackPressed.addListener(this, [this] { OnBackButtonClicked(); });
    // The listeners stay wired without a tool bar; the button handlers then return before doing
    // anything.
    if (!_coloringManager) log::error(format("{0}: no vehicle tool bar set", object().path()));
}

void ColorAndDriveGameHandler::DisableAllButtons() {
    setInteractable(tickButton, false);
    setInteractable(nextButton, false);
    setInteractable(prevButton, false);
}

// For the variant without part-by-part steps: both step buttons are hidden, so tick must be usable
// at once instead of after the last part.
void ColorAndDriveGameHandler::DisablePreviousAndNextButtons() {
    if (prevButton) prevButton->object().setActive(false);
    if (nextButton) nextButton->object().setActive(false);
    setInteractable(tickButton, true);
}

void ColorAndDriveGameHandler::SetSortingLayersAndSpriteColors() {
    if (_coloringManager) _coloringManager->ChangeAllToSelectedSpriteLayer("Midground");
}

// The layer and colour changes before the first wait apply to the part being left, those after the
// waits to the part CurrentSpriteIndex then names.
Routine ColorAndDriveGameHandler::OnNextButtonClicked() {
    if (!_coloringManager) co_return;
    busy_ = true;
    DisableAllButtons();
    click();
    // This handle is kept across the waits and tested again afterwards, since the tool bar can go
    // away while the routine is suspended.
    Ref<ColoringManagerForCar> cm = _coloringManager;
    cm->ChangeToSelectedSpriteLayer("Midground");
    cm->ChangeColorOfSpriteParts(false);
    co_await cm->OnIndexChanged(false);
    co_await waitSeconds(kNextWait);
    // Released before the test below, so that a vanished tool bar does not leave the handler
    // ignoring clicks.
    busy_ = false;
    if (!cm) co_return;
    cm->ChangeColorOfSpritePartsToWhite();
    cm->ChangeToSelectedSpriteLayer("Character");
    // Read after OnIndexChanged has finished. Index 1 enables previous and next while tick stays
    // off; index 2, the last part, enables previous and tick and turns next off again.
    const int i = cm->CurrentSpriteIndex;
    if (i == 1 || i == 2) {
        setInteractable(prevButton, true);
        setInteractable(nextButton, true);
    }
    if (i == 2) {
        setInteractable(tickButton, true);
        setInteractable(nextButton, false);
    }
}

Routine ColorAndDriveGameHandler::OnPreviousButtonClicked() {
    // Leaves before busy_ is set, so a refused step at the first part cannot block later clicks.
    if (!_coloringManager || _coloringManager->CurrentSpriteIndex <= 0) co_return;
    busy_ = true;
    click();
    DisableAllButtons();
    Ref<ColoringManagerForCar> cm = _coloringManager;
    cm->ChangeToSelectedSpriteLayer("Midground");
    cm->ChangeColorOfSpriteParts(true);
    co_await cm->OnIndexChanged(true);
    log::info(format("{0}", cm->CurrentSpriteIndex));
    co_await waitSeconds(kPreviousWait);
    busy_ = false;
    if (!cm) co_return;
    cm->ChangeColorOfSpritePartsToWhite();
    cm->ChangeToSelectedSpriteLayer("Character");
    // Going back from 2 to 1 keeps previous enabled; from 1 to 0 it turns off. Tick stays off from
    // DisableAllButtons until next reaches index 2 again.
    setInteractable(prevButton, cm->CurrentSpriteIndex == 1);
    setInteractable(nextButton, true);
}

void ColorAndDriveGameHandler::OnTickButtonClicked() {
    if (!_coloringManager) return;
    if (isThisMonstertruckGame) {
        // This variant has no step buttons, so the index is put where the normal walk stands when
        // its tick is enabled.
        _coloringManager->CurrentSpriteIndex = 2;
        if (_coloringGame && _coloringGame->activeInHierarchy()) _coloringManager->SaveTexture();
    }
    click();
    SetSortingLayersAndSpriteColors();
    log::info(format("{0}", _coloringManager->CurrentSpriteIndex));
    // The play button comes after the tick.
    if (playButton) playButton->object().setActive(true);
    // With tick and previous off, the parts cannot be stepped back or confirmed twice while the
    // play button is showing.
    setInteractable(tickButton, false);
    setInteractable(prevButton, false);
}

// The loading transition begins before the index step and is ended by StartCarGame, so it covers
// both the step and the swap of the roots.
Routine ColorAndDriveGameHandler::OnPlayButtonClicked() {
    if (!_coloringManager) co_return;
    busy_ = true;
    click();
    if (PluginManager* pm = PluginManager::Instance())
        pm->ShowLoadingTransition(LoadingTransitionType::DefaultTransition);
    Ref<ColoringManagerForCar> cm = _coloringManager;
    co_await cm->OnIndexChanged(false);
    co_await StartCarGame();
    busy_ = false;
}

// Textures are loaded only if the index reads 3, one past the last part; slots 0, 1 and 2 go to
// the body, rear wheel and front wheel. The roots are switched either way.
Routine ColorAndDriveGameHandler::StartCarGame() {
    Ref<ColoringManagerForCar> cm = _coloringManager;
    if (cm && cm->CurrentSpriteIndex == 3) {
        co_await cm->LoadTextureRoutine(carSpriteRenderer, 0);
        // Tested again before each load because each one suspends the routine.
        if (cm) co_await cm->LoadTextureRoutine(rearWheelSpriteRenderer, 1);
        if (cm) co_await cm->LoadTextureRoutine(frontWheelSpriteRenderer, 2);
    }
    if (_coloringGame) _coloringGame->setActive(false);
    if (_carGame) _carGame->setActive(true);
    // Back from 3 to the last part's index, so that the value past the end does not outlive the
    // hand-over.
    if (cm) cm->CurrentSpriteIndex = 2;
    // Holds the transition for another kShowWait (1 s) after the driving root is shown.
    co_await waitSeconds(kShowWait);
    if (PluginManager* pm = PluginManager::Instance()) pm->StopLoadingTransition();
}

// Once the driving root has replaced the colouring one, going back saves nothing here.
void ColorAndDriveGameHandler::OnBackButtonClicked() {
    if (_coloringManager && _coloringGame && _coloringGame->activeInHierarchy())
        _coloringManager->SaveLoadedPartsHoldingSwitch();
}

void ColorAndDriveGameHandler::GameBack() {
    if (GameLoader* loader = World::get().findFirst<GameLoader>())
        loader->OnBackButtonPressed(true);
    else
        log::warning("ColorAndDriveGameHandler: no GameLoader to go back through");
}

// The strings are the names that content uses for these members, so renaming a C++ member must
// leave its string alone.
ENGINE_COMPONENT(ColorAndDriveGameHandler, "ColorAndDriveGameHandler") {
    t.field("tickButton", &ColorAndDriveGameHandler::tickButton);
    t.field("nextButton", &ColorAndDriveGameHandler::nextButton);
    t.field("prevButton", &ColorAndDriveGameHandler::prevButton);
    t.field("playButton", &ColorAndDriveGameHandler::playButton);
    t.field("_coloringGame", &ColorAndDriveGameHandler::_coloringGame);
    t.field("_carGame", &ColorAndDriveGameHandler::_carGame);
    t.field("_coloringManager", &ColorAndDriveGameHandler::_coloringManager);
    t.field("carSpriteRenderer", &ColorAndDriveGameHandler::carSpriteRenderer);
    t.field("rearWheelSpriteRenderer", &ColorAndDriveGameHandler::rearWheelSpriteRenderer);
    t.field("frontWheelSpriteRenderer", &ColorAndDriveGameHandler::frontWheelSpriteRenderer);
    t.field("isThisMonstertruckGame", &ColorAndDriveGameHandler::isThisMonstertruckGame);
    t.op("OnTickButtonClicked", &ColorAndDriveGameHandler::OnTickButtonClicked);
    t.op("OnBackButtonClicked", &ColorAndDriveGameHandler::OnBackButtonClicked);
    t.op("GameBack", &ColorAndDriveGameHandler::GameBack);
}
