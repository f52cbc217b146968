// The tool behaviours: the eraser's rub and hold modes, both forceps' anchors, pick and drop, the timer
// and the overlap tracker.
#include <gtest/gtest.h>

#include "KitFixture.hpp"
#include "engine/core/Time.hpp"
#include "gamekit/kit/HoverActions.hpp"

using namespace engine;
using namespace kit;

namespace {

// Drives the hover behaviours that sit beside a Draggable, either with simulated finger input or
// by calling their pointer, drag and fixedUpdate methods directly. Where a behaviour needs
// settings, its object is switched off first, so that the component starts only after its fields
// are set. Finger tests follow the path down, settle, up, because a behaviour acts on the drag
// steps made once the tool has arrived. Events go into the shared note list, which joinedNotes
// reads in order, so a test with several phases clears it or counts on what is already there.
class HoverTest : public KitTest {
  protected:
    // A 1 x 1 tool on the left, hovering places of tag "t", released where it is (no reset).
    Draggable* tool(const char* name, Vec2 at = {-3, 0}, Vec2 size = {1, 1}) {
        Draggable* d = piece(name, at, "t", size);
        d->isHover = true;
        d->onIncorrectHandle = Draggable::ObjectResetType::None;
        return d;
    }
    // Finger at p with one drag step there once the follow move has arrived.
    void settle(Vec2 p) {
        move(p);
        seconds(0.35);
        // The follow move gets 0.35 s to finish; the nudge of 0.01 then changes the finger
        // position, so a drag step is made with the tool already at p and not on its way there.
        move({p.x + 0.01f, p.y});
    }
};

// The renderer is used without a null check, so the container must carry a SpriteRenderer.
float alphaOf(Container* c) { return c->object().getComponent<SpriteRenderer>()->color.a; }

}  // namespace

TEST_F(HoverTest, RubbingTakesAFifthPerEntryAndTheSixthEntryErasesWhateverTheComponentOrder) {
    // One pass adds the eraser before the Draggable and the other after it, so neither component
    // may rely on the other having been set up first.
    for (bool eraserFirst : {false, true}) {
        Object* o = boxObject(eraserFirst ? "Eraser A" : "Eraser B", {-3, 0});
        o->getComponent<SpriteRenderer>()->sortingOrder = 5;
        // Adding components to an inactive object delays their start until setActive(true), when
        // the tag, the reset type and NumItemsToErase are in place.
        o->setActive(false);
        EraserHoverAction* e = nullptr;
        if (eraserFirst) e = o->addComponent<EraserHoverAction>();
        auto* d = o->addComponent<Draggable>();
        if (!eraserFirst) e = o->addComponent<EraserHoverAction>();
        d->tagToCompare = "t";
        d->isHover = true;
        d->onIncorrectHandle = Draggable::ObjectResetType::None;
        e->NumItemsToErase = 1;
        o->setActive(true);
        Container* dirt = place("Dirt", {0, 0}, "t", {1, 1});
        std::vector<Transform*> erased;
        e->OnItemErase.addListener([&](Transform* t) { erased.push_back(t); });
        note(dirt->OnHoverEnterEvent, "enter");
        frames(1);
        down({-3, 0});
        // Strokes one to four leave alpha 0.8, 0.6, 0.4 and 0.2. The fifth leaves a remainder
        // within 1e-5 of zero but still above it, so the item does not yet count as erased and a
        // sixth entry is needed.
        for (int stroke = 1; stroke <= 6; ++stroke) {
            settle({0, 0});
            settle({0, 0.1f});  // staying inside erases nothing more
            if (stroke < 6) {
                EXPECT_NEAR(alphaOf(dirt), 1.f - 0.2f * static_cast<float>(stroke), 1e-5f) << stroke;
                EXPECT_GT(alphaOf(dirt), 0.f);
            }
            // Going back to the start ends the overlap. Without it the next settle would continue
            // the same stay and take nothing off.
            settle({-3, 0});
        }
        up({-3, 0});
        EXPECT_LE(alphaOf(dirt), 0.f);
        ASSERT_EQ(erased.size(), 1u) << (eraserFirst ? "eraser first" : "draggable first");
        EXPECT_EQ(erased[0], &dirt->transform());
        EXPECT_EQ(e->ItemsErased(), 1);
        // An erased item loses its interaction collider, so it can no longer be found as a hover
        // target.
        EXPECT_FALSE(dirt->InteractionCollider()->enabled());
        // Both objects go at once because the next pass builds its own at the same positions, and
        // leftover dirt would be hovered too.
        destroyImmediate(o);
        destroyImmediate(&dirt->object());
        frames(1);
    }
}

