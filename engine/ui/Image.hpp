#pragma once
// Sprite images (simple, 9-sliced from the sprite border, tiled at native size, or filled by an amount:
// horizontal, vertical, radial 90 about a corner, 180 about an edge, 360 about the centre) and raw
// textures.
#include <memory>

#include "engine/core/AssetRef.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Layout.hpp"

namespace engine {

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic, public ILayoutElement {
  public:
    AssetRef<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial 360: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool fillCenter = true;
    bool preserveAspect = false;
    // The shared material (null: the default); material() makes this image's own copy.
    std::shared_ptr<Material> sharedMaterial;

    Sprite* getSprite() const { return sprite.get(); }
    void setSprite(std::shared_ptr<Sprite> s) { sprite = AssetRef<Sprite>(std::move(s)); }
    void clearSprite() { sprite.reset(); }
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float f);
    Material* material();
    const Material* drawMaterial() const { return sharedMaterial.get(); }
    // Sizes the rect to the sprite's pixel size.
    void setNativeSize();

    float preferredWidth() const override;
    float preferredHeight() const override;

    void populateMesh(UiMesh& mesh) override;

  private:
    // Tiled: the sprite repeated at its native size from the lower-left corner, the last row and
    // column cut; with a border, the border is sliced and the centre tiled.
    void addTiled(UiMesh& mesh, Rect r, Vec2 uvMin, Vec2 uvMax, Color c) const;
    float fillAmount_ = 1.f;
    bool ownMaterial_ = false;
};

class RawImage : public Graphic {
  public:
    std::shared_ptr<Texture> texture;
    Rect uvRect{0, 0, 1, 1};
    void populateMesh(UiMesh& mesh) override;
};

// Clips the graphics below it to its rect (scroll viewports).
class RectMask2D : public Component {
  public:
    Vec4 padding{0, 0, 0, 0};  // left, bottom, right, top
};

// Mesh effects: a shadow copy offset by the distance, or four copies around the graphic.
class BaseMeshEffect : public Component {
  public:
    virtual void modifyMesh(UiMesh& mesh) = 0;
};

class Shadow : public BaseMeshEffect {
  public:
    Color effectColor{0, 0, 0, 0.5f};
    Vec2 effectDistance{1, -1};
    bool useGraphicAlpha = true;
    void modifyMesh(UiMesh& mesh) override;

  protected:
    void addCopy(UiMesh& mesh, size_t vertexCount, size_t indexCount, Vec2 offset) const;
};

class Outline : public Shadow {
  public:
    void modifyMesh(UiMesh& mesh) override;
};

}  // namespace engine
