// The endless track: ten simulated minutes of a car driving right on the real physics over generated
// hilly tiles, one generator frame that lays nothing, and the frame of a floating-origin shift.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Object.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/World.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Joint2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/render/SortingGroup.hpp"
#include "engine/render/VirtualCamera.hpp"
#include "gamekit/templates/car_game/CarController.hpp"
#include "gamekit/templates/car_game/CarGameCameraController.hpp"
#include "gamekit/templates/car_game/TrackGenerator.hpp"

using namespace engine;
using namespace OrvoBase::Core::GameTemplates::CarGame;

namespace {

// Plain pointers to components in the world; they must not be used after the next resetAll.
struct Track {
    TrackGenerator* gen = nullptr;
    BasicCarController* car = nullptr;
};

// Ground heights of connections 0 and 1, joined by a smoothstep over the middle of the tile.
float ground(int start, int end, float x) {
    // Maps x from -6 to 6 onto 0 to 1 and clamps the rest, so the outer four units at each end are
    // flat and tiles with the same connection meet without a step. For start 0 and end 1, x = 0
    // gives t = 0.5 and a height of -1 + 3 x 0.5 = 0.5.
    const float t = std::clamp((x + 6.f) / 12.f, 0.f, 1.f);
    const float a = start ? 2.f : -1.f, b = end ? 2.f : -1.f;
    return a + (b - a) * t * t * (3 - 2 * t);
}

// Builds one tile with a child object per section, each with its own sorting group. Just the
// ground layer gets a collider, so the sky and hills never touch the car.
TrackTile* tileTemplate(Transform& parent, const char* name, int start, int end) {
    Object* o = Object::create(name);
    o->transform().setParent(&parent, false);
    auto* t = o->addComponent<FillerTile>();
    // Must agree with the collider below, which runs from -10 to 10; otherwise neighbouring tiles
    // would overlap or leave a gap.
    t->TileWidth = 20.f;
    for (auto [layer, section] : {std::pair{"Sky", Section::Background},
                                  {"Hills", Section::Midground},
                                  {"Ground", Section::Ground}}) {
        Object* l = Object::create(layer);
        l->transform().setParent(&o->transform(), false);
        t->Layers.push_back({section, Ref<SortingGroup>(l->addComponent<SortingGroup>())});
        if (section == Section::Ground) {
            std::vector<Vec2> pts;
            // The bound is a little above 10 so that the end point is included: 41 points, 0.5
            // apart.
            for (float x = -10; x <= 10.01f; x += 0.5f) pts.push_back({x, ground(start, end, x)});
            l->addComponent<EdgeCollider2D>()->points = pts;
        }
    }
    return t;
}

// Builds the whole scene: camera, tile templates, generator, then car. The generator and the car
// are created inactive and switched on at the end, so their components wake with their fields
// already set.
Track build(float buffer) {
    resetAll();
    // A fixed seed makes the random choices the same from run to run, so timings can be compared.
    Random::setSeed(22);
    Track tr;
    Object* cam = Object::create("Car Camera");
    cam->transform().setPosition({0, 0, -60});
    CarGameCameraController::CarCamera = Ref<VirtualCamera>(cam->addComponent<VirtualCamera>());
    Object* templates = Object::create("Templates");
    // Keeps the tiles below it inactive, since they serve as patterns and are not part of the
    // track.
    templates->setActive(false);
    Object* trackParent = Object::create("Track");
    Object* g = Object::create("Generator");
    g->setActive(false);
    tr.gen = g->addComponent<TrackGenerator>();
    tr.gen->_trackParentTransform = Ref<Transform>(&trackParent->transform());
    tr.gen->_trackBufferDistance = buffer;
    tr.gen->_autoGenerateTrack = true;
    const struct {
        const char* name;
        int start, end, weight, guaranteed;
    } kinds[] = {{"Flat", 0, 0, 3, 6}, {"Up", 0, 1, 2, 6}, {"Down", 1, 0, 2, 2}, {"High", 1, 1, 2, 6}};
    // Start and end go both to the tile's ground shape and to its Connections, so the numbers used
    // for matching describe the real heights. "Up", for example, starts at -1 and ends at 2.
    for (const auto& k : kinds) {
        TrackGenerator::TileData e;
        e.TileGroup.emplace_back(tileTemplate(templates->transform(), k.name, k.start, k.end));
        e.Connections = {k.start, k.end};
        e.OccurenceFactor = k.weight;
        e.GuaranteedSpawn = k.guaranteed;
        tr.gen->_tilePalette.push_back(e);
    }
    tr.gen->_sectionOverrides = {{Section::Background, "Background", 0, 200.f},
                                 {Section::Midground, "Background", 1, 110.f},
                                 {Section::Ground, "Midground", 0, 60.f}};
    // The car: its object has no body; chassis and wheels are its children.
    Object* car = Object::create("Car");
    car->setActive(false);
    // The position is set after parenting, while the car is still at the origin, so it is also the
    // offset from the car.
    auto child = [&](const char* name, Vec3 at) {
        Object* o = Object::create(name);
        o->transform().setParent(&car->transform(), false);
        o->transform().setPosition(at);
        return o;
    };
    Object* chassis = child("Chassis", {0, 0.05f, 0});
    auto* body = chassis->addComponent<Rigidbody2D>();
    // Automatic mass is turned off so that the value below holds. With two wheels of 0.6 the car
    // weighs 3 + 1.2 = 4.2 in all.
    body->useAutoMass = false;
    body->mass = 3.f;
    body->angularDrag = 1.f;
    chassis->addComponent<BoxCollider2D>()->size = {2.3f, 0.6f};
    Object* rear = child("Rear Wheel", {-0.85f, -0.5f, 0});
    Object* front = child("Front Wheel", {0.85f, -0.5f, 0});
    for (Object* w : {rear, front}) {
        auto* wb = w->addComponent<Rigidbody2D>();
        wb->useAutoMass = false;
        wb->mass = 0.6f;
        w->addComponent<CircleCollider2D>()->radius = 0.38f;
    }
    auto* rj = chassis->addComponent<WheelJoint2D>();
    rj->connectedBody = Ref<Rigidbody2D>(rear->getComponent<Rigidbody2D>());
    rj->anchor = {-0.85f, -0.5f};
    rj->motor.maxMotorTorque = 60.f;
    // Set on the rear joint alone; the front joint gets a torque limit but its motor is not
    // switched on here.
    rj->useMotor = true;
    auto* fj = chassis->addComponent<WheelJoint2D>();
    fj->connectedBody = Ref<Rigidbody2D>(front->getComponent<Rigidbody2D>());
    fj->anchor = {0.85f, -0.5f};
    fj->motor.maxMotorTorque = 60.f;
    for (WheelJoint2D* j : {rj, fj}) j->suspension = {0.8f, 5.f, 90.f};
    // The pictures are separate objects without bodies, placed where the wheels start; the
    // controller receives them apart from the physical wheels.
    Object* rearPic = child("Rear Picture", {-0.85f, -0.5f, 0});
    Object* frontPic = child("Front Picture", {0.85f, -0.5f, 0});
    tr.car = car->addComponent<BasicCarController>();
    tr.car->_rearWheelJoint = Ref<WheelJoint2D>(rj);
    tr.car->_frontWheelJoint = Ref<WheelJoint2D>(fj);
    tr.car->_rearWheel = Ref<Transform>(&rear->transform());
    tr.car->_frontWheel = Ref<Transform>(&front->transform());
    tr.car->_rearWheelGraphics = Ref<Transform>(&rearPic->transform());
    tr.car->_frontWheelGraphics = Ref<Transform>(&frontPic->transform());
    tr.car->_carRigidBody = Ref<Rigidbody2D>(body);
    tr.car->_centerOfMassOffset = {0, -0.35f};
    // The generator is activated before the car, and both after the last field is set.
    g->setActive(true);
    car->setActive(true);
    // Two frames run here, so callers get a started car and a laid track.
    World::get().stepFrames(2, 1.0 / 60.0);
    return tr;
}

void BM_CarTrackTenMinutes(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Track tr = build(60.f);
        tr.car->MoveRight();
        state.ResumeTiming();
        float travelled = 0, last = tr.car->LastX;
        // 600 rounds of 60 steps at 1/60 s make 600 simulated seconds. The position is read once
        // per simulated second.
        for (int s = 0; s < 600; ++s) {
            World::get().stepFrames(60, 1.0 / 60.0);
            const float d = tr.car->LastX - last;
            // A floating-origin shift moves the car by 500, far more than it drives in a second,
            // so a jump above 250 is taken as a shift and undone. From 498 to 3, d is -495 and the
            // distance added is -495 + 500 = 5.
            travelled += std::fabs(d) > 250 ? d + (d < 0 ? 500 : -500) : d;
            last = tr.car->LastX;
        }
        // The counters are filled with the timer paused, so they add nothing to the measured
        // drive.
        state.PauseTiming();
        state.counters["travelled"] = travelled;
        state.counters["tiles"] = static_cast<double>(tr.gen->_activeTrackList.size());
        state.ResumeTiming();
    }
    resetAll();
}
BENCHMARK(BM_CarTrackTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TrackGeneratorFrame(benchmark::State& state) {
    Track tr = build(100.f);
    const float x = tr.car->LastX;
    // Calls the generator directly with an unchanged x and no world step, so physics and the car's
    // movement are not in the time.
    for (auto _ : state) tr.gen->generate(x, 0.5f);
    state.counters["tiles"] = static_cast<double>(tr.gen->_activeTrackList.size());
    resetAll();
}
BENCHMARK(BM_TrackGeneratorFrame)->Unit(benchmark::kMicrosecond);

void BM_TrackShiftFrame(benchmark::State& state) {
    // 20 tiles around the car at x = 500.5: the frame shifts everything back by 500 and lays nothing.
    Track tr = build(200.f);
    TrackGenerator& gen = *tr.gen;
    // Moves the tiles and both ends of the recorded track span by the same distance. If one moved
    // without the other, the generator would lay or drop tiles in the wrong place.
    auto move = [&](float d) {
        for (auto& t : gen._activeTrackList)
            t->transform().setLocalPosition(t->transform().localPosition() + Vec3{d, 0, 0});
        gen._trackScope += Vec2{d, d};
    };
    // Carries the track to the place where the car is about to be put. No frame runs between this
    // and the next line, so LastX is the same in both and the car keeps its place relative to the
    // tiles.
    move(500.5f - tr.car->LastX);
    tr.car->transform().setPosition(tr.car->transform().position() + Vec3{500.5f - tr.car->LastX, 0, 0});
    for (auto _ : state) {
        gen.generate(500.5f, 0.f);
        state.PauseTiming();
        // Undoes the shift with the timer paused: x goes from 500.5 to 0.5 in the timed call and
        // back to 500.5 here, so each iteration meets the same shift.
        move(500.f);
        tr.car->transform().setPosition(tr.car->transform().position() + Vec3{500, 0, 0});
        state.ResumeTiming();
    }
    // Reports how many tiles each shift had to move, which is needed to compare times.
    state.counters["tiles"] = static_cast<double>(gen._activeTrackList.size());
    resetAll();
}
BENCHMARK(BM_TrackShiftFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
