/*
 * Runs the star animation of the rate-us dialog and routes its buttons. Listeners are attached
 * once in awake, while each enabling starts the star routine, which keeps the star buttons locked
 * until its light show is over. A tapped star then changes the lit stars, the stored value and the
 * sound. Closing, feedback and the way to the store are passed on to the RateUsDialogHandler,
 * without which those buttons do little or nothing.
 */
#include "services/parents/FrolixRateUsHandler.hpp"

#include <algorithm>

#include "engine/anim/Tweens.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "foundation/EngineSoundSource.hpp"
#include "foundation/LoadingSceneHandler.hpp"
#include "foundation/PreferencesHandler.hpp"
#include "foundation/dialogs/DialogSupport.hpp"
#include "foundation/dialogs/RateUsDialogHandler.hpp"

using namespace engine;

FrolixRateUsHandler::FrolixRateUsHandler() = default;
FrolixRateUsHandler::~FrolixRateUsHandler() = default;

void FrolixRateUsHandler::awake() {
    if (Button* b = _closeButton.get()) {
        // The listener keeps a handle instead of the raw pointer and asks it again at click time,
        // so a button that is gone by then is skipped.
        Ref<Button> close(b);
        b->onClick.addListener(AnyRef(this), [this, close] {
            if (RateUsDialogHandler* r = _rateUsDialogHandler.get()) r->OnClick_CloseButton();
            if (Button* c = close.get()) {
                c->transform().setLocalScale(Vec3(0));
                c->transform().setLocalEulerAngles(Vec3(0));
            }
        });
    }
    if (Button* b = _feedbackButton.get())
        b->onClick.addListener(AnyRef(this), [this] {
            if (RateUsDialogHandler* r = _rateUsDialogHandler.get()) r->OnClick_GiveFeedback();
        });
    if (Button* b = _rateUsButton.get())
        b->onClick.addListener(AnyRef(this), [this] { CheckRatingAndCallNativeRateUs(); });
    // The index is captured by value, so each button reports its own 0-based star even if an
    // earlier entry of the list is empty.
    for (size_t i = 0; i < _starButtons.size(); ++i)
        if (Button* b = _starButtons[i].get())
            b->onClick.addListener(AnyRef(this), [this, i] { UserRatingSelected(static_cast<int>(i)); });
    if (!_rateUsDialogHandler)
        dialogs::Missing("FrolixRateUsHandler", "_rateUsDialogHandler", "closing the dialog");
    if (_starButtons.size() != _stars.size())
        log::warning("FrolixRateUsHandler on " + object().path() + ": " +
                     std::to_string(_starButtons.size()) + " star buttons and " +
                     std::to_string(_stars.size()) + " star images; using the first " +
                     std::to_string(StarCount()));
}

// The smaller of the two lists bounds every loop over the star images, so five buttons with four
// images give 4 and no index runs past the end.
int FrolixRateUsHandler::StarCount() const {
    return static_cast<int>(std::min(_starButtons.size(), _stars.size()));
}

void FrolixRateUsHandler::SetStarsInteractable(bool on) {
    for (auto& b : _starButtons)
        if (Button* button = b.get()) button->setInteractable(on);
}

void FrolixRateUsHandler::onEnable() { startRoutine(StarRoutine()); }

// Puts the stars out, so the next showing starts dark even if this one was left halfway or with a
// rating lit.
void FrolixRateUsHandler::onDisable() {
    for (auto& s : _stars)
        if (Image* img = s.get()) img->object().setActive(false);
}

Routine FrolixRateUsHandler::StarRoutine() {
    SetStarsInteractable(false);
    // Shrunk to nothing so that the tween further down can grow it back to full size.
    if (Button* c = _closeButton.get()) c->transform().setLocalScale(Vec3(0));
    // Before the run's first scene switch the overlay never covered: wait only while it is closing.
    for (;;) {
        // Looked up anew in every frame, so the wait also ends when the overlay disappears
        // altogether.
        auto* overlay = World::get().findFirst<LoadingSceneHandler>();
        if (!overlay || overlay->State() != LoadingSceneHandler::OverlayState::Closing) break;
        co_await nextFrame();
    }
    co_await waitSeconds(START_DELAY);
    if (Button* c = _closeButton.get()) {
        // The routine does not wait for this tween: the stars go on lighting while its delay runs.
        auto& grow = tween::scale(c->transform(), 1.f, 0.7f);
        grow.setDelay(1.5f);
        grow.setEase(Ease::OutBack);
    }
    const int count = StarCount();
    for (int i = 0; i < count; ++i) {
        if (Image* img = _stars[static_cast<size_t>(i)].get()) img->object().setActive(true);
        co_await waitSeconds(STAR_STEP);
    }
    co_await waitSeconds(0.05f);
    // Counts down so that the last star goes out first; an empty list skips both loops.
    for (int i = count - 1; i >= 0; --i) {
        if (Image* img = _stars[static_cast<size_t>(i)].get()) img->object().setActive(false);
        co_await waitSeconds(STAR_STEP);
    }
    // Unlocked only now, because the loops above would overwrite a rating tapped while they run.
    SetStarsInteractable(true);
}

