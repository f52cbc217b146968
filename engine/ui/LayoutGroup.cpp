/*
 * Arranges child rects in a row, a column or a grid, and fits a rect to its own content. The
 * horizontal input step collects the children into children_, and the later steps reuse that list,
 * so it has to run first. Input steps store min, preferred and flexible totals per axis; row and
 * column groups then share out the real size from those totals, while the grid works from its cell
 * size and places both axes in its vertical step. Positions are written through setChildAlongAxis,
 * measured from the parent's top-left corner.
 */
#include "engine/ui/LayoutGroup.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFields.hpp"

namespace engine {

// Accepts an array or an object, rounding numbers to the nearest int (2.5 becomes 3). The two
// forms differ on bad input: a non-number in an array fails the read, with earlier entries already
// stored, while in an object it leaves that side unchanged and the read succeeds.
bool FieldCodec<RectOffset>::read(RectOffset& v, const nlohmann::json& j, ReadContext&) {
    auto num = [](const nlohmann::json& x, int& out) {
        if (!x.is_number()) return false;
        out = static_cast<int>(std::lround(x.get<double>()));
        return true;
    };
    if (j.is_array()) {
        // Array order is left, right, top, bottom. A shorter array leaves the remaining sides as
        // they were, and extra entries are ignored.
        int* f[4] = {&v.left, &v.right, &v.top, &v.bottom};
        for (size_t i = 0; i < 4 && i < j.size(); ++i)
            if (!num(j[i], *f[i])) return false;
        return true;
    }
    if (!j.is_object()) return false;
    if (j.contains("left")) num(j["left"], v.left);
    if (j.contains("right")) num(j["right"], v.right);
    if (j.contains("top")) num(j["top"], v.top);
    if (j.contains("bottom")) num(j["bottom"], v.bottom);
    return true;
}

nlohmann::json FieldCodec<RectOffset>::write(const RectOffset& v, WriteContext&) {
    return {{"left", v.left}, {"right", v.right}, {"top", v.top}, {"bottom", v.bottom}};
}

// ---- LayoutGroup ----

RectTransform* LayoutGroup::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

void LayoutGroup::collectChildren() {
    // Rebuilt from scratch on each horizontal input step. The list holds plain pointers, so it
    // describes the children only as they were at that moment.
    children_.clear();
    for (Transform* c : transform().children()) {
        auto* r = dynamic_cast<RectTransform*>(c);
        // Skipped children take up no space and leave no gap, and their rects are not touched.
        if (!r || !r->object().activeInHierarchy() || r->object().isMarkedDestroyed()) continue;
        if (LayoutUtility::ignoresLayout(r->object())) continue;
        children_.push_back(r);
    }
}

void LayoutGroup::calculateLayoutInputHorizontal() { collectChildren(); }

void LayoutGroup::setTotals(int axis, float min, float preferred, float flexible) {
    totalMin_[axis] = min;
    totalPreferred_[axis] = preferred;
    totalFlexible_[axis] = flexible;
}

// Turns the 3 by 3 anchor index into 0, 0.5 or 1 per axis: column from the remainder, row from the
// quotient. MiddleRight is 5, giving 1 on x and 0.5 on y.
float LayoutGroup::alignmentOnAxis(int axis) const {
    int a = static_cast<int>(childAlignment);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// Finds where content begins, from the left or top edge, with padding included. For width 300,
// padding 10 on both sides and content of 200, the surplus is 80; centred, the start is 10 + 40 =
// 50. Content that is too large makes the surplus negative, so centred or far-aligned content
// moves out past the near edge.
float LayoutGroup::startOffset(int axis, float requiredSpaceWithoutPadding) const {
    RectTransform* rt = rectTransform();
    float required = requiredSpaceWithoutPadding +
                     static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    float available = rt ? rt->size()[axis] : 0.f;
    float surplus = available - required;
    return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * alignmentOnAxis(axis);
}

void LayoutGroup::setChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    Vec2 sd = child.sizeDelta();
    sd[axis] = size;
    child.setSizeDelta(sd);
    // The size has to be stored first, because the overload called here reads it back from
    // sizeDelta to place the pivot.
    setChildAlongAxis(child, axis, pos);
}

void LayoutGroup::setChildAlongAxis(RectTransform& child, int axis, float pos) {
    // Anchored at the parent's top-left corner; x grows right, y grows down from the top.
    Vec2 amin = child.anchorMin(), amax = child.anchorMax();
    // Both anchors collapse to one point on this axis, so the position no longer depends on the
    // child's earlier anchors. The other axis keeps its own.
    amin[axis] = amax[axis] = axis == 0 ? 0.f : 1.f;
    child.setAnchorMin(amin);
    child.setAnchorMax(amax);
    float size = child.sizeDelta()[axis];
    float scale = axis == 0 ? child.localScale().x : child.localScale().y;
    (void)scale;
    Vec2 ap = child.anchoredPosition();
    // Converts the child's near edge into a pivot position. On y the sign flips, as pos counts
    // downwards: pos 20, size 40 and pivot 0.5 give -20 - 20 = -40.
    ap[axis] = axis == 0 ? pos + size * child.pivot().x : -pos - size * (1.f - child.pivot().y);
    child.setAnchoredPosition(ap);
}

// ---- Horizontal / vertical ----

void HorizontalOrVerticalLayoutGroup::childSizes(RectTransform& child, int axis, bool control,
                                                 bool forceExpand, float& min, float& preferred,
                                                 float& flexible) const {
    // A child whose size is not controlled reports its current size as both min and preferred, so
    // the group neither shrinks nor stretches it.
    if (!control) {
        min = preferred = child.sizeDelta()[axis];
        flexible = 0;
    } else {
        min = LayoutUtility::minSize(child, axis);
        preferred = LayoutUtility::preferredSize(child, axis);
        flexible = LayoutUtility::flexibleSize(child, axis);
    }
    // Force expand gives each child at least one share of the spare space but keeps a larger
    // flexible value.
    if (forceExpand) flexible = std::max(flexible, 1.f);
}

void HorizontalOrVerticalLayoutGroup::calcAlongAxis(int axis, bool isVertical) {
    float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
    // True when this axis runs across the stacking direction: x for a column, y for a row. Across,
    // the largest child decides the totals; along, the children add up.
    bool across = isVertical != (axis == 1);
    float tMin = pad, tPref = pad, tFlex = 0;
    for (RectTransform* c : children_) {
        float mn, pr, fx;
        childSizes(*c, axis, control, expand, mn, pr, fx);
        if (useScale) {
            float s = c->localScale()[axis];
            mn *= s;
            pr *= s;
            fx *= s;
        }
        if (across) {
            tMin = std::max(mn + pad, tMin);
            tPref = std::max(pr + pad, tPref);
            tFlex = std::max(fx, tFlex);
        } else {
            tMin += mn + spacing;
            tPref += pr + spacing;
            tFlex += fx;
        }
    }
    // The loop adds spacing after each child, one gap too many. With padding 20, spacing 10 and
    // children of 100 and 50, 190 becomes 180. An empty group added none and stays at its padding.
    if (!across && !children_.empty()) {
        tMin -= spacing;
        tPref -= spacing;
    }
    // Keeping preferred at or above min gives the later interpolation between the two a range that
    // never runs backwards.
    setTotals(axis, tMin, std::max(tMin, tPref), tFlex);
}

// Relies on children_ and, along the stacking direction, on the totals from calcAlongAxis for the
// same axis. The child sizes are queried again here with the same settings, so they match those
// totals.
void HorizontalOrVerticalLayoutGroup::setChildrenAlongAxis(int axis, bool isVertical) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    float size = rt->size()[axis];
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
    float align = alignmentOnAxis(axis);
    bool across = isVertical != (axis == 1);
    size_t n = children_.size();
    // Reversing changes only the order of placement, not children_ itself, so the totals hold
    // either way.
    auto childAt = [&](size_t i) { return children_[reverseArrangement ? n - 1 - i : i]; };

