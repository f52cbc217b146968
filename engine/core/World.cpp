/*
 * Runs the frame loop and the life of objects and components, from activation through start and
 * per-frame hooks to destruction. A component that goes live is queued for its start hook, and the
 * sorted phase lists pass over it until that has run. Destruction first marks, which takes effect
 * at once, and later frees, near the end of step or straight away through destroyNow. Hooks may
 * add, disable or destroy things during a walk, so loops go by index, null out slots or park
 * additions, and state flags change before the hook is called. hookStack_ tells destroyNow which
 * objects have a hook running.
 */
#include "engine/core/World.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Log.hpp"
#include "engine/core/ProjectSettings.hpp"

namespace engine {

namespace {
// A function-local static is built on the first call, so other files may register resets from
// their static initialisers in whatever order these run.
std::vector<std::function<void()>>& staticResets() {
    static std::vector<std::function<void()>> r;
    return r;
}
// Execution order decides, then instance id, then sequence, which separates components of one
// object. Order 0 with id 9 comes before order 5 with id 2.
bool keyLess(const Component* a, const Component* b) {
    if (a->executionOrder() != b->executionOrder()) return a->executionOrder() < b->executionOrder();
    int64_t ia = a->object().instanceId(), ib = b->object().instanceId();
    if (ia != ib) return ia < ib;
    return a->sequence() < b->sequence();
}
}  // namespace

void registerStaticReset(std::function<void()> fn) { staticResets().push_back(std::move(fn)); }

// The world goes first, so hooks that run during its destruction still find the static state which
// the callbacks then reset.
void resetAll() {
    World::get().reset();
    for (auto& r : staticResets()) r();
}

World& World::get() {
    static World w;
    return w;
}

// The survivors' scene is owned apart from scenes_, so clearing that list in reset leaves it
// alive. Its survivors_ flag is what setActiveScene and unloadScene test to refuse it.
World::World() {
    survivorsOwner_ = std::make_unique<Scene>();
    survivors_ = survivorsOwner_.get();
    survivors_->name_ = "DontDestroyOnLoad";
    survivors_->survivors_ = true;
    survivors_->handle_ = ++nextSceneHandle_;
}

// ---------------------------------------------------------------- phase lists

void World::PhaseList::add(Component* c) {
    // Inserting during a run would shift the entries under the loop index, so a component could
    // run twice. Additions wait in pending and first run in the phase's next pass.
    if (iterating) {
        pending.push_back(c);
        return;
    }
    // upper_bound places c after entries with an equal key and keeps items sorted, which the
    // binary search in remove needs.
    auto it = std::upper_bound(items.begin(), items.end(), c,
                               [](Component* x, Component* y) { return keyLess(x, y); });
    items.insert(it, c);
}

void World::PhaseList::remove(Component* c) {
    // A component added during a run can be removed before the merge, so pending is cleared of it
    // in both cases.
    std::erase(pending, c);
    if (iterating) {
        // The slot is nulled rather than erased, so the indices of the running loop stay valid;
        // run compacts the list afterwards.
        for (auto& p : items)
            if (p == c) {
                p = nullptr;
                hasNulls = true;
                return;
            }
        return;
    }
    // The search finds c only while its key is the one it was inserted with. If the key has
    // changed, the full scan below still takes c out, so no stale pointer stays behind.
    auto it = std::lower_bound(items.begin(), items.end(), c,
                               [](Component* x, Component* y) { return keyLess(x, y); });
    if (it != items.end() && *it == c)
        items.erase(it);
    else
        std::erase(items, c);
}

template <class F>
void World::PhaseList::run(F&& f) {
    iterating = true;
    for (size_t i = 0; i < items.size(); ++i) {
        Component* c = items[i];
        // The state is read just before each call, so a component disabled or marked destroyed by
        // an earlier hook of the same pass is skipped.
        if (c && c->isActiveAndEnabled() && c->hasStarted() && !c->isMarkedDestroyed()) f(c);
    }
    iterating = false;
    // Nulls must go before pending is merged, because add compares keys by dereferencing the
    // entries.
    if (hasNulls) {
        std::erase(items, nullptr);
        hasNulls = false;
    }
    if (!pending.empty()) {
        // iterating is already false, so add now inserts into items. The list is moved to a local
        // first, leaving pending empty for the next run.
        auto p = std::move(pending);
        pending.clear();
        for (Component* c : p) add(c);
    }
}

void World::registerComponent(Component* c) {
    uint32_t m = c->hookMask();
    if (m & hook::Update) update_.add(c);
    if (m & hook::FixedUpdate) fixed_.add(c);
    if (m & hook::LateUpdate) late_.add(c);
    if (m & hook::PostRender) postRender_.add(c);
}

// Has to see the same hook mask as registerComponent did, or a phase list would keep a pointer to
// a component about to be deleted.
void World::unregisterComponent(Component* c) {
    uint32_t m = c->hookMask();
    if (m & hook::Update) update_.remove(c);
    if (m & hook::FixedUpdate) fixed_.remove(c);
    if (m & hook::LateUpdate) late_.remove(c);
    if (m & hook::PostRender) postRender_.remove(c);
    // Nulled, not erased, because runStarts walks this queue by index and may be the caller
    // further up the stack.
    if (c->startPending_)
        for (auto& s : startQueue_)
            if (s == c) s = nullptr;
    std::erase(destroyComponents_, c);
}

// ---------------------------------------------------------------- hooks

bool World::isInHook(const Object* o) const {
    return std::find(hookStack_.begin(), hookStack_.end(), o) != hookStack_.end();
}

// live_ is set before the hook, so a nested call returns at once. onEnable may disable the
// component again, hence the second look at live_ before queueing. startPending_ keeps a component
// toggled several times before its start from being queued twice.
void World::componentEnabled(Component* c) {
    if (c->live_ || c->destroyed_) return;
    c->live_ = true;
    runHook(c, "onEnable", [c] { c->onEnable(); });
    if (!c->started_ && !c->startPending_ && c->live_) {
        c->startPending_ = true;
        startQueue_.push_back(c);
    }
}

void World::componentDisabled(Component* c) {
    if (!c->live_) return;
    c->live_ = false;
    runHook(c, "onDisable", [c] { c->onDisable(); });
}

// Wakes the object's own components before its children. Every hook may deactivate or destroy the
// object, so both flags are checked again after each one, and the walk stops as soon as either has
// changed.
void World::activateSubtree(Object* o) {
    if (o->destroyed_ || o->activeInHierarchy_ || !o->activeSelf_) return;
    o->activeInHierarchy_ = true;
    for (size_t i = 0; i < o->components_.size(); ++i) {
        if (o->destroyed_ || !o->activeInHierarchy_) return;
        Component* c = o->components_[i];
        if (c->destroyed_) continue;
        // awake runs once, on the first activation, and does not depend on enabled_: a disabled
        // component is woken here but gets no onEnable until it is enabled.
        if (!c->created_) {
            c->created_ = true;
            runHook(c, "awake", [c] { c->awake(); });
            if (o->destroyed_ || !o->activeInHierarchy_) return;
        }
        if (c->enabled_ && !c->destroyed_) componentEnabled(c);
    }
    auto children = o->transform_->children();
    for (Transform* t : children) {
        if (o->destroyed_ || !o->activeInHierarchy_) return;
        Object& child = t->object();
        // A child switched off by its own activeSelf_ stays inactive together with everything
        // below it.
        if (child.activeSelf_ && !child.activeInHierarchy_) activateSubtree(&child);
    }
}

// An inactive object ends the descent, since its subtree is inactive too. Routines stop even on
// components that are not live; onDisable goes only to live ones.
void World::deactivateSubtree(Object* o) {
    if (!o->activeInHierarchy_) return;
    o->activeInHierarchy_ = false;
    for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i];
        c->stopAllRoutines();
        if (c->live_) componentDisabled(c);
    }
    auto children = o->transform_->children();
    for (Transform* t : children) deactivateSubtree(&t->object());
}

