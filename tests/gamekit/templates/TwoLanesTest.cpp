// The two-lane road: lane taps, the slow-down and the instant stop, the alternate control's tilt,
// the rows of objects, each met once with the vehicle's blink, and the leapfrogging background.
#include <gtest/gtest.h>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "gamekit/kit/SpriteRendererGroup.hpp"
#include "gamekit/templates/driving_two_lanes/DTLManager.hpp"
#include "gamekit/templates/driving_two_lanes/InteractableObject.hpp"
#include "gamekit/templates/driving_two_lanes/InteractableObjectHandler.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
using namespace OrvoBase::Core::GameTemplates::DrivingTwoLanes;

namespace {

// Fixture for the road. SetUp makes only the camera; each test calls build() for the road, and a
// test that loops over cases calls resetAll(), SetUp() and build() for each.
class TwoLanesTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Object* c = Object::create("Main Camera");
        c->setTag("MainCamera");
        c->transform().setPosition({0, 0, -10});
        cam = c->addComponent<Camera>();
        // At 16:9 a half height of 5.4 gives a half width of 9.6, which the strip test uses as the
        // view's reach.
        cam->orthographicSize = 5.4f;
    }
    // The manager's fields are read at creation, so the object is built inactive and then activated.
    DTLManager* build(bool alternate = false, float speed = 8.f) {
        root = Object::create("Road");
        root->setActive(false);
        vehicle = Object::create("Vehicle");
        vehicle->transform().setParent(&root->transform(), false);
        motor = Object::create("Motor");
        motor->transform().setParent(&vehicle->transform(), false);
        // The motor is a child of the vehicle: driving moves the vehicle's x, while lane changes
        // and the tilt move the motor alone. It starts at -1, the upper lane.
        motor->transform().setPosition({0, -1, 0});
        motor->addComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
        motor->addComponent<BoxCollider2D>()->size = {2, 1};
        motor->addComponent<SpriteRenderer>();
        group = motor->addComponent<SpriteRendererGroup>();
        group->populateOnStart = true;
        Object* bg = Object::create("Background");
        bg->transform().setParent(&root->transform(), false);
        mgr = root->addComponent<DTLManager>();
        mgr->_vehicleTransform = Ref<Transform>(&vehicle->transform());
        mgr->_background = Ref<Transform>(&bg->transform());
        mgr->_minY = -3;
        mgr->_maxY = -1;
        mgr->_currentSpeed = speed;
        // Far enough away that no test meets it by accident; the end marker test moves it to 20.
        mgr->_endPosition = {1000, 0, 0};
        mgr->_useAlternateControl = alternate;
        // Counts each raise, so a second game over shows up as 2. SetUp does not clear the
        // counter, hence the reset by hand in the looping test.
        mgr->OnGameOver.addListener([this] { ++gameOvers; });
        root->setActive(true);
        frames(1);
        return mgr;
    }
    float vx() const { return vehicle->transform().position().x; }
    Camera* cam = nullptr;
    Object *root = nullptr, *vehicle = nullptr, *motor = nullptr;
    SpriteRendererGroup* group = nullptr;
    DTLManager* mgr = nullptr;
    int gameOvers = 0;
};

TEST_F(TwoLanesTest, ATapChangesLaneOnceAtATimeAndTheFlagFlipsAtItsStart) {
    build();
    EXPECT_FLOAT_EQ(mgr->CurrentSpeed(), 0.f);  // waits for StartVehicle
    // The motor first travels from -1 down to the bottom lane at -3, and input is wanted only once
    // it is there.
    seconds(0.55);
    EXPECT_TRUE(mgr->IsInBottomLane());
    EXPECT_NEAR(motor->transform().position().y, -3.f, 1e-4);
    mgr->OnTap();
    EXPECT_FALSE(mgr->IsInBottomLane());  // at once
    EXPECT_FALSE(mgr->AcceptsInput());
    seconds(0.2);
    // Had this tap counted, the flag would flip back and the motor would return to -3 instead of
    // reaching -1 below.
    mgr->OnTap();  // ignored mid-change
    EXPECT_FALSE(mgr->IsInBottomLane());
    seconds(0.4);
    EXPECT_NEAR(motor->transform().position().y, -1.f, 1e-4);
    EXPECT_TRUE(mgr->AcceptsInput());
    mgr->OnTap();
    seconds(0.6);
    EXPECT_NEAR(motor->transform().position().y, -3.f, 1e-4);
}

