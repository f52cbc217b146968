#pragma once
// Painting on models: a paintable part gets its own RGBA paint texture (its base texture times its base
// colour) in uv0; a texel map (triangle per texel, with a 2-texel gutter round each uv island) and a
// triangle tree are built once per mesh revision and size on the worker pool. Tools are components: a
// sphere brush (world radius, hardness, an optional tiling pattern), a decal (a stamp projected along the
// view ray), a fill and an eraser; the active one is the last enabled. While touch 0 is down, the main
// camera's ray through it meets the enabled parts' triangles through the tree (not physics); a dab paints
// the texels within the world radius whose face is within 120 degrees of the hit's. Nothing is saved.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/AssetRef.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"
#include "engine/paint/MeshPaintTree.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Sprite.hpp"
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
    RectInt used{};               // the texels any triangle or gutter holds
};

class MeshPaintable : public Component {
  public:
    int textureSize = 1024;

    // Ready once the bake and the base picture are done (strokes before it are dropped).
    bool ready() const { return bake_ != nullptr && tree_ != nullptr && baseReady_; }
    Texture* paintTexture() const { return paint_.get(); }
    const MeshPaintBake* bake() const { return bake_.get(); }
    const MeshPaintTree* tree() const { return tree_.get(); }
    MeshRenderer* meshRenderer() const;

    // The nearest hit of the ray on this part's triangles (world distance), with the hit's face normal,
    // the ray's unit direction and the uv0 there.
    struct Hit {
        float distance = 0;
        Vec3 point{0}, normal{0}, direction{0, 0, 1};
        int triangle = -1;
        Vec2 uv{0};
    };
    std::optional<Hit> raycast(const Ray& ray) const;

    // Paint operations (world units); each marks only the texels it changes dirty.
    void dab(Vec3 worldPoint, Vec3 worldNormal, float radius, float hardness, Color color,
             const Picture* pattern = nullptr, Vec2 tiling = {1, 1});
    void erase(Vec3 worldPoint, Vec3 worldNormal, float radius);
    // A size x size stamp in the colour, shaped by the stamp picture's alpha (round without one), centred
    // on the point and projected along the direction onto the faces turned towards it, within size / 2
    // in front of and behind the point; up turns the stamp (the camera's up).
    void decal(Vec3 worldPoint, Vec3 direction, Vec3 up, float size, Color color,
               const Picture* stamp = nullptr);
    void fill(Color color);

    // Every enabled, ready part in creation order.
    static std::vector<MeshPaintable*> enabledParts();

    void start() override;
    void onDestroy() override;

  private:
    template <class Face, class F>
    void eachTexel(Vec3 centre, float reach, Face&& face, F&& f);
    std::shared_ptr<Texture> paint_;
    Picture base_;  // the unpainted colours
    std::shared_ptr<const MeshPaintBake> bake_;
    mutable std::shared_ptr<const MeshPaintTree> tree_;
    bool baseReady_ = false;
    std::vector<int32_t> scratch_;
};

// Shared fields of the tools: the colour is taken at the press.
class MeshPaintTool : public Component {
  public:
    Color color{1, 0, 0, 1};
    // An HTML colour ("#E62633", "red"); a bad one is logged and ignored.
    void SetColor(std::string html);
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
    // The part's surface under a point between two hits (seen from the main camera), or the point itself
    // with the hit's normal when the view ray meets the part elsewhere.
    MeshPaintable::Hit onSurface(MeshPaintable& part, Vec3 point, const MeshPaintable::Hit& near,
                                 float tolerance) const;
    Vec3 viewUp_{0, 1, 0};  // the main camera's up at this frame

  private:
    uint64_t enabledAt_ = 0;
    bool down_ = false;
    Color pressColor_{};
    Ref<MeshPaintable> lastPart_;
};

// Sphere strokes: dabs at the press and every quarter radius between hits.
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

// Stamps at the press and after each half size of travel.
class MeshPaintDecal : public MeshPaintTool {
  public:
    float size = 0.3f;       // world units, the stamp's side
    AssetRef<Sprite> stamp;  // optional: its alpha shapes the stamp; round without one

  protected:
    void press(MeshPaintable& part, const MeshPaintable::Hit& hit, Color color) override;
    void move(MeshPaintable& part, const MeshPaintable::Hit& hit, Color color) override;
    void stampAt(MeshPaintable& part, const MeshPaintable::Hit& hit, Color color);
    Vec3 last_{0};
    // The stamp sprite's pixels, cut from its texture once per sprite.
    Picture stampPixels_;
    std::weak_ptr<Sprite> stampOf_;
};

// Fills the whole part once per press.
class MeshPaintFill : public MeshPaintTool {
  protected:
    void press(MeshPaintable& part, const MeshPaintable::Hit& hit, Color color) override;
    void move(MeshPaintable&, const MeshPaintable::Hit&, Color) override {}
};

// The bake of a mesh at a size (cached per mesh, revision and size).
std::shared_ptr<const MeshPaintBake> bakeMeshPaint(const Mesh& mesh, int size);
// The triangle tree of a mesh (cached per mesh and revision).
std::shared_ptr<const MeshPaintTree> meshPaintTree(const Mesh& mesh);

}  // namespace engine
