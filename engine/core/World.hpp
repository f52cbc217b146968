#pragma once
// The runtime: scenes, live objects, per-phase hook lists, routines, systems and the frame loop.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Delegate.hpp"
#include "engine/core/FrameOrder.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"

namespace engine {

class Scheduler {
  public:
    std::shared_ptr<RoutineState> start(Routine r, Component* owner, std::string name = {});
    std::shared_ptr<RoutineState> startTask(Routine r, std::function<bool()> cancelled, AnyRef boundOwner);
    void stop(RoutineState* s);
    void resumeFrame();       // routine phase
    void resumeFixed();       // after each fixed step
    void resumeEndOfFrame();  // end-of-frame phase
    size_t liveCount() const;
    void clear();
    bool resume(RoutineState* s);  // false when the routine ended

  private:
    void resumeKind(bool fixed, bool endOfFrame);
    void cleanup();
    std::vector<std::shared_ptr<RoutineState>> live_;
    uint64_t nextId_ = 0;
    bool dirty_ = false;
};

class World {
  public:
    static World& get();

    // --- Frame loop ---
    // One frame with the given real delta in seconds.
    void step(double realDelta);
    // Frames at 1/fps until the given seconds of real time have passed.
    void stepSeconds(double seconds, double fps = 60.0);
    void stepFrames(int n, double delta = 1.0 / 60.0);
    Clock& clock() { return clock_; }
    Scheduler& scheduler() { return scheduler_; }

    // --- Systems of engine modules ---
    // order: a value of SystemOrder (FrameOrder.hpp); lower runs first within the phase.
    int addSystem(Phase phase, int order, std::string name, std::function<void()> fn);
    void removeSystem(int id);

    // --- Scenes ---
    Scene& survivors() { return *survivors_; }
    Scene* activeScene();
    void setActiveScene(Scene* s);
    // Loaded scenes in query order: the survivors' scene first, then in load order.
    std::vector<Scene*> loadedScenes() const;
    Scene* createScene(std::string name, std::string path, int buildIndex);
    // Destroys every object of the scene with its hooks, then raises "scene unloaded".
    void unloadScene(Scene* s);
    Delegate<Scene*, LoadSceneMode> sceneLoaded;
    Delegate<Scene*> sceneUnloaded;
    Delegate<Scene*, Scene*> activeSceneChanged;

    // --- Application events ---
    Delegate<bool> focusChanged;
    Delegate<bool> pauseChanged;
    Delegate<> quitting;
    void raiseFocus(bool focused);
    void raisePause(bool paused);
    // Quits at once: raises the quit event and the quit hooks (once) and sets the quit flag.
    void quit();
    bool quitRequested() const { return quit_; }
    // Quits with a grace period, as closing the window does: raises pause and the quit events now; the
    // frames go on until every quit hold is released or limitSeconds of unscaled time have passed (the
    // holds still open are logged). A request while one is pending quits at once.
    void requestQuit(double limitSeconds = 3.0);
    bool quitPending() const { return quitPending_; }
    // Work that must finish before the process ends (a page being written). Taken inside the quit hooks
    // or before; released when the work is done (or failed). Returns an id for releaseQuit.
    int holdQuit(std::string what);
    void releaseQuit(int id);

    // --- Queries (survivors first, then loaded scenes in load order, depth first) ---
    template <class T>
    T* findFirst(bool includeInactive = false) const {
        T* found = nullptr;
        forEachObject(includeInactive, [&](const Object& o) {
            found = o.getComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> findAll(bool includeInactive = false) const {
        std::vector<T*> out;
        forEachObject(includeInactive, [&](const Object& o) {
            for (T* t : o.getComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    Object* findObject(std::string_view name, bool includeInactive = false) const;
    Object* findWithTag(std::string_view tag) const;
    std::vector<Object*> findAllWithTag(std::string_view tag) const;
    // fn returns false to stop.
    void forEachObject(bool includeInactive, const std::function<bool(const Object&)>& fn) const;

    // --- Used by Object and Component ---
    void registerComponent(Component* c);
    void unregisterComponent(Component* c);
    void activateSubtree(Object* root);    // created and enabled hooks for a subtree that became active
    void deactivateSubtree(Object* root);  // disabled hooks, routines stopped
    void componentEnabled(Component* c);
    void componentDisabled(Component* c);
    void queueDestroy(Object* o);
    void queueDestroy(Component* c);
    void destroyAfter(Object* o, float seconds);
    void destroyNow(Object* o);
    void destroyNow(Component* c);
    int64_t nextInstanceId() { return ++instanceCounter_; }
    uint64_t nextComponentSequence() { return ++componentCounter_; }
    bool isInHook(const Object* o) const;
    // Runs a hook with the engine's failure boundary (logs the object path on an exception).
    template <class F>
    void runHook(Component* c, const char* hookName, F&& f);

    // Destroys everything (hooks run) and resets the clock, scenes and the registered static state.
    void reset();

  private:
    World();
    struct PhaseList {
        std::vector<Component*> items;
        std::vector<Component*> pending;
        bool iterating = false;
        bool hasNulls = false;
        void add(Component* c);
        void remove(Component* c);
        template <class F>
        void run(F&& f);
    };
    struct System {
        int id;
        Phase phase;
        int order;
        std::string name;
        std::function<void()> fn;
    };
    void runSystems(Phase p);
    void runStarts();
    void runDestruction();
    void finishDestroy(Object* o);
    void finishDestroy(Component* c);
    void deleteObject(Object* o);
    void detachFromParent(Object* o);

    Clock clock_;
    Scheduler scheduler_;
    std::vector<System> systems_;
    int nextSystemId_ = 0;
    std::unique_ptr<Scene> survivorsOwner_;
    Scene* survivors_ = nullptr;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    int nextSceneHandle_ = 0;
    PhaseList update_, fixed_, late_, postRender_;
    std::vector<Component*> startQueue_;
    std::vector<Object*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    struct Delayed {
        Ref<Object> target;
        double at;
    };
    std::vector<Delayed> delayed_;
    std::vector<const Object*> hookStack_;
    int64_t instanceCounter_ = 0;
    uint64_t componentCounter_ = 0;
    bool quit_ = false;
    bool quitEventsRaised_ = false;
    bool quitPending_ = false;
    double quitDeadline_ = 0;
    int nextQuitHold_ = 0;
    std::vector<std::pair<int, std::string>> quitHolds_;
    void raiseQuitEvents();
    void finishPendingQuit();
};

template <class F>
void World::runHook(Component* c, const char* hookName, F&& f) {
    hookStack_.push_back(&c->object());
    try {
        f();
    } catch (const std::exception& e) {
        log::error(format("Exception in {0} of {1} on {2}: {3}", hookName, c->typeName(), c->object().path(),
                          e.what()));
    } catch (...) {
        log::error(format("Exception in {0} of {1} on {2}", hookName, c->typeName(), c->object().path()));
    }
    hookStack_.pop_back();
}

// Process-wide state that tests reset between cases (static instances, counters, hand-over fields).
void registerStaticReset(std::function<void()> fn);
// Runs every registered reset and resets the world.
void resetAll();

}  // namespace engine
