// The small components games place in their scene data: the named pool, the star row, the hand
// hints, the looping sound and the per-game audio front.
#include "FrameworkFixture.hpp"
#include "engine/anim/Ease.hpp"
#include "engine/audio/AudioSource.hpp"
#include "foundation/PreferencesHandler.hpp"
#include "gamekit/framework/HandTutorialHandler.hpp"
#include "gamekit/framework/LoopingAudio.hpp"
#include "gamekit/framework/MiniGameAudioHandler.hpp"
#include "gamekit/framework/NamedObjectPool.hpp"
#include "gamekit/framework/StarProgressPanel.hpp"

using namespace engine;
using Plovik::PreferencesHandler;
using Plovik::PrefsAttribute;

// These components are tested on the bare engine fixture; the audio front further down needs the
// services and has a fixture of its own.
class GameComponents : public EngineTest {};

TEST_F(GameComponents, ThePoolStoresByNameAndHandsObjectsBackInactiveAtTheRoot) {
    Object* poolObject = Object::create("Game Object Pool");
    auto* pool = poolObject->addComponent<NamedObjectPool>();
    Object* a = Object::create("A");
    Object* b = Object::create("B");
    EXPECT_TRUE(pool->PutObject("a", a));
    EXPECT_EQ(a->transform().parent(), &poolObject->transform());
    EXPECT_FALSE(a->activeSelf());
    // A known name changes nothing.
    EXPECT_FALSE(pool->PutObject("a", b));
    // The refused object is left exactly as it was, still active and without a parent, so it
    // remains the caller's to deal with.
    EXPECT_EQ(b->transform().parent(), nullptr);
    EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(pool->GetObject("a"), a);
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_FALSE(a->activeSelf());
    // Handing an object out removes its entry, so asking again gives null, just like a name that
    // was never stored.
    EXPECT_EQ(pool->GetObject("a"), nullptr);
    EXPECT_EQ(pool->GetObject("never"), nullptr);
}

namespace {
// Registers a template with a single object and returns a reference to the library's own data. The
// cast removes the const that find adds; the data is shared with the library, so a test should not
// change it.
AssetRef<TemplateData> starTemplate(const std::string& name) {
    TemplateLibrary::get().add("test/" + name, R"({"format": 1, "objects": [{"name": ")" + name + R"("}]})");
    return {std::const_pointer_cast<TemplateData>(TemplateLibrary::get().find("test/" + name)),
            "test/" + name};
}

// Keeps the panel together with the parent of its stars, because the tests judge the row by the
// children found there.
struct Row {
    StarProgressPanel* panel = nullptr;
    Object* parent = nullptr;
    int reached = 0;
    // Children as "Star 1 e", "Star 1 f*" (f = filled, * = active).
    std::vector<std::string> children() const {
        std::vector<std::string> out;
        // The order of the children is kept, so the expected lists check the placement as well as
        // the active state.
        for (Transform* t : parent->transform().children()) {
            out.push_back(t->object().name() + (t->object().activeSelf() ? "*" : ""));
        }
        return out;
    }
};

// Fills in the panel while its object is inactive and activates it last, so the row is built from
// the finished settings.
Row makeRow(int target) {
    Row r;
    r.parent = Object::create("Stars");
    // A leftover child that the panel has to clear away. The expected lists have no "Old", so they
    // fail if it stays.
    Object::create("Old", &r.parent->transform());
    Object* o = Object::create("Panel");
    o->setActive(false);
    r.panel = o->addComponent<StarProgressPanel>();
    r.panel->TargetStars = target;
    r.panel->initialStarTemplate = starTemplate("Empty");
    r.panel->completedStarTemplate = starTemplate("Full");
    r.panel->starsParent = &r.parent->transform();
    o->setActive(true);
    return r;
}
}  // namespace

