// The connect-the-dots pen, the particle players, clip events, the auto-scroll hint, the screen-filling
// sprite, the tag-filtered trigger relay and the canvas camera follower.
#include <gtest/gtest.h>

#include <cmath>

#include "KitFixture.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/anim/Tweens.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Instantiate.hpp"
#include "engine/scene/TemplateLibrary.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "gamekit/kit/AnimationEvent.hpp"
#include "gamekit/kit/CTDPen.hpp"
#include "gamekit/kit/HoverActions.hpp"
#include "gamekit/kit/ParticlePlayers.hpp"
#include "gamekit/kit/Rigidbody2DTriggers.hpp"
#include "gamekit/kit/ScreenComponents.hpp"

using namespace engine;
using namespace kit;

namespace {
// Exercises the smaller kit components, mostly by building an object while it is inactive, setting
// its fields and then activating it so that startup sees them. Effects and shines come from small
// JSON templates that a test registers in the shared TemplateLibrary, reaches by name through an
// AssetRef and removes at the end. Timed behaviour is checked by advancing the simulated clock to
// just before and just after the expected moment. Events are read back through the note list or
// through local counters.
const char* kShine =
    R"({"format": 1, "objects": [{"name": "Shine", "components": [{"type": "SpriteRenderer"}]}]})";
// Emission lasts 0.3 s and a particle lives 0.2 s, so a played copy is dead after about half a
// second. With playOnAwake off it emits only when told to play.
const char* kSparkle = R"({"format": 1, "objects": [{"name": "Sparkle", "components": [
    {"type": "ParticleSystem", "fields": {"looping": false, "duration": 0.3, "startLifetime": 0.2,
                                          "playOnAwake": false, "rateOverTime": 20}}]}]})";
const char* kPlain =
    R"({"format": 1, "objects": [{"name": "Plain", "components": [{"type": "SpriteRenderer"}]}]})";

int countNamed(const char* name) {
    int n = 0;
    // rfind from position 0 matches a prefix only, so copies with something added to the
    // template's name count as well. Objects without a SpriteRenderer are not seen.
    for (SpriteRenderer* r : World::get().findAll<SpriteRenderer>())
        if (r->object().name().rfind(name, 0) == 0) ++n;
    return n;
}
}  // namespace

TEST(CTDPenShines, SegmentTable) {
    struct Case {
        Vec3 from, to;
        std::vector<float> xs;  // empty with count 1: one random point inside
        size_t count;
    };
    // For length 25 both ends move 70 % towards each other, to 7.5 and 17.5, and points are set
    // every 2.5 from 17.5 down to 10; 7.5 itself is left out. Length 5 shrinks to 2, between 1.5
    // and 3.5, and gets one random point. Length 1.2 shrinks to 0.48 and gets none.
    const Case cases[] = {
        {{0, 0, 0}, {25, 0, 0}, {17.5f, 15.f, 12.5f, 10.f}, 4},
        {{0, 0, 0}, {5, 0, 0}, {}, 1},
        {{0, 0, 0}, {1.2f, 0, 0}, {}, 0},
    };
    for (const Case& c : cases) {
        // The new position first, the one before it second, as the pen passes them.
        std::vector<Vec3> pts = CTDPen::ShinePoints(c.to, c.from);
        ASSERT_EQ(pts.size(), c.count) << c.to.x;
        for (size_t i = 0; i < c.xs.size(); ++i) EXPECT_NEAR(pts[i].x, c.xs[i], 1e-4f);
        if (c.count == 1) {
            EXPECT_GE(pts[0].x, 1.5f - 1e-4f);  // inside the middle 40 %: 1.5 .. 3.5
            EXPECT_LE(pts[0].x, 3.5f + 1e-4f);
        }
    }
    Vec3 a{0, 0, 0}, b{10, 0, 0};
    // The points pass each other: 0 goes to 7 and 10 goes to 3, leaving 4 between them. Both moves
    // start from the original values; moving b towards the already moved a would give 7.9.
    CTDPen::DecreaseDistanceBetweenVectorsByPercentage(a, b, 0.7f);
    EXPECT_NEAR(a.x, 7.f, 1e-4f);
    EXPECT_NEAR(b.x, 3.f, 1e-4f);
    Vec3 same{1, 1, 1}, same2{1, 1, 1};
    // Two equal points have no direction between them, so they must stay put and not turn into
    // NaN.
    CTDPen::DecreaseDistanceBetweenVectorsByPercentage(same, same2, 0.7f);
    EXPECT_EQ(same, (Vec3{1, 1, 1}));
}

