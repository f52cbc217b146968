// The endless track: the forced and the weighted choice, connections, positions, removals, section
// overrides, long drives over the floating origin, the spawns that cannot place anything, the puzzle
// tile's sequence and the spline ground line.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/anim/SplineComponents.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/render/SortingGroup.hpp"
#include "engine/render/VirtualCamera.hpp"
#include "gamekit/templates/car_game/CarController.hpp"
#include "gamekit/templates/car_game/CarGameCameraController.hpp"
#include "gamekit/templates/car_game/PuzzleTile.hpp"
#include "gamekit/templates/car_game/SplineToEdgeCollider.hpp"
#include "gamekit/templates/car_game/TrackGenerator.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
using namespace OrvoBase::Core::GameTemplates::CarGame;
using Dir = TrackGenerator::Direction;

namespace trackfake {
// A car without physics: it moves at a set speed and stands a few frames after a halt.
class Car : public CarController {
  public:
    float speed = 0.f;  // units a second
    // -1 means no halt is pending. HaltCar sets 3, and lateUpdate counts 3, 2, 1, 0; the step onto
    // 0 clears CanMove. The value then rests at 0, where the count no longer runs, so each halt
    // ends once.
    int standAfterFrames = -1;
    float lastHaltDistance = 0.f;
    int halts = 0;
    void MoveLeft() override {}
    void MoveRight() override {}
    void StopCar() override { HorizontalAxisValue = 0; }
    void HaltCar(float distance) override {
        lastHaltDistance = distance;
        ++halts;
        standAfterFrames = 3;
    }
    void update() override {
        // Scaled by the frame time: at speed 6 and 60 frames a second the car moves 0.1 units a
        // frame. The tests below take their distances from this.
        transform().setPosition(transform().position() + Vec3{speed * Time::deltaTime(), 0, 0});
    }
    void lateUpdate() override {
        // LastX is sampled here, after update has moved the car. If the car is shifted later in
        // the same frame, LastX keeps the old x until the next lateUpdate, so the tests read the
        // transform where the exact place matters.
        LastX = transform().position().x;
        SpeedFactor = speed > 0 ? 1.f : (speed < 0 ? -1.f : 0.f);
        if (standAfterFrames > 0 && --standAfterFrames == 0) CanMove = false;
    }
};
}  // namespace trackfake
ENGINE_COMPONENT(trackfake::Car, "TrackTest.Car") {}