void World::runStarts() {
    if (startQueue_.empty()) return;
    auto batch = std::move(startQueue_);
    startQueue_.clear();
    std::stable_sort(batch.begin(), batch.end(), [](Component* a, Component* b) {
        // Nulls sort last, and two nulls compare equal, which keeps the ordering valid for the
        // sort and keeps keyLess away from null.
        if (!a || !b) return a != nullptr && b == nullptr;
        return keyLess(a, b);
    });
    // Components removed while this batch runs are nulled in startQueue_, so keep the batch there.
    startQueue_ = std::move(batch);
    // The count is fixed before any hook runs. If three are queued and a start hook enables two
    // more, the queue grows to five, the first three are erased at the end and the two wait for
    // the next frame.
    size_t n = startQueue_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = startQueue_[i];
        if (!c) continue;
        // Cleared before the checks below, so a component disabled before its start is dropped
        // here and can be queued again by componentEnabled.
        c->startPending_ = false;
        startQueue_[i] = nullptr;
        if (c->started_ || !c->live_ || c->destroyed_) continue;
        c->started_ = true;
        runHook(c, "start", [c] { c->start(); });
    }
    startQueue_.erase(startQueue_.begin(), startQueue_.begin() + static_cast<std::ptrdiff_t>(n));
}

// ---------------------------------------------------------------- destruction

