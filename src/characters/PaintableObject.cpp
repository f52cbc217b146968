#include "characters/PaintableObject.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/paint/Painter.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Shader.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"

using namespace engine;

int PaintableObject::MainTex() {
    static const int id = PropertySet::propertyToId("_MainTex");
    return id;
}
int PaintableObject::MaskTex() {
    static const int id = PropertySet::propertyToId("_MaskTex");
    return id;
}

void PaintableObject::awake() {
    if (!paintManager) paintManager = object().getComponent<Painter>();
    if (!spriteRenderer) spriteRenderer = object().getComponent<SpriteRenderer>();
    SpriteRenderer* sr = spriteRenderer.get();
    if (sr && sr->sprite) originalMaskTexture = sr->sprite->texture();
    alphaMaskShader = Shader::find(kShaderName);
    if (alphaMaskShader)
        log::info(std::string("Shader '") + kShaderName + "' successfully loaded.");
    else
        log::error(std::string("Shader '") + kShaderName + "' not found!");
    if (sr && alphaMaskShader) {
        if (Material* own = sr->material()) {
            own->setShader(alphaMaskShader);
            own->setTexture(MaskTex(), originalMaskTexture);
        }
        material_ = std::make_shared<Material>(alphaMaskShader);
        material_->setName(object().name());
        material_->setTexture(MaskTex(), originalMaskTexture);
    }
    // The part takes presses inside its picture's opaque pixels.
    if (auto* pc = object().getComponent<PolygonCollider2D>()) pc->shapeFromSpriteRenderer();
    // The painter paints a copy of the part's picture ("_MainTex", filtered bilinear by the renderer).
    if (Painter* p = paintManager.get(); p && !p->initialised()) p->initialiseFromSprite();
}

void PaintableObject::start() { startRoutine(AddEventTriggers()); }

Routine PaintableObject::AddEventTriggers() {
    // The pointer entries are this component's handlers; input stays off until a press on the part.
    Ref<Painter> p = paintManager;
    co_await waitUntil([p] { return !p || p->initialised(); });
    if (p) p->setInputEnabled(false);
}

void PaintableObject::onPointerDown(PointerEventData& e) {
    Painter* p = paintManager.get();
    OnPointerDown.invoke(p);
    if (!p) return;
    p->setInputEnabled(true);
    finger_ = e.pointerId;
    p->touchDown(e.position, e.pointerId);
    // Every press is one undo step, also one that paints nothing, so a tool bar's list of pressed
    // parts and the parts' steps stay one to one.
    if (!p->layer().strokeOpen() && p->layer().initialised() && p->layer().recorder().enabled()) {
        p->layer().recorder().beginStep();
        p->layer().recorder().closeStep();
    }
}

void PaintableObject::onDrag(PointerEventData& e) {
    if (Painter* p = paintManager.get(); p && e.pointerId == finger_) p->touchMove(e.position, e.pointerId);
}

void PaintableObject::onPointerUp(PointerEventData& e) {
    Painter* p = paintManager.get();
    OnPointerUp.invoke(p);
    if (!p) return;
    p->touchUp(e.pointerId);
    finger_ = -1;
    p->setInputEnabled(false);
    p->layer().finishPainting();
}

ENGINE_COMPONENT(PaintableObject, "PaintableObject") {
    t.field("paintManager", &PaintableObject::paintManager);
    t.field("spriteRenderer", &PaintableObject::spriteRenderer);
    t.op("Init", &PaintableObject::Init);
}
