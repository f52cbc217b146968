#pragma once
// The animated rate-us dialog: when shown (once the loading overlay is not closing, +0.6 s) its
// stars light one by one every 0.1 s and go out again from the last, the close button pops in,
// then the stars become tappable. A tapped star lights the stars up to it and plays the star clip
// at a pitch rising with the star. The rate button marks the app rated and leads to the store
// page behind the parental gate.
#include <memory>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "foundation/SoundSource.hpp"
#include "foundation/dialogs/RateUsDialogHandler.hpp"

class FrolixRateUsHandler : public engine::Component {
  public:
    static constexpr float START_DELAY = 0.6f;
    static constexpr float STAR_STEP = 0.1f;

    engine::Ref<RateUsDialogHandler> _rateUsDialogHandler;
    std::vector<engine::Ref<engine::Button>> _starButtons;
    std::vector<engine::Ref<engine::Image>> _stars;
    // An engine audio source (or any sound source) holding the star clip.
    engine::Ref<engine::Component> _audioSource;
    engine::Ref<engine::Button> _rateUsButton;
    engine::Ref<engine::Button> _feedbackButton;
    engine::Ref<engine::Button> _closeButton;
    int _starValue = 0;

    FrolixRateUsHandler();
    ~FrolixRateUsHandler() override;
    void awake() override;
    void onEnable() override;
    void onDisable() override;

    void UserRatingSelected(int starIndex);
    void CheckRatingAndCallNativeRateUs();
    // The pitch of the clip for a 0-based star index.
    static float PitchFor(int starIndex);

  private:
    engine::Routine StarRoutine();
    int StarCount() const;
    void SetStarsInteractable(bool on);
    ISoundSource* Source();
    std::unique_ptr<ISoundSource> adapter_;
};
