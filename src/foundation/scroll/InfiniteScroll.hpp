/*
 * The three components are linked through handles: ScrollDetect points to an InfiniteScroll, which
 * points to a ScrollContent for sizes and orientation and to contentRT for the children it
 * reorders. The sizes are valid only after ScrollContent::start, and positiveDrag has to be
 * current before OnViewScroll runs, since it decides which end is tested.
 */
#pragma once
// A recycling scroll list: ScrollContent lays the items out once, InfiniteScroll moves the item
// that left the view to the other end during drags, and ScrollDetect drives it and reports the end
// of each scroll movement (0.05 s after the speed falls below 1).
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Delegate.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"
#include "engine/input/EventHandlers.hpp"

namespace engine {
class RectTransform;
class ScrollRect;
class Scrollbar;
}  // namespace engine

class ScrollContent : public engine::Component {
  public:
    engine::RectTransform* rectTransform = nullptr;
    std::vector<engine::RectTransform*> rtChildren;
    // Width and height are the content's size less twice the matching margin, taken once in start;
    // a later resize does not update them.
    float width = 0, height = 0, childWidth = 0, childHeight = 0;
    float itemSpacing = 0, horizontalMargin = 0, verticalMargin = 0;
    bool horizontal = false, vertical = true;

    float ItemSpacing() const { return itemSpacing; }
    float HorizontalMargin() const { return horizontalMargin; }
    float VerticalMargin() const { return verticalMargin; }
    bool Horizontal() const { return horizontal; }
    bool Vertical() const { return vertical; }
    float Width() const { return width; }
    float Height() const { return height; }
    float ChildWidth() const { return childWidth; }
    float ChildHeight() const { return childHeight; }

    void start() override;
};

class InfiniteScroll : public engine::Component,
                       public engine::IBeginDragHandler,
                       public engine::IDragHandler,
                       public engine::IScrollHandler {
  public:
    engine::Ref<ScrollContent> scrollContent;
    engine::Ref<engine::RectTransform> contentRT;
    // Read for the scroll value only when there is no scrollRect.
    engine::Ref<engine::Scrollbar> scrollbar;
    // Extra distance past the view's edge before an item is recycled; used by horizontal lists
    // alone.
    float outOfBoundsThreshold = 0.f;
    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Vec2 lastDragPosition{0, 0};
    // True for a move towards larger x or y. It picks the last child as the one to recycle and the
    // first as the one it is placed beside; false swaps them.
    bool positiveDrag = false;

    void onBeginDrag(engine::PointerEventData& e) override;
    void onDrag(engine::PointerEventData& e) override;
    void onScroll(engine::PointerEventData& e) override;
    void OnViewScroll();
    void HandleVerticalScroll();
    void HandleHorizontalScroll();
    bool ReachedThreshold(engine::Transform* item) const;
    void TestingWithIndex();
    void start() override;

  private:
    float scrollValue() const;
};

class ScrollDetect : public engine::Component,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IScrollHandler {
  public:
    bool scrolling = false;
    engine::Ref<engine::ScrollRect> contentSR;
    float velocity = 0.f;
    // Static, so listeners hear the end of scrolling from every ScrollDetect and cannot tell which
    // list stopped.
    static inline engine::Delegate<> isScrolling;
    engine::Ref<::InfiniteScroll> InfiniteScroll;

    // Pressing into a drag does not count as scrolling yet; the first onDrag sets the flag.
    void onBeginDrag(engine::PointerEventData&) override {}
    void onDrag(engine::PointerEventData& e) override;
    void onScroll(engine::PointerEventData& e) override;
    void BeginScrolling();
    void IsScrolling();
    void start() override;
    void update() override;
};
