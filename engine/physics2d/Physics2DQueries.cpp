// Physics2D queries: ray casts and overlap tests against the colliders' world shapes.
#include "engine/physics2d/PhysicsWorld2D.hpp"

namespace engine {

using namespace physics2d;

namespace {
// Conditions a collider must meet to count in a query. The defaults let through all layers,
// triggers and any z from -kNoDepth to kNoDepth, and the two makeFilter overloads narrow them.
struct Filter {
    uint32_t mask = kAllLayers;
    float minZ = -kNoDepth, maxZ = kNoDepth;
    bool triggers = true;
    // Reads the z stored in the world shape, so that shape must be synced beforehand. The queries
    // here ensure this by taking their list from Physics2D::colliders(), which syncs first. Both
    // depth limits are inclusive.
    bool accepts(const Collider2D& c) const {
        if (!inSim(c)) return false;
        // The shift binds tighter than &, so this tests the bit of the collider's layer: mask 4
        // accepts layer 2 and refuses layer 1.
        if (!(mask >> c.object().layer() & 1u)) return false;
        if (!triggers && c.isTrigger) return false;
        float z = c.runtime()->world.z;
        return z >= minZ && z <= maxZ;
    }
};
// Takes the trigger choice from the world-wide hitTriggers switch, unlike the overload below,
// where the caller's filter decides.
Filter makeFilter(uint32_t mask, float lo, float hi) {
    Filter f;
    f.mask = mask;
    f.minZ = lo;
    f.maxZ = hi;
    f.triggers = PhysicsWorld2D::get().hitTriggers;
    return f;
}
Filter makeFilter(const ContactFilter2D& cf) {
    Filter f;
    // A criterion that is switched off falls back to the widest value, so leftover numbers in
    // layerMask or the depth fields have no effect.
    f.mask = cf.useLayerMask ? cf.layerMask : kAllLayers;
    if (cf.useDepth) {
        f.minZ = cf.minDepth;
        f.maxZ = cf.maxDepth;
    }
    f.triggers = cf.useTriggers;
    return f;
}
// Lowest z first, then the newest collider.
Collider2D* pickOne(const std::vector<Collider2D*>& v) {
    // Stays null for an empty list, which is how the single-result overlap queries report a miss.
    Collider2D* best = nullptr;
    for (Collider2D* c : v) {
        if (!best) {
            best = c;
            continue;
        }
        float zc = c->runtime()->world.z, zb = best->runtime()->world.z;
        // With z equal, the higher sequence wins: colliders numbered 5 and 9 on the same plane
        // give 9.
        if (zc < zb || (zc == zb && c->sequence() > best->sequence())) best = c;
    }
    return best;
}
// Rejects by cached bounding box first, then by filter, and runs the exact shape test last. The
// result keeps the order of the collider list, and except lets a collider query its surroundings
// without finding itself.
std::vector<Collider2D*> overlapShape(const Shape2D& s, const Filter& f, const Collider2D* except = nullptr) {
    std::vector<Collider2D*> out;
    // This call syncs the transforms and so refreshes boxes before they are read. Entry i of boxes
    // belongs to cs[i].
    const auto& cs = Physics2D::colliders();
    const auto& boxes = PhysicsWorld2D::get().boxes;
    for (size_t i = 0; i < cs.size(); ++i) {
        const Vec4& b = boxes[i];
        // b packs min x, min y, max x, max y. The comparisons are strict, so boxes that just touch
        // go on to the exact test.
        if (s.boundsMax.x < b.x || s.boundsMax.y < b.y || s.boundsMin.x > b.z || s.boundsMin.y > b.w)
            continue;
        Collider2D* c = cs[i];
        if (c == except || !f.accepts(*c)) continue;
        if (geom2d::overlap(s, c->runtime()->world, 0.f)) out.push_back(c);
    }
    return out;
}
// Same stages as overlapShape, but for a point: cached box, filter, then containment in the exact
// shape.
std::vector<Collider2D*> pointAll(Vec2 p, const Filter& f) {
    std::vector<Collider2D*> out;
    const auto& cs = Physics2D::colliders();
    const auto& boxes = PhysicsWorld2D::get().boxes;
    for (size_t i = 0; i < cs.size(); ++i) {
        const Vec4& b = boxes[i];
        if (p.x < b.x || p.y < b.y || p.x > b.z || p.y > b.w) continue;
        Collider2D* c = cs[i];
        if (f.accepts(*c) && geom2d::contains(c->runtime()->world, p)) out.push_back(c);
    }
    return out;
}
Shape2D circleShape(Vec2 c, float r) {
    Shape2D s;
    s.kind = Shape2D::Kind::Circle;
    s.center = c;
    s.radius = r;
    // overlapShape rejects by these bounds, so a shape without them would give wrong misses.
    s.computeBounds();
    return s;
}
// Takes the full size and an angle in degrees. At 90 degrees a box of size (2, 1) has its corner
// (-1, -0.5) turned to (0.5, -1) from the center.
Shape2D boxShape(Vec2 c, Vec2 size, float angle) {
    Shape2D s;
    s.kind = Shape2D::Kind::Polygons;
    Vec2 h = size * 0.5f;
    float ca = std::cos(angle * kDeg), sa = std::sin(angle * kDeg);
    auto rot = [&](Vec2 v) { return c + Vec2(v.x * ca - v.y * sa, v.x * sa + v.y * ca); };
    s.paths = {{rot({-h.x, -h.y}), rot({h.x, -h.y}), rot({h.x, h.y}), rot({-h.x, h.y})}};
    s.computeBounds();
    return s;
}
}  // namespace

// Does not sync by itself: the depth test uses the z from the collider's latest sync.
bool ContactFilter2D::accepts(const Collider2D& c) const { return makeFilter(*this).accepts(c); }

std::vector<RaycastHit2D> Physics2D::raycastAll(Vec2 origin, Vec2 dir, float distance, uint32_t mask,
                                                float lo, float hi) {
    std::vector<RaycastHit2D> out;
    Filter f = makeFilter(mask, lo, hi);
    float l = glm::length(dir);
    if (l < 1e-12f || distance <= 0.f) {
        // A zero-length ray is a point query.
        for (Collider2D* c : pointAll(origin, f)) {
            // Distance, normal and fraction keep their defaults here, so such hits tie on distance
            // and are ordered by depth and age.
            RaycastHit2D h;
            h.collider = c;
            h.point = origin;
            h.centroid = origin;
            out.push_back(h);
        }
    } else {
        // With a unit direction, distance counts in world units whatever length was passed: (3, 4)
        // with distance 10 ends at (6, 8) from the origin.
        dir /= l;
        for (Collider2D* c : colliders()) {
            if (!f.accepts(*c)) continue;
            float d;
            Vec2 n;
            if (!geom2d::raycast(c->runtime()->world, origin, dir, distance, d, n)) continue;
            if (d > distance) continue;
            RaycastHit2D h;
            h.collider = c;
            h.distance = d;
            h.point = origin + dir * d;
            h.centroid = h.point;
            h.normal = n;
            // A hit at 2.5 on a ray of 10 gives 0.25; a ray without a finite end reports 0.
            h.fraction = std::isfinite(distance) ? d / distance : 0.f;
            out.push_back(h);
        }
    }
    // Nearest first, then lowest z, then newest. raycast() returns the front element, so this
    // order decides which hit it reports.
    std::stable_sort(out.begin(), out.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        float za = a.collider->runtime()->world.z, zb = b.collider->runtime()->world.z;
        if (za != zb) return za < zb;
        return a.collider->sequence() > b.collider->sequence();
    });
    return out;
}
// Collects and sorts all hits to return the first; a miss is a default-constructed hit.
RaycastHit2D Physics2D::raycast(Vec2 origin, Vec2 dir, float distance, uint32_t mask, float lo, float hi) {
    auto all = raycastAll(origin, dir, distance, mask, lo, hi);
    return all.empty() ? RaycastHit2D{} : all.front();
}
// When a and b coincide the length is 0, and raycastAll turns the call into a point query at a.
RaycastHit2D Physics2D::linecast(Vec2 a, Vec2 b, uint32_t mask) {
    return raycast(a, b - a, glm::length(b - a), mask);
}

