#pragma once
// Painting on models: a paintable part gets its own RGBA paint texture (its base texture times its base
// colour) in uv0; a texel map (triangle per texel, with a 2-texel gutter round each uv island) is baked
// once per mesh revision and size. Tools are components: a sphere brush (world radius, hardness, an
// optional tiling pattern), a fill and an eraser; the active one is the last enabled. While touch 0 is
// down, the main camera's ray through it meets the enabled parts' triangles (not physics); a dab paints
// the texels within the world radius whose face is within 120 degrees of the hit's. Nothing is saved.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Texture.hpp"

namespace engine {

class Mesh;
class MeshRenderer;

// The texel -> triangle map of one mesh at one size: -1 for none; triangles index the mesh's submeshes in
// order. Shared by every part of that mesh, revision and size.
struct MeshPaintBake {
    int size = 0;
    std::vector<int32_t> triangle;
    std::vector<uint8_t> inside;  // 2 strictly inside its triangle, 1 on an edge, 0 a gutter texel
    bool overlapping = false;     // some uv islands overlap
};

class MeshPaintable : public Component {
  public:
    int textureSize = 1024;

    // Ready once the bake is done (strokes before it are dropped).
    bool ready() const { return bake_ != nullptr; }
    Texture* paintTexture() const { return paint_.get(); }
    const MeshPaintBake* bake() const { return bake_.get(); }
    MeshRenderer* meshRenderer() const;

    // The nearest hit of the ray on this part's triangles (world distance), with the hit's face normal.
    struct Hit {
        float distance = 0;
        Vec3 point{0}, normal{0};
        int triangle = -1;
    };
    std::optional<Hit> raycast(const Ray& ray) const;

    // Paint operations (world units); each marks only the texels it changes dirty.
    void dab(Vec3 worldPoint, Vec3 worldNormal, float radius, float hardness, Color color,
             const Picture* pattern = nullptr, Vec2 tiling = {1, 1});
    void erase(Vec3 worldPoint, Vec3 worldNormal, float radius);
    void fill(Color color);

    // Every enabled, ready part in creation order.
    static std::vector<MeshPaintable*> enabledParts();

    void start() override;
    void onDestroy() override;

  private:
    template <class F>
    void eachTexelNear(Vec3 p, Vec3 n, float radius, F&& f);
    void upload(RectInt r);
    std::shared_ptr<Texture> paint_;
    Picture base_;  // the unpainted colours
    std::shared_ptr<const MeshPaintBake> bake_;
    bool started_ = false;
};

// Shared fields of the tools: the colour is taken at the press.
class MeshPaintTool : public Component {
  public:
    Color color{1, 0, 0, 1};
    // The enabled tool that was enabled last, or null.
    static MeshPaintTool* active();
    void onEnable() override;
    void update() override;

  protected:
    // One press: begin, then moves; a miss or another part breaks the stroke.
    virtual void press(MeshPaintable& part, const MeshPaintable::Hit& hit, Color color) = 0;
    virtual void move(MeshPaintable& part, const MeshPaintable::Hit& hit, Color color) {
        press(part, hit, color);
    }

  private:
    uint64_t enabledAt_ = 0;
    bool down_ = false;
    Color pressColor_{};
    Ref<MeshPaintable> lastPart_;
    Vec3 lastPoint_{0};
};

class MeshPaintBrush : public MeshPaintTool {
  public:
    float radius = 0.1f;               // world units
    float hardness = 0.5f;             // full within hardness x radius, fading to 0 at the radius
    std::shared_ptr<Texture> pattern;  // optional: pattern(uv0 x tiling) x colour
    Vec2 tiling{1, 1};

  protected:
    void press(MeshPaintable& part, const MeshPaintable::Hit& hit, Color color) override;
    void move(MeshPaintable& part, const MeshPaintable::Hit& hit, Color color) override;
    Vec3 last_{0};
};

class MeshPaintEraser : public MeshPaintTool {
  public:
    float radius = 0.1f;

  protected:
    void press(MeshPaintable& part, const MeshPaintable::Hit& hit, Color color) override;
    void move(MeshPaintable& part, const MeshPaintable::Hit& hit, Color color) override;
    Vec3 last_{0};
};

// Fills the whole part once per press.
class MeshPaintFill : public MeshPaintTool {
  protected:
    void press(MeshPaintable& part, const MeshPaintable::Hit& hit, Color color) override;
    void move(MeshPaintable&, const MeshPaintable::Hit&, Color) override {}
};

// The bake of a mesh at a size (cached per mesh, revision and size).
std::shared_ptr<const MeshPaintBake> bakeMeshPaint(const Mesh& mesh, int size);

}  // namespace engine