void World::queueDestroy(Object* o) {
    // Marks the whole subtree now but queues only its root, as the descendants are freed with it.
    // An object already marked is not descended into, because its subtree was marked at that time.
    if (!o || o->destroyed_) return;
    std::vector<Object*> stack{o};
    while (!stack.empty()) {
        Object* x = stack.back();
        stack.pop_back();
        if (x->destroyed_) continue;
        x->destroyed_ = true;
        x->invalidateHandle();
        for (Component* c : x->components_) c->markDestroyed();
        for (Transform* t : x->transform_->children()) stack.push_back(&t->object());
    }
    destroyObjects_.push_back(o);
}

void World::queueDestroy(Component* c) {
    if (!c || c->destroyed_) return;
    // The object reaches its parent and children through its transform, so the transform may only
    // go with the object.
    if (c == &c->object().transform()) {
        log::error("A transform cannot be destroyed on its own (object " + c->object().path() + ")");
        return;
    }
    c->markDestroyed();
    destroyComponents_.push_back(c);
}

// Counts in scaled time: a call at time 2.0 with 1.5 seconds falls due in the first frame whose
// time reaches 3.5, and a time scale of 0 holds it back. The Ref lets runDestruction notice that
// the target has gone in the meantime.
void World::destroyAfter(Object* o, float seconds) {
    if (!o || o->destroyed_) return;
    delayed_.push_back({Ref<Object>(o), clock_.time + seconds});
}

// Runs hooks only and frees nothing; detachFromParent and deleteObject must follow, in that order.
void World::finishDestroy(Object* o) {
    // Disabled then destroyed hooks: the object's components first, then children depth first.
    hookStack_.push_back(o);
    for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i];
        c->stopAllRoutines();
        if (c->live_) componentDisabled(c);
    }
    // A second pass, so every component has had onDisable before the first onDestroy. Components
    // never woken get no onDestroy, and clearing created_ keeps the hook from running twice.
    for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i];
        if (c->created_) {
            c->created_ = false;
            runHook(c, "onDestroy", [c] { c->onDestroy(); });
        }
    }
    hookStack_.pop_back();
    o->activeInHierarchy_ = false;
    auto children = o->transform_->children();
    for (Transform* t : children) finishDestroy(&t->object());
}

// deleteObject does not unlink the object it is given, so without this call the parent or the
// scene's root list would keep a dangling pointer.
void World::detachFromParent(Object* o) {
    if (Transform* p = o->transform_->parent_) {
        std::erase(p->children_, o->transform_);
        o->transform_->parent_ = nullptr;
    } else if (o->scene_) {
        std::erase(o->scene_->roots_, o);
    }
}