Collider2D* Physics2D::overlapPoint(Vec2 p, uint32_t mask, float lo, float hi) {
    return pickOne(pointAll(p, makeFilter(mask, lo, hi)));
}
std::vector<Collider2D*> Physics2D::overlapPointAll(Vec2 p, uint32_t mask, float lo, float hi) {
    return pointAll(p, makeFilter(mask, lo, hi));
}
Collider2D* Physics2D::overlapCircle(Vec2 c, float r, uint32_t mask, float lo, float hi) {
    return pickOne(overlapShape(circleShape(c, r), makeFilter(mask, lo, hi)));
}
std::vector<Collider2D*> Physics2D::overlapCircleAll(Vec2 c, float r, uint32_t mask, float lo, float hi) {
    return overlapShape(circleShape(c, r), makeFilter(mask, lo, hi));
}
Collider2D* Physics2D::overlapBox(Vec2 c, Vec2 size, float angle, uint32_t mask) {
    return pickOne(overlapShape(boxShape(c, size, angle), makeFilter(mask, -kNoDepth, kNoDepth)));
}
std::vector<Collider2D*> Physics2D::overlapBoxAll(Vec2 c, Vec2 size, float angle, uint32_t mask) {
    return overlapShape(boxShape(c, size, angle), makeFilter(mask, -kNoDepth, kNoDepth));
}
std::vector<Collider2D*> Physics2D::overlapArea(Vec2 a, Vec2 b, uint32_t mask) {
    // The corners may come in any order, since abs makes the size positive: (3, 0) and (1, 4) give
    // center (2, 2) and size (2, 4).
    return overlapBoxAll((a + b) * 0.5f, glm::abs(b - a), 0.f, mask);
}
std::vector<Collider2D*> Physics2D::overlapCollider(const Collider2D& c, const ContactFilter2D& cf) {
    const Shape2D& s = c.worldShape();
    return overlapShape(s, makeFilter(cf), &c);
}
std::vector<Collider2D*> Physics2D::overlapPoint(Vec2 p, const ContactFilter2D& cf) {
    return pointAll(p, makeFilter(cf));
}
std::vector<Collider2D*> Physics2D::overlapCircle(Vec2 c, float r, const ContactFilter2D& cf) {
    return overlapShape(circleShape(c, r), makeFilter(cf));
}

// Asks the collider at call time, so the answer follows its current attachment and is null when
// the hit holds no collider.
Rigidbody2D* RaycastHit2D::rigidbody() const {
    Collider2D* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}
Transform* RaycastHit2D::transform() const {
    Collider2D* c = collider.get();
    return c ? &c->transform() : nullptr;
}
// The object of the other side of the collision, since collider names that side; null when it is
// gone.
Object* Collision2D::gameObject() const {
    Collider2D* c = collider.get();
    return c ? &c->object() : nullptr;
}
Transform* Collision2D::transform() const {
    Collider2D* c = collider.get();
    return c ? &c->transform() : nullptr;
}
}  // namespace engine
