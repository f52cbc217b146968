/*
 * Exposes the spline components to content and turns control points into world-space curves that
 * are queried by distance. SplineComponent::spline() gathers its points anew at every call but
 * resets the curve only when they changed, so a follower keeps up with moving control points.
 * SplineFollower::update() advances the distance, settles what happens at the ends, places the
 * object through apply() and then raises endReached. The sampler and the segment generator read
 * curves the same way, by distance.
 */
#include "engine/anim/SplineComponents.hpp"

#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"

namespace engine {

namespace {
[[maybe_unused]] const bool g_enums = [] {
    registerEnum<SplineFollower::EndBehaviour>({{"Stop", 0}, {"Loop", 1}});
    return true;
}();
}  // namespace

ENGINE_COMPONENT(SplineComponent, "SplineComponent") {
    t.field("points", &SplineComponent::points);
    t.field("closed", &SplineComponent::closed);
    t.field("useChildren", &SplineComponent::useChildren);
    t.field("ups", &SplineComponent::ups);
}

ENGINE_COMPONENT(SplineFollower, "SplineFollower") {
    // Content gives an object name here; start() resolves it to the component.
    t.field("spline", &SplineFollower::splineObject);
    t.field("speed", &SplineFollower::speed);
    t.field("distance", &SplineFollower::distance);
    t.field("atEnd", &SplineFollower::atEnd);
    t.field("playOnStart", &SplineFollower::playOnStart);
    t.field("orient", &SplineFollower::orient);
    t.op("Play", &SplineFollower::play);
    t.op("Stop", &SplineFollower::stop);
    t.op("SetToStart", &SplineFollower::setToStart);
    t.op("SetDistance", &SplineFollower::setDistance);
}

ENGINE_COMPONENT(PathHolder, "PathHolder") { t.field("points", &PathHolder::points); }

ENGINE_COMPONENT(SplineSampler, "SplineSampler") {
    t.field("samples", &SplineSampler::samples);
    t.op("Sample", &SplineSampler::sampleOp);
}

// Clears useChildren because spline() looks at the children first and would otherwise ignore this
// list.
void SplineComponent::setControlTransforms(const std::vector<Transform*>& ts) {
    controls_.clear();
    for (Transform* t : ts) controls_.emplace_back(t);
    useChildren = false;
}

void SplineComponent::addPoint(Vec3 p) { points.push_back(p); }
// Also drops the control transforms, but leaves useChildren as it is.
void SplineComponent::clearPoints() {
    points.clear();
    controls_.clear();
}

const Spline& SplineComponent::spline() {
    std::vector<Vec3> world;
    if (useChildren) {
        for (Transform* c : transform().children())
            if (!c->isMarkedDestroyed()) world.push_back(c->position());
    } else if (!controls_.empty()) {
        // Dead transforms drop out and the curve runs through the rest. If all are gone the curve
        // is empty; it does not fall back to points.
        for (auto& r : controls_)
            if (Transform* t = r.get()) world.push_back(t->position());
    } else {
        for (Vec3 p : points) world.push_back(transform().transformPoint(p));
    }
    if (world != lastWorld_ || spline_.closed() != closed) {
        // Copied before the move below empties world.
        lastWorld_ = world;
        spline_.setPoints(std::move(world));
        spline_.setClosed(closed);
    }
    // Set at every call because ups take no part in the comparison above.
    spline_.setUps(ups);
    return spline_;
}

// A spline attached before start() wins, since start() looks up splineObject only when the
// reference is empty.
void SplineFollower::attach(SplineComponent* s) { spline_ = Ref<SplineComponent>(s); }

void SplineFollower::start() {
    if (!spline_ && !splineObject.empty()) {
        if (Object* o = World::get().findObject(splineObject))
            spline_ = Ref<SplineComponent>(o->getComponent<SplineComponent>());
        if (!spline_) log::error("SplineFollower on " + object().path() + ": no spline on " + splineObject);
    }
    if (playOnStart) playing_ = true;
    // Places the object at its initial distance even when it is not set to play.
    apply();
}

void SplineFollower::setToStart() {
    distance = 0;
    apply();
}

void SplineFollower::setDistance(float d) {
    distance = d;
    apply();
}

void SplineFollower::apply() {
    SplineComponent* s = spline_.get();
    if (!s) return;
    const Spline& sp = s->spline();
    transform().setPosition(sp.positionAtDistance(distance));
    // A direction needs at least two points; with fewer the rotation is left alone.
    if (orient && sp.pointCount() > 1) transform().setRotation(sp.orientationAtDistance(distance));
}

void SplineFollower::update() {
    SplineComponent* s = spline_.get();
    if (!playing_ || !s) return;
    const float len = s->spline().length();
    distance += speed * Time::deltaTime();
    bool ended = false;
    // A curve without length would make the fmod below divide by zero. The follower stays at 0 and
    // keeps playing, without raising endReached.
    if (len <= 0) {
        distance = 0;
    } else if (distance >= len || distance < 0) {
        if (atEnd == EndBehaviour::Loop) {
            // fmod keeps the sign, so backward travel needs the correction: with length 10, 12
            // becomes 2, and -3 stays -3 and then becomes 7.
            distance = std::fmod(distance, len);
            if (distance < 0) distance += len;
        } else {
            // Serves both ends: a negative speed stops at 0.
            distance = std::clamp(distance, 0.f, len);
            playing_ = false;
            ended = true;
        }
    }
    apply();
    // Raised last, so listeners see the object in its final place and may call play() again
    // without it being undone here.
    if (ended) endReached.raise();
}

const Spline& PathHolder::path() {
    if (points != built_) {
        built_ = points;
        path_.setPoints(points);
        path_.setClosed(false);
    }
    return path_;
}

std::vector<Vec3> SplineSampler::sample() {
    std::vector<Vec3> pts;
    if (auto* s = object().getComponent<SplineComponent>())
        pts = s->spline().sample(samples);
    else if (auto* p = object().getComponent<PathHolder>())
        pts = p->path().sample(samples);
    else
        log::warning("SplineSampler on " + object().path() + " has no spline to sample");
    // Raised even when no spline was found, with an empty list.
    sampled.raise(pts);
    return pts;
}

std::vector<Object*> generateSplineSegments(const Spline& spline, Transform* parent, int count,
                                            const std::function<void(Object&, int)>& build,
                                            const std::string& namePrefix) {
    std::vector<Object*> out;
    if (count <= 0 || spline.pointCount() < 2) return out;
    const float len = spline.length();
    // Segment centres, evenly spaced.
    for (int i = 0; i < count; ++i) {
        // With length 10 and count 5 the centres lie at 1, 3, 5, 7 and 9, half a step in from both
        // ends.
        float d = len * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
        Object* o = parent ? Object::create(namePrefix + std::to_string(i), parent)
                           : Object::create(namePrefix + std::to_string(i));
        o->transform().setPosition(spline.positionAtDistance(d));
        o->transform().setRotation(spline.orientationAtDistance(d));
        // Runs after placement, so build can rely on the final position and rotation.
        if (build) build(*o, i);
        out.push_back(o);
    }
    return out;
}

}  // namespace engine