TEST_F(KitTest, PenDrawsItsLinesAndScattersShinesUnderItsParent) {
    ASSERT_TRUE(TemplateLibrary::get().add("Kit/Shine", kShine));
    Object* board = Object::create("Board");
    Object* o = boxObject("Pen", {0, 0});
    // The pen needs a parent because shines are placed beside it, under the board.
    o->transform().setParent(&board->transform(), true);
    o->setActive(false);
    auto* completed = Object::create("Completed")->addComponent<LineRenderer>();
    auto* band = Object::create("Band")->addComponent<LineRenderer>();
    // Different colours for the two lines show later that the fade gives each renderer its own
    // colour back.
    completed->startColor = completed->endColor = Color{0, 0, 1, 1};
    band->startColor = Color{1, 0, 0, 1};
    auto* timer = o->addComponent<TimerHoverAction>();
    auto* pen = o->addComponent<CTDPen>();
    pen->completedLineRenderer = completed;
    pen->currentLineRenderer = band;
    o->setActive(true);
    // Nothing assigned hoverAction: the pen found the timer on its own object.
    EXPECT_EQ(pen->hoverAction.get(), timer);
    EXPECT_EQ(band->positionCount(), 2);
    frames(1);
    // No rubber band before the first dot.
    EXPECT_EQ(band->getPosition(0), (Vec3{0, 0, 0}));
    EXPECT_EQ(band->getPosition(1), (Vec3{0, 0, 0}));

    // An empty shine list draws no shine (and picks nothing).
    pen->AddCompletedPosition({-5, 0, 0});
    pen->AddCompletedPosition({20, 0, 0});
    EXPECT_EQ(countNamed("Shine"), 0);

    pen->_shineForLinerendererLst = {AssetRef<TemplateData>(nullptr, "Kit/Shine")};
    // Moving the pen shows that the band's free end follows it, while the other end stays on the
    // last completed dot.
    o->transform().setPosition({1, 2, 0});
    pen->AddCompletedPosition({20, 10, 0});  // length 10: shrunk to 4, one shine
    frames(1);
    // Three dots in all: the two added before the shine list was filled stay in the line.
    EXPECT_EQ(completed->positionCount(), 3);
    EXPECT_EQ(completed->getPosition(2), (Vec3{20, 10, 0}));
    EXPECT_EQ(band->getPosition(0), (Vec3{20, 10, 0}));
    EXPECT_EQ(band->getPosition(1), (Vec3{1, 2, 0}));
    EXPECT_EQ(countNamed("Shine"), 1);
    int under = 0;
    for (int i = 0; i < board->transform().childCount(); ++i)
        if (board->transform().child(i)->object().name().rfind("Shine", 0) == 0) ++under;
    EXPECT_EQ(under, 1);

    // Both lines turn fully transparent within the call. With 0.5 passed they are still invisible
    // after 0.4 s, and 1.2 s after the call their own colours are back.
    pen->RendererInit(0.5f);
    EXPECT_EQ(completed->startColor, (Color{0, 0, 0, 0}));
    EXPECT_EQ(band->endColor, (Color{0, 0, 0, 0}));
    seconds(0.4);
    EXPECT_EQ(band->startColor.a, 0.f);
    seconds(0.8);
    EXPECT_NEAR(completed->startColor.b, 1.f, 1e-4f);
    EXPECT_NEAR(band->startColor.r, 1.f, 1e-4f);
    EXPECT_NEAR(band->endColor.a, 1.f, 1e-4f);
    TemplateLibrary::get().remove("Kit/Shine");
}