TEST_F(HoverTest, HoldingErasesInAboutFiveSecondsAndAllErasedComesHalfASecondAfterTheRelease) {
    Draggable* d = tool("Eraser");
    d->object().setActive(false);
    auto* e = d->object().addComponent<EraserHoverAction>();
    e->HoldToErase = true;
    e->NumItemsToErase = 1;
    d->object().setActive(true);
    Container* dirt = place("Dirt", {0, 0}, "t", {1, 1});
    note(e->OnAllItemsErased, "all");
    frames(1);
    down({-3, 0});
    settle({0, 0});
    const float t0 = Time::time();
    // The two waits bracket the five seconds: still visible 4.6 s after t0, gone at 5.2 s. The
    // item was already under the tool for a moment before t0, so the limits are loose.
    seconds(4.6);
    EXPECT_GT(alphaOf(dirt), 0.f);
    seconds(0.6);
    EXPECT_LE(alphaOf(dirt), 0.f);
    EXPECT_EQ(e->ItemsErased(), 1);
    EXPECT_LT(Time::time() - t0, 5.4f);
    // The last item is erased and counted, yet the event is held back for as long as the finger
    // stays down.
    EXPECT_EQ(joinedNotes(), "");
    up({0, 0});
    // Checks at 0.4 s and 0.6 s after the release enclose the half-second delay.
    seconds(0.4);
    EXPECT_EQ(joinedNotes(), "");
    seconds(0.2);
    EXPECT_EQ(joinedNotes(), "all");
}

TEST_F(HoverTest, ForcepsAnchorTheHeldItemAtEachOfTheNineSides) {
    // Forceps 2 x 1 centred; the item 1 x 1 with its collider offset half a unit right of its pivot.
    struct Case {
        Draggable::AnchorDirection dir;
        // Local position expected from ForcepsHoverAction, before followOffset is added.
        Vec2 newer;
        // The same for Forceps, which differs in the left and right columns, where it does not
        // allow for the collider's offset.
        Vec2 older;
    };
    using A = Draggable::AnchorDirection;
    // For TopLeft the forceps' left edge is at -1 and the top at 0.5. The newer kind puts the
    // pivot at x -2, so the box, centred half a unit further right, spans -2 to -1 and touches
    // that edge. The older kind adds the half widths, 1 + 0.5, and puts the pivot at -1.5. Both
    // use y 1, where the box spans 0.5 to 1.5 and rests on the top edge.
    const Case cases[] = {
        {A::TopLeft, {-2, 1}, {-1.5f, 1}},      {A::TopCenter, {0, 1}, {0, 1}},
        {A::TopRight, {1, 1}, {1.5f, 1}},       {A::MiddleLeft, {-2, 0}, {-1.5f, 0}},
        {A::MiddleCenter, {0, 0}, {0, 0}},      {A::MiddleRight, {1, 0}, {1.5f, 0}},
        {A::BottomLeft, {-2, -1}, {-1.5f, -1}}, {A::BottomCenter, {0, -1}, {0, -1}},
        {A::BottomRight, {1, -1}, {1.5f, -1}},
    };
    const Vec3 follow{0.1f, 0.2f, 0.3f};
    for (const Case& c : cases) {
        for (bool newer : {true, false}) {
            Draggable* d = tool("Forceps", {-3, 0}, {2, 1});
            d->object().setActive(false);
            // The cast gives both branches of the conditional a common pointer type; two different
            // derived pointers would not compile here.
            ForcepsBase* f = newer ? static_cast<ForcepsBase*>(d->object().addComponent<ForcepsHoverAction>())
                                   : d->object().addComponent<Forceps>();
            f->anchorDirection = c.dir;
            f->followOffset = follow;
            f->pickContainerTag = "pick";
            f->dropContainerTag = "drop";
            d->object().setActive(true);
            Object* item = Object::create("Item");
            // The item starts well away from the anchors, so the expected local position can come
            // only from the pick.
            item->transform().setPosition({2, 2, 0});
            auto* box = item->addComponent<BoxCollider2D>();
            box->size = {1, 1};
            box->offset = {0.5f, 0};
            item->addComponent<SpriteRenderer>();
            auto* held = item->addComponent<Container>();
            held->tagToCompare = "pick";
            frames(1);
            // Pressing makes the tool look for the pick tag, and picking switches it to the drop
            // tag. That swap lets one Draggable serve both halves of the job.
            f->OnPointerDown(*d);
            EXPECT_EQ(d->tagToCompare, "pick");
            f->OnDrag(*d, *held);
            EXPECT_EQ(d->tagToCompare, "drop");
            ASSERT_EQ(item->transform().parent(), &d->transform());
            const Vec2 want = newer ? c.newer : c.older;
            const Vec3 lp = item->transform().localPosition();
            EXPECT_NEAR(lp.x, want.x + follow.x, 1e-4f) << static_cast<int>(c.dir) << " newer " << newer;
            EXPECT_NEAR(lp.y, want.y + follow.y, 1e-4f) << static_cast<int>(c.dir) << " newer " << newer;
            EXPECT_NEAR(lp.z, follow.z, 1e-4f);
            // The newer forceps raise the held item to the "Selection" sorting layer; the older
            // ones leave its layer alone.
            EXPECT_EQ(item->getComponent<SpriteRenderer>()->sortingLayerName,
                      newer ? "Selection" : "Default");
            destroyImmediate(&d->object());
            frames(1);
        }
    }
}