TEST_F(TwoLanesTest, TheSlowDownFollowsTheRemainingDistanceAndRaisesGameOverOnce) {
    build(false, 8.f);
    mgr->StartVehicle();
    seconds(0.6);
    EXPECT_NEAR(mgr->CurrentSpeed(), 8.f, 1e-4);
    // Measured from the present x, so the remaining distance is 6 and the speed drops at once to
    // min(8, 6) = 6.
    const float end = vx() + 6.f;
    mgr->StopVehicle(end, true);
    EXPECT_NEAR(mgr->CurrentSpeed(), 6.f, 1e-4);
    float last = mgr->CurrentSpeed();
    for (int i = 0; i < 30; ++i) {
        frames(1);
        if (mgr->CurrentSpeed() == 0.f) break;
        // The speed equals the distance left, capped at 8. At 6 units a second one frame covers
        // 0.1, so the tolerance of 0.2 allows for the distance being read before or after the
        // move.
        EXPECT_NEAR(mgr->CurrentSpeed(), std::min(8.f, end - vx()), 0.2f);
        EXPECT_LE(mgr->CurrentSpeed(), last + 1e-5f);
        last = mgr->CurrentSpeed();
    }
    // A speed equal to the distance fades exponentially and would never quite reach the end. From
    // 6 units it takes about 4.1 seconds to come within 0.1, so this wait outlasts it.
    seconds(5);
    EXPECT_FLOAT_EQ(mgr->CurrentSpeed(), 0.f);
    EXPECT_LT(vx(), end);
    EXPECT_NEAR(vx(), end, 0.11f);
    EXPECT_EQ(gameOvers, 1);
    // A second stop at the end raises nothing more.
    mgr->StopVehicle(end, true);
    frames(2);
    EXPECT_EQ(gameOvers, 1);
}

TEST_F(TwoLanesTest, NearTheEndMarkerTheVehicleStopsOrHaltsAtOnce) {
    for (bool instant : {false, true}) {
        resetAll();
        SetUp();
        // Left over from the first case, a count of 1 would end the drive loop below before it
        // began.
        gameOvers = 0;
        root = nullptr;
        build(false, 8.f);
        // This field and the end position are set after build() and still take effect, so they are
        // read while driving and not at creation.
        mgr->_stopInstantlyOnGameOver = instant;
        mgr->_endPosition = {20, 0, 0};
        mgr->StartVehicle();
        for (int i = 0; i < 600 && gameOvers == 0; ++i) frames(1);
        // Half a second more, so that a second raise would be counted.
        frames(30);
        EXPECT_EQ(gameOvers, 1) << instant;
        if (instant) {  // halted in the frame it came within 10
            EXPECT_GT(vx(), 10.f);
            // The halt comes in the first frame past 10, half way to the marker at 20, so the
            // overshoot is at most one step, 8 / 60 = 0.133.
            EXPECT_LT(vx(), 10.f + 8.f / 60.f + 1e-3f);
        } else {
            EXPECT_NEAR(vx(), 20.f, 0.11f);
        }
    }
}

TEST_F(TwoLanesTest, StartVehicleAfterAStopWithoutGameOverDrivesOn) {
    build(false, 8.f);
    mgr->StartVehicle();
    seconds(0.6);
    // A stop 3 units ahead caps the speed at 3. If that slow-down still ran after the restart, the
    // speed could not be back at 8.
    mgr->StopVehicle(vx() + 3.f, false);
    frames(1);
    mgr->StartVehicle();  // the slow-down stops: it no longer writes the speed
    seconds(0.6);
    EXPECT_NEAR(mgr->CurrentSpeed(), 8.f, 1e-3);
    EXPECT_EQ(gameOvers, 0);
}

