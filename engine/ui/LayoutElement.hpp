/*
 * Holds fixed layout sizes in plain fields and hands them out through the ILayoutElement getters,
 * where LayoutUtility picks them up.
 */
#pragma once
// Overrides the layout sizes of its object (values below 0 leave them to the other elements).
#include "engine/core/Component.hpp"
#include "engine/ui/Layout.hpp"

namespace engine {

class LayoutElement : public Component, public ILayoutElement {
  public:
    // Makes the parent's layout group leave this object out, while the component is enabled.
    bool ignoreLayout = false;
    float minWidthValue = -1, minHeightValue = -1;
    float preferredWidthValue = -1, preferredHeightValue = -1;
    float flexibleWidthValue = -1, flexibleHeightValue = -1;
    // One above the interface's default of 0, so any size set here, even 0, beats elements that
    // keep that default.
    int priority = 1;

    float minWidth() const override { return minWidthValue; }
    float preferredWidth() const override { return preferredWidthValue; }
    float flexibleWidth() const override { return flexibleWidthValue; }
    float minHeight() const override { return minHeightValue; }
    float preferredHeight() const override { return preferredHeightValue; }
    float flexibleHeight() const override { return flexibleHeightValue; }
    int layoutPriority() const override { return priority; }
};

}  // namespace engine
