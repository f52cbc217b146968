/*
 * Implements the non-template helpers: delayed and conditional actions, collider copying and
 * overlap, error texts and walks over child transforms. The actions run as coroutines started on
 * the given component, while the rest work directly on their arguments and keep no state.
 */
#include "foundation/Extensions.hpp"

using namespace engine;

namespace Library::Extensions {

namespace {
// Takes the action by value, so it lives in the coroutine frame until the delay has passed.
Routine invokeAfter(std::function<void()> action, float delay, bool realTime) {
    if (realTime)
        co_await WaitForSecondsRealtime(delay);
    else
        co_await WaitForSeconds(delay);
    // An empty action is allowed; the routine then only waits.
    if (action) action();
}
// The condition is tested before the first wait, so one that already holds triggers the action
// without waiting a frame. Otherwise it is tested once per frame.
Routine invokeWhen(std::function<bool()> condition, std::function<void()> action) {
    while (!condition()) co_await nextFrame();
    action();
}
}  // namespace

RoutineHandle ComponentExtensions::Invoke(Component* component, std::function<void()> action, float delay,
                                          bool realTime) {
    // A null component yields an empty handle, and the action is never run.
    if (!component) return {};
    return component->startRoutine(invokeAfter(std::move(action), delay, realTime));
}

RoutineHandle ComponentExtensions::WaitUntilAndInvoke(Component* component, std::function<bool()> condition,
                                                      std::function<void()> action) {
    if (!component) return {};
    // Checked up front because invokeWhen calls both unguarded, and calling an empty std::function
    // throws.
    if (!condition || !action) {
        log::error("WaitUntilAndInvoke needs a condition and an action");
        return {};
    }
    return component->startRoutine(invokeWhen(std::move(condition), std::move(action)));
}

// The shape is copied only when both colliders are of the same kind; a box copied onto a circle
// changes just the offset.
void Collider2DExtension::CopyFrom(Collider2D& dest, const Collider2D& source) {
    if (auto* sb = dynamic_cast<const BoxCollider2D*>(&source)) {
        if (auto* db = dynamic_cast<BoxCollider2D*>(&dest)) db->setSize(sb->size);
    } else if (auto* sp = dynamic_cast<const PolygonCollider2D*>(&source)) {
        if (auto* dp = dynamic_cast<PolygonCollider2D*>(&dest)) dp->setPaths(sp->paths);
    } else if (auto* sc = dynamic_cast<const CircleCollider2D*>(&source)) {
        if (auto* dc = dynamic_cast<CircleCollider2D*>(&dest)) dc->setRadius(sc->radius);
    }
    dest.setOffset(source.offset);
}

bool Collider2DExtension::IsOverlapping(const Collider2D& a, const Collider2D& b) {
    Vec3 amin = a.boundsMin(), amax = a.boundsMax(), bmin = b.boundsMin(), bmax = b.boundsMax();
    // Makes depth irrelevant for ordinary 2D scenes: b at z 50 still overlaps a at z 0, but b
    // lying wholly beyond 999 does not.
    amin.z = -999.f;
    amax.z = 999.f;
    // Intervals meet when each starts no later than the other ends: x ranges 0..1 and 1..2
    // overlap, 0..1 and 1.5..2 do not.
    return amin.x <= bmax.x && amax.x >= bmin.x && amin.y <= bmax.y && amax.y >= bmin.y && amin.z <= bmax.z &&
           amax.z >= bmin.z;
}

// For message "No clip", an object path of Root/Button, caller Open and path src/ui/Menu.cpp, the
// text is "No clip at Root/Button => Menu => Open".
std::string CustomExtensions::ExceptionText(const Object& object, const std::string& message,
                                            const std::string& caller, const std::string& path) {
    std::string file = path;
    // Accepts both separators, as the path's form depends on the compiler's platform.
    if (auto slash = file.find_last_of("/\\"); slash != std::string::npos) file = file.substr(slash + 1);
    // Cuts at the last dot only, so Menu.view.cpp becomes Menu.view.
    if (auto dot = file.find_last_of('.'); dot != std::string::npos) file = file.substr(0, dot);
    return format("{0} at {1} => {2} => {3}", message, object.path(), file, caller);
}

// Called without the last two arguments, it reports the calling function and file, since the
// defaults are evaluated at the call site.
void CustomExtensions::ThrowException(const Object& object, const std::string& message, const char* caller,
                                      const char* path) {
    throw std::runtime_error(ExceptionText(object, message, caller, path));
}

}  // namespace Library::Extensions

namespace Yondl::GameUtils {

// Children marked destroyed are left out even when includeInactive is set.
std::vector<Transform*> TransformExtension::GetChildren(const Transform& t, bool includeInactive) {
    std::vector<Transform*> out;
    for (Transform* c : t.children())
        if (!c->object().isMarkedDestroyed() && (includeInactive || c->object().activeSelf()))
            out.push_back(c);
    return out;
}

// Lists t itself first, then each child's subtree, inactive objects included. For A with children
// B and C, and D under B, the order is A, B, D, C.
std::vector<Transform*> TransformExtension::FindAllDeepChildren(Transform& t) {
    std::vector<Transform*> out{&t};
    for (Transform* c : t.children()) {
        // Skips the whole subtree below a destroyed child too.
        if (c->object().isMarkedDestroyed()) continue;
        auto sub = FindAllDeepChildren(*c);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

std::vector<Transform*> TransformExtension::GetAllDeepChildren(Transform& t) {
    auto all = FindAllDeepChildren(t);
    // The first entry is t itself and is always present, so the erase is valid even for a
    // transform without children.
    all.erase(all.begin());
    return all;
}

}  // namespace Yondl::GameUtils