namespace {

// Fixture with an inactive generator and an empty track. A test fills the palette and the
// generator's fields first, then calls begin(), and only then spawns or drives.
class TrackTest : public EngineTest {
  protected:
    // The table tests also call this by hand after resetAll(), since gtest runs it just once per
    // test. It therefore has to assign every pointer of the fixture anew; one left out would still
    // point into the world that was reset.
    void SetUp() override {
        EngineTest::SetUp();
        templates = Object::create("Templates");
        // The templates hang under an inactive parent, so they take no part in the running scene
        // themselves.
        templates->setActive(false);
        track = Object::create("Track");
        Object* cam = Object::create("Car Camera");
        // The z of -60 enters the section override test: a distance of 200 from the camera becomes
        // a layer z of 140.
        cam->transform().setPosition({0, 0, -60});
        // CarCamera is static and outlives a single world, so each set-up has to point it at the
        // new camera.
        CarGameCameraController::CarCamera = Ref<VirtualCamera>(cam->addComponent<VirtualCamera>());
        Object* g = Object::create("Generator");
        // Switched off before the component is added, so that the generator does not start until
        // begin(), with the palette complete.
        g->setActive(false);
        gen = g->addComponent<TrackGenerator>();
        gen->_trackParentTransform = Ref<Transform>(&track->transform());
        genObject = g;
    }
    // A template with a sky and a ground layer (each a sorting group).
    TrackTile* tile(const std::string& name, float width = 20.f, ConnectionData own = {}) {
        // Builds the template in a fixed layer order: Layers[0] is the sky and Layers[1] the
        // ground. The override test relies on these indices and appends its own layer as
        // Layers[2].
        Object* o = Object::create(name);
        o->transform().setParent(&templates->transform(), false);
        auto* t = o->addComponent<FillerTile>();
        t->TileWidth = width;
        t->Connections = own;
        for (auto [layerName, section] :
             {std::pair{"Sky", Section::Background}, {"Ground", Section::Ground}}) {
            Object* l = Object::create(layerName);
            l->transform().setParent(&o->transform(), false);
            t->Layers.push_back({section, Ref<SortingGroup>(l->addComponent<SortingGroup>())});
        }
        return t;
    }
    // Appends a palette entry built from one template; a null template leaves TileGroup empty,
    // which the failure tests need. Use the returned reference before adding another entry,
    // because growing the palette may move its elements.
    TrackGenerator::TileData& entry(TrackTile* t, int start, int end, int weight, int guaranteed) {
        TrackGenerator::TileData e;
        if (t) e.TileGroup.emplace_back(t);
        e.Connections = {start, end};
        e.OccurenceFactor = weight;
        e.GuaranteedSpawn = guaranteed;
        gen->_tilePalette.push_back(e);
        return gen->_tilePalette.back();
    }
    // Activates the generator and runs one frame, so its start-up work sees the palette as it
    // stands now. Entries and overrides belong before this call.
    void begin() {
        genObject->setActive(true);
        frames(1);
    }
    // Name of the rightmost tile, which is the one a forward spawn has just added. A laid copy
    // carries its template's name, so this tells which entry was picked. The list must not be
    // empty.
    std::string lastName() const { return gen->_activeTrackList.back()->object().name(); }
    // Every neighbour pair meets on its connection and its edge.
    void expectContiguous(const char* when) {
        // Walks the tiles from the left end of the scope and adds up their widths. A tile's
        // position is its centre: from -3, widths 20 and 10 give centres 7 and 22 and a right end
        // of 27. An ASSERT that fails in here leaves only this helper, so the calling test runs
        // on.
        const auto& list = gen->_activeTrackList;
        ASSERT_FALSE(list.empty()) << when;
        float left = gen->_trackScope.x;
        for (size_t i = 0; i < list.size(); ++i) {
            const TrackTile* t = list[i].get();
            ASSERT_NE(t, nullptr) << when;
            ASSERT_NEAR(t->transform().localPosition().x, left + t->TileWidth / 2, 1e-3)
                << when << " tile " << i;
            left += t->TileWidth;
            // The last tile has no right neighbour; its End is compared with the scope's right
            // connection after the loop.
            if (i + 1 < list.size()) ASSERT_EQ(t->Connections.End, list[i + 1]->Connections.Start) << when;
        }
        // By now left has passed over every tile, so it has to equal the right end that the
        // generator keeps by itself.
        ASSERT_NEAR(left, gen->_trackScope.y, 1e-3) << when;
        ASSERT_EQ(list.front()->Connections.Start, gen->_trackScopeConnections.x) << when;
        ASSERT_EQ(list.back()->Connections.End, gen->_trackScopeConnections.y) << when;
    }

