#pragma once
// 2D colliders: box, circle, capsule, polygon (several paths, even-odd inside test) and edge.
// A collider belongs to the nearest rigid body on its object or an ancestor; without one it is static.
// Fields may be written directly or through the setters; the physics world picks changes up before the
// next step or query.
#include <cstdint>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"

namespace engine {

class Rigidbody2D;
class Sprite;

// World-space geometry of a collider, kept for exact queries.
struct Shape2D {
    enum class Kind { Circle, Polygons, Chain };
    Kind kind = Kind::Polygons;
    Vec2 center{0, 0};
    float radius = 0.f;                    // circles; capsule and edge rounding
    std::vector<std::vector<Vec2>> paths;  // closed paths (polygons), or open chains
    Vec2 boundsMin{0, 0}, boundsMax{0, 0};
    float z = 0.f;
    void computeBounds();
    bool contains(Vec2 p) const;  // even-odd over all closed paths
};

struct PhysicsMaterial2D {
    float friction = 0.4f;
    float bounciness = 0.f;
};

class Collider2D : public Component {
  public:
    Collider2D();
    ~Collider2D() override;

    Vec2 offset{0, 0};
    bool isTrigger = false;
    PhysicsMaterial2D sharedMaterial;
    float density = 1.f;

    void setOffset(Vec2 o) { offset = o; }
    void setIsTrigger(bool t) { isTrigger = t; }

    // The body this collider belongs to, or null (static).
    Rigidbody2D* attachedRigidbody() const;
    // World bounds; z is the transform's z, with zero thickness.
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;
    Vec3 boundsCenter() const;
    Vec3 boundsSize() const;
    // Whether the world point lies inside (polygons use the even-odd rule over all paths).
    bool overlapPoint(Vec2 worldPoint) const;
    bool isTouching(const Collider2D& other) const;
    bool isTouchingLayers(uint32_t layerMask = 0xFFFFFFFFu) const;
    // The world geometry, synced to the transform.
    const Shape2D& worldShape() const;
    // The world geometry as of the last sync (after Physics2D::colliders() or a query), without syncing.
    const Shape2D& syncedWorldShape() const;
    // Bumps the shape version (polygon and edge setters call it; call after editing point lists in place).
    void shapeChanged() { ++shapeVersion_; }

    void onEnable() override;
    void onDisable() override;

    // The shape in the collider's local space (offset applied, before the transform).
    virtual void localShape(Shape2D& out) const = 0;
    // Cheap fingerprint of the shape parameters, so direct field writes are noticed.
    virtual uint64_t shapeKey() const;

    struct Runtime;
    Runtime* runtime() const { return rt_; }

  protected:
    uint64_t shapeVersion_ = 0;

  private:
    Runtime* rt_ = nullptr;
};

class BoxCollider2D : public Collider2D {
  public:
    Vec2 size{1, 1};
    void setSize(Vec2 s) { size = s; }
    void localShape(Shape2D& out) const override;
    uint64_t shapeKey() const override;
};

class CircleCollider2D : public Collider2D {
  public:
    float radius = 0.5f;
    void setRadius(float r) { radius = r; }
    void localShape(Shape2D& out) const override;
    uint64_t shapeKey() const override;
};

class CapsuleCollider2D : public Collider2D {
  public:
    enum class Direction { Vertical = 0, Horizontal = 1 };
    Vec2 size{0.5f, 1.f};
    Direction direction = Direction::Vertical;
    void localShape(Shape2D& out) const override;
    uint64_t shapeKey() const override;
};

class PolygonCollider2D : public Collider2D {
  public:
    PolygonCollider2D();
    int pathCount() const { return static_cast<int>(paths.size()); }
    std::vector<Vec2> getPath(int i) const;
    void setPath(int i, std::vector<Vec2> points);
    void setPaths(std::vector<std::vector<Vec2>> p);
    void setPathCount(int n);
    // Outlines an alpha mask (row 0 at the bottom): pixels with alpha above the threshold are inside;
    // islands and holes become separate paths. Points are in units: (pixel - pivot) / pixelsPerUnit.
    void setPathsFromAlpha(const uint8_t* alpha, int width, int height, int stride, float pixelsPerUnit,
                           Vec2 pivotPixels, float tolerancePixels = 1.f, uint8_t threshold = 0);
    // Outlines the sprite's alpha (pixels with alpha > 0), in the sprite's units around its pivot.
    bool setPathsFromSprite(const Sprite& sprite, float tolerancePixels = 1.f);
    // Shapes the collider from the sprite of the object's sprite renderer (flips included); false with a
    // log line when there is none.
    bool shapeFromSpriteRenderer();
    void localShape(Shape2D& out) const override;

    std::vector<std::vector<Vec2>> paths;
};

class EdgeCollider2D : public Collider2D {
  public:
    EdgeCollider2D();
    std::vector<Vec2> points;
    float edgeRadius = 0.f;
    void setPoints(std::vector<Vec2> p) {
        points = std::move(p);
        shapeChanged();
    }
    void localShape(Shape2D& out) const override;
    uint64_t shapeKey() const override;
};

}  // namespace engine