// Children are cut loose and deleted before their parent. Each object also leaves destroyObjects_,
// so a later round cannot touch freed memory.
void World::deleteObject(Object* o) {
    auto children = std::move(o->transform_->children_);
    o->transform_->children_.clear();
    for (Transform* t : children) {
        t->parent_ = nullptr;
        deleteObject(&t->object());
    }
    std::erase(destroyObjects_, o);
    delete o;
}

void World::finishDestroy(Component* c) {
    Object& o = c->object();
    hookStack_.push_back(&o);
    if (c->live_) componentDisabled(c);
    if (c->created_) {
        c->created_ = false;
        runHook(c, "onDestroy", [c] { c->onDestroy(); });
    }
    hookStack_.pop_back();
    // The phase lists, the start queue and the owner's list must all let go of c before the
    // delete.
    unregisterComponent(c);
    std::erase(o.components_, c);
    delete c;
}

void World::destroyNow(Object* o) {
    if (!o) return;
    // Freeing an object while one of its hooks is on the call stack would pull it from under the
    // running code, so it is only marked and queued.
    if (isInHook(o)) {
        log::debug("Immediate destroy of " + o->path() +
                   " inside its own hook is deferred to the end of the frame");
        queueDestroy(o);
        return;
    }
    if (!o->destroyed_) queueDestroy(o);
    // Drop queued entries inside this subtree: they go now.
    std::erase_if(destroyObjects_, [o](Object* x) { return x->transform_->isChildOf(o->transform_); });
    finishDestroy(o);
    detachFromParent(o);
    deleteObject(o);
}

void World::destroyNow(Component* c) {
    if (!c) return;
    if (isInHook(&c->object())) {
        queueDestroy(c);
        return;
    }
    c->markDestroyed();
    finishDestroy(c);
}

void World::runDestruction() {
    for (size_t i = 0; i < delayed_.size();) {
        // Erasing moves the next entry into slot i, so i advances only when the entry stays. The
        // small tolerance keeps rounding in the summed time from costing an extra frame.
        if (!delayed_[i].target) {
            delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (clock_.time + 1e-7 >= delayed_[i].at) {
            Object* o = delayed_[i].target.get();
            delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(i));
            queueDestroy(o);
        } else {
            ++i;
        }
    }
    // Hooks may destroy more; loop until nothing is queued.
    for (int guard = 0; guard < 64 && (!destroyObjects_.empty() || !destroyComponents_.empty()); ++guard) {
        // Each round takes both queues whole, so what the hooks queue lands in the next round.
        // After 64 rounds the rest stays queued for the next call, so hooks that keep queueing
        // cannot hang the frame.
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (Component* c : comps)
            if (!c->object().isMarkedDestroyed()) finishDestroy(c);
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        // Only the top-most marked objects: their descendants go with them.
        std::vector<Object*> tops;
        for (Object* o : objs) {
            // If a child was queued and then its parent, both are in objs; the child's parent is
            // marked, so only the parent is kept.
            Object* p = o->parentObject();
            if (!p || !p->destroyed_) tops.push_back(o);
        }
        // All hooks run before the first delete, so a hook can still reach the other objects going
        // in this round.
        for (Object* o : tops) finishDestroy(o);
        for (Object* o : tops) {
            detachFromParent(o);
            deleteObject(o);
        }
    }
}

// ---------------------------------------------------------------- scenes

Scene* World::activeScene() {
    // Creates an untitled scene on demand, so callers get a scene even before one is loaded.
    // activeSceneChanged is not raised for it.
    if (!active_) {
        auto s = std::make_unique<Scene>();
        s->name_ = "Untitled";
        s->handle_ = ++nextSceneHandle_;
        active_ = s.get();
        scenes_.push_back(std::move(s));
    }
    return active_;
}

void World::setActiveScene(Scene* s) {
    if (s == active_ || !s || s->survivors_) return;
    Scene* old = active_;
    active_ = s;
    activeSceneChanged.raise(old, s);
}

