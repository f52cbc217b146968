#pragma once
// Base of everything a canvas draws: a colour, ray-cast targeting and a mesh in the rect's local space.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"

namespace engine {

class Camera;
class Canvas;
class RectTransform;
class Texture;

struct UiVertex {
    Vec3 position;  // rect local space
    Vec2 uv;
    Color color;
};

// One batch of triangles with one texture (null: white).
struct UiMesh {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::shared_ptr<Texture> texture;
    void clear() {
        vertices.clear();
        indices.clear();
        texture.reset();
    }
    // Adds a quad: bottom-left, top-left, top-right, bottom-right.
    void addQuad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, Color c);
};

class Graphic : public Component {
  public:
    Color color = Color::white();
    bool raycastTarget = true;

    Color getColor() const { return color; }
    void setColor(Color c) { color = c; }
    void setAlpha(float a) { color.a = a; }
    // The tint a selectable's transition applies on top of the colour.
    Color tint() const { return tint_; }
    void setTint(Color c) { tint_ = c; }
    bool getRaycastTarget() const { return raycastTarget; }
    void setRaycastTarget(bool on) { raycastTarget = on; }

    RectTransform* rectTransform() const;
    Canvas* canvas() const;
    // Colour, tint and canvas-group alpha combined.
    Color finalColor() const;

    // Whether a pointer at the screen point hits this graphic (rect, groups, ray-cast target).
    virtual bool raycast(Vec2 screen, const Camera* cam) const;
    // Fills the mesh in local space; the default is the rect in the colour.
    virtual void populateMesh(UiMesh& mesh);
    // The meshes to draw, effects applied (a graphic with several textures fills several).
    virtual void buildMeshes(std::vector<UiMesh>& out);

    // Enabled graphics of active objects, in enable order.
    static const std::vector<Graphic*>& all();

    void awake() override;
    void onEnable() override;
    void onDisable() override;

  private:
    Color tint_ = Color::white();
};

}  // namespace engine
