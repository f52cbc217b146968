#pragma once
// The paint surface of one body part of a character: the part's painter paints a copy of the part's
// first picture, shown through the "Double Sided Alpha Mask" shader with that picture as "_MaskTex", so
// the part keeps its outline shape whatever is painted. The part takes strokes only between a press on it
// and the matching release: a stroke dragged over a neighbouring part stays on the first one.
#include <memory>

#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"
#include "engine/input/EventHandlers.hpp"

namespace engine {
class Painter;
class SpriteRenderer;
class Texture;
class Material;
class Shader;
}  // namespace engine

class PaintableObject : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler,
                        public engine::IDragHandler {
  public:
    static constexpr const char* kShaderName = "Double Sided Alpha Mask";
    static int MainTex();
    static int MaskTex();

    engine::Ref<engine::Painter> paintManager;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    std::shared_ptr<engine::Texture> originalMaskTexture;
    const engine::Shader* alphaMaskShader = nullptr;
    engine::CallbackList<engine::Painter*> OnPointerDown;
    engine::CallbackList<engine::Painter*> OnPointerUp;

    void Init() {}
    engine::Routine AddEventTriggers();
    const std::shared_ptr<engine::Material>& sourceMaterial() const { return material_; }

    void awake() override;
    void start() override;
    void onPointerDown(engine::PointerEventData& e) override;
    void onDrag(engine::PointerEventData& e) override;
    void onPointerUp(engine::PointerEventData& e) override;

  private:
    std::shared_ptr<engine::Material> material_;
    int finger_ = -1;
};