std::vector<Scene*> World::loadedScenes() const {
    // The pointers are a snapshot: scenes created while a caller walks the result are not visited.
    std::vector<Scene*> out{survivors_};
    for (auto& s : scenes_) out.push_back(s.get());
    return out;
}

Scene* World::createScene(std::string name, std::string path, int buildIndex) {
    auto s = std::make_unique<Scene>();
    s->name_ = std::move(name);
    s->path_ = std::move(path);
    s->buildIndex_ = buildIndex;
    s->handle_ = ++nextSceneHandle_;
    Scene* raw = s.get();
    scenes_.push_back(std::move(s));
    return raw;
}

void World::unloadScene(Scene* s) {
    if (!s || s->survivors_) return;
    // Hooks can change the root list, so the loop walks a copy and looks each pointer up in the
    // live list before using it.
    auto roots = s->roots_;
    for (Object* o : roots) {
        if (std::find(s->roots_.begin(), s->roots_.end(), o) == s->roots_.end()) continue;
        // A root already marked is finished here rather than left to runDestruction; its queue
        // entries go first so that it is not handled twice.
        if (o->destroyed_) {
            std::erase_if(destroyObjects_,
                          [o](Object* x) { return x->transform_->isChildOf(o->transform_); });
            finishDestroy(o);
            detachFromParent(o);
            deleteObject(o);
        } else {
            destroyNow(o);
        }
    }
    s->loaded_ = false;
    // keep holds the scene until sceneUnloaded has been raised, so listeners get a valid pointer;
    // it is freed on return.
    std::unique_ptr<Scene> keep;
    for (auto it = scenes_.begin(); it != scenes_.end(); ++it)
        if (it->get() == s) {
            keep = std::move(*it);
            scenes_.erase(it);
            break;
        }
    if (active_ == s) active_ = scenes_.empty() ? nullptr : scenes_.back().get();
    sceneUnloaded.raise(s);
}

// ---------------------------------------------------------------- queries

void World::forEachObject(bool includeInactive, const std::function<bool(const Object&)>& fn) const {
    for (Scene* s : loadedScenes()) {
        // The copy keeps the loop valid if fn changes the root list. A false from visit ends the
        // walk across all scenes, not just this one.
        auto roots = s->roots_;
        for (Object* o : roots)
            if (!o->visit(includeInactive, true, fn)) return;
    }
}

Object* World::findObject(std::string_view name, bool includeInactive) const {
    const Object* found = nullptr;
    forEachObject(includeInactive, [&](const Object& o) {
        if (o.name() == name) found = &o;
        return found == nullptr;
    });
    return const_cast<Object*>(found);
}

Object* World::findWithTag(std::string_view tag) const {
    const Object* found = nullptr;
    forEachObject(false, [&](const Object& o) {
        if (o.tag() == tag) found = &o;
        return found == nullptr;
    });
    return const_cast<Object*>(found);
}

std::vector<Object*> World::findAllWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    forEachObject(false, [&](const Object& o) {
        if (o.tag() == tag) out.push_back(const_cast<Object*>(&o));
        return true;
    });
    return out;
}

// ---------------------------------------------------------------- systems and the frame

int World::addSystem(Phase phase, int order, std::string name, std::function<void()> fn) {
    int id = ++nextSystemId_;
    System s{id, phase, order, std::move(name), std::move(fn)};
    // Sorted by phase, then order. With equal keys the new system goes last, so registration order
    // decides.
    auto it = std::upper_bound(systems_.begin(), systems_.end(), s, [](const System& a, const System& b) {
        return a.phase != b.phase ? a.phase < b.phase : a.order < b.order;
    });
    systems_.insert(it, std::move(s));
    return id;
}

void World::removeSystem(int id) {
    std::erase_if(systems_, [id](const System& s) { return s.id == id; });
}

