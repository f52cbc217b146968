/*
 * Applies visibility, colour, layer and order changes to a cached list of sprite renderers, at
 * once or through tweens. The list comes from scene data or from a walk of the object tree, and
 * empty handles in it are skipped. Reads use the first live renderer, so they describe the whole
 * group only while its members agree. Each tween belongs to one renderer and tests its handle
 * whenever it reads or writes.
 */
#include "gamekit/kit/SpriteRendererGroup.hpp"

#include <functional>

#include "engine/anim/Tweens.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"

using namespace engine;

void SpriteRendererGroup::awake() {
    _sortingGroup = object().getComponent<SortingGroup>();
    _useSortingGroup = static_cast<bool>(_sortingGroup);
    // Runs in awake and replaces whatever list the scene supplied.
    if (populateOnStart) PopulateSpriteRenderersWithChildren();
}

// An object's own renderers are added before those of its children, so first() prefers the root's.
static void collectDepthFirst(const Transform& t, std::vector<Ref<SpriteRenderer>>& out) {
    for (SpriteRenderer* r : t.object().getComponents<SpriteRenderer>()) out.emplace_back(r);
    for (Transform* c : t.children()) collectDepthFirst(*c, out);
}

// Call it again after renderers are added to the tree; the list does not follow such changes by
// itself.
void SpriteRendererGroup::PopulateSpriteRenderersWithChildren() {
    spriteRenderers.clear();
    collectDepthFirst(transform(), spriteRenderers);
}

SpriteRenderer* SpriteRendererGroup::first() const {
    for (auto& r : spriteRenderers)
        if (r) return r.get();
    return nullptr;
}

bool SpriteRendererGroup::Enabled() const {
    SpriteRenderer* r = first();
    return r ? r->enabled() : false;
}
void SpriteRendererGroup::SetEnabled(bool on) {
    for (auto& r : spriteRenderers)
        if (r) r->setEnabled(on);
}
float SpriteRendererGroup::Alpha() const {
    SpriteRenderer* r = first();
    return r ? r->color.a : 1.f;
}
// Writes alpha alone and keeps each renderer's tint, whereas SetColor overwrites all four
// channels.
void SpriteRendererGroup::SetAlpha(float a) {
    for (auto& r : spriteRenderers)
        if (r) r->color.a = a;
}
Color SpriteRendererGroup::Color() const {
    SpriteRenderer* r = first();
    return r ? r->color : engine::Color{1, 1, 1, 1};
}
void SpriteRendererGroup::SetColor(engine::Color c) {
    for (auto& r : spriteRenderers)
        if (r) r->color = c;
}
std::string SpriteRendererGroup::SortingLayer() const {
    SpriteRenderer* r = first();
    return r ? r->sortingLayerName : std::string("Default");
}
void SpriteRendererGroup::SetSortingLayer(const std::string& layerName) {
    for (auto& r : spriteRenderers)
        if (r) r->sortingLayerName = layerName;
    // The sorting group is looked up once, in awake, so before that only the renderers change
    // layer.
    if (_useSortingGroup && _sortingGroup) _sortingGroup->sortingLayerName = layerName;
}
int SpriteRendererGroup::SortingOrder() const {
    SpriteRenderer* r = first();
    return r ? r->sortingOrder : 0;
}
void SpriteRendererGroup::SetSortingOrder(int order) {
    for (auto& r : spriteRenderers)
        if (r) r->sortingOrder = order;
}

// Starts one tween per renderer from that renderer's own colour, so a mixed group converges on c.
// Alpha is part of the colour, so a fade running at the same time writes the same channel.
void SpriteRendererGroup::DoColor(engine::Color c, float duration) {
    for (auto& r : spriteRenderers) {
        if (!r) continue;
        Ref<SpriteRenderer> ref = r;
        tween::toColor([ref] { return ref ? ref->color : engine::Color{}; },
                       [ref](const engine::Color& v) {
                           if (ref) ref->color = v;
                       },
                       c, duration)
            .setTarget(AnyRef(ref.get()));
    }
}

// Each renderer fades from its own alpha: members at 0.2 and 0.8 both reach the target after the
// same duration.
void SpriteRendererGroup::fadeTo(float alpha, float duration) {
    for (auto& r : spriteRenderers) {
        if (!r) continue;
        Ref<SpriteRenderer> ref = r;
        tween::toFloat([ref] { return ref ? ref->color.a : 0.f; },
                       [ref](const float& v) {
                           if (ref) ref->color.a = v;
                       },
                       alpha, duration)
            .setTarget(AnyRef(ref.get()));
    }
}

void SpriteRendererGroup::FadeIn(float duration) { fadeTo(1.f, duration); }
void SpriteRendererGroup::FadeIn(float duration, float fromAlpha, float toAlpha) {
    // Must come before the fade, whose tweens start from the alpha the renderers hold.
    SetAlpha(fromAlpha);
    fadeTo(toAlpha, duration);
}
void SpriteRendererGroup::FadeOut(float duration) { fadeTo(0.f, duration); }

ENGINE_COMPONENT(SpriteRendererGroup, "SpriteRendererGroup") {
    t.field("spriteRenderers", &SpriteRendererGroup::spriteRenderers);
    t.field("populateOnStart", &SpriteRendererGroup::populateOnStart);
    t.op("PopulateSpriteRenderersWithChildren", &SpriteRendererGroup::PopulateSpriteRenderersWithChildren);
    t.op("SetSortingLayer", &SpriteRendererGroup::SetSortingLayer);
    t.op("SetSortingOrder", &SpriteRendererGroup::SetSortingOrder);
    t.op("FadeOut", &SpriteRendererGroup::FadeOut);
}