    if (across) {
        float inner = size - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
        for (size_t i = 0; i < n; ++i) {
            RectTransform* c = childAt(i);
            float mn, pr, fx;
            childSizes(*c, axis, control, expand, mn, pr, fx);
            float s = useScale ? c->localScale()[axis] : 1.f;
            // Flexible children fill the inner space and others stop at their preferred size. With
            // size 200, padding 20, min 50 and preferred 100, the result is 180 if flexible, else
            // 100. An inner space of 30 still yields 50, so the child overflows. The inner max
            // keeps the upper bound from falling below the lower one, which std::clamp requires.
            float required = std::clamp(inner, mn, std::max(mn, fx > 0 ? size : pr));
            float start = startOffset(axis, required * s);
            if (control)
                setChildAlongAxis(*c, axis, start, required);
            else
                setChildAlongAxis(*c, axis, start + (required - c->sizeDelta()[axis]) * align);
        }
        return;
    }

    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float flexMul = 0;
    // Space beyond the preferred total goes to the flexible children by share: a surplus of 100
    // over a flexible total of 2 adds 50 per unit. With nothing flexible, the children stay at
    // preferred size and the block is aligned as a whole.
    float surplus = size - totalPreferred_[axis];
    if (surplus > 0) {
        if (totalFlexible_[axis] == 0)
            pos =
                startOffset(axis, totalPreferred_[axis] - static_cast<float>(axis == 0 ? padding.horizontal()
                                                                                       : padding.vertical()));
        else
            flexMul = surplus / totalFlexible_[axis];
    }
    // Below the preferred total, the children shrink together towards their min. With size 250
    // between totals of 200 and 300 the factor is 0.5, so a child with min 50 and preferred 100
    // gets 75. Equal totals skip the division by zero, and 0 is then right because min and
    // preferred match.
    float lerp = 0;
    if (totalMin_[axis] != totalPreferred_[axis])
        lerp = std::clamp((size - totalMin_[axis]) / (totalPreferred_[axis] - totalMin_[axis]), 0.f, 1.f);
    for (size_t i = 0; i < n; ++i) {
        RectTransform* c = childAt(i);
        float mn, pr, fx;
        childSizes(*c, axis, control, expand, mn, pr, fx);
        float s = useScale ? c->localScale()[axis] : 1.f;
        float childSize = mn + (pr - mn) * lerp + fx * flexMul;
        // An uncontrolled child keeps its size and is only aligned within its slot, which force
        // expand may have made larger than the child.
        if (control)
            setChildAlongAxis(*c, axis, pos, childSize);
        else
            setChildAlongAxis(*c, axis, pos + (childSize - c->sizeDelta()[axis]) * align);
        // The step uses the scaled size, matching totals that were scaled in calcAlongAxis.
        pos += childSize * s + spacing;
    }
}

