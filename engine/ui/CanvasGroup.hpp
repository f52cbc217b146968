#pragma once
// Alpha, interactable and ray-cast blocking for a whole subtree; nested groups multiply unless a group
// ignores its parents.
#include "engine/core/Component.hpp"

namespace engine {

class Object;

class CanvasGroup : public Component {
  public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    float getAlpha() const { return alpha; }
    void setAlpha(float a) { alpha = a; }

    // Product of the alphas of the enabled groups on the object and its ancestors.
    static float effectiveAlpha(const Object& o);
    static bool effectiveInteractable(const Object& o);
    static bool effectiveBlocksRaycasts(const Object& o);
};

}  // namespace engine