TEST_F(GameComponents, TheStarRowFillsClampsAndRaisesWhenFull) {
    Row r = makeRow(3);
    int reached = 0;
    r.panel->onTargetReached.addListener([&] { ++reached; });
    using V = std::vector<std::string>;
    // Each star is a pair with one shared name, the empty picture first and the filled one second.
    // At progress 0 the first of each pair is active.
    EXPECT_EQ(r.children(), (V{"Star 1*", "Star 1", "Star 2*", "Star 2", "Star 3*", "Star 3"}));
    // Going down from 0 must stop at 0 and not turn negative.
    r.panel->DecreaseProgress();
    EXPECT_EQ(r.panel->CurrentProgress(), 0);
    r.panel->IncreaseProgress();
    r.panel->IncreaseProgress();
    // At progress 2 the first two pairs have switched to their filled picture and the third still
    // shows the empty one.
    EXPECT_EQ(r.children(), (V{"Star 1", "Star 1*", "Star 2", "Star 2*", "Star 3*", "Star 3"}));
    EXPECT_EQ(reached, 0);
    r.panel->IncreaseProgress();
    EXPECT_EQ(reached, 1);
    r.panel->IncreaseProgress();  // past full: stays full and raises again
    EXPECT_EQ(r.panel->CurrentProgress(), 3);
    EXPECT_EQ(reached, 2);
    r.panel->DecreaseProgress();
    // Going from 3 back to 2 switches the third pair alone, which gives the same row as before the
    // target was reached.
    EXPECT_EQ(r.children(), (V{"Star 1", "Star 1*", "Star 2", "Star 2*", "Star 3*", "Star 3"}));
    // Arrays that no longer match the target are rebuilt on the next refresh.
    r.panel->TargetStars = 2;
    r.panel->IncreaseProgress();
    // Two stars with two objects each make 4 children, where the old target of 3 had made 6.
    EXPECT_EQ(r.children().size(), 4u);
    r.panel->ResetProgress();
    EXPECT_EQ(r.panel->CurrentProgress(), 0);
}

TEST_F(GameComponents, AnEmptyRowIsFullAtOnce) {
    for (int target : {0, -2}) {
        // The capture opens before makeRow because the warning about the target is expected from
        // the panel's activation there.
        log::Capture cap;
        Row r = makeRow(target);
        int reached = 0;
        r.panel->onTargetReached.addListener([&] { ++reached; });
        EXPECT_TRUE(r.children().empty()) << target;
        // With no stars to fill, one step already counts as reaching the target, while the
        // progress stays at 0.
        r.panel->IncreaseProgress();
        EXPECT_EQ(reached, 1) << target;
        EXPECT_EQ(r.panel->CurrentProgress(), 0);
        // Checks both directions: the warning must appear for -2 and must be absent for 0, which
        // is a valid empty row.
        EXPECT_EQ(cap.contains(LogLevel::Warning, "TargetStars is -2"), target < 0);
    }
}

namespace {
struct Hand {
    HandTutorialHandler* handler = nullptr;
    Object* panel = nullptr;
    Animator* animator = nullptr;
    Object *tapPoint = nullptr, *dragFrom = nullptr, *dragTo = nullptr;
};

// Builds a hand with the given hints, in order. A tap is placed at (5, 1, 0); a drag runs from x =
// -4 to x = 4, so its travel is 8 units. All hints share one duration.
Hand makeHand(const std::vector<HandTutorialType>& hints, float duration = 1) {
    AnimatorController::registerNamed("test/Hand",
                                      AnimatorController::fromJson(nlohmann::json::parse(R"({"name": "Hand",
            "parameters": [{"name": "TAP", "type": "trigger"}, {"name": "DOWN", "type": "trigger"}],
            "states": [{"name": "Idle"}, {"name": "Tap"}, {"name": "Down"}], "defaultState": "Idle",
            "anyState": [{"to": "Tap", "conditions": [{"parameter": "TAP", "mode": "if"}], "duration": 0},
                         {"to": "Down", "conditions": [{"parameter": "DOWN", "mode": "if"}], "duration": 0}]})"),
                                                                   "hand"));
    Hand h;
    h.panel = Object::create("TouchPanel");
    h.tapPoint = Object::create("TapPoint");
    h.tapPoint->transform().setPosition({5, 1, 0});
    h.dragFrom = Object::create("From");
    h.dragFrom->transform().setPosition({-4, 0, 0});
    h.dragTo = Object::create("To");
    h.dragTo->transform().setPosition({4, 0, 0});
    Object* o = Object::create("Hand");
    o->setActive(false);
    // The animator sits two levels below the handler and is not assigned to it, so the handler has
    // to find it among its descendants.
    Object* offset = Object::create("Offset", &o->transform());
    Object* picture = Object::create("Picture", &offset->transform());
    h.animator = picture->addComponent<Animator>();
    h.animator->setController(AnimatorController::load("test/Hand"));
    h.handler = o->addComponent<HandTutorialHandler>();
    for (HandTutorialType t : hints) {
        HandAnimation a;
        a.handTutorialType = t;
        a.fromPositionTransform =
            t == HandTutorialType::Tap ? &h.tapPoint->transform() : &h.dragFrom->transform();
        a.toPositionTransform = &h.dragTo->transform();
        a.duration = duration;
        h.handler->handAnimations.push_back(a);
    }
    h.handler->touchPanel = h.panel;
    // Activating comes last, when the hints and the panel are in place. The handler reacts by
    // hiding both itself and the panel, so a test gets back an inactive hand.
    o->setActive(true);
    return h;
}
}  // namespace