// Index 0 gives 0.5, index 2 gives 0.7 and index 4 gives 0.9; the clamp holds the result between
// 0.5 and 1.0 for indexes outside 0 to 5.
float FrolixRateUsHandler::PitchFor(int starIndex) {
    return 0.5f + 0.5f * std::clamp(static_cast<float>(starIndex) / 5.f, 0.f, 1.f);
}

// Accepts two kinds of component: one that is itself a sound source is returned as it is, and an
// engine audio source is wrapped in an adapter. The adapter belongs to this object and may be
// replaced by a later call, so callers should not keep the pointer.
ISoundSource* FrolixRateUsHandler::Source() {
    Component* c = _audioSource.get();
    if (!c) {
        // The adapter must not outlast the audio source it was made for.
        adapter_.reset();
        return nullptr;
    }
    if (auto* s = dynamic_cast<ISoundSource*>(c)) return s;
    if (auto* a = dynamic_cast<AudioSource*>(c)) {
        auto* current = dynamic_cast<EngineSoundSource*>(adapter_.get());
        // Reuses the adapter until the field points to a different audio source.
        if (!current || current->Source() != a) adapter_ = std::make_unique<EngineSoundSource>(a);
        return adapter_.get();
    }
    return nullptr;
}

// Tapping index 2 lights stars 0, 1 and 2 and puts out the others, so a lower rating can follow a
// higher one. The stored value is that same 0-based index.
void FrolixRateUsHandler::UserRatingSelected(int starIndex) {
    const int count = StarCount();
    for (int i = 0; i < count; ++i)
        if (Image* img = _stars[static_cast<size_t>(i)].get()) img->object().setActive(i <= starIndex);
    _starValue = starIndex;
    // With sounds switched off the rating is still shown and stored; only the clip is skipped.
    if (!Plovik::PreferencesHandler::GetStatus(Plovik::PrefsAttribute::SoundsStatus)) return;
    if (ISoundSource* s = Source()) {
        s->SetPitch(PitchFor(starIndex));
        if (SoundClip clip = s->Clip())
            s->PlayOneShot(clip);
        else
            s->Play();
    }
}

void FrolixRateUsHandler::CheckRatingAndCallNativeRateUs() {
    dialogs::PlayCommon(CommonSound::ButtonClick);
    // Done before the dialog is looked up, so the app is marked as rated even when that reference
    // is missing.
    RateUsDialogHandler::MarkRated();
    RateUsDialogHandler* r = _rateUsDialogHandler.get();
    if (!r) return dialogs::Missing("FrolixRateUsHandler", "_rateUsDialogHandler", "the store road");
    r->CloseRateUsDialog();
    r->OpenStoreBehindGate();
}

ENGINE_COMPONENT(FrolixRateUsHandler, "FrolixRateUsHandler") {
    t.field("_rateUsDialogHandler", &FrolixRateUsHandler::_rateUsDialogHandler);
    t.field("_starButtons", &FrolixRateUsHandler::_starButtons);
    t.field("_stars", &FrolixRateUsHandler::_stars);
    t.field("_audioSource", &FrolixRateUsHandler::_audioSource);
    t.field("_rateUsButton", &FrolixRateUsHandler::_rateUsButton);
    t.field("_feedbackButton", &FrolixRateUsHandler::_feedbackButton);
    t.field("_closeButton", &FrolixRateUsHandler::_closeButton);
    t.opFn("UserRatingSelected", ArgKind::Int,
           [](FrolixRateUsHandler& f, const OpArg& a) { f.UserRatingSelected(a.i); });
    t.op("CheckRatingAndCallNativeRateUs", &FrolixRateUsHandler::CheckRatingAndCallNativeRateUs);
}
