/*
 * Recycles list items by moving a child from one end of the content to the other, using both its
 * position and its sibling index. ScrollContent::start measures and places the items,
 * InfiniteScroll's pointer handlers record the direction in positiveDrag, and OnViewScroll then
 * tests the item at the matching end and moves it. ScrollDetect calls OnViewScroll on each drag
 * event and separately watches the scroll speed to raise isScrolling once the movement dies down.
 */
#include "foundation/scroll/InfiniteScroll.hpp"

#include <glm/geometric.hpp>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Slider.hpp"

using engine::RectTransform;
using engine::Transform;
using engine::Vec3;

void ScrollContent::start() {
    rectTransform = dynamic_cast<RectTransform*>(&transform());
    // Rebuilt from the children present now; children without a RectTransform are left out and
    // take no place in the spacing. Later sibling moves do not reorder this list.
    rtChildren.clear();
    for (Transform* c : transform().children())
        if (auto* rt = dynamic_cast<RectTransform*>(c)) rtChildren.push_back(rt);
    if (rectTransform) {
        width = rectTransform->size().x - 2 * horizontalMargin;
        height = rectTransform->size().y - 2 * verticalMargin;
    }
    if (!rtChildren.empty()) {
        // The first child's size stands for all of them, both in the layout below and in the
        // recycling steps, so items are expected to be equally large.
        childWidth = rtChildren[0]->size().x;
        childHeight = rtChildren[0]->size().y;
    }
    horizontal = !vertical;
    // With height 500, child height 100 and spacing 10, vertical items land at y 500, 590, 680, so
    // the last child is the highest. With width 400, child width 100 and spacing 10, horizontal
    // items land at x -150, -40, 70.
    for (size_t i = 0; i < rtChildren.size(); ++i) {
        Vec3 p = rtChildren[i]->localPosition();
        const float k = static_cast<float>(i);
        if (vertical)
            // The spacing is subtracted here, as the lists built with this layout expect.
            rtChildren[i]->setLocalPosition({p.x, height + k * (childHeight - itemSpacing), 0});
        else
            rtChildren[i]->setLocalPosition(
                {-width / 2 + childWidth / 2 + k * (childWidth + itemSpacing), p.y, 0});
    }
}

void InfiniteScroll::start() {
    if (!scrollRect) scrollRect = object().getComponent<engine::ScrollRect>();
    if (engine::ScrollRect* sr = scrollRect.get()) {
        // Unrestricted movement lets the content run past its ends, which the vertical test for a
        // position above 1 needs.
        sr->movementType = engine::MovementType::Unrestricted;
        if (ScrollContent* c = scrollContent.get()) {
            // Both axes come from the vertical setting because ScrollContent::horizontal is only
            // derived in that component's start, which may not have run yet.
            sr->horizontal = !c->Vertical();
            sr->vertical = c->Vertical();
        }
    }
}

// The scroll view's vertical position, which its scrollbar mirrors: the scrollbar clamps to 0..1, so
// its value could never pass the upper threshold of 1 in an unrestricted list.
float InfiniteScroll::scrollValue() const {
    if (engine::ScrollRect* sr = scrollRect.get()) return sr->verticalNormalizedPosition();
    engine::Scrollbar* b = scrollbar.get();
    return b ? b->value() : 0.f;
}

void InfiniteScroll::onBeginDrag(engine::PointerEventData& e) { lastDragPosition = e.position; }

void InfiniteScroll::onDrag(engine::PointerEventData& e) {
    ScrollContent* c = scrollContent.get();
    const bool vertical = c && c->Vertical();
    // Compares with the previous event, not with the start of the drag, so reversing mid-drag
    // flips the direction at once. No movement along the axis counts as negative, and without a
    // ScrollContent the x axis is used.
    positiveDrag = vertical ? e.position.y > lastDragPosition.y : e.position.x > lastDragPosition.x;
    lastDragPosition = e.position;
}

void InfiniteScroll::onScroll(engine::PointerEventData& e) {
    ScrollContent* c = scrollContent.get();
    const bool vertical = c && c->Vertical();
    // Both orientations read the wheel's y delta, with opposite signs: a delta of +1 is positive
    // for a vertical list and negative for a horizontal one.
    positiveDrag = vertical ? e.scrollDelta.y > 0 : e.scrollDelta.y < 0;
    engine::log::info("drag: " + std::to_string(positiveDrag));
}

void InfiniteScroll::OnViewScroll() {
    ScrollContent* c = scrollContent.get();
    if (!c) return;
    if (c->Vertical()) {
        HandleVerticalScroll();
        engine::log::info("scroll value: " + std::to_string(scrollValue()));
    } else {
        HandleHorizontalScroll();
    }
}

bool InfiniteScroll::ReachedThreshold(Transform* item) const {
    ScrollContent* c = scrollContent.get();
    if (!c || !item) return false;
    // A vertical list goes by the scroll position alone; the item's own place plays no part.
    if (c->Vertical()) return positiveDrag ? scrollValue() > 1.f : scrollValue() < 0.2f;
    const float centre = transform().position().x;
    const float half = c->Width() / 2;
    const float x = item->position().x;
    // Tests the item's near edge against the far side of the view. With centre 0, width 400, child
    // width 100 and threshold 20, a positive drag needs x - 50 > 220, so x above 270.
    return positiveDrag ? x - c->ChildWidth() / 2 > centre + half + outOfBoundsThreshold
                        : x + c->ChildWidth() / 2 < centre - half - outOfBoundsThreshold;
}