    Object *templates = nullptr, *track = nullptr, *genObject = nullptr;
    TrackGenerator* gen = nullptr;
};

// In the third case A weighs 0 and can only come by force. B is drawn twice while A's count goes
// to 1 and 2; the third spawn brings it to 3 and forces A, which resets A and raises B to 1. The
// next three spawns repeat this, so B ends at 1 and A at 0.
TEST_F(TrackTest, TheForcedChoiceTable) {
    struct Case {
        int guaranteed, weight;
        const char* picks;  // A or B for six spawns
        int bCount;         // B's CurrentSpawn after them
    };
    // A first in the palette; B (weight 1, never forced) is still counted when A is forced.
    const Case cases[] = {{0, 1, "AAAAAA", 6}, {1, 1, "AAAAAA", 6}, {3, 0, "BBABBA", 1}};
    for (const Case& k : cases) {
        // Each case gets a fresh world, because the spawn counters and the tiles of the previous
        // case would change the picks.
        resetAll();
        SetUp();
        entry(tile("A"), 0, 0, k.weight, k.guaranteed);
        // A threshold of 1000 is out of reach in six spawns, so B can only come from the weighted
        // draw.
        entry(tile("B"), 0, 0, 1, 1000);
        begin();
        std::string picks;
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(gen->SpawnTile(Dir::Forward));
            picks += lastName();
        }
        EXPECT_EQ(picks, k.picks) << "GuaranteedSpawn " << k.guaranteed;
        EXPECT_EQ(gen->_tilePalette[1].CurrentSpawn, k.bCount) << "GuaranteedSpawn " << k.guaranteed;
        EXPECT_EQ(gen->_tilePalette[0].CurrentSpawn, 0) << "the forced entry is reset";
    }
}

TEST_F(TrackTest, TheWeightedDrawFollowsTheWeightsAndWeightZeroIsNeverDrawn) {
    const int weights[] = {1, 2, 3, 4, 0};
    const char* names[] = {"W1", "W2", "W3", "W4", "W0"};
    // The threshold of 1 << 30 lies far above the 10000 spawns, so no entry is ever forced and the
    // counts show the weighted draw alone.
    for (int i = 0; i < 5; ++i) entry(tile(names[i]), 0, 0, weights[i], 1 << 30);
    entry(tile("Elsewhere"), 1, 1, 50, 1 << 30);  // another connection: never a candidate
    begin();
    // A fixed seed makes the counts the same on every run, so the statistical limit below cannot
    // fail by chance from one run to the next.
    Random::setSeed(22);
    std::map<std::string, int> seen;
    const int n = 10000;
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(gen->SpawnTile(Dir::Forward));
        ++seen[lastName()];
        // Taking a tile off the left after each spawn keeps the list at one tile. On the first
        // pass the new tile is also the last one, so it stays.
        gen->RemoveTile(Dir::Backward);
        if (i % 200 == 0) frames(1);  // let the removed copies go
    }
    EXPECT_EQ(seen["W0"], 0);
    EXPECT_EQ(seen["Elsewhere"], 0);
    // Sums (seen - expected)² / expected over the four positive weights, which total 10: the
    // expected counts are 1000, 2000, 3000 and 4000. A count of 1050 for W1 would add 2500 / 1000
    // = 2.5. W0 is left out because its expected count of 0 would be a divisor.
    double chi = 0;
    for (int i = 0; i < 4; ++i) {
        const double expected = n * weights[i] / 10.0;
        const double d = seen[names[i]] - expected;
        chi += d * d / expected;
    }
    EXPECT_LT(chi, 16.27) << "chi-square, 3 degrees of freedom, p = 0.001";
}

TEST_F(TrackTest, OneCandidateAlwaysAndTheEntryConnectionsWin) {
    TrackTile* a = tile("A", 20, {5, 7});  // its own values are overridden by the entry's
    entry(a, 0, 1, 7, 1000);
    entry(tile("B"), 1, 0, 7, 1000);
    begin();
    // Read from the template, not from a copy: begin() has already written the entry's 0 and 1
    // over the tile's own 5 and 7, and the copies are laid with these values.
    EXPECT_EQ(a->Connections.Start, 0);
    EXPECT_EQ(a->Connections.End, 1);
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(gen->SpawnTile(Dir::Forward));
    std::string order;
    for (auto& t : gen->_activeTrackList) order += t->object().name();
    // The track starts wanting 0, which only A offers; A ends with 1, which only B offers, and B
    // leads back to 0. With a single candidate each time, the weights cannot alter the order.
    EXPECT_EQ(order, "ABABAB");
    expectContiguous("forward");
}