TEST_F(HoverTest, ForcepsCarryAnItemToADropPlaceAndGiveItBackOnARefusedDrop) {
    Draggable* d = tool("Forceps");
    d->onIncorrectHandle = Draggable::ObjectResetType::ResetPosition;
    d->object().setActive(false);
    auto* f = d->object().addComponent<ForcepsHoverAction>();
    f->pickContainerTag = "pick";
    f->dropContainerTag = "drop";
    f->dropOffset = {0, 0.25f, 0};
    d->object().setActive(true);
    Object* shelf = Object::create("Shelf");
    Container* item = place("Item", {0, 0}, "pick", {1, 1});
    // The shelf gives the item a parent to return to; the true argument keeps its world position
    // while it is attached.
    item->transform().setParent(&shelf->transform(), true);
    Container* jar = place("Jar", {0, -3}, "drop", {2, 2});
    jar->setPositionOnHandle = false;  // drop places store nothing themselves
    frames(1);

    // Refused: released over nothing, the item goes back to its shelf and place.
    down({-3, 0});
    settle({0, 0});
    ASSERT_EQ(f->HoldingObject(), &item->transform());
    settle({3, 3});
    up({3, 3});
    // Parent and tag are restored in the release itself, while the position is checked only after
    // the wait for the move back.
    EXPECT_EQ(item->transform().parent(), &shelf->transform());
    EXPECT_EQ(d->tagToCompare, "pick");
    seconds(0.6);
    EXPECT_NEAR(item->transform().position().x, 0.f, 1e-3f);
    EXPECT_NEAR(item->transform().position().y, 0.f, 1e-3f);
    EXPECT_EQ(f->HoldingObject(), nullptr);
    EXPECT_EQ(item->object().getComponent<SpriteRenderer>()->sortingLayerName, "Default");
    // A further wait lets the forceps finish their own return before their position is read for
    // the second press.
    seconds(0.6);

    // Accepted: the item settles in the jar at the drop offset, the forceps go home.
    Vec3 home = d->transform().position();
    down({home.x, home.y});
    settle({0, 0});
    ASSERT_EQ(f->HoldingObject(), &item->transform());
    settle({0, -3});
    up({0, -3});
    EXPECT_EQ(item->transform().parent(), &jar->transform());
    seconds(0.6);
    EXPECT_NEAR(item->transform().localPosition().y, 0.25f, 1e-3f);
    EXPECT_EQ(f->HoldingObject(), nullptr);
    // Once the drop is done the tag is back to "pick", so the same forceps can take another item.
    EXPECT_EQ(d->tagToCompare, "pick");
    EXPECT_NEAR(d->transform().position().x, -3.f, 1e-3f);
}