void World::runSystems(Phase p) {
    for (size_t i = 0; i < systems_.size(); ++i) {
        if (systems_[i].phase != p) continue;
        // The function is copied because a system may add or remove systems, itself included,
        // while it runs, which could destroy or move the stored one.
        auto fn = systems_[i].fn;
        try {
            fn();
        } catch (const std::exception& e) {
            log::error("Exception in engine system " + systems_[i].name + ": " + e.what());
        }
    }
}

void World::step(double realDelta) {
    if (realDelta < 0) realDelta = 0;
    Clock& c = clock_;
    // 1. time
    ++c.frameCount;
    c.unscaledDeltaTime = static_cast<float>(realDelta);
    c.realTime += realDelta;
    // The clamp applies after scaling: a real delta of 0.5 at scale 1 with a maximum of 0.25 moves
    // time by 0.25, while realTime and unscaledDeltaTime keep the full 0.5.
    double scaled = std::min(realDelta * c.timeScale, static_cast<double>(c.maximumDeltaTime));
    c.deltaTime = static_cast<float>(scaled);
    c.time += scaled;
    // 2. input
    runSystems(Phase::Input);
    // 3. fixed steps
    c.fixedAccumulator += scaled;
    // A step below the clamp of Time::setFixedDeltaTime (or not a number) is taken at the clamp, and no
    // frame runs more steps than its largest delta holds: the rest of the backlog is dropped.
    if (!(c.fixedDeltaTime >= 0.0001f)) c.fixedDeltaTime = 0.0001f;
    const double fixedStep = c.fixedDeltaTime;
    // A maximum that is zero, negative, above 10 or not a number is replaced for the cap only.
    // With the smallest step this bounds the cap near 100,000, well within an int.
    const double maxDelta =
        c.maximumDeltaTime > 0 && c.maximumDeltaTime <= 10.f ? c.maximumDeltaTime : 1.0 / 3.0;
    // With a maximum of 0.25 and a step of 0.0625 this gives 4 + 1 = 5 steps. The cap also ends
    // the loop if a hook changes fixedDeltaTime midway.
    const int maxSteps = static_cast<int>(std::ceil(maxDelta / fixedStep)) + 1;
    int steps = 0;
    while (c.timeScale > 0 && c.fixedAccumulator + 1e-9 >= fixedStep) {
        if (++steps > maxSteps) {
            c.fixedAccumulator = 0;
            break;
        }
        c.fixedAccumulator -= c.fixedDeltaTime;
        c.fixedTime += c.fixedDeltaTime;
        c.inFixedStep = true;
        // runStarts comes after this loop, so a newly enabled component gets its first fixedUpdate
        // in a later frame than its start.
        fixed_.run([this](Component* x) { runHook(x, "fixedUpdate", [x] { x->fixedUpdate(); }); });
        runSystems(Phase::FixedStep);
        c.inFixedStep = false;
        scheduler_.resumeFixed();
    }
    // 4. first frame, 5. update
    runStarts();
    update_.run([this](Component* x) { runHook(x, "update", [x] { x->update(); }); });
    // 6. routines
    scheduler_.resumeFrame();
    // 7. tweens, animators
    runSystems(Phase::Animate);
    // 8. late update
    late_.run([this](Component* x) { runHook(x, "lateUpdate", [x] { x->lateUpdate(); }); });
    runSystems(Phase::PostLate);
    // 9. render
    runSystems(Phase::Render);
    // 10. end of frame
    scheduler_.resumeEndOfFrame();
    // 11. deferred destruction
    runDestruction();
    // 12. asynchronous completions
    runSystems(Phase::Async);
    // Measured in real time, so a time scale of 0 does not hold up the quit.
    if (quitPending_ && c.realTime + 1e-9 >= quitDeadline_) finishPendingQuit();
}

void World::stepFrames(int n, double delta) {
    for (int i = 0; i < n && !quit_; ++i) step(delta);
}

void World::stepSeconds(double seconds, double fps) {
    // fps must be above zero, or realTime would not advance towards the end. The small margin
    // below keeps rounding from adding a frame: one second at 60 fps is 60 frames.
    double dt = 1.0 / fps;
    double end = clock_.realTime + seconds - 1e-9;
    while (clock_.realTime < end && !quit_) step(dt);
}