TEST_F(TrackTest, PositionsAndRemovalsReadTheNewEndTile) {
    entry(tile("Wide", 20), 0, 1, 1, 1);
    entry(tile("Narrow", 10), 1, 0, 1, 1);
    begin();
    // An empty scope whose ends are both -3, so the first tile's left edge lands exactly there and
    // its centre at -3 + 20 / 2 = 7.
    gen->_trackScope = {-3, -3};
    ASSERT_TRUE(gen->SpawnTile(Dir::Forward));  // Wide at -3 .. 17
    EXPECT_NEAR(gen->_activeTrackList.back()->transform().localPosition().x, 7, 1e-4);
    ASSERT_TRUE(gen->SpawnTile(Dir::Forward));  // Narrow at 17 .. 27
    EXPECT_NEAR(gen->_activeTrackList.back()->transform().localPosition().x, 22, 1e-4);
    ASSERT_TRUE(gen->SpawnTile(Dir::Backward));  // Narrow ends with 0 = Wide's start: -13 .. -3
    EXPECT_EQ(gen->_activeTrackList.front()->object().name(), "Narrow");
    EXPECT_NEAR(gen->_activeTrackList.front()->transform().localPosition().x, -8, 1e-4);
    // A backward spawn matches the candidate's End with the left connection, then takes over the
    // candidate's Start, here Narrow's 1.
    EXPECT_EQ(gen->_trackScopeConnections.x, 1);
    expectContiguous("after spawns");
    // The list is now Narrow, Wide, Narrow. Removing the right one has to take both the edge and
    // the connection from Wide, which becomes the new right end, and not from the tile that goes.
    gen->RemoveTile(Dir::Forward);
    EXPECT_EQ(gen->_trackScopeConnections.y, 1);  // Wide's end
    EXPECT_NEAR(gen->_trackScope.y, 17, 1e-4);
    gen->RemoveTile(Dir::Backward);
    EXPECT_EQ(gen->_trackScopeConnections.x, 0);  // Wide's start
    EXPECT_NEAR(gen->_trackScope.x, -3, 1e-4);
    // The last tile always stays.
    gen->RemoveTile(Dir::Backward);
    gen->RemoveTile(Dir::Forward);
    ASSERT_EQ(gen->_activeTrackList.size(), 1u);
    expectContiguous("after removals");
}

TEST_F(TrackTest, SectionOverridesSetTheFirstLayerOfTheSection) {
    TrackTile* t = tile("A");
    Object* second = Object::create("Second Sky");
    second->transform().setParent(&t->transform(), false);
    // The height of 1 and the depth of 2 mark this layer: a z still at 2 after the spawn shows
    // that the override stopped at the first background layer.
    second->transform().setLocalPosition({0, 1, 2});
    t->Layers.push_back({Section::Background, Ref<SortingGroup>(second->addComponent<SortingGroup>())});
    entry(t, 0, 0, 1, 1);
    gen->_sectionOverrides = {{Section::Background, "Background", 3, 200.f},
                              {Section::Foreground, "Foreground", 9, 40.f}};  // no such layer: left alone
    begin();
    ASSERT_TRUE(gen->SpawnTile(Dir::Forward));
    TrackTile* laid = gen->_activeTrackList.back().get();
    SortingGroup* sky = laid->Layers[0].LayerSortingGroup.get();
    ASSERT_NE(sky, nullptr);
    // The copy's layer references must lead to its own children. If they led to the template's, an
    // override would alter the template and leave the laid tile as it was.
    EXPECT_NE(sky, t->Layers[0].LayerSortingGroup.get()) << "the copy's own layer";
    EXPECT_EQ(sky->sortingLayerName, "Background");
    EXPECT_EQ(sky->sortingOrder, 3);
    EXPECT_NEAR(sky->transform().localPosition().z, 140.f, 1e-4);  // 200 + the camera's -60
    SortingGroup* other = laid->Layers[2].LayerSortingGroup.get();
    EXPECT_EQ(other->sortingOrder, 0);
    EXPECT_NEAR(other->transform().localPosition().z, 2.f, 1e-4);
    EXPECT_EQ(laid->Layers[1].LayerSortingGroup->sortingLayerName, "Default");  // ground: no override
    // Editing the override does not reach a tile that is already laid; ReapplySectionOverrides
    // carries the new order over to it. The same sky pointer is read again, so the layer is
    // changed in place.
    gen->_sectionOverrides[0].SortOrder = 4;
    gen->ReapplySectionOverrides();
    EXPECT_EQ(sky->sortingOrder, 4);
}