TEST_F(TwoLanesTest, TheAlternateControlTiltsWithinItsLimits) {
    struct Case {
        const char* what;
        bool holding;
        float y, angle;  // start
        float expectAngle, expectY;
    };
    // One 1/60 s frame at speed 6 with multiplier 1 (0.1 units) and 60 degrees a second (1 degree).
    const Case cases[] = {
        {"rising from the middle lifts the nose", true, -2, 0, 1, -1.9f},
        {"rising stops at the limit", true, -2, 10, 10, -1.9f},
        {"at the top the nose levels", true, -1, 5, 4, -1},
        {"at the top a level nose stays level", true, -1, 0, 0, -1},
        {"sinking dips the nose", false, -2, 0, -1, -2.1f},
        {"a dip is read from 359 degrees", false, -2, -5, -6, -2.1f},
        {"at the bottom the nose levels", false, -3, -5, -4, -3},
        {"at the bottom a raised nose drops to level", false, -3, 5, 0, -3},
    };
    for (const Case& c : cases) {
        resetAll();
        SetUp();
        build(true, 6.f);
        mgr->_angleChange = 60.f;
        mgr->_maxAngle = 10.f;
        mgr->_ySpeedMultiplier = 1.f;
        mgr->StartVehicle();
        // Waits until the vehicle has its full speed of 6, since the climb per frame is worked out
        // from it.
        seconds(0.6);
        if (c.holding)
            mgr->OnPointerDown();
        else
            mgr->OnPointerUp();
        // The start height and angle are set directly before the single measured frame; any frame
        // in between would already change them.
        motor->transform().setPosition({motor->transform().position().x, c.y, 0});
        motor->transform().setLocalEulerAngles({0, 0, c.angle});
        frames(1);
        float a = motor->transform().localEulerAngles().z;
        // Euler angles are read back from 0 to 360, so a dip of -1 arrives as 359 and is folded to
        // -1 here.
        if (a > 180.f) a -= 360.f;
        EXPECT_NEAR(a, c.expectAngle, 1e-3) << c.what;
        EXPECT_NEAR(motor->transform().position().y, c.expectY, 1e-3) << c.what;
    }
}

TEST_F(TwoLanesTest, TheThreeStripsAlwaysCoverTheView) {
    build(false, 8.f);
    ASSERT_EQ(mgr->Backgrounds().size(), 3u);
    const float half = 5.4f * 16.f / 9.f;
    // Moves the camera itself in half-unit steps while the vehicle waits, so the strips must
    // follow the camera and not the drive.
    for (float x = 0; x < 400; x += 0.5f) {
        cam->transform().setPosition({x, 0, -10});
        frames(1);
        // Every point of the view lies on some strip.
        for (float p = x - half; p <= x + half; p += 0.5f) {
            bool covered = false;
            for (auto& b : mgr->Backgrounds())
                covered = covered || std::fabs(b->position().x - p) <= DTLManager::Width / 2 + 1e-3f;
            ASSERT_TRUE(covered) << "camera " << x << " point " << p;
        }
    }
}

class RowTest : public TwoLanesTest {
  protected:
    // Builds an inactive template with a trigger box and its sprite on a child. The pick test
    // looks for that child as child(0), so Graphics has to stay the first one.
    InteractableObject* tpl(const char* name, Transform* parent) {
        Object* o = Object::create(name);
        o->setActive(false);
        o->transform().setParent(parent, false);
        auto* box = o->addComponent<BoxCollider2D>();
        box->size = {0.8f, 0.8f};
        box->isTrigger = true;
        Object* g = Object::create("Graphics");
        g->transform().setParent(&o->transform(), false);
        g->addComponent<SpriteRenderer>();
        return o->addComponent<InteractableObject>();
    }
    // Needs build() first, because it hands over the manager, the motor and the sprite group. The
    // row stays inactive until its fields are set and lays its objects when activated; the frame
    // lets that happen.
    InteractableObjectHandler* row(int templates, int count, bool pickable, float startX) {
        Object* r = Object::create(pickable ? "Stars" : "Cones");
        r->setActive(false);
        auto* h = r->addComponent<InteractableObjectHandler>();
        for (int i = 0; i < templates; ++i)
            h->_interactableObjectTemplates.push_back(
                Ref<InteractableObject>(tpl(("T" + std::to_string(i)).c_str(), &r->transform())));
        h->_count = count;
        h->_startX = startX;
        h->_deltaX = 4;
        // The same two heights as the manager's lanes, so an object stands exactly in one of them.
        h->_minY = -3;
        h->_maxY = -1;
        h->_isPickable = pickable;
        h->_manager = Ref<DTLManager>(mgr);
        h->_vehicleInteractable = Ref<Object>(motor);
        h->_vehicleSpriteRendererGroup = Ref<SpriteRendererGroup>(group);
        r->setActive(true);
        frames(1);
        return h;
    }
};