TEST_F(KitTest, TapPoolMakesFiftyCopiesAndHandsThemBackOldestFirst) {
    ASSERT_TRUE(TemplateLibrary::get().add("Kit/Sparkle", kSparkle));
    Object* host = Object::create("Taps");
    // tapParticle has to be set before the pool starts, because the copies are made from it then.
    host->setActive(false);
    auto* pool = host->addComponent<ParticleEffectsHelper>();
    pool->tapParticle = AssetRef<TemplateData>(nullptr, "Kit/Sparkle");
    host->setActive(true);
    frames(1);
    Transform* parent = pool->ParentTransform();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->object().name(), "Particles Parent");
    EXPECT_EQ(parent->childCount(), 50);
    EXPECT_EQ(pool->QueuedCount(), 50u);
    for (int i = 0; i < parent->childCount(); ++i) EXPECT_FALSE(parent->child(i)->object().activeSelf());

    // The transform form: played, back at the end of the queue once dead, still active.
    Object* where = Object::create("Where");
    where->transform().setPosition({2, 1, 0});
    // The children are in the order they were made, so child 0 is the head of the queue and the
    // first to be handed out.
    Object* first = &parent->child(0)->object();
    pool->PlayParticleOnMultipleLocations(&where->transform());
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(first->transform().position(), (Vec3{2, 1, 0}));
    EXPECT_EQ(pool->QueuedCount(), 49u);
    // One second is longer than the roughly 0.5 s the sparkle lives, so the copy has been found
    // dead and queued again.
    seconds(1);
    EXPECT_EQ(pool->QueuedCount(), 50u);
    EXPECT_TRUE(first->activeSelf());

    // The position form: back deactivated 3 s later.
    pool->PlayParticleOnMultipleLocations(Vec3{-1, 0, 0});
    // The first copy went to the back of the queue, so this request gets child 1.
    Object* second = &parent->child(1)->object();
    EXPECT_TRUE(second->activeSelf());
    seconds(2.5);
    EXPECT_EQ(pool->QueuedCount(), 49u);
    // 2.5 s is too early and 3.1 s is past the 3 s limit. Here the return depends on time and not
    // on the particles, which are dead long before.
    seconds(0.6);
    EXPECT_EQ(pool->QueuedCount(), 50u);
    EXPECT_FALSE(second->activeSelf());

    // All out: the 51st request is dropped.
    for (int i = 0; i < 51; ++i) pool->PlayParticleOnMultipleLocations(Vec3{0, 0, 0});
    EXPECT_EQ(pool->QueuedCount(), 0u);
    // The library is shared between tests, and another test registers the same name, so the entry
    // is taken out again.
    TemplateLibrary::get().remove("Kit/Sparkle");
}

TEST_F(KitTest, TapPoolCopiesWithoutASystemComeBackAtOnceAndAMissingTemplateIsNamed) {
    ASSERT_TRUE(TemplateLibrary::get().add("Kit/Plain", kPlain));
    auto* pool = Object::create("Taps")->addComponent<ParticleEffectsHelper>();
    pool->tapParticle = AssetRef<TemplateData>(nullptr, "Kit/Plain");
    frames(1);
    // 120 requests are more than twice the pool. If a copy with no particle system waited for one
    // to finish, the queue would be empty after 50.
    for (int i = 0; i < 120; ++i) pool->PlayParticleOnMultipleLocations(Vec3{0, 0, 0});
    EXPECT_EQ(pool->QueuedCount(), 50u);  // never drained
    for (int i = 0; i < pool->ParentTransform()->childCount(); ++i)
        EXPECT_FALSE(pool->ParentTransform()->child(i)->object().activeSelf());

    log::Capture cap;
    Object* bare = Object::create("Bare");
    bare->addComponent<ParticleEffectsHelper>();
    frames(1);
    // The message names the host object as well as the field, which leads straight to the object
    // to correct.
    EXPECT_TRUE(cap.contains(LogLevel::Error, "\"Bare\": tapParticle is not set"));
    TemplateLibrary::get().remove("Kit/Plain");
}