void HorizontalLayoutGroup::calculateLayoutInputHorizontal() {
    // Has to come first: it refills children_, which calcAlongAxis walks.
    LayoutGroup::calculateLayoutInputHorizontal();
    calcAlongAxis(0, false);
}
void HorizontalLayoutGroup::calculateLayoutInputVertical() { calcAlongAxis(1, false); }
void HorizontalLayoutGroup::setLayoutHorizontal() { setChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::setLayoutVertical() { setChildrenAlongAxis(1, false); }

// With isVertical set, x is the cross axis, so the width comes from the widest child plus padding,
// not from a sum.
void VerticalLayoutGroup::calculateLayoutInputHorizontal() {
    LayoutGroup::calculateLayoutInputHorizontal();
    calcAlongAxis(0, true);
}
void VerticalLayoutGroup::calculateLayoutInputVertical() { calcAlongAxis(1, true); }
void VerticalLayoutGroup::setLayoutHorizontal() { setChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::setLayoutVertical() { setChildrenAlongAxis(1, true); }

// ---- Grid ----

void GridLayoutGroup::calculateLayoutInputHorizontal() {
    LayoutGroup::calculateLayoutInputHorizontal();
    int n = static_cast<int>(children_.size());
    int minCols, prefCols;
    if (constraint == Constraint::FixedColumnCount) {
        minCols = prefCols = std::max(1, constraintCount);
    } else if (constraint == Constraint::FixedRowCount) {
        // Enough columns to hold the children in the fixed rows: 7 children in 3 rows need 3. The
        // small subtraction stops a rounding error just above a whole number from adding a column.
        minCols = prefCols =
            static_cast<int>(std::ceil(n / static_cast<float>(std::max(1, constraintCount)) - 0.001f));
    } else {
        // A flexible grid can shrink to one column but prefers a roughly square shape: 10 children
        // ask for 4 columns.
        minCols = 1;
        prefCols = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    }
    auto width = [&](int cols) {
        // The last column has no gap after it, so one spacing comes off: 4 columns of 100 with
        // spacing 10 take 430 plus padding.
        return static_cast<float>(padding.horizontal()) +
               (cellSize.x + spacing.x) * static_cast<float>(cols) - spacing.x;
    };
    // The negative flexible value means no opinion, so the grid itself asks for no share of spare
    // space.
    setTotals(0, width(minCols), width(prefCols), -1);
}

void GridLayoutGroup::calculateLayoutInputVertical() {
    int n = static_cast<int>(children_.size());
    int rows;
    if (constraint == Constraint::FixedColumnCount) {
        rows = static_cast<int>(std::ceil(n / static_cast<float>(std::max(1, constraintCount)) - 0.001f));
    } else if (constraint == Constraint::FixedRowCount) {
        rows = std::max(1, constraintCount);
    } else {
        RectTransform* rt = rectTransform();
        // Reads the width set by the horizontal pass, so this step has to follow it.
        float w = rt ? rt->size().x : 0.f;
        // One spacing is added to the width because the last column needs no gap: 320 with cells
        // of 100 and spacing 10 gives 330 / 110 = 3 columns. The small addition keeps an exact fit
        // from rounding down to 2. Seven children then take 3 rows.
        int cols = std::max(
            1,
            static_cast<int>(std::floor((w - static_cast<float>(padding.horizontal()) + spacing.x + 0.001f) /
                                        (cellSize.x + spacing.x))));
        rows = static_cast<int>(std::ceil(n / static_cast<float>(cols)));
    }
    float h = static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * static_cast<float>(rows) -
              spacing.y;
    setTotals(1, h, h, -1);
}

// Sets widths only. Positions depend on both the column and row counts, so setLayoutVertical
// handles them once the height is known.
void GridLayoutGroup::setLayoutHorizontal() {
    for (RectTransform* c : children_) {
        Vec2 sd = c->sizeDelta();
        sd.x = cellSize.x;
        c->setSizeDelta(sd);
    }
}

void GridLayoutGroup::setLayoutVertical() {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    int n = static_cast<int>(children_.size());
    // An empty grid has to stop here, since the clamps below use n as an upper bound and need it
    // to be at least 1.
    if (n == 0) return;
    Vec2 size = rt->size();
    int cellsX = 1, cellsY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = std::max(1, constraintCount);
        cellsY = static_cast<int>(std::ceil(n / static_cast<float>(cellsX) - 0.001f));
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = std::max(1, constraintCount);
        cellsX = static_cast<int>(std::ceil(n / static_cast<float>(cellsY) - 0.001f));
    } else {
        auto fit = [](float avail, float cell, float sp) {
            // A cell and spacing that add up to zero or less can't be divided into the space, so
            // the count falls back to 1.
            return cell + sp <= 0
                       ? 1
                       : std::max(1, static_cast<int>(std::floor((avail + sp + 0.001f) / (cell + sp))));
        };
        cellsX = fit(size.x - static_cast<float>(padding.horizontal()), cellSize.x, spacing.x);
        cellsY = fit(size.y - static_cast<float>(padding.vertical()), cellSize.y, spacing.y);
    }
    // The corner index splits into two flags: odd values start at the right, and values from 2 up
    // start at the bottom.
    int cornerX = static_cast<int>(startCorner) % 2;
    int cornerY = static_cast<int>(startCorner) / 2;
    // perMain is how many children go in a line before wrapping. actualX and actualY limit the
    // grid to the cells in use, so alignment ignores empty ones: 2 children with room for 5
    // columns form a block 2 wide. The integer division rounds up, so 7 children at 3 per line
    // need (7 + 2) / 3 = 3 lines.
    int perMain, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        perMain = cellsX;
        actualX = std::clamp(cellsX, 1, n);
        actualY = std::clamp(cellsY, 1, (n + perMain - 1) / perMain);
    } else {
        perMain = cellsY;
        actualY = std::clamp(cellsY, 1, n);
        actualX = std::clamp(cellsX, 1, (n + perMain - 1) / perMain);
    }
    Vec2 required(static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x,
                  static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y);
    Vec2 start(startOffset(0, required.x), startOffset(1, required.y));
    for (int i = 0; i < n; ++i) {
        int px, py;
        // With 3 per line, child 4 lands at column 1, row 1 when filling along rows; filling along
        // columns swaps the two roles.
        if (startAxis == Axis::Horizontal) {
            px = i % perMain;
            py = i / perMain;
        } else {
            px = i / perMain;
            py = i % perMain;
        }
        // Mirrors within the cells in use, so with 3 columns the first child moves from column 0
        // to column 2.
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        setChildAlongAxis(*children_[static_cast<size_t>(i)], 0,
                          start.x + (cellSize.x + spacing.x) * static_cast<float>(px), cellSize.x);
        setChildAlongAxis(*children_[static_cast<size_t>(i)], 1,
                          start.y + (cellSize.y + spacing.y) * static_cast<float>(py), cellSize.y);
    }
}

