// Particle simulation: emission by rate and bursts, stop and clear, deactivation, children, pixels.
#include "RenderFixtures.hpp"
#include "engine/core/Screen.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
using namespace rendertest;

namespace {
// Sets up particle systems on inactive objects, activates them and lets the engine clock run, then
// compares particle counts, states, positions or pixels with values worked out by hand. make()
// returns a system that emits nothing by itself, so a test sees just the rate, bursts or emit()
// calls it adds. Fields are set before setActive(true), because enabling may start playback at
// once. The tests run on the null backend except the last, which switches to offscreen OpenGL and
// skips itself where that is not available.
class ParticleTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        render::useNullBackend();
        Screen::setSize(32, 16);
    }
    ParticleSystem* make(const char* name, Transform* parent = nullptr) {
        Object* o = parent ? Object::create(name, parent) : Object::create(name);
        // Inactive before the component is added: otherwise the system could start with its
        // default values before the test has set its own.
        o->setActive(false);
        auto* p = o->addComponent<ParticleSystem>();
        p->rateOverTime = 0;
        p->startLifetime = 1;
        p->duration = 2;
        p->looping = false;
        return p;
    }
};
}  // namespace

TEST_F(ParticleTest, RateAndBurstsEmitOnTheScaledClock) {
    ParticleSystem* p = make("confetti");
    p->rateOverTime = 10;
    p->startLifetime = 100;
    p->bursts = {{0.5f, 7}};
    p->object().setActive(true);  // play on enable
    EXPECT_TRUE(p->isPlaying());
    // At 10 a second, 0.45 s gives 4.5 particles and 0.55 s gives 5.5 plus the burst of 7. The
    // tolerance of 1 absorbs the fraction, and the lifetime of 100 keeps any from dying.
    seconds(0.45);
    EXPECT_NEAR(p->particleCount(), 4, 1);
    seconds(0.1);
    EXPECT_NEAR(p->particleCount(), 5 + 7, 1);
    seconds(2.0);  // one non-looping cycle of 2 s
    EXPECT_NEAR(p->particleCount(), 20 + 7, 1);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_TRUE(p->isAlive());
    p->clear();
    EXPECT_FALSE(p->isAlive());
    EXPECT_TRUE(p->isStopped());
}

TEST_F(ParticleTest, LoopingRepeatsBurstsAndStopLetsParticlesFinish) {
    ParticleSystem* p = make("sparks");
    p->looping = true;
    p->duration = 1;
    p->startLifetime = 0.5f;
    p->bursts = {{0.f, 5}};
    p->maxParticles = 100;
    p->object().setActive(true);
    frames(1);
    EXPECT_EQ(p->particleCount(), 5);
    // The first five died at 0.5 s, so the five counted here are new ones and not a sum of 10.
    seconds(1.0);  // the next cycle's burst
    EXPECT_EQ(p->particleCount(), 5);
    p->stop();
    EXPECT_FALSE(p->isPlaying());
    EXPECT_TRUE(p->isAlive());
    seconds(0.6);
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_FALSE(p->isAlive());
}

TEST_F(ParticleTest, DeactivationStopsAndClearsAndPlayReachesChildren) {
    ParticleSystem* root = make("root");
    root->playOnAwake = false;
    ParticleSystem* child = make("child", &root->transform());
    child->playOnAwake = false;
    child->bursts = {{0, 3}};
    // The child is switched on under a parent that is still inactive; it starts later, through
    // root->play().
    child->object().setActive(true);
    root->bursts = {{0, 2}};
    root->object().setActive(true);
    EXPECT_FALSE(root->isPlaying());
    root->play();
    EXPECT_TRUE(child->isPlaying());
    frames(1);
    EXPECT_EQ(root->particleCount(), 2);
    EXPECT_EQ(child->particleCount(), 3);
    // emit() adds to the root's two burst particles: 2 + 4 = 6.
    root->emit(4);
    EXPECT_EQ(root->particleCount(), 6);
    root->object().setActive(false);
    EXPECT_EQ(root->particleCount(), 0);
    EXPECT_EQ(child->particleCount(), 0);
    EXPECT_FALSE(root->isPlaying());
}

TEST_F(ParticleTest, MaximumCountCapsEmission) {
    ParticleSystem* p = make("cap");
    p->maxParticles = 10;
    p->object().setActive(true);
    p->emit(50);
    EXPECT_EQ(p->particleCount(), 10);
}

TEST_F(ParticleTest, GravityPullsWorldSpaceParticlesDown) {
    ParticleSystem* p = make("fall");
    p->simulationSpace = ParticleSimulationSpace::World;
    p->startSpeed = 0;
    p->gravityModifier = 1;
    // With no shape and no start speed, gravity is the one thing that moves the particle, so x
    // must stay at the emitter's 3.
    p->shapeEnabled = false;
    p->startLifetime = 10;
    p->object().transform().setPosition({3, 0, 0});
    p->object().setActive(true);
    p->emit(1);
    seconds(1.0);
    ASSERT_EQ(p->particleCount(), 1);
    EXPECT_NEAR(p->particles()[0].position.x, 3, 1e-4);
    EXPECT_LT(p->particles()[0].position.y, -4.f);  // about -g/2 after one second
}

TEST_F(ParticleTest, ParticlesDrawAsQuadsWithColourOverLifetime) {
    if (!render::useOffscreenGL())
        GTEST_SKIP() << "offscreen OpenGL ES 3.0 (EGL surfaceless) is not available here";
    // 16 units over 16 rows make one pixel per unit, with the world origin at pixel (16, 8). The
    // quad of size 4 covers columns 14 to 17 and rows 6 to 9, so (18, 10) shows the background.
    cameraAt("Cam", {0, 0}, 8);
    ParticleSystem* p = make("dot");
    p->shapeEnabled = false;
    p->startSpeed = 0;
    p->startSize = 4;
    p->startLifetime = 10;
    p->startColor = {1, 1, 1, 1};
    p->colorOverLifetimeEnabled = true;
    p->colorOverLifetime.colorKeys = {{{1, 0, 0, 1}, 0}, {{1, 0, 0, 1}, 1}};
    p->object().setActive(true);
    p->emit(1);
    frames(1);
    Picture pic = render::captureScreen().picture;
    EXPECT_EQ(pic.pixel(16, 8), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(pic.pixel(14, 6), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(pic.pixel(18, 10), (Color32{0, 0, 0, 255}));
}