TEST_F(KitTest, EffectPlayerMakesItsSystemOnceThenMovesAndReplaysIt) {
    ASSERT_TRUE(TemplateLibrary::get().add("Kit/Sparkle", kSparkle));
    auto* p = Object::create("Player")->addComponent<ParticleEffectPlayer>();
    p->_particleEffectTemplate = AssetRef<TemplateData>(nullptr, "Kit/Sparkle");
    frames(1);
    Object* a = Object::create("A");
    a->transform().setPosition({1, 0, 0});
    Object* b = Object::create("B");
    b->transform().setPosition({0, 3, 0});
    // _particleSystem is unset at this point, so the first call makes the system from the template
    // and keeps it.
    p->PlayParticleEffect(&a->transform());
    ParticleSystem* made = p->_particleSystem.get();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isPlaying());
    p->PlayParticleEffect(&b->transform());
    // The same pointer and a single system in the world show that the second call moved the kept
    // one and made no new one.
    EXPECT_EQ(p->_particleSystem.get(), made);
    EXPECT_EQ(made->transform().position(), (Vec3{0, 3, 0}));
    EXPECT_EQ(World::get().findAll<ParticleSystem>().size(), 1u);
    TemplateLibrary::get().remove("Kit/Sparkle");
}

TEST_F(KitTest, ClipEventsFireAtTheirFrameAndASecondInstanceAddsNothing) {
    // Both hosts below hold this same clip, so events added by one are seen by the other.
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Wave";
    clip->length = 1.f;
    auto makeHost = [&](const char* name) {
        Object* o = Object::create(name);
        o->setActive(false);
        // The leading :: picks the class of the global namespace, whatever the two using
        // directives bring in under that name.
        auto* e = o->addComponent<::AnimationEvent>();
        e->_clipData.resize(1);
        e->_clipData[0].Clip = AssetRef<AnimationClip>(clip);
        e->_clipData[0].EventData.resize(3);
        e->_clipData[0].EventData[0].EventId = "half";
        // Frames count at 60 a second: 30 becomes 0.5 s, inside the clip, while 600 below would be
        // 10 s into a clip of 1 s.
        e->_clipData[0].EventData[0].Frame = 30;
        e->_clipData[0].EventData[1].EventId = "late";
        e->_clipData[0].EventData[1].Frame = 600;  // past the clip's end
        e->_clipData[0].EventData[2].EventId = "half";
        e->_clipData[0].EventData[2].Frame = 10;  // a repeated id
        note(e->_clipData[0].EventData[0].Event, std::string(name) + ":half");
        o->setActive(true);
        return e;
    };
    log::Capture cap;
    auto* first = makeHost("One");
    frames(1);
    // Of the three entries only the first is added: the second lies past the end and the third
    // repeats an id.
    ASSERT_EQ(clip->events().size(), 1u);
    EXPECT_NEAR(clip->events()[0].time, 0.5f, 1e-6f);
    EXPECT_EQ(clip->events()[0].function, "InvokeEventAtIndex");
    EXPECT_EQ(clip->events()[0].intParameter, 0);
    EXPECT_TRUE(cap.contains(LogLevel::Info, "Duplicate event id. Ignoring current event."));
    EXPECT_TRUE(cap.contains(LogLevel::Error, "_clipData[0].EventData[1] Frame 600"));
    auto* second = makeHost("Two");
    frames(1);
    // The second host leaves the clip as it is; a further event would make the clip call each
    // listener twice.
    EXPECT_EQ(clip->events().size(), 1u);
    // The clip's call reaches each instance's own list.
    first->InvokeEventAtIndex(0);
    second->InvokeEventAtIndex(0);
    first->InvokeEventAtIndex(100000);  // no second entry: nothing
    EXPECT_EQ(joinedNotes(), "One:half Two:half");
    // The result is the address inside the component's own list, and for the repeated id it is the
    // first entry, not the third. An unknown id gives null.
    EXPECT_EQ(first->GetEventById("half"), &first->_clipData[0].EventData[0].Event);
    EXPECT_EQ(first->GetEventById("none"), nullptr);
    EXPECT_EQ(first->GetAnimationClips().size(), 1u);
}