TEST_F(GameComponents, TheHandIsHiddenAtCreationAndHidesForGoodPastTheLastHint) {
    Hand h = makeHand({HandTutorialType::Tap});
    EXPECT_FALSE(h.handler->object().activeSelf());
    EXPECT_FALSE(h.panel->activeSelf());
    h.handler->PlayNextTutorial();
    EXPECT_TRUE(h.handler->object().activeSelf());
    EXPECT_EQ(h.handler->transform().position(), (Vec3{5, 1, 0}));
    // The trigger set by the hint takes effect when the animator updates, so one frame has to pass
    // before the state is read.
    frames(1);
    EXPECT_TRUE(h.animator->isPlaying("Tap"));
    h.handler->PlayNextTutorial();
    EXPECT_FALSE(h.handler->object().activeSelf());
    EXPECT_FALSE(h.panel->activeSelf());
    // The counter stays at the number of hints, so further calls find nothing left to play and the
    // hand remains hidden.
    EXPECT_EQ(h.handler->counter, 1);  // not reset
    h.handler->PlayNextTutorial();
    EXPECT_FALSE(h.handler->object().activeSelf());

    Hand empty = makeHand({});
    // The panel is switched on by hand first; otherwise its being hidden at creation would already
    // satisfy the check below.
    empty.panel->setActive(true);
    empty.handler->PlayNextTutorial();
    EXPECT_FALSE(empty.handler->object().activeSelf());
    EXPECT_FALSE(empty.panel->activeSelf());
}

TEST_F(GameComponents, TheDragLoopPressesTravelsWithInOutQuadAndPauses) {
    Hand h = makeHand({HandTutorialType::Drag, HandTutorialType::Tap}, 2.f);
    h.handler->PlayNextTutorial();
    frames(1);
    EXPECT_TRUE(h.animator->isPlaying("Down"));
    auto x = [&] { return h.handler->transform().position().x; };
    EXPECT_FLOAT_EQ(x(), -4.f);
    seconds(0.25);
    EXPECT_NEAR(x(), -4.f, 1e-4);  // the press
    seconds(0.55);                 // a quarter of the travel: eased, well behind a linear move
    // 0.8 s after the start, 0.5 s of the 2 s travel has passed, a quarter. InOutQuad gives 2 *
    // 0.25 * 0.25 = 0.125, so x is near -4 + 8 * 0.125 = -3.
    EXPECT_NEAR(x(), -4.f + 8.f * evaluateEase(Ease::InOutQuad, 0.25f), 0.3f);
    // A linear move would already be at -2 here, so the limit of -2.5 tells the two apart.
    EXPECT_LT(x(), -2.5f);
    // Brings the total to 2.35 s, just past the end of the travel.
    seconds(1.55);
    EXPECT_NEAR(x(), 4.f, 1e-3);
    seconds(0.9);  // the pause at the end
    EXPECT_NEAR(x(), 4.f, 1e-3);
    seconds(0.2);  // the next round starts back at the beginning
    EXPECT_NEAR(x(), -4.f, 0.2f);
    // A tap hint after the drag stops the loop and places the hand.
    h.handler->PlayNextTutorial();
    EXPECT_FALSE(h.handler->dragRoutine.isRunning());
    // Long enough for a press and a full travel, so a loop that was still alive would have moved
    // the hand away from the tap point.
    seconds(3.0);
    EXPECT_EQ(h.handler->transform().position(), (Vec3{5, 1, 0}));
}