void World::raiseFocus(bool focused) {
    focusChanged.raise(focused);
    forEachObject(false, [&](const Object& o) {
        for (Component* c : o.components())
            if (c->isActiveAndEnabled())
                runHook(c, "onApplicationFocus", [&] { c->onApplicationFocus(focused); });
        return true;
    });
}

void World::raisePause(bool paused) {
    pauseChanged.raise(paused);
    forEachObject(false, [&](const Object& o) {
        for (Component* c : o.components())
            if (c->isActiveAndEnabled())
                runHook(c, "onApplicationPause", [&] { c->onApplicationPause(paused); });
        return true;
    });
}

void World::raiseQuitEvents() {
    if (quitEventsRaised_) return;
    // Set before raising, so a handler that calls quit does not raise the events again. Inactive
    // objects are visited too, but only components that were woken get the hook.
    quitEventsRaised_ = true;
    quitting.raise();
    forEachObject(true, [&](const Object& o) {
        for (Component* c : o.components())
            if (c->created_) runHook(c, "onApplicationQuit", [&] { c->onApplicationQuit(); });
        return true;
    });
}

void World::quit() {
    if (quit_) return;
    raiseQuitEvents();
    quitPending_ = false;
    quit_ = true;
}

void World::requestQuit(double limitSeconds) {
    if (quit_) return;
    if (quitPending_) {
        log::warning("Quit requested again: quitting without waiting");
        finishPendingQuit();
        return;
    }
    // Pending is set before the events, so holds taken inside the quit hooks count. A request at
    // real time 10 with a limit of 3 expires at 13; with no hold left after the events it quits at
    // once.
    quitPending_ = true;
    quitDeadline_ = clock_.realTime + std::max(0.0, limitSeconds);
    raisePause(true);
    raiseQuitEvents();
    if (quitHolds_.empty()) quit();
}

int World::holdQuit(std::string what) {
    quitHolds_.emplace_back(++nextQuitHold_, std::move(what));
    return nextQuitHold_;
}

void World::releaseQuit(int id) {
    std::erase_if(quitHolds_, [id](const auto& h) { return h.first == id; });
    // Releasing a hold before any quit was requested just removes it.
    if (quitPending_ && quitHolds_.empty()) quit();
}

void World::finishPendingQuit() {
    for (const auto& [id, what] : quitHolds_) log::warning("Quitting before this finished: " + what);
    quitHolds_.clear();
    quit();
}

// Destroys directly, without destroyNow's deferral for running hooks, and empties the survivors'
// scene as well. Registered systems stay, and the id counters run on.
void World::reset() {
    for (auto& s : std::vector<Scene*>(loadedScenes())) {
        auto roots = s->roots_;
        for (Object* o : roots) {
            if (std::find(s->roots_.begin(), s->roots_.end(), o) == s->roots_.end()) continue;
            if (o->destroyed_)
                std::erase_if(destroyObjects_,
                              [o](Object* x) { return x->transform_->isChildOf(o->transform_); });
            if (!o->destroyed_) queueDestroy(o);
            finishDestroy(o);
            detachFromParent(o);
            deleteObject(o);
        }
    }
    // Handles what the hooks above have queued, while the scenes still exist.
    runDestruction();
    scheduler_.clear();
    scenes_.clear();
    active_ = nullptr;
    delayed_.clear();
    startQueue_.clear();
    hookStack_.clear();
    sceneLoaded.clear();
    sceneUnloaded.clear();
    activeSceneChanged.clear();
    focusChanged.clear();
    pauseChanged.clear();
    quitting.clear();
    quit_ = false;
    quitEventsRaised_ = false;
    quitPending_ = false;
    quitHolds_.clear();
    Clock fresh;
    fresh.fixedDeltaTime = ProjectSettings::get().fixedDeltaTime;
    clock_ = fresh;
}

}  // namespace engine
