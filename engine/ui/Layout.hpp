#pragma once
// Layout protocol: elements report min / preferred / flexible sizes (children before parents), then
// controllers set sizes and positions (parents before children), first horizontally, then vertically.
#include <vector>

namespace engine {

class RectTransform;
class Object;

class ILayoutElement {
  public:
    virtual ~ILayoutElement() = default;
    virtual void calculateLayoutInputHorizontal() {}
    virtual void calculateLayoutInputVertical() {}
    // A negative value means "no opinion".
    virtual float minWidth() const { return -1; }
    virtual float preferredWidth() const { return -1; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return -1; }
    virtual float preferredHeight() const { return -1; }
    virtual float flexibleHeight() const { return -1; }
    virtual int layoutPriority() const { return 0; }
};

class ILayoutController {
  public:
    virtual ~ILayoutController() = default;
    virtual void setLayoutHorizontal() = 0;
    virtual void setLayoutVertical() = 0;
    // Self controllers (size fitters) size their own rect before group controllers place children.
    virtual bool isSelfController() const { return false; }
};

namespace LayoutUtility {
// The value from the enabled element with the highest priority (largest among equals); 0 by default.
float minSize(const RectTransform& rt, int axis);
// At least the min size.
float preferredSize(const RectTransform& rt, int axis);
float flexibleSize(const RectTransform& rt, int axis);
// True for children a layout group should skip (a layout element that ignores layout).
bool ignoresLayout(const Object& o);
}  // namespace LayoutUtility

namespace LayoutRebuilder {
// Computes every layout in the subtree now (layouts otherwise run at the start of rendering).
void forceRebuildLayoutImmediate(RectTransform& root);
void rebuild(RectTransform& root);
}  // namespace LayoutRebuilder

}  // namespace engine