TEST_F(GameComponents, LoopingAudioFadesInFromZeroAndStopsWithAFade) {
    Object* o = Object::create("Hum");
    auto* loop = o->addComponent<LoopingAudio>();
    // 4410 samples at 44100 Hz last 0.1 s, much shorter than the waits below, so the sound has to
    // loop to fill them.
    loop->audioClip.asset = AudioClip::fromSamples(std::vector<float>(4410, 0.1f), 1, 44100, "hum");
    PreferencesHandler::SetPrefValue(PrefsAttribute::SoundsStatus, true);
    AudioSource* s = loop->AudioSource();
    EXPECT_TRUE(s->loop);
    EXPECT_FALSE(s->playOnAwake);
    loop->PlaySound();
    EXPECT_FLOAT_EQ(s->volume, 0.f);
    seconds(0.25);
    EXPECT_GT(s->volume, 0.f);
    // Called in the middle of the fade, so the volume has to drop back to 0 instead of carrying on
    // from where it was.
    loop->PlaySound();  // restarts from 0
    EXPECT_FLOAT_EQ(s->volume, 0.f);
    // Slightly more than half a second, so that the fade to 0.8 is complete despite the frame
    // steps. The fade out below gets the same time.
    seconds(0.52);
    EXPECT_NEAR(s->volume, 0.8f, 1e-4);
    loop->StopSound();
    seconds(0.52);
    EXPECT_NEAR(s->volume, 0.f, 1e-4);

    // Sounds off: nothing plays, but the stop still fades.
    PreferencesHandler::SetPrefValue(PrefsAttribute::SoundsStatus, false);
    // A starting volume other than 0 is needed: if PlaySound did begin a fade with sounds off, the
    // volume would fall to 0 and the next check would see it.
    s->setVolume(0.6f);
    loop->PlaySound();
    EXPECT_FLOAT_EQ(s->volume, 0.6f);
    loop->StopSound();
    // About halfway through the fade, so the volume must lie strictly between 0 and 0.6.
    seconds(0.25);
    EXPECT_GT(s->volume, 0.f);
    EXPECT_LT(s->volume, 0.6f);
    // The preference is not part of the objects made here, so it is put back and not left switched
    // off.
    PreferencesHandler::SetPrefValue(PrefsAttribute::SoundsStatus, true);
}

TEST_F(GameComponents, LoopingVariationStaysInItsRangesUnderAFixedSeed) {
    Object* o = Object::create("Hum");
    auto* loop = o->addComponent<LoopingAudio>();
    PreferencesHandler::SetPrefValue(PrefsAttribute::SoundsStatus, true);
    std::vector<float> first;
    for (int run = 0; run < 2; ++run) {
        // Seeding again for each run makes the 40 draws repeat. The first run records its pitches
        // and the second must match them one by one.
        Random::setSeed(5);
        for (int i = 0; i < 40; ++i) {
            loop->PlaySoundWithVariation();
            AudioSource* s = loop->AudioSource();
            EXPECT_GE(s->volume, 0.65f);
            EXPECT_LE(s->volume, 1.f);
            EXPECT_GE(s->pitch, 0.65f);
            EXPECT_LE(s->pitch, 1.35f);
            if (run == 0)
                first.push_back(s->pitch);
            else
                EXPECT_FLOAT_EQ(first[static_cast<size_t>(i)], s->pitch);
        }
    }
}

// Uses the full framework fixture because the audio front plays through the services and their
// recording sources.
class GameAudio : public FrameworkTest {};