void InfiniteScroll::HandleVerticalScroll() {
    ScrollContent* c = scrollContent.get();
    RectTransform* content = contentRT.get();
    if (!c || !content || content->childCount() == 0) return;
    const int last = content->childCount() - 1;
    // The last child is the top one, so an upward drag takes it from above and puts it below the
    // first child; a downward drag does the reverse. At most one item moves per call.
    const int index = positiveDrag ? last : 0;
    Transform* candidate = content->child(index);
    engine::log::info("CurrItemIndex: " + std::to_string(index));
    if (!ReachedThreshold(candidate)) {
        engine::log::info("Return ");
        return;
    }
    Transform* end = content->child(positiveDrag ? 0 : last);
    Vec3 e = end->position();
    // Measured from the item at the opposite end. With e.y 200, child height 100 and spacing 10, a
    // positive drag gives 200 - 150 + 10 = 60.
    const float y = positiveDrag ? e.y - 1.5f * c->ChildHeight() + c->ItemSpacing()
                                 : e.y + 1.5f * c->ChildHeight() - c->ItemSpacing();
    candidate->setPosition({e.x, y, 0});
    engine::log::info("Reached ");
    // Sibling order has to follow the new position, because the next call finds both the candidate
    // and the opposite end by index.
    if (positiveDrag)
        candidate->setAsFirstSibling();
    else
        candidate->setAsLastSibling();
}

void InfiniteScroll::HandleHorizontalScroll() {
    ScrollContent* c = scrollContent.get();
    RectTransform* content = contentRT.get();
    if (!c || !content || content->childCount() == 0) return;
    const int last = content->childCount() - 1;
    // Toward the negative side the first child leaves the view, mirroring the vertical list.
    Transform* candidate = content->child(positiveDrag ? last : 0);
    if (!ReachedThreshold(candidate)) return;
    Transform* end = content->child(positiveDrag ? 0 : last);
    Vec3 e = end->position();
    const float x = positiveDrag ? e.x - 1.5f * c->ChildWidth() + c->ItemSpacing()
                                 : e.x + 1.5f * c->ChildWidth() - c->ItemSpacing();
    candidate->setPosition({x, e.y, 0});
    if (positiveDrag)
        candidate->setAsFirstSibling();
    else
        candidate->setAsLastSibling();
}

// Changes the sibling order without setting a position. Scroll values from 0.1 to 1 leave the
// order as it is.
void InfiniteScroll::TestingWithIndex() {
    engine::log::info("enter: ");
    RectTransform* content = contentRT.get();
    if (!content || content->childCount() == 0) return;
    const float v = scrollValue();
    if (v < 0.1f) {
        engine::log::info("oublt: ");
        content->child(0)->setAsLastSibling();
    } else if (v > 1.f) {
        content->child(content->childCount() - 1)->setAsFirstSibling();
    }
}

void ScrollDetect::start() {
    if (!contentSR) contentSR = object().getComponent<engine::ScrollRect>();
}

void ScrollDetect::onDrag(engine::PointerEventData&) {
    engine::log::info("BeginScrolling - OnDrag");
    // The leading :: names the class, since the member of the same name hides it inside
    // ScrollDetect.
    if (::InfiniteScroll* s = InfiniteScroll.get()) s->OnViewScroll();
    BeginScrolling();
}

void ScrollDetect::onScroll(engine::PointerEventData&) {
    engine::log::info("BeginScrolling - OnScroll");
    BeginScrolling();
}

void ScrollDetect::BeginScrolling() { scrolling = true; }

void ScrollDetect::IsScrolling() { isScrolling(); }

void ScrollDetect::update() {
    engine::ScrollRect* sr = contentSR.get();
    velocity = sr ? glm::length(sr->velocity()) : 0.f;
    // Clearing the flag before scheduling gives one end report per movement; otherwise each slow
    // frame would schedule another. Without a scroll rect the speed counts as 0, so the movement
    // ends at the next update.
    if (scrolling && velocity < 1.f) {
        scrolling = false;
        invoke([this] { IsScrolling(); }, 0.05f);
    }
}

ENGINE_COMPONENT(ScrollContent, "ScrollContent") {
    t.field("itemSpacing", &ScrollContent::itemSpacing);
    t.field("horizontalMargin", &ScrollContent::horizontalMargin);
    t.field("verticalMargin", &ScrollContent::verticalMargin);
    t.field("vertical", &ScrollContent::vertical);
}
// scrollRect is not registered here, so start looks it up on the component's own object when
// nothing has set it.
ENGINE_COMPONENT(InfiniteScroll, "InfiniteScroll") {
    t.field("scrollContent", &InfiniteScroll::scrollContent);
    t.field("contentRT", &InfiniteScroll::contentRT);
    t.field("scrollbar", &InfiniteScroll::scrollbar);
    t.field("outOfBoundsThreshold", &InfiniteScroll::outOfBoundsThreshold);
    t.op("OnViewScroll", &InfiniteScroll::OnViewScroll);
    t.op("TestingWithIndex", &InfiniteScroll::TestingWithIndex);
}
ENGINE_COMPONENT(ScrollDetect, "ScrollDetect") {
    t.field("contentSR", &ScrollDetect::contentSR);
    t.field("InfiniteScroll", &ScrollDetect::InfiniteScroll);
}
