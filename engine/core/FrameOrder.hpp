#pragma once
// The frame's order, written once: the phases where engine modules plug into the frame and, inside
// each phase, the order value of every engine system (lower runs first; the gaps leave room).
//
// A frame: time, Input, fixed steps (fixed updates, then FixedStep), first-frame callbacks, update,
// routines, Animate, late update, PostLate, Render, end-of-frame routines, deferred destruction, Async.

namespace engine {

enum class Phase {
    Input,      // after the clock, before fixed steps
    FixedStep,  // inside each fixed step, after fixed updates
    Animate,    // after routines
    PostLate,   // after late updates
    Render,     // layouts, cameras, overlays, present
    Async,      // asynchronous completions, after deferred destruction
};

// Order values of the engine systems, by phase.
struct SystemOrder {
    // Phase::Input
    static constexpr int InputSample = 0;
    static constexpr int InputEvents = 100;  // pointer events through the event system
    static constexpr int InputGestures = 110;
    // Phase::FixedStep
    static constexpr int Physics2DStep = 0;  // the step, then trigger and collision callbacks
    // Phase::Animate
    static constexpr int Tweens = 0;
    static constexpr int Animators = 10;
    // Phase::PostLate
    static constexpr int VirtualCameras = 0;  // the brains place their cameras before the rest reads them
    static constexpr int AudioSources = 50;
    static constexpr int Particles = 100;
    // Phase::Render
    static constexpr int Canvases = -100;  // canvas layouts before anything draws
    static constexpr int Trails = 50;
    static constexpr int RenderFrame = 100;  // cameras in depth order, overlay canvases, present
    static constexpr int AudioMix = 900;
    // Phase::Async
    static constexpr int Catalogue = 10;
    static constexpr int Resources = 20;
    static constexpr int Localization = 25;
    static constexpr int SceneActivation = 30;
    static constexpr int Http = 40;
    static constexpr int ServiceStandIns = 45;
    static constexpr int Workers = 50;  // continuations posted by worker tasks
};

}  // namespace engine