TEST_F(GameAudio, CanPlaySoundGatesTheThreePlaysOnly) {
    Object* o = Object::create("Game");
    auto* a = o->addComponent<MiniGameAudioHandler>();
    // SetUp adds this plain source for the music ahead of SoundsSource, which derives from the
    // same type and takes the one-shots.
    auto* music = services->getComponent<fake::Source>();
    for (bool can : {true, false}) {
        a->CanPlaySound = can;
        fake::clear();
        // The sources keep their lists across rounds, so without clearing, the music from the
        // first round would satisfy the check in the second.
        soundsSource->plays.clear();
        music->plays.clear();
        a->PlaySound(fake::clip("tap"));
        a->PlaySoundWithFading(fake::clip("tap"));
        a->PlaySoundWithVariation(fake::clip("tap"));
        // All three ways of playing end in a one-shot on the sounds source, which gives 3 notes
        // with the gate open and none with it closed.
        EXPECT_EQ(count("sound tap"), can ? 3 : 0) << can;
        a->PlayBgSound(fake::clip("tune"));
        EXPECT_FALSE(music->plays.empty()) << can;
        a->StopSound();
        // Music and stopping are outside the gate, so both must still work when CanPlaySound is
        // false.
        EXPECT_EQ(count("sounds-stop"), 1) << can;
    }
}

// Three separate blocks, each with its own log capture, so a message from one cannot satisfy a
// check in another.
TEST_F(GameComponents, BadStarAndHandDataIsNamedAndTheRestWorks) {
    {
        log::Capture cap;
        Object* o = Object::create("Panel");
        o->setActive(false);
        auto* panel = o->addComponent<StarProgressPanel>();
        panel->TargetStars = 2;
        o->setActive(true);
        EXPECT_TRUE(cap.contains(LogLevel::Error, "StarProgressPanel on \"Panel\": starsParent is not set"));
        int reached = 0;
        panel->onTargetReached.addListener([&] { ++reached; });
        // Without a parent there are no stars to show, but progress is still counted: the second
        // step reaches the target of 2 and raises once.
        panel->IncreaseProgress();
        panel->IncreaseProgress();
        EXPECT_EQ(reached, 1);
    }
    {
        log::Capture cap;
        Object* parent = Object::create("Stars");
        Object* o = Object::create("Panel");
        o->setActive(false);
        auto* panel = o->addComponent<StarProgressPanel>();
        panel->TargetStars = 2;
        // Now the parent is set and both templates are missing. Each is named in its own error,
        // and progress still moves.
        panel->starsParent = &parent->transform();
        o->setActive(true);
        EXPECT_TRUE(cap.contains(LogLevel::Error, "initialStarTemplate is not set"));
        EXPECT_TRUE(cap.contains(LogLevel::Error, "completedStarTemplate is not set"));
        panel->IncreaseProgress();
        EXPECT_EQ(panel->CurrentProgress(), 1);
    }
    {
        log::Capture cap;
        Object* o = Object::create("Hand");
        o->setActive(false);
        auto* hand = o->addComponent<HandTutorialHandler>();
        hand->handAnimations.push_back(HandAnimation{});  // a hint without its transforms
        Object* point = Object::create("Point");
        point->transform().setPosition({2, 2, 0});
        // Type and end transform keep their defaults. A start transform is enough for the hand to
        // be placed at (2, 2, 0).
        HandAnimation tap;
        tap.fromPositionTransform = &point->transform();
        hand->handAnimations.push_back(tap);
        o->setActive(true);
        EXPECT_TRUE(cap.contains(LogLevel::Warning, "handAnimator: no animator"));
        EXPECT_TRUE(cap.contains(LogLevel::Warning, "handAnimations[0] lacks its transforms"));
        // The bad hint uses up one call and leaves the hand hidden, so the next call goes on to
        // the second hint instead of trying the first again.
        hand->PlayNextTutorial();  // skipped
        EXPECT_FALSE(o->activeSelf());
        hand->PlayNextTutorial();
        EXPECT_TRUE(o->activeSelf());
        EXPECT_EQ(o->transform().position(), (Vec3{2, 2, 0}));
    }
}