TEST_F(HoverTest, TimerFiresOncePerContinuousStayAndRestartsAfterOneFrameApart) {
    Draggable* d = tool("Pen", {0, 0});
    d->object().setActive(false);
    auto* timer = d->object().addComponent<TimerHoverAction>();
    timer->TimeInSeconds = 1.f;
    d->object().setActive(true);
    Container* dot = place("Dot", {0, 0}, "t", {1, 1});
    note(timer->OnTimerEnd, "timer");
    note(dot->OnHoverInteractionEvent, "dot");
    frames(1);
    // One drag step hands the dot to the timer, which then counts by itself. With 1 s set, 59
    // frames are too few and 61 are enough.
    timer->OnDrag(*d, *dot);
    frames(59);
    EXPECT_EQ(joinedNotes(), "");
    frames(2);
    EXPECT_EQ(joinedNotes(), "timer dot");
    // Firing forgets the entity, which is why 120 more frames over the same dot raise nothing.
    EXPECT_EQ(timer->HoverEntity(), nullptr);
    frames(120);
    EXPECT_EQ(joinedNotes(), "timer dot");

    notes().clear();
    timer->OnDrag(*d, *dot);
    frames(40);
    // A single frame away resets the elapsed time but keeps the dot as target: counting resumes on
    // return without another OnDrag. 40 + 25 frames from there pass the one-second mark.
    d->transform().setPosition({5, 0, 0});
    frames(1);
    EXPECT_EQ(timer->TimeElapsed(), 0.f);
    d->transform().setPosition({0, 0, 0});
    frames(40);
    EXPECT_EQ(joinedNotes(), "");  // 40 frames since the restart, not 80
    frames(25);
    EXPECT_EQ(joinedNotes(), "timer dot");
}

TEST_F(HoverTest, OverlapTrackerExitsEveryLeftEntityInTheSameStep) {
    Draggable* d = tool("Probe", {0, 0});
    d->object().setActive(false);
    auto* tr = d->object().addComponent<TriggerHoverAction>();
    d->object().setActive(true);
    Container* a = place("A", {0, 0}, "t", {1, 1});
    Container* b = place("B", {0.2f, 0}, "t", {1, 1});
    auto name = [](const char* what) {
        // The inner lambda copies the pointer because the outer parameter is gone once name
        // returns; the string literal it points to lives on.
        return [what](Entity* e) { notes().push_back(std::string(what) + ":" + e->object().name()); };
    };
    tr->OnOverlapEnterEvent.addListener(name("enter"));
    tr->OnOverlapStayEvent.addListener(name("stay"));
    tr->OnOverlapExitEvent.addListener(name("exit"));
    frames(1);
    tr->OnDrag(*d, *a);
    tr->OnDrag(*d, *b);
    tr->OnDrag(*d, *a);  // known: no second enter
    // One physics step each, called directly so no other step runs in between.
    tr->fixedUpdate();
    EXPECT_EQ(joinedNotes(), "enter:A enter:B stay:A stay:B");
    notes().clear();
    // Both places are left in one move, so a single step must report two exits. Removing entries
    // while walking the list could skip B.
    d->transform().setPosition({5, 0, 0});
    tr->fixedUpdate();
    EXPECT_EQ(joinedNotes(), "exit:A exit:B");
    EXPECT_EQ(tr->EntityCount(), 0u);
}

TEST_F(HoverTest, ADropPlaceThatStoresWhatItTakesIsAContentError) {
    Draggable* d = tool("Forceps");
    d->object().setActive(false);
    auto* f = d->object().addComponent<ForcepsHoverAction>();
    f->pickContainerTag = "pick";
    f->dropContainerTag = "drop";
    d->object().setActive(true);
    Container* item = place("Item", {0, 0}, "pick", {1, 1});
    Container* jar = place("Jar", {0, -3}, "drop", {2, 2});
    jar->storageParent = &jar->transform();
    frames(1);
    f->OnPointerDown(*d);
    f->OnDrag(*d, *item);
    // Capturing starts just before the release, so the error has to come from the drop and not
    // from the setup.
    log::Capture cap;
    f->OnPointerUp(*d, jar);
    EXPECT_TRUE(cap.contains(LogLevel::Error, "drop place \"Jar\" has a storageParent"));
    // The error is a report and does not refuse the drop: the item still becomes a child of the
    // jar.
    EXPECT_EQ(item->transform().parent(), &jar->transform());
}