TEST_F(RowTest, TemplatesAreUsedInTurnAtTheirSpacing) {
    build();
    InteractableObjectHandler* h = row(3, 5, true, 10);
    ASSERT_EQ(h->Laid().size(), 5u);
    const char* expect[] = {"T0 0", "T1 1", "T2 2", "T0 3", "T1 4"};
    for (size_t i = 0; i < 5; ++i) {
        const Transform& t = h->Laid()[i]->transform();
        // Each name is the template's name and the running index, and the template is the index
        // modulo 3: object 3 comes from T0. Objects stand at 10, 14, 18, 22 and 26.
        EXPECT_EQ(t.object().name(), expect[i]);
        EXPECT_NEAR(t.position().x, 10.f + 4.f * static_cast<float>(i), 1e-4);
        const float y = t.position().y;
        EXPECT_TRUE(y == -1.f || y == -3.f) << y;
    }
}

TEST_F(RowTest, ARowWithoutTemplatesLaysNothing) {
    build();
    InteractableObjectHandler* h = row(0, 3, true, 10);
    EXPECT_TRUE(h->Laid().empty());
}

TEST_F(RowTest, EachObjectCountsOnceAndAnObstacleBlinksTheVehicle) {
    build(false, 8.f);
    int picks = 0, hits = 0;
    mgr->OnPickObject.addListener([&] { ++picks; });
    mgr->OnHitObject.addListener([&] { ++hits; });
    seconds(0.6);  // in the bottom lane, y -3
    // A star and a cone right at the vehicle, in its lane.
    InteractableObjectHandler* stars = row(1, 1, true, 3);
    InteractableObjectHandler* cones = row(1, 1, false, 8);
    // A row puts its objects in either lane, so both are moved by hand to -3, where the motor
    // drives; otherwise the vehicle could pass them by.
    stars->Laid()[0]->transform().setPosition({3, -3, 0});
    cones->Laid()[0]->transform().setPosition({8, -3, 0});
    mgr->StartVehicle();
    std::vector<Color> colours;
    bool hit = false;
    float hitTime = 0;
    // Four seconds at 8 units a second lead well past the cone at 8 and leave time for the whole
    // blink.
    for (int i = 0; i < 240; ++i) {
        frames(1);
        if (!hit && hits == 1) hit = true, hitTime = Time::time();
        if (hit) {
            const float t = Time::time() - hitTime;
            // The colour changes every 0.1 seconds, so each sample is taken in the middle of a
            // phase. The window of half a frame to either side lets one frame match each time,
            // which gives four colours.
            for (float at : {0.05f, 0.15f, 0.25f, 0.35f})
                if (std::fabs(t - at) < 0.5f / 60.f)
                    colours.push_back(motor->getComponent<SpriteRenderer>()->color);
        }
    }
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(stars->Laid()[0]->Processed());
    // A picked object stays in the row's list; only its graphics are switched off.
    EXPECT_FALSE(stars->Laid()[0]->transform().child(0)->object().activeSelf());
    ASSERT_EQ(colours.size(), 4u);
    EXPECT_EQ(colours[0].g, 0.f);  // red
    EXPECT_EQ(colours[1].g, 1.f);  // white
    EXPECT_EQ(colours[2].g, 0.f);
    EXPECT_EQ(colours[3].g, 1.f);
    EXPECT_GT(mgr->CurrentSpeed(), 7.f);  // obstacles never stop the vehicle
}

}  // namespace
