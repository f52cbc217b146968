#pragma once
// Scene components over Spline: a spline whose control points are child transforms or listed points
// (in the object's space), a follower that moves an object along it, a path holder, a sampler for line
// renderers, and a segment generator.
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Spline.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Delegate.hpp"
#include "engine/core/Handle.hpp"

namespace engine {

class Object;
class Transform;

class SplineComponent : public Component {
  public:
    // Content fields.
    std::vector<Vec3> points;  // in this object's space, used when there are no control transforms
    bool closed = false;
    bool useChildren = false;  // the children, in order, are the control points
    std::vector<Vec3> ups;     // orientation anchors: an up vector per point

    // Control points from transforms (world positions are read at every query).
    void setControlTransforms(const std::vector<Transform*>& ts);
    void addPoint(Vec3 localPoint);
    void clearPoints();
    // The curve in world space, refreshed when a control point moved.
    const Spline& spline();

  private:
    std::vector<Ref<Transform>> controls_;
    std::vector<Vec3> lastWorld_;
    Spline spline_;
};

// Moves its object along a spline by distance at a speed.
class SplineFollower : public Component {
  public:
    enum class EndBehaviour { Stop, Loop };
    // Content fields.
    std::string splineObject;  // name of the object holding the spline, found at the first frame
    float speed = 1;           // units per second
    float distance = 0;
    EndBehaviour atEnd = EndBehaviour::Stop;
    bool playOnStart = true;
    bool orient = true;  // faces along the curve (with the spline's up vectors)

    Delegate<> endReached;

    void attach(SplineComponent* s);
    SplineComponent* spline() const { return spline_.get(); }
    void play() { playing_ = true; }
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    void setToStart();
    void setDistance(float d);
    // Places the object at the current distance.
    void apply();

    void start() override;
    void update() override;

  private:
    Ref<SplineComponent> spline_;
    bool playing_ = false;
};

// Holds an open smooth path through points (world space) for code that samples it by distance.
class PathHolder : public Component {
  public:
    std::vector<Vec3> points;
    const Spline& path();

  private:
    std::vector<Vec3> built_;
    Spline path_;
};

// Samples its spline on request and hands the points to whoever renders them (a line renderer binds
// to "sampled").
class SplineSampler : public Component {
  public:
    int samples = 32;
    Delegate<const std::vector<Vec3>&> sampled;
    std::vector<Vec3> sample();
    void sampleOp() { sample(); }
};

// Builds count objects along a spline under parent, evenly spaced by distance and oriented along it;
// build adds the colliders, renderers and user components of each.
std::vector<Object*> generateSplineSegments(const Spline& spline, Transform* parent, int count,
                                            const std::function<void(Object& segment, int index)>& build,
                                            const std::string& namePrefix = "Segment");

}  // namespace engine