TEST_F(KitTest, ClipEventIndexAddressesEntryAndEvent) {
    auto a = std::make_shared<AnimationClip>();
    auto b = std::make_shared<AnimationClip>();
    Object* o = Object::create("Host");
    o->setActive(false);
    auto* e = o->addComponent<::AnimationEvent>();
    e->_clipData.resize(3);
    e->_clipData[0].Clip = AssetRef<AnimationClip>(a);
    // The skipped entry still keeps its place, so the entry after it is number 2 and not 1.
    e->_clipData[1].EventData.resize(1);  // no clip: skipped with a line
    e->_clipData[2].Clip = AssetRef<AnimationClip>(b);
    e->_clipData[2].EventData.resize(2);
    e->_clipData[2].EventData[0].EventId = "x";
    e->_clipData[2].EventData[1].EventId = "y";
    e->_clipData[2].EventData[1].Frame = 6;
    note(e->_clipData[2].EventData[1].Event, "y");
    log::Capture cap;
    o->setActive(true);
    frames(1);
    EXPECT_TRUE(cap.contains(LogLevel::Error, "_clipData[1] has no clip"));
    ASSERT_EQ(b->events().size(), 2u);
    // The parameter is the entry times 100000 plus the event: 2 * 100000 + 1. InvokeEventAtIndex
    // splits it again to find the listener list.
    EXPECT_EQ(b->events()[1].intParameter, 200001);
    e->InvokeEventAtIndex(b->events()[1].intParameter);
    EXPECT_EQ(joinedNotes(), "y");
}

namespace {
ScrollRect* scrollView(const char* name, AutoScroll** out, const std::string& id) {
    Object* o = Object::create(name);
    // The id and the start flag are read when the object starts, so it stays inactive until both
    // are set.
    o->setActive(false);
    auto* view = o->addComponent<ScrollRect>();
    auto* a = o->addComponent<AutoScroll>();
    a->UniqueID = id;
    a->_scrollOnStart = true;
    *out = a;
    o->setActive(true);
    return view;
}
}  // namespace

TEST_F(KitTest, AutoScrollRunsOncePerIdAndATouchStopsIt) {
    // The ids already used are kept for the whole run, not per object. They are cleared first so
    // that an earlier test cannot disable this hint, and cleared again at the end.
    AutoScroll::ResetForTests();
    std::vector<Vec2> seen;
    AutoScroll* a = nullptr;
    AutoScroll* b = nullptr;
    scrollView("A", &a, "hint");
    scrollView("B", &b, "hint");
    note(a->OnScrollStartEvent, "start");
    note(a->OnScrollEndEvent, "end");
    note(b->OnScrollStartEvent, "b-start");
    frames(1);
    // A was activated first and took the id, so B switches itself off and its start event never
    // shows up in the notes.
    EXPECT_FALSE(b->enabled());
    EXPECT_TRUE(a->enabled());
    // 0.5 s delay, then (0,0)->(1,1) at speed 1: sqrt(2) s; 0.25 s, back in sqrt(2) s.
    seconds(0.45);
    EXPECT_EQ(joinedNotes(), "");
    seconds(0.1);
    EXPECT_EQ(joinedNotes(), "start");
    // By now 3.75 s have passed. Delay, way out, pause and way back take 0.5 + 1.41 + 0.25 + 1.41
    // = 3.58 s, so the end event is due.
    seconds(3.2);
    EXPECT_EQ(joinedNotes(), "start end");

    // A touch during the start delay kills the pending tween and disables the hint.
    AutoScroll::ResetForTests();
    notes().clear();
    AutoScroll* c = nullptr;
    ScrollRect* view = scrollView("C", &c, "other");
    note(c->OnScrollStartEvent, "c-start");
    frames(1);
    input::touchDown({10, 10});
    frames(1);
    input::touchUp({10, 10});
    // Waits well beyond the 0.5 s delay, so a tween that survived the touch would have raised the
    // start event.
    seconds(1);
    EXPECT_FALSE(c->enabled());
    EXPECT_EQ(joinedNotes(), "");
    // The tween is registered with the ScrollRect as its target, so that is what has to be asked.
    EXPECT_FALSE(tween::isTweening(AnyRef(view)));
    AutoScroll::ResetForTests();
}