// ---- Content size fitter ----

namespace {
// Sizes the component's own rect from the values its object reports through LayoutUtility, which
// can include those of a layout group on the same object. Unconstrained leaves the axis as it is.
void fit(Component& self, int axis, ContentSizeFitter::FitMode mode) {
    if (mode == ContentSizeFitter::FitMode::Unconstrained) return;
    auto* rt = dynamic_cast<RectTransform*>(&self.transform());
    if (!rt) return;
    float s = mode == ContentSizeFitter::FitMode::MinSize ? LayoutUtility::minSize(*rt, axis)
                                                          : LayoutUtility::preferredSize(*rt, axis);
    rt->setSizeWithCurrentAnchors(axis, s);
}
}  // namespace

void ContentSizeFitter::setLayoutHorizontal() { fit(*this, 0, horizontalFit); }
void ContentSizeFitter::setLayoutVertical() { fit(*this, 1, verticalFit); }

// ---- Registration ----

[[maybe_unused]] static const bool kLayoutEnums =
    registerEnum<TextAnchor>({{"UpperLeft", 0},
                              {"UpperCenter", 1},
                              {"UpperRight", 2},
                              {"MiddleLeft", 3},
                              {"MiddleCenter", 4},
                              {"MiddleRight", 5},
                              {"LowerLeft", 6},
                              {"LowerCenter", 7},
                              {"LowerRight", 8}}) &&
    registerEnum<GridLayoutGroup::Corner>(
        {{"UpperLeft", 0}, {"UpperRight", 1}, {"LowerLeft", 2}, {"LowerRight", 3}}) &&
    registerEnum<GridLayoutGroup::Axis>({{"Horizontal", 0}, {"Vertical", 1}}) &&
    registerEnum<GridLayoutGroup::Constraint>(
        {{"Flexible", 0}, {"FixedColumnCount", 1}, {"FixedRowCount", 2}}) &&
    registerEnum<ContentSizeFitter::FitMode>({{"Unconstrained", 0}, {"MinSize", 1}, {"PreferredSize", 2}});