TEST_F(TrackTest, TenMinutesEachWayStayContiguousAndNearTheOrigin) {
    for (float speed : {6.f, -6.f}) {
        resetAll();
        SetUp();
        // The four entries cover every pair of the connections 0 and 1, so whichever way the track
        // grows, two entries fit its end and generation cannot run dry.
        entry(tile("Flat"), 0, 0, 3, 1000);
        entry(tile("Up", 20), 0, 1, 2, 6);
        entry(tile("Down", 15), 1, 0, 2, 3);
        entry(tile("High", 25), 1, 1, 1, 1000);
        gen->_autoGenerateTrack = true;
        Object* carObject = Object::create("Car");
        auto* car = carObject->addComponent<trackfake::Car>();
        car->speed = speed;
        Random::setSeed(7);
        begin();
        // The car may go 500 units out before a shift; the buffer and the widest tile, 25, are
        // added as slack.
        const float limit = 500.f + gen->_trackBufferDistance + 25.f;
        float travelled = 0, lastX = car->LastX;
        int shifts = 0;
        for (int f = 0; f < 600 * 60; ++f) {
            frames(1);
            const float dx = car->LastX - lastX;
            // An ordinary step is 0.1 units, so a jump above 100 can only be a shift. The step
            // hidden in that jump is not added: seven shifts lose about 0.7 units, well within the
            // tolerance of 5 below.
            if (std::fabs(dx) > 100)
                ++shifts;
            else
                travelled += dx;
            lastX = car->LastX;
            // Right after a shift LastX may still hold the old x; the car itself has moved.
            const float x = car->transform().position().x;
            ASSERT_LT(std::fabs(x), limit) << "frame " << f;
            ASSERT_LT(std::fabs(gen->_trackScope.x), limit + gen->_trackBufferDistance * 1.5f)
                << "frame " << f;
            ASSERT_LT(std::fabs(gen->_trackScope.y), limit + gen->_trackBufferDistance * 1.5f)
                << "frame " << f;
            // Track must reach a full buffer beyond the car on both sides, less one unit of slack.
            // This also holds in the shift frame, when car and scope have to move together.
            ASSERT_GE(gen->_trackScope.y - x, gen->_trackBufferDistance - 1) << "frame " << f;
            ASSERT_GE(x - gen->_trackScope.x, gen->_trackBufferDistance - 1) << "frame " << f;
            if (f % 60 == 0) expectContiguous(speed > 0 ? "right" : "left");
            // Bounds the list, so tiles left behind have to be removed as fast as new ones are
            // laid.
            ASSERT_LE(gen->_activeTrackList.size(), 20u) << "frame " << f;
        }
        EXPECT_NEAR(std::fabs(travelled), 3600.f, 5.f);
        // 600 seconds at 6 units a second make 3600 units, and 3600 / 500 gives seven whole
        // shifts.
        EXPECT_EQ(shifts, 7) << "a shift every 500 units";
    }
}