TEST_F(KitTest, ScaleSpriteToScreenUsesTheSpritesOwnSize) {
    Screen::setSize(2000, 1000);
    Object* o = Object::create("Back");
    // This scale must not enter the result. Measuring the sprite as drawn, 12 x 6, would give 20 /
    // 12 = 1.67 and not 20 / 4 = 5.
    o->transform().setLocalScale({3, 3, 1});
    o->setActive(false);
    auto* r = o->addComponent<SpriteRenderer>();
    r->sprite = AssetRef<Sprite>(Sprite::create(Texture::create(400, 200), Rect{0, 0, 400, 200}));
    auto* s = o->addComponent<ScaleSpriteToScreen>();
    s->spriteRenderer = r;
    o->setActive(true);
    frames(1);
    // Visible 20 x 10 over a 4 x 2 sprite.
    EXPECT_NEAR(o->transform().localScale().x, 5.f, 1e-4f);
    EXPECT_NEAR(o->transform().localScale().y, 5.f, 1e-4f);

    log::Capture cap;
    Object* bare = Object::create("Bare");
    bare->transform().setLocalScale({2, 2, 1});
    bare->addComponent<ScaleSpriteToScreen>();
    frames(1);
    EXPECT_TRUE(cap.contains(LogLevel::Error, "SpriteRenderer not assigned!"));
    // With no renderer the component reports the error and leaves the scale as it was.
    EXPECT_EQ(bare->transform().localScale().x, 2.f);
}

TEST_F(KitTest, TriggerRelayPassesOnlyBetweenEnabledRelaysOfEqualTags) {
    struct Case {
        const char* otherTag;
        bool otherEnabled;
        bool raised;
    };
    // In turn: equal tags with both relays enabled, a different tag, and equal tags with the other
    // relay disabled. Only the first may raise events.
    for (Case c : {Case{"gem", true, true}, Case{"rock", true, false}, Case{"gem", false, false}}) {
        Object* a = Object::create("A");
        // One body and one trigger are enough for the physics to report contacts. The second
        // object has a plain collider and is moved by its transform.
        a->addComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Kinematic);
        a->addComponent<BoxCollider2D>()->setIsTrigger(true);
        auto* ra = a->addComponent<Rigidbody2DTriggers>();
        ra->_tagToCompare = "gem";
        Object* b = Object::create("B");
        b->transform().setPosition({5, 0, 0});
        b->addComponent<BoxCollider2D>();
        auto* rb = b->addComponent<Rigidbody2DTriggers>();
        rb->_tagToCompare = c.otherTag;
        rb->isEnabled = c.otherEnabled;
        int enters = 0, exits = 0;
        // The counters are captured by reference, so A has to be destroyed before they go out of
        // scope; that happens at the end of each pass.
        ra->OnOverlapEnter.addListener([&](Collider2D*) { ++enters; });
        ra->OnOverlapExit.addListener([&](Collider2D*) { ++exits; });
        // Lets physics steps run with the two apart, so that moving B in is a fresh contact. The
        // later waits do the same for the enter and the exit.
        seconds(0.1);
        b->transform().setPosition({0.2f, 0, 0});
        seconds(0.1);
        b->transform().setPosition({5, 0, 0});
        seconds(0.1);
        EXPECT_EQ(enters, c.raised ? 1 : 0) << c.otherTag << c.otherEnabled;
        EXPECT_EQ(exits, c.raised ? 1 : 0) << c.otherTag << c.otherEnabled;
        destroyImmediate(a);
        destroyImmediate(b);
    }
}

