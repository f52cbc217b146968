/*
 * Shows a long list through a small pool of rects, choosing the index range from how far the
 * scroll content has moved. The content is sized as if every item existed, so the scroll view
 * behaves normally. Each late update recomputes the range, keeps items whose index is still wanted
 * and hands the others the missing indices. Surplus items are deactivated and kept for reuse, so
 * the pool does not shrink when fewer are needed.
 */
#include "engine/ui/RecyclingList.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"

namespace engine {

ScrollRect* RecyclingList::scrollRect() const { return object().getComponent<ScrollRect>(); }

void RecyclingList::setItemCount(int n) {
    // Negative counts become 0. Every shown item is bound again because the data may differ even
    // where the indices match.
    count_ = std::max(0, n);
    layoutContent();
    updateVisible(true);
}

// Does not resize the content; after changing itemSize or spacing, setItemCount does both.
void RecyclingList::refresh() { updateVisible(true); }

void RecyclingList::start() {
    layoutContent();
    updateVisible(true);
}

void RecyclingList::lateUpdate() { updateVisible(false); }

void RecyclingList::layoutContent() {
    ScrollRect* sr = scrollRect();
    RectTransform* c = sr ? sr->contentRect() : nullptr;
    if (!c) return;
    // The last item has no gap after it: 10 items of 100 with spacing 10 give 1090. The zero case
    // avoids a length of -spacing.
    float length = count_ > 0 ? static_cast<float>(count_) * (itemSize + spacing) - spacing : 0.f;
    // Content anchored to the top (vertical) or left (horizontal) edge of the view.
    int a = vertical ? 1 : 0;
    Vec2 mn = c->anchorMin(), mx = c->anchorMax(), pv = c->pivot();
    mn[a] = mx[a] = vertical ? 1.f : 0.f;
    pv[a] = vertical ? 1.f : 0.f;
    c->setAnchorMin(mn);
    c->setAnchorMax(mx);
    c->setPivot(pv);
    // Must follow the anchor changes, because the size delta is worked out from the current
    // anchors.
    c->setSizeWithCurrentAnchors(a, length);
}

void RecyclingList::scrollToIndex(int i) {
    ScrollRect* sr = scrollRect();
    if (!sr) return;
    i = std::clamp(i, 0, std::max(0, count_ - 1));
    Vec2 p = sr->contentPosition();
    // Index 5 with a stride of 110 gives 550: content moves up (positive y) in a vertical list and
    // left (negative x) in a horizontal one.
    float offset = static_cast<float>(i) * (itemSize + spacing);
    if (vertical)
        p.y = offset;
    else
        p.x = -offset;
    sr->stopMovement();
    sr->setContentPosition(p);
    updateVisible(false);
}

std::vector<int> RecyclingList::boundIndices() const {
    std::vector<int> out;
    for (auto& it : pool_) out.push_back(it.index);
    return out;
}

void RecyclingList::updateVisible(bool rebindAll) {
    ScrollRect* sr = scrollRect();
    RectTransform* c = sr ? sr->contentRect() : nullptr;
    RectTransform* v = sr ? sr->viewRect() : nullptr;
    if (!c || !v) return;
    float stride = itemSize + spacing;
    if (stride <= 0) return;
    float viewLength = vertical ? v->size().y : v->size().x;
    // Scrolled distance from the start edge.
    float scrolled = vertical ? c->anchoredPosition().y : -c->anchoredPosition().x;
    // With stride 100, scrolled 250, a view of 300 and one extra item, first is 2 - 1 = 1 and last
    // is 5 + 1 = 6, so six items are needed.
    int first = std::max(0, static_cast<int>(std::floor(scrolled / stride)) - extraItems);
    int last =
        std::min(count_ - 1, static_cast<int>(std::floor((scrolled + viewLength) / stride)) + extraItems);
    int needed = std::max(0, last - first + 1);

    // Drops entries whose rect has been destroyed elsewhere, before they are counted or used.
    std::erase_if(pool_, [](const Item& it) { return !it.rect; });
    while (static_cast<int>(pool_.size()) < needed) {
        RectTransform* r = nullptr;
        if (createItem) r = createItem(*c);
        if (!r) {
            Object* o = Object::create("Item", c);
            r = static_cast<RectTransform*>(o->replaceTransform(std::make_unique<RectTransform>()));
        }
        pool_.push_back({r, -1});
    }

    // Items already showing a wanted index keep it; the rest take the missing ones.
    std::vector<bool> shown(static_cast<size_t>(needed), false);
    // The shown check also frees a second item with the same index. New items hold -1, which is
    // below first, so they are freed as well.
    for (auto& it : pool_)
        if (it.index >= first && it.index <= last && !shown[static_cast<size_t>(it.index - first)])
            shown[static_cast<size_t>(it.index - first)] = true;
        else
            it.index = -2;  // free
    // Only moves forward, so filling the gaps takes one pass. When the range goes from 1..6 to
    // 2..7, only the item that showed 1 is free, and it takes 7.
    size_t next = 0;
    for (auto& it : pool_) {
        bool fresh = false;
        if (it.index == -2) {
            while (next < shown.size() && shown[next]) ++next;
            if (next < shown.size()) {
                it.index = first + static_cast<int>(next);
                shown[next] = true;
                fresh = true;
            } else {
                it.index = -1;
            }
        }
        RectTransform* r = it.rect.get();
        if (it.index < 0) {
            if (r->object().activeSelf()) r->object().setActive(false);
            continue;
        }
        if (!r->object().activeSelf()) r->object().setActive(true);
        int a = vertical ? 1 : 0;
        // Anchors stretch across the list, so the zero size delta set below makes an item fill the
        // content's breadth.
        Vec2 mn = vertical ? Vec2(0, 1) : Vec2(0, 0);
        Vec2 mx = vertical ? Vec2(1, 1) : Vec2(0, 1);
        r->setAnchorMin(mn);
        r->setAnchorMax(mx);
        Vec2 pv = vertical ? Vec2(0.5f, 1) : Vec2(0, 0.5f);
        r->setPivot(pv);
        Vec2 sd = r->sizeDelta();
        sd[a] = itemSize;
        sd[1 - a] = 0;
        r->setSizeDelta(sd);
        float pos = static_cast<float>(it.index) * stride;
        r->setAnchoredPosition(vertical ? Vec2(0, -pos) : Vec2(pos, 0));
        if (fresh || rebindAll) bindItem.raise(it.index, r);
    }
}

// itemCount goes through its setter, which keeps the count even if no content is found yet;
// start() then repeats the layout.
ENGINE_COMPONENT(RecyclingList, "RecyclingList") {
    t.field("vertical", &RecyclingList::vertical);
    t.field("itemSize", &RecyclingList::itemSize);
    t.field("spacing", &RecyclingList::spacing);
    t.field("extraItems", &RecyclingList::extraItems);
    t.property("itemCount", &RecyclingList::itemCount, &RecyclingList::setItemCount);
}

}  // namespace engine