TEST_F(TrackTest, TheShiftFrameWorksFromTheShiftedX) {
    entry(tile("Flat"), 0, 0, 1, 1);
    gen->_autoGenerateTrack = true;
    // The empty scope starts at the car's x, so the buffer is built around 480. From there 20
    // units remain to 500, about 200 frames at 0.1 each, within the loop's 300.
    gen->_trackScope = {480, 480};
    Object* carObject = Object::create("Car");
    carObject->transform().setPosition({480, 0, 0});
    auto* car = carObject->addComponent<trackfake::Car>();
    car->speed = 6.f;
    begin();
    for (int f = 0; f < 300 && car->LastX > 400; ++f) frames(1);
    ASSERT_LT(car->LastX, 1) << "the car was moved back";
    // In the shift frame the right end is laid from x - 500, not from x: nothing extra beyond the buffer.
    const float x = car->transform().position().x;
    // One tile of 20 may overhang the buffer, plus one unit of slack. An end laid from the old x
    // would lie about 500 units further out.
    EXPECT_LT(gen->_trackScope.y - x, gen->_trackBufferDistance + 20.f + 1.f);
    EXPECT_LE(gen->_activeTrackList.size(), 13u);
    expectContiguous("after the shift");
    // The camera stood at x 0 and is carried along by the same -500 as the car and the track, so
    // the picture does not jump.
    EXPECT_NEAR(CarGameCameraController::CarCamera->transform().position().x, -500, 1e-3) << "warped";
}

TEST_F(TrackTest, SpawnsThatCannotPlaceAnythingLogOnceAndStop) {
    struct Case {
        const char* what;
        int start;  // the entry's start connection (0 is wanted)
        int weight, guaranteed;
        bool emptyGroup;
        float width;
        const char* line;
    };
    // Each row spoils one step of a spawn: finding a candidate, weighing it, taking a tile from
    // its group, and placing it by its width. The last three rows use a threshold of 1, which
    // forces the entry, so that the spawn gets past the choice.
    const Case cases[] = {
        {"no candidate", 1, 1, 1, false, 20, "no palette entry starts with connection 0"},
        {"weight 0", 0, 0, 1000, false, 20, "weigh 0 in total"},
        {"empty group", 0, 1, 1, true, 20, "TileGroup is empty"},
        {"width 0", 0, 1, 1, false, 0, "TileWidth of 0 or less"},
        {"negative width", 0, 1, 1, false, -5, "TileWidth of 0 or less"},
    };
    for (const Case& k : cases) {
        resetAll();
        SetUp();
        TrackGenerator::TileData& e =
            entry(k.emptyGroup ? nullptr : tile("A", k.width), k.start, 1, k.weight, k.guaranteed);
        (void)e;
        gen->_autoGenerateTrack = true;
        Object* carObject = Object::create("Car");
        carObject->addComponent<trackfake::Car>();
        // Starts before begin(), so the first frame's message is caught too. Four frames then run
        // with automatic generation on, and just one matching line may appear.
        log::Capture cap;
        begin();
        frames(3);
        EXPECT_TRUE(gen->_activeTrackList.empty()) << k.what;
        int lines = 0;
        for (const log::Line& l : cap.lines()) lines += l.text.find(k.line) != std::string::npos ? 1 : 0;
        EXPECT_EQ(lines, 1) << k.what;
    }
}

TEST_F(TrackTest, ATemplateWithoutATrackTileSkipsItsEntry) {
    // With weight 1000 and a threshold of 1 this entry would win every spawn if it still counted.
    // Good has weight 1 and can only be laid because the broken entry is skipped.
    entry(nullptr, 0, 0, 1000, 1);
    gen->_tilePalette.back().TileGroup.push_back(
        Ref<TrackTile>());  // what a reference to another object reads as
    entry(tile("Good"), 0, 0, 1, 1000);
    log::Capture cap;
    begin();
    EXPECT_TRUE(cap.contains(LogLevel::Error, "_tilePalette[0].TileGroup[0] is not a track tile"));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(gen->SpawnTile(Dir::Forward));
    EXPECT_EQ(lastName(), "Good");
}

// ---------------------------------------------------------------- the puzzle tile

class PuzzleTileTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Object* cam = Object::create("Car Camera");
        cam->transform().setPosition({0, 0, -60});
        carCam = cam->addComponent<VirtualCamera>();
        CarGameCameraController::CarCamera = Ref<VirtualCamera>(carCam);
        // Also static. The sequence test expects this 4.5 on the puzzle camera's lens once the
        // camera has arrived.
        CarGameCameraController::OrthographicSize = 4.5f;
        controls = Object::create("Controls");
        Object* c = Object::create("Car");
        car = c->addComponent<trackfake::Car>();
        car->ControlsTransform = Ref<Transform>(&controls->transform());
        Object* t = Object::create("Puzzle Tile");
        t->transform().setPosition({20, 0, 0});
        // Inactive while the references are filled in, so the tile starts with its camera, signal
        // and light in place.
        t->setActive(false);
        tile = t->addComponent<PuzzleTile>();
        Object* signal = child(t, "Signal", {25, 0, 0});
        Object* green = child(signal, "Green Light", {25, 1, 0});
        green->setActive(false);
        Object* pc = child(t, "Puzzle Camera", {27, 1, -60});
        puzzleCam = pc->addComponent<VirtualCamera>();
        pc->setActive(false);
        tile->_puzzleCamera = Ref<VirtualCamera>(puzzleCam);
        tile->_signalTransform = Ref<Transform>(&signal->transform());
        tile->_greenLightTransform = Ref<Transform>(&green->transform());
        t->setActive(true);
        frames(1);
    }
    // Parents first and sets the world position afterwards, so `at` is a world position whatever
    // the parent's place: the signal stands at x 25, not at 20 + 25.
    static Object* child(Object* parent, const char* name, Vec3 at) {
        Object* o = Object::create(name);
        o->transform().setParent(&parent->transform(), false);
        o->transform().setPosition(at);
        return o;
    }
    Object* controls = nullptr;
    trackfake::Car* car = nullptr;
    PuzzleTile* tile = nullptr;
    VirtualCamera *carCam = nullptr, *puzzleCam = nullptr;
};

TEST_F(PuzzleTileTest, TheWholeSequence) {
    car->transform().setPosition({18, 0, 0});
    car->HorizontalAxisValue = 1;  // the right button held
    // Lets lateUpdate copy the new x of 18 into LastX. Without this frame the halt distance would
    // come from the old x.
    frames(1);
    tile->StartPuzzle();
    EXPECT_EQ(car->halts, 1);
    EXPECT_NEAR(car->lastHaltDistance, 7.f, 1e-4);  // the signal's x - LastX
    EXPECT_EQ(tile->state(), PuzzleTile::State::Stopping);
    // The fake needs three lateUpdates to stand. After this one two are left, so the controls must
    // still be shown.
    frames(1);
    EXPECT_TRUE(controls->activeSelf()) << "still braking";
    frames(4);  // the car stands
    EXPECT_FALSE(car->CanMove);
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_EQ(car->HorizontalAxisValue, 0) << "the hidden button's press ends with it";
    EXPECT_FALSE(CarGameCameraController::IsFollowing());
    seconds(1.0);
    // The camera goes from x 0 to 27 in two seconds, 0.225 units a frame. The tolerance of 0.6
    // takes in the frames it has already moved before the second began.
    EXPECT_NEAR(carCam->transform().position().x, 13.5f, 0.6f) << "half way, linear";
    EXPECT_FALSE(puzzleCam->object().activeSelf());
    seconds(1.1);
    EXPECT_NEAR(carCam->transform().position().x, 27.f, 1e-3);
    EXPECT_NEAR(carCam->transform().position().y, 1.f, 1e-3);
    EXPECT_TRUE(puzzleCam->object().activeSelf());
    EXPECT_EQ(tile->state(), PuzzleTile::State::OnPuzzle);
    EXPECT_NEAR(puzzleCam->lens.orthographicSize, 4.5f, 1e-5);
    tile->StartPuzzle();  // the puzzle runs: ignored
    EXPECT_EQ(car->halts, 1);

    tile->CompletePuzzle(0.5f);
    seconds(0.4);
    EXPECT_TRUE(puzzleCam->object().activeSelf()) << "the delay";
    seconds(0.2);
    EXPECT_FALSE(puzzleCam->object().activeSelf());
    EXPECT_FALSE(car->CanMove);
    // The way back starts after the delay of 0.5 and takes two seconds. This wait ends at about
    // 2.3 seconds, before the arrival at 2.5; the next 0.4 go past it.
    seconds(1.7);
    EXPECT_FALSE(controls->activeSelf()) << "still moving back";
    seconds(0.4);
    const Vec3 follow = CarGameCameraController::FollowCamPosition();
    EXPECT_NEAR(carCam->transform().position().x, follow.x, 1e-3);
    EXPECT_TRUE(controls->activeSelf());
    EXPECT_TRUE(tile->_greenLightTransform->object().activeSelf());
    EXPECT_TRUE(car->CanMove);
    EXPECT_TRUE(CarGameCameraController::IsFollowing());
    EXPECT_EQ(tile->state(), PuzzleTile::State::Done);
    // Driving back through the trigger after the puzzle holds nothing.
    tile->StartPuzzle();
    // Ten frames are more than the three a halt needs, so a car that can still move was not
    // halted.
    frames(10);
    EXPECT_EQ(car->halts, 1);
    EXPECT_TRUE(car->CanMove);
}