TEST(Rigidbody2DTriggersTags, RandomTagsAndStrings) {
    EXPECT_EQ(Rigidbody2DTriggers::RandomString(0), "");
    // A negative length is treated like zero and gives an empty string.
    EXPECT_EQ(Rigidbody2DTriggers::RandomString(-3), "");
    const std::string s = Rigidbody2DTriggers::RandomString(400);
    ASSERT_EQ(s.size(), 400u);
    // isalnum is undefined for negative values other than EOF, hence the cast to unsigned char.
    for (char ch : s) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || ch == ' ') << ch;
    Rigidbody2DTriggers r;
    r.RandomizeTagToCompare();
    // More than 16 characters means that something follows the underscore at index 15.
    ASSERT_GT(r._tagToCompare.size(), 16u);
    EXPECT_EQ(r._tagToCompare[15], '_');
    EXPECT_EQ(r._tagToCompare.find(','), std::string::npos);
}

TEST_F(KitTest, CanvasCameraFollowsEverySceneChangeWhileEnabled) {
    Object* o = Object::create("Canvas");
    o->setActive(false);
    auto* canvas = o->addComponent<Canvas>();
    auto* setter = o->addComponent<CanvasCameraSetter>();
    o->setActive(true);
    frames(1);
    EXPECT_EQ(canvas->worldCamera.get(), cam);

    Object* other = Object::create("Other Camera");
    auto* cam2 = other->addComponent<Camera>();
    // The old camera goes before the new one takes the tag, so a lookup by "MainCamera" can find
    // only the new one.
    destroyImmediate(&cam->object());
    other->setTag("MainCamera");
    Scene* s = World::get().createScene("Next", "", 7);
    World::get().setActiveScene(s);
    // Checked without running a frame: the camera is replaced during the scene change itself.
    EXPECT_EQ(canvas->worldCamera.get(), cam2);

    setter->setEnabled(false);
    // Cleared by hand so that a setter still listening while disabled would give itself away by
    // filling the field again.
    canvas->worldCamera = {};
    World::get().setActiveScene(World::get().loadedScenes().front());
    EXPECT_EQ(canvas->worldCamera.get(), nullptr);
}

TEST(SpriteBlurEffectTest, SetsTheBlurIntensityProperty) {
    Material m;
    SpriteBlurEffect::SetBlurValue(m, 4);
    // The cached id must be the one the property name resolves to, or the value would be written
    // under another key.
    EXPECT_EQ(SpriteBlurEffect::BlurIntensity(), PropertySet::propertyToId("_BlurIntensity"));
    EXPECT_EQ(m.getInt("_BlurIntensity"), 4);
}

TEST_F(KitTest, AnAnimatorPlayingTheClipFiresFrameThirtyAtHalfASecond) {
    auto c = AnimatorController::fromJson(nlohmann::json::parse(R"({"name": "Waver",
        "clips": {"Wave": {"length": 2, "loop": false, "tracks": []}},
        "defaultState": "Wave", "states": [{"name": "Wave", "clip": "Wave"}]})"),
                                          "kit-waver");
    ASSERT_TRUE(c);
    Object* o = Object::create("Waver");
    o->setActive(false);
    auto* anim = o->addComponent<Animator>();
    anim->setController(c);
    auto* e = o->addComponent<::AnimationEvent>();
    e->_clipData.resize(1);
    // There is no clip pointer here, only a name, so the component has to find the clip through
    // the Animator on the same object. The controller is therefore set before activation.
    e->_clipData[0].Clip = AssetRef<AnimationClip>(nullptr, "Wave");  // by the controller's clip name
    e->_clipData[0].EventData.resize(1);
    e->_clipData[0].EventData[0].EventId = "half";
    e->_clipData[0].EventData[0].Frame = 30;
    std::vector<float> at;
    e->_clipData[0].EventData[0].Event.addListener([&] { at.push_back(Time::time()); });
    o->setActive(true);
    // Taken right after activation and before the first frame, so it marks the start of playback.
    const float t0 = Time::time();
    seconds(1);
    // The clip is 2 s long and does not loop, so one second of play passes frame 30 exactly once.
    ASSERT_EQ(at.size(), 1u);
    // The event fires on the first frame at or after its time; the tolerance of 0.05 s allows for
    // about three frames at 60 a second.
    EXPECT_NEAR(at[0] - t0, 0.5f, 0.05f);
}
