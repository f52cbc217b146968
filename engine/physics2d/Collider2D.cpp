/*
 * Turns the settings of box, circle, capsule, polygon and edge colliders into a common shape and
 * gives world-space answers from it. localShape() builds the geometry with the offset applied, and
 * shapeKey() condenses the fields it came from into one number. A registered collider has the
 * physics world sync its runtime before an answer is read, while one that is not registered builds
 * the shape on the spot. Bounds and point tests both go through worldShape().
 */
#include "engine/physics2d/Collider2D.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics2d/Geometry2D.hpp"
#include "engine/physics2d/PhysicsWorld2D.hpp"

namespace engine {

namespace {
// Works on the bits of the float, so 0 and -0 give different results, and the multiply makes the
// order of fields matter.
uint64_t mix(uint64_t h, float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return (h ^ b) * 1099511628211ull;
}
}  // namespace

void Shape2D::computeBounds() {
    if (kind == Kind::Circle) {
        boundsMin = center - Vec2(radius, radius);
        boundsMax = center + Vec2(radius, radius);
        return;
    }
    bool first = true;
    for (auto& p : paths)
        for (auto& v : p) {
            if (first) {
                boundsMin = boundsMax = v;
                first = false;
            } else {
                boundsMin = glm::min(boundsMin, v);
                boundsMax = glm::max(boundsMax, v);
            }
        }
    if (first) boundsMin = boundsMax = center;
    boundsMin -= Vec2(radius, radius);
    boundsMax += Vec2(radius, radius);
}

bool Shape2D::contains(Vec2 p) const { return geom2d::contains(*this, p); }

uint64_t Collider2D::shapeKey() const {
    // The version stands in for the point lists, whose coordinates are not hashed, so an in-place
    // edit needs shapeChanged() to alter the key.
    uint64_t h = 1469598103934665603ull ^ shapeVersion_;
    h = mix(h, offset.x);
    h = mix(h, offset.y);
    return h;
}

// The radius is left as the caller has it, and computeBounds() would add it, so pass a shape whose
// radius is 0.
void BoxCollider2D::localShape(Shape2D& out) const {
    out.kind = Shape2D::Kind::Polygons;
    Vec2 h = size * 0.5f;
    Vec2 o = offset;
    out.paths = {{o + Vec2(-h.x, -h.y), o + Vec2(h.x, -h.y), o + Vec2(h.x, h.y), o + Vec2(-h.x, h.y)}};
}
uint64_t BoxCollider2D::shapeKey() const { return mix(mix(Collider2D::shapeKey(), size.x), size.y); }

void CircleCollider2D::localShape(Shape2D& out) const {
    out.kind = Shape2D::Kind::Circle;
    out.center = offset;
    out.radius = radius;
    out.paths.clear();
}
uint64_t CircleCollider2D::shapeKey() const { return mix(Collider2D::shapeKey(), radius); }

void CapsuleCollider2D::localShape(Shape2D& out) const {
    out.kind = Shape2D::Kind::Polygons;
    bool vertical = direction == Direction::Vertical;
    float r = (vertical ? size.x : size.y) * 0.5f;
    // Distance from the middle to each cap's centre: the default 0.5 x 1 gives r = 0.25 and half =
    // 0.25. A vertical 2 x 1 would go negative, so it is held at 0 and a circle of radius 1
    // remains.
    float half = std::max(0.f, (vertical ? size.y : size.x) * 0.5f - r);
    std::vector<Vec2> p;
    const int seg = 8;
    const float pi = 3.14159265f;
    for (int end = 0; end < 2; ++end) {
        for (int i = 0; i <= seg; ++i) {
            // The first cap sweeps 0 to pi and the second pi to 2 pi, nine points each; the
            // straight sides are the edges that join them.
            float a = pi * static_cast<float>(i) / seg + (end ? pi : 0.f);
            Vec2 c = vertical ? Vec2(0, end ? -half : half) : Vec2(end ? -half : half, 0);
            float aa = vertical ? a : a - pi / 2;
            p.push_back(offset + c + Vec2(std::cos(aa), std::sin(aa)) * r);
        }
    }
    out.paths = {p};
}
uint64_t CapsuleCollider2D::shapeKey() const {
    return mix(mix(mix(Collider2D::shapeKey(), size.x), size.y), static_cast<float>(direction));
}

PolygonCollider2D::PolygonCollider2D() {
    // The default shape is a pentagon of unit size, as a fresh polygon needs something to hit.
    std::vector<Vec2> p;
    for (int i = 0; i < 5; ++i) {
        // Starts at 90 degrees, so the first corner is (0, 0.5) and the rest follow
        // counter-clockwise in steps of 72.
        float a = 1.5707963f + static_cast<float>(i) * 6.2831853f / 5.f;
        p.push_back(Vec2(std::cos(a), std::sin(a)) * 0.5f);
    }
    paths = {p};
}
std::vector<Vec2> PolygonCollider2D::getPath(int i) const {
    if (i < 0 || i >= pathCount()) {
        log::error(format("PolygonCollider2D on {0}: no path {1}", object().path(), i));
        return {};
    }
    return paths[static_cast<size_t>(i)];
}
void PolygonCollider2D::setPath(int i, std::vector<Vec2> pts) {
    if (i < 0) return;
    // Gaps are filled with empty paths: setPath(3) on a single path leaves 1 and 2 empty.
    if (i >= pathCount()) paths.resize(static_cast<size_t>(i) + 1);
    paths[static_cast<size_t>(i)] = std::move(pts);
    shapeChanged();
}
void PolygonCollider2D::setPaths(std::vector<std::vector<Vec2>> p) {
    paths = std::move(p);
    shapeChanged();
}
void PolygonCollider2D::setPathCount(int n) {
    paths.resize(static_cast<size_t>(std::max(0, n)));
    shapeChanged();
}
void PolygonCollider2D::setPathsFromAlpha(const uint8_t* alpha, int w, int h, int stride, float ppu,
                                          Vec2 pivot, float tol, uint8_t threshold) {
    // On unusable input the present paths stay; a mask that yields no loops replaces them with
    // none.
    if (!alpha || w <= 0 || h <= 0 || ppu <= 0) {
        log::error(format("PolygonCollider2D on {0}: no usable alpha mask for an outline", object().path()));
        return;
    }
    auto loops = geom2d::traceAlpha(alpha, w, h, stride, threshold);
    std::vector<std::vector<Vec2>> out;
    for (auto& l : loops) {
        // Simplified before scaling because the tolerance is in pixels, and capped at one: 3 acts
        // as 1.
        auto s = geom2d::simplifyClosed(l, std::min(tol, 1.f));
        for (auto& v : s) v = (v - pivot) / ppu;
        out.push_back(std::move(s));
    }
    setPaths(std::move(out));
}
void PolygonCollider2D::localShape(Shape2D& out) const {
    out.kind = Shape2D::Kind::Polygons;
    out.paths = paths;
    for (auto& p : out.paths)
        for (auto& v : p) v += offset;
}

EdgeCollider2D::EdgeCollider2D() { points = {{-0.5f, 0}, {0.5f, 0}}; }
void EdgeCollider2D::localShape(Shape2D& out) const {
    out.kind = Shape2D::Kind::Chain;
    out.paths = {points};
    for (auto& v : out.paths[0]) v += offset;
    out.radius = edgeRadius;
}
uint64_t EdgeCollider2D::shapeKey() const {
    uint64_t h = mix(Collider2D::shapeKey(), edgeRadius);
    // Adding or removing points changes the key; moving one in place does not, unless
    // shapeChanged() is called.
    return mix(h, static_cast<float>(points.size()));
}

// Registration with the world and its synced shapes.

Collider2D::Collider2D() : rt_(new Runtime) {}
Collider2D::~Collider2D() {
    // Comes first, so the world does not keep a collider whose runtime is freed.
    PhysicsWorld2D::get().remove(this);
    delete rt_;
}
void Collider2D::onEnable() { PhysicsWorld2D::get().add(this); }
void Collider2D::onDisable() { PhysicsWorld2D::get().remove(this); }
Rigidbody2D* Collider2D::attachedRigidbody() const {
    if (rt_->registered) {
        PhysicsWorld2D::get().syncOne(const_cast<Collider2D&>(*this));
        return rt_->body.get();
    }
    return PhysicsWorld2D::get().resolveBody(const_cast<Collider2D&>(*this));
}
// Returns a reference into the runtime, which a later sync or call overwrites; copy the shape to
// keep it.
const Shape2D& Collider2D::worldShape() const {
    if (rt_->registered) {
        PhysicsWorld2D::get().syncOne(const_cast<Collider2D&>(*this));
    } else {
        localShape(rt_->local);
        physics2d::transformShape(rt_->local, transform().localToWorldMatrix(), rt_->world);
    }
    return rt_->world;
}
const Shape2D& Collider2D::syncedWorldShape() const { return rt_->world; }
Vec3 Collider2D::boundsMin() const {
    const Shape2D& s = worldShape();
    return {s.boundsMin, s.z};
}
Vec3 Collider2D::boundsMax() const {
    const Shape2D& s = worldShape();
    return {s.boundsMax, s.z};
}
// Reads both corners through worldShape(), so an unregistered collider builds its shape twice
// here.
Vec3 Collider2D::boundsCenter() const { return (boundsMin() + boundsMax()) * 0.5f; }
Vec3 Collider2D::boundsSize() const { return boundsMax() - boundsMin(); }
bool Collider2D::overlapPoint(Vec2 p) const { return geom2d::contains(worldShape(), p); }
bool Collider2D::isTouching(const Collider2D& o) const { return Physics2D::isTouching(*this, o); }
bool Collider2D::isTouchingLayers(uint32_t mask) const { return Physics2D::isTouchingLayers(*this, mask); }

}  // namespace engine
