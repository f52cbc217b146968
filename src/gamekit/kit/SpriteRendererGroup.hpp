#pragma once
// Acts on every sprite renderer of an object tree at once. Getters read the first renderer (defaults
// when the group is empty); setters write every renderer. The layer setter also re-layers the object's
// sorting group, the order setter leaves it alone. The renderer list is cached, never searched per change.
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"
#include "engine/render/SortingGroup.hpp"
#include "engine/render/SpriteRenderer.hpp"

class SpriteRendererGroup : public engine::Component {
  public:
    std::vector<engine::Ref<engine::SpriteRenderer>> spriteRenderers;
    bool populateOnStart = false;

    void awake() override;

    // Every sprite renderer of this object and its descendants, depth first, this object first.
    void PopulateSpriteRenderersWithChildren();

    bool Enabled() const;
    void SetEnabled(bool on);
    float Alpha() const;
    void SetAlpha(float a);
    engine::Color Color() const;
    void SetColor(engine::Color c);
    std::string SortingLayer() const;
    void SetSortingLayer(const std::string& layerName);
    int SortingOrder() const;
    void SetSortingOrder(int order);

    void DoColor(engine::Color c, float duration);
    void FadeIn(float duration);
    void FadeIn(float duration, float fromAlpha, float toAlpha);
    void FadeOut(float duration);

    bool UsesSortingGroup() const { return _useSortingGroup; }

  private:
    engine::SpriteRenderer* first() const;
    void fadeTo(float alpha, float duration);
    bool _useSortingGroup = false;
    engine::Ref<engine::SortingGroup> _sortingGroup;
};