TEST_F(PuzzleTileTest, MissingPartsDoNothing) {
    tile->_signalTransform = Ref<Transform>();
    log::Capture cap;
    tile->StartPuzzle();
    EXPECT_TRUE(cap.contains(LogLevel::Error, "_signalTransform is not set"));
    EXPECT_EQ(car->halts, 0);
    // A refused start has to leave the state at Idle, which is also why the CompletePuzzle below
    // finds nothing to finish.
    EXPECT_EQ(tile->state(), PuzzleTile::State::Idle);
    tile->CompletePuzzle(0.f);  // nothing shown: ignored
    frames(5);
    EXPECT_EQ(tile->state(), PuzzleTile::State::Idle);
}

// ---------------------------------------------------------------- the ground line

TEST_F(TrackTest, SetPointsCopiesTheSplineInItsOwnSpace) {
    Object* o = Object::create("Ground Line");
    o->transform().setPosition({5, 2, 0});
    auto* spline = o->addComponent<SplineComponent>();
    // Three points make two segments. The z values differ on purpose: the collider's points are 2D
    // and take only x and y.
    spline->points = {{0, 0, 1}, {1, 1, 2}, {2, 0, 0}};
    auto* edge = o->addComponent<EdgeCollider2D>();
    auto* s2e = o->addComponent<SplineToEdgeCollider>();
    s2e->_spline = Ref<SplineComponent>(spline);
    s2e->_edgeCollider2D = Ref<EdgeCollider2D>(edge);
    frames(1);
    s2e->SetPoints();
    // Each segment gives kSamplesPerSegment points and the end of the last one adds 1. The points
    // stay in the object's own space: they run from x 0 to 2 although the object stands at (5, 2).
    ASSERT_EQ(edge->points.size(), static_cast<size_t>(2 * SplineToEdgeCollider::kSamplesPerSegment + 1));
    EXPECT_NEAR(edge->points.front().x, 0, 1e-4);
    EXPECT_NEAR(edge->points.front().y, 0, 1e-4);
    EXPECT_NEAR(edge->points.back().x, 2, 1e-4);
    EXPECT_NEAR(edge->points.back().y, 0, 1e-4);
    float top = -1;
    for (const Vec2& p : edge->points) top = std::max(top, p.y);
    EXPECT_NEAR(top, 1, 0.05) << "through the middle point";
    // Without its spline it leaves the collider alone.
    s2e->_spline = Ref<SplineComponent>();
    log::Capture cap;
    s2e->SetPoints();
    EXPECT_TRUE(cap.contains(LogLevel::Error, "_spline is not set"));
    // The same count as before shows that the failed call neither cleared nor shortened the
    // earlier points.
    EXPECT_EQ(edge->points.size(), static_cast<size_t>(2 * SplineToEdgeCollider::kSamplesPerSegment + 1));
}

}  // namespace
