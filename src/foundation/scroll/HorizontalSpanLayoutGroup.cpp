/*
 * Walks the children once with a cursor (x, y) at the top-left corner of the next child, y growing
 * more negative downwards. The group's height is the input that decides where columns break, and
 * its width is the result of the final cursor.
 */
#include "foundation/scroll/HorizontalSpanLayoutGroup.hpp"

#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/ui/RectTransform.hpp"

void HorizontalSpanLayoutGroup::Arrange() {
    auto* group = dynamic_cast<engine::RectTransform*>(&transform());
    if (!group) return;
    const float H = group->size().y;
    const auto& kids = transform().children();
    auto sizeOf = [&](size_t i) {
        auto* rt = dynamic_cast<engine::RectTransform*>(kids[i]);
        return rt ? rt->size() : engine::Vec2(0, 0);
    };
    float x = padding.x, y = -padding.y;
    bool wrapped = false, wide = false;
    for (size_t i = 0; i < kids.size(); ++i) {
        const engine::Vec2 s = sizeOf(i);
        if (i > 0) {
            const engine::Vec2 p = sizeOf(i - 1);
            // The bottom edge this child would have in the current column. With H 100, spacing 10,
            // no padding and two children 50 high, e is 0 - 50 - 50 - 10 = -110, below -100, so
            // the second opens a column; at 40 high e is -90 and it stays.
            const float e = y - p.y - s.y - spacing;
            if (e < -H) {
                // After a wide child that did not wrap, the column is as wide as the child before it.
                x += (wide && !wrapped && i >= 2 ? sizeOf(i - 2).x : p.x) + spacing;
                y = -padding.y;
            } else {
                y -= p.y + spacing;
            }
            wrapped = e < -H;
            wide = p.x > p.y;
        }
        if (auto* rt = dynamic_cast<engine::RectTransform*>(kids[i]))
            rt->setAnchoredPosition({x + s.x / 2, y - s.y / 2});
    }
    if (!kids.empty()) x += sizeOf(kids.size() - 1).x;
    group->setSizeWithCurrentAnchors(0, x + padding.z);
}

ENGINE_COMPONENT(HorizontalSpanLayoutGroup, "HorizontalSpanLayoutGroup") {
    t.field("spacing", &HorizontalSpanLayoutGroup::spacing);
    t.field("padding", &HorizontalSpanLayoutGroup::padding);
}