ENGINE_COMPONENT(LayoutGroup, "LayoutGroup") {
    t.field("padding", &LayoutGroup::padding);
    t.field("childAlignment", &LayoutGroup::childAlignment);
}

// Only the fields added at this level are listed; padding and childAlignment are registered with
// LayoutGroup, named here as the base.
ENGINE_COMPONENT(HorizontalOrVerticalLayoutGroup, "HorizontalOrVerticalLayoutGroup") {
    using H = HorizontalOrVerticalLayoutGroup;
    t.base<LayoutGroup>();
    t.field("spacing", &H::spacing);
    t.field("childForceExpandWidth", &H::childForceExpandWidth);
    t.field("childForceExpandHeight", &H::childForceExpandHeight);
    t.field("childControlWidth", &H::childControlWidth);
    t.field("childControlHeight", &H::childControlHeight);
    t.field("childScaleWidth", &H::childScaleWidth);
    t.field("childScaleHeight", &H::childScaleHeight);
    t.field("reverseArrangement", &H::reverseArrangement);
}

ENGINE_COMPONENT(HorizontalLayoutGroup, "HorizontalLayoutGroup") {
    t.base<HorizontalOrVerticalLayoutGroup>();
}
ENGINE_COMPONENT(VerticalLayoutGroup, "VerticalLayoutGroup") { t.base<HorizontalOrVerticalLayoutGroup>(); }

ENGINE_COMPONENT(GridLayoutGroup, "GridLayoutGroup") {
    t.base<LayoutGroup>();
    t.field("cellSize", &GridLayoutGroup::cellSize);
    t.field("spacing", &GridLayoutGroup::spacing);
    t.field("startCorner", &GridLayoutGroup::startCorner);
    t.field("startAxis", &GridLayoutGroup::startAxis);
    t.field("constraint", &GridLayoutGroup::constraint);
    t.field("constraintCount", &GridLayoutGroup::constraintCount);
}

ENGINE_COMPONENT(ContentSizeFitter, "ContentSizeFitter") {
    t.field("horizontalFit", &ContentSizeFitter::horizontalFit);
    t.field("verticalFit", &ContentSizeFitter::verticalFit);
}

}  // namespace engine
