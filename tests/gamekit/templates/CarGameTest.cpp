// The car: the motor table, driving on the real physics, the wheel pictures, HaltCar and its mended
// cases, and the follow camera (field of view, input camera, look-ahead, moves and resets, tags).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Joint2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/VirtualCamera.hpp"
#include "gamekit/templates/car_game/CarController.hpp"
#include "gamekit/templates/car_game/CarGameCameraController.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
using namespace OrvoBase::Core::GameTemplates::CarGame;

namespace {

class CarTest : public EngineTest {
  protected:
    // A car on a long flat ground: the car object has no body; chassis and both wheels are its children.
    BasicCarController* build(bool ground = true) {
        if (ground) {
            Object* g = Object::create("Ground");
            g->transform().setPosition({0, -1.5f, 0});
            g->addComponent<BoxCollider2D>()->size = {400, 1};
        }
        car = Object::create("Car");
        car->setActive(false);
        auto child = [&](const char* name, Vec3 at) {
            Object* o = Object::create(name);
            o->transform().setParent(&car->transform(), false);
            o->transform().setPosition(at);
            return o;
        };
        Object* chassis = child("Chassis", {0, 0, 0});
        body = chassis->addComponent<Rigidbody2D>();
        chassis->addComponent<BoxCollider2D>()->size = {2.4f, 0.6f};
        Object* rear = child("Rear Wheel", {-0.8f, -0.5f, 0});
        Object* front = child("Front Wheel", {0.8f, -0.5f, 0});
        for (Object* w : {rear, front}) {
            w->addComponent<Rigidbody2D>();
            w->addComponent<CircleCollider2D>()->radius = 0.35f;
        }
        rearJoint = chassis->addComponent<WheelJoint2D>();
        rearJoint->connectedBody = Ref<Rigidbody2D>(rear->getComponent<Rigidbody2D>());
        rearJoint->anchor = {-0.8f, -0.5f};
        frontJoint = chassis->addComponent<WheelJoint2D>();
        frontJoint->connectedBody = Ref<Rigidbody2D>(front->getComponent<Rigidbody2D>());
        frontJoint->anchor = {0.8f, -0.5f};
        frontJoint->motor.motorSpeed = 7.f;
        rearPic = child("Rear Picture", {-0.8f, -0.5f, 0});
        frontPic = child("Front Picture", {0.8f, -0.5f, 0});
        c = car->addComponent<BasicCarController>();
        c->_rearWheelJoint = Ref<WheelJoint2D>(rearJoint);
        c->_frontWheelJoint = Ref<WheelJoint2D>(frontJoint);
        c->_rearWheel = Ref<Transform>(&rear->transform());
        c->_frontWheel = Ref<Transform>(&front->transform());
        c->_rearWheelGraphics = Ref<Transform>(&rearPic->transform());
        c->_frontWheelGraphics = Ref<Transform>(&frontPic->transform());
        c->_carRigidBody = Ref<Rigidbody2D>(body);
        car->setActive(true);
        frames(1);
        return c;
    }
    // Physics steps of 0.02 s (one per frame at 50 frames a second).
    void steps(int n) { world().stepFrames(n, 0.02); }
    Object* car = nullptr;
    Rigidbody2D* body = nullptr;
    WheelJoint2D *rearJoint = nullptr, *frontJoint = nullptr;
    Object *rearPic = nullptr, *frontPic = nullptr;
    BasicCarController* c = nullptr;
};

TEST_F(CarTest, TheMotorTable) {
    struct Case {
        float from;
        int input;
        float expected;  // after one 0.02 s step
    };
    const Case cases[] = {
        {0, 1, -16},    {0, -1, 16},     {0, 0, 0},        {400, 1, 384},   {400, -1, 416},
        {400, 0, 388},  {-400, 1, -416}, {-400, -1, -384}, {-400, 0, -388}, {-795, 1, -800},
        {795, -1, 800}, {5, 0, -7},      {-5, 0, 7},
    };
    for (const Case& k : cases) {
        resetAll();
        build(false);
        c->_rearJointMotor.motorSpeed = k.from;
        c->HorizontalAxisValue = k.input;
        steps(1);
        EXPECT_NEAR(rearJoint->motor.motorSpeed, k.expected, 1e-3) << k.from << " input " << k.input;
        EXPECT_NEAR(c->SpeedFactor, -k.expected / 800.f, 1e-5);
        EXPECT_FLOAT_EQ(frontJoint->motor.motorSpeed, 7.f);  // only the rear wheel is driven
    }
}

TEST_F(CarTest, InputRightDrivesTheCarTowardPlusXAndThePicturesTurnFromTheDistance) {
    build();
    steps(20);  // settle on the ground
    const float x0 = body->transform().position().x;
    c->MoveRight();
    EXPECT_EQ(c->HorizontalAxisValue, 1);
    steps(150);
    EXPECT_LT(rearJoint->motor.motorSpeed, 0.f);
    EXPECT_GT(c->SpeedFactor, 0.f);
    EXPECT_GT(body->transform().position().x, x0 + 1.f);
    // The pictures stand on the wheels and have turned -90 degrees a unit travelled since the start.
    EXPECT_NEAR(rearPic->transform().position().x, c->_rearWheel->position().x, 1e-4);
    c->StopCar();
    EXPECT_EQ(c->HorizontalAxisValue, 0);
    c->MoveLeft();
    EXPECT_EQ(c->HorizontalAxisValue, -1);
}

TEST_F(CarTest, WheelPicturesTurnAQuarterTurnPerUnitAndIgnoreTheBodies) {
    build(false);
    body->object().transform().setPosition({0, 0, 0});
    // Move the rear wheel body by hand, one late step at a time.
    float expected = 0;
    for (float dx : {0.5f, 1.f, -0.25f}) {
        c->_rearWheel->setPosition(c->_rearWheel->position() + Vec3{dx, 0, 0});
        c->_rearWheel->setLocalEulerAngles({0, 0, 123});  // the body's own rotation is never taken
        c->lateUpdate();
        expected -= dx * 90.f;
        float z = rearPic->transform().localEulerAngles().z;
        float d = std::fmod(z - expected, 360.f);
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        EXPECT_NEAR(d, 0.f, 1e-2) << dx;
    }
}

TEST_F(CarTest, HaltCarBrakesAlongTheSmoothstepHoldsAndRestoresTheLimit) {
    build(false);
    c->_rearJointMotor.motorSpeed = -800;
    c->HorizontalAxisValue = 1;
    steps(1);
    c->HaltCar(10.f);
    EXPECT_TRUE(c->IsHalting());
    // Move the whole car (its bodies teleport with it); the late step reads the new x.
    auto shift = [&](float dx) {
        car->transform().setPosition(car->transform().position() + Vec3{dx, 0, 0});
    };
    shift(2.5f);
    steps(2);
    const float t = 0.25f;
    EXPECT_NEAR(c->SpeedLimit(), 800.f * (1 - (3 * t * t - 2 * t * t * t)),
                1.f);  // the bodies drift a little
    shift(5.5f);       // 80 %: the loop leaves
    steps(2);
    EXPECT_FLOAT_EQ(c->SpeedLimit(), 0.f);
    EXPECT_FALSE(c->CanMove);
    steps(2);
    EXPECT_FLOAT_EQ(rearJoint->motor.motorSpeed, 0.f);
    EXPECT_FLOAT_EQ(c->SpeedFactor, 0.f);
    c->CanMove = true;
    steps(2);
    EXPECT_NEAR(c->SpeedLimit(), 800.f, 1e-3);
}

TEST_F(CarTest, HaltCarMendedCases) {
    struct Case {
        const char* what;
        float speed, distance;
    };
    // Each holds at once: at 1 % speed or less, a zero distance, a car past the point that keeps going.
    const Case cases[] = {{"slow", -8, 10}, {"zero distance", -800, 0}, {"tiny distance", -800, 1e-5f}};
    for (const Case& k : cases) {
        resetAll();
        build(false);
        c->_rearJointMotor.motorSpeed = k.speed;
        steps(1);
        c->HaltCar(k.distance);
        EXPECT_FLOAT_EQ(c->SpeedLimit(), 0.f) << k.what;
        EXPECT_FALSE(c->CanMove) << k.what;
    }
    // Past the signal (a negative distance) the car still brakes over that distance.
    resetAll();
    build(false);
    c->_rearJointMotor.motorSpeed = -800;
    c->HorizontalAxisValue = 1;
    steps(1);
    c->HaltCar(-4.f);
    car->transform().setPosition(car->transform().position() + Vec3{3.3f, 0, 0});
    steps(3);
    EXPECT_FALSE(c->CanMove);
    // A second stop while held keeps the limit saved by the first.
    c->HaltCar(5.f);
    c->CanMove = true;
    steps(2);
    EXPECT_NEAR(c->SpeedLimit(), 800.f, 1e-3);
}

TEST_F(CarTest, AStopAcrossTheFloatingOriginKeepsItsDistance) {
    build(false);
    c->_rearJointMotor.motorSpeed = -800;
    c->HorizontalAxisValue = 1;
    steps(1);
    c->HaltCar(10.f);
    auto shift = [&](float dx) {
        car->transform().setPosition(car->transform().position() + Vec3{dx, 0, 0});
    };
    shift(2.5f);
    steps(2);
    const float before = c->SpeedLimit();
    // The track moves the whole scene back by 500 and tells the car.
    shift(-500.f);
    c->OnOriginShifted(-500.f);
    steps(2);
    EXPECT_NEAR(c->SpeedLimit(), before, 60.f) << "the stop still measures from where it began";
    EXPECT_TRUE(c->CanMove);
    shift(5.5f);  // 80 % of the distance
    steps(2);
    EXPECT_FLOAT_EQ(c->SpeedLimit(), 0.f);
    EXPECT_FALSE(c->CanMove);
}

class CarCameraTest : public CarTest {
  protected:
    CarGameCameraController* camera() {
        Object* main = Object::create("Main Camera");
        main->setTag("MainCamera");
        main->transform().setPosition({0, 0, -10});
        mainCam = main->addComponent<Camera>();
        Object* input = Object::create("Input Camera");
        input->setTag("Untagged");
        inputCam = input->addComponent<Camera>();
        Object* vc = Object::create("Car Camera");
        vcam = vc->addComponent<VirtualCamera>();
        Object* o = Object::create("Car Camera Controller");
        o->setActive(false);
        auto* cc = o->addComponent<CarGameCameraController>();
        cc->_inputCamera = Ref<Camera>(inputCam);
        cc->_carCamera = Ref<VirtualCamera>(vcam);
        cc->_followTransform = Ref<Transform>(&body->transform());
        cc->_lookAheadOffsetX = 4.f;
        o->setActive(true);
        return cc;
    }
    Camera *mainCam = nullptr, *inputCam = nullptr;
    VirtualCamera* vcam = nullptr;
};

TEST_F(CarCameraTest, TheFieldOfViewApproachesItsTargetAndSizesTheInputCamera) {
    build(false);
    CarGameCameraController::FOV = 0.f;  // what an earlier game may leave
    camera();
    EXPECT_FLOAT_EQ(CarGameCameraController::FOV, 8.f);  // each game starts at rest
    EXPECT_TRUE(CarGameCameraController::IsFollowing());
    EXPECT_EQ(inputCam->object().tag(), "MainCamera");
    EXPECT_EQ(mainCam->object().tag(), "Untagged");
    c->_rearJointMotor.motorSpeed = -800;
    c->HorizontalAxisValue = 1;
    world().stepFrames(1, 0.02);
    EXPECT_NEAR(c->SpeedFactor, 1.f, 1e-5);
    const float before = CarGameCameraController::FOV;
    world().stepFrames(1, 0.02);
    // One frame of 0.02 s closes 8 % of the gap to 10.
    EXPECT_NEAR(CarGameCameraController::FOV, before + (10.f - before) * 0.08f, 1e-4);
    EXPECT_NEAR(CarGameCameraController::OrthographicSize,
                60.f * std::tan(CarGameCameraController::FOV * 0.5f * 3.14159265f / 180.f), 1e-4);
    EXPECT_NEAR(inputCam->orthographicSize, CarGameCameraController::OrthographicSize, 1e-5);
    EXPECT_NEAR(vcam->lens.fieldOfView, CarGameCameraController::FOV, 1e-5);
    // Full speed to the right: the camera looks 4 units ahead, 60 behind.
    const Vec3 f = body->transform().position();
    EXPECT_NEAR(vcam->transform().position().x, f.x + 4.f, 1e-3);
    EXPECT_NEAR(vcam->transform().position().z, f.z - 60.f, 1e-3);
    world().stepFrames(200, 0.02);
    EXPECT_NEAR(CarGameCameraController::FOV, 10.f, 1e-3);
}

TEST_F(CarCameraTest, MoveAndResetAndTheTagsGivenBack) {
    build(false);
    CarGameCameraController* cc = camera();
    frames(1);
    CarGameCameraController::MoveToPosition({20, 5, -30}, 1.f, nullptr, Ease::Linear);
    EXPECT_FALSE(CarGameCameraController::IsFollowing());
    seconds(1.2);
    EXPECT_NEAR(vcam->transform().position().x, 20.f, 1e-3);  // stays where the tween left it
    bool done = false;
    CarGameCameraController::ResetPosition(
        0.5f, [&] { done = true; }, Ease::Linear);
    EXPECT_FALSE(CarGameCameraController::IsFollowing());
    seconds(0.7);
    EXPECT_TRUE(done);
    EXPECT_TRUE(CarGameCameraController::IsFollowing());
    destroy(&cc->object());
    frames(1);
    EXPECT_EQ(mainCam->object().tag(), "MainCamera");
    EXPECT_EQ(inputCam->object().tag(), "Untagged");
}

}  // namespace
