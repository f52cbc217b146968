// The foundation UI kit's per-frame costs: touch feedback under a stream of taps, 500 floating
// labels, and the column-wrapping layout with 200 children.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Object.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "foundation/effects/FloatingEffects.hpp"
#include "foundation/feedback/TouchFeedbackHandler.hpp"
#include "foundation/scroll/HorizontalSpanLayoutGroup.hpp"

using namespace engine;

namespace {

RectTransform* rect(const char* name, Transform* parent, Vec2 size) {
    Object* o = Object::create(name, parent);
    auto* r = static_cast<RectTransform*>(o->replaceTransform(std::make_unique<RectTransform>()));
    r->setSizeDelta(size);
    return r;
}

// 100 taps a second on a 200 Hz frame clock (a tap every other frame) for 10 s; "s_per_frame" is one
// frame. Each effect is out for 2 s, so the pool grows to about 200 in the first 2 s;
// "created_after_2s" must stay 0: after that the pool serves every tap.
void BM_TouchFeedbackTaps(benchmark::State& state) {
    using Plovik::Modules::TouchFeedback::Scripts::TouchFeedbackHandler;
    constexpr double dt = 1.0 / 200.0;
    int createdAfterTwoSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetAll();
        Screen::setSize(1920, 1080);
        Object* camObj = Object::create("Main Camera");
        camObj->setTag("MainCamera");
        auto* cam = camObj->addComponent<Camera>();
        Object* host = Object::create("Services");
        host->setActive(false);
        Object* burst = Object::create("Burst", &host->transform());
        burst->setActive(false);
        Object* trail = Object::create("Trail", &host->transform());
        auto* ps = trail->addComponent<ParticleSystem>();
        auto* fb = host->addComponent<TouchFeedbackHandler>();
        fb->_tapEffectGO = {Ref<Object>(burst)};
        fb->_dragEffectTransform = trail;
        fb->_dragParticleSystems = {Ref<ParticleSystem>(ps)};
        fb->_cam = cam;
        host->setActive(true);
        World::get().step(dt);
        int createdAtTwoSeconds = 0;
        state.ResumeTiming();
        for (int frame = 0; frame < 2000; ++frame) {
            if (frame % 2 == 0) input::tap({static_cast<float>(100 + frame % 1700), 540});
            World::get().step(dt);
            if (frame == 420) createdAtTwoSeconds = fb->createdEffects();
        }
        state.PauseTiming();
        createdAfterTwoSeconds = fb->createdEffects() - createdAtTwoSeconds;
        state.ResumeTiming();
    }
    state.counters["s_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2000,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["created_after_2s"] = createdAfterTwoSeconds;
    resetAll();
}

// 500 labels bobbing on two kinds of floating effect; one iteration is one frame.
void BM_FloatingEffects500(benchmark::State& state) {
    resetAll();
    Screen::setSize(1920, 1080);
    Object* c = Object::create("Canvas");
    c->addComponent<Canvas>();
    for (int i = 0; i < 500; ++i) {
        RectTransform* r = rect("Label", &c->transform(), {80, 30});
        if (i % 2)
            r->object().addComponent<UIFloatingEffect>();
        else
            r->object().addComponent<Yondl::GameUtils::FloatingEffectUI>();
    }
    World::get().stepFrames(2, 1.0 / 60.0);
    for (auto _ : state) World::get().step(1.0 / 60.0);
    resetAll();
}

// The same frame with no effect: what the frame loop and the canvas cost on their own.
void BM_FloatingEffects500Baseline(benchmark::State& state) {
    resetAll();
    Screen::setSize(1920, 1080);
    Object* c = Object::create("Canvas");
    c->addComponent<Canvas>();
    for (int i = 0; i < 500; ++i) rect("Label", &c->transform(), {80, 30});
    World::get().stepFrames(2, 1.0 / 60.0);
    for (auto _ : state) World::get().step(1.0 / 60.0);
    resetAll();
}

// One layout pass of a 250-high group of 200 mixed-size children.
void BM_SpanLayout200(benchmark::State& state) {
    resetAll();
    Object* c = Object::create("Canvas");
    c->addComponent<Canvas>();
    RectTransform* group = rect("Group", &c->transform(), {400, 250});
    for (int i = 0; i < 200; ++i)
        rect("Cell", group, {static_cast<float>(40 + (i * 37) % 90), static_cast<float>(30 + (i * 53) % 80)});
    auto* span = group->object().addComponent<HorizontalSpanLayoutGroup>();
    span->spacing = 6;
    for (auto _ : state) span->Arrange();
    resetAll();
}

}  // namespace

BENCHMARK(BM_TouchFeedbackTaps)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FloatingEffects500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloatingEffects500Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpanLayout200)->Unit(benchmark::kMicrosecond);
