/*
 * Declares layout containers that measure their children and then place them, plus a fitter
 * component that controls its own rect. A group is both a layout element, reporting minimum,
 * preferred and flexible sizes, and a layout controller, so groups can be nested. The
 * calculateLayoutInput methods and the setLayout methods form two stages, each split by axis. The
 * groups share the per-axis totals and the child list kept in the base class, where index 0 is
 * horizontal and 1 is vertical.
 */
#pragma once
// Base of the layout groups: padding, child alignment, the laid-out children and the placing helpers.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/FieldCodec.hpp"
#include "engine/ui/Layout.hpp"

namespace engine {

class RectTransform;

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    // Compares all four sides, so offsets with equal sums can still differ: left 10, right 0 and
    // left 0, right 10 both give horizontal() 10 but are unequal.
    friend bool operator==(const RectOffset&, const RectOffset&) = default;
};

// Written as {"left","right","top","bottom"} or [left, right, top, bottom].
template <>
struct FieldCodec<RectOffset> {
    static constexpr FieldKind kind = FieldKind::Record;
    static bool read(RectOffset& v, const nlohmann::json& j, ReadContext& ctx);
    static nlohmann::json write(const RectOffset& v, WriteContext& ctx);
};

// Values run row by row, three to a row, so value % 3 is the column and value / 3 the row:
// MiddleRight is 5, giving column 2 and row 1. Reordering the names breaks that pattern.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
  public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // The six getters return stored totals and compute nothing, so they are only as fresh as the
    // last totals stored for that axis; until then they report 0.
    float minWidth() const override { return totalMin_[0]; }
    float preferredWidth() const override { return totalPreferred_[0]; }
    float flexibleWidth() const override { return totalFlexible_[0]; }
    float minHeight() const override { return totalMin_[1]; }
    float preferredHeight() const override { return totalPreferred_[1]; }
    float flexibleHeight() const override { return totalFlexible_[1]; }

    void calculateLayoutInputHorizontal() override;
    RectTransform* rectTransform() const;
    // Active children that take part in the layout, in sibling order.
    const std::vector<RectTransform*>& rectChildren() const { return children_; }

  protected:
    void setTotals(int axis, float min, float preferred, float flexible);
    // 0 = start (left or top), 0.5 = centre, 1 = end, for the child alignment.
    float alignmentOnAxis(int axis) const;
    // Left or top padding plus the share of surplus space the alignment gives.
    float startOffset(int axis, float requiredSpaceWithoutPadding) const;
    // Anchors the child at the parent's top-left and places it at pos (from the left or the top).
    static void setChildAlongAxis(RectTransform& child, int axis, float pos, float size);
    static void setChildAlongAxis(RectTransform& child, int axis, float pos);
    void collectChildren();

    // Raw pointers that own nothing: an entry is valid only while that child lives.
    std::vector<RectTransform*> children_;
    float totalMin_[2] = {0, 0}, totalPreferred_[2] = {0, 0}, totalFlexible_[2] = {0, 0};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0;  // negative overlaps children
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childScaleWidth = false;
    bool childScaleHeight = false;
    bool reverseArrangement = false;

  protected:
    // axis names the dimension being worked on and isVertical the way the group stacks, so the
    // pair tells the stacking direction from the cross direction.
    void calcAlongAxis(int axis, bool isVertical);
    void setChildrenAlongAxis(int axis, bool isVertical);
    void childSizes(RectTransform& child, int axis, bool control, bool forceExpand, float& min,
                    float& preferred, float& flexible) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    void calculateLayoutInputHorizontal() override;
    void calculateLayoutInputVertical() override;
    void setLayoutHorizontal() override;
    void setLayoutVertical() override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    void calculateLayoutInputHorizontal() override;
    void calculateLayoutInputVertical() override;
    void setLayoutHorizontal() override;
    void setLayoutVertical() override;
};

// Derives from the base directly, so it has none of the child control, expand and scale switches;
// cell size and spacing are set per axis instead.
class GridLayoutGroup : public LayoutGroup {
  public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void calculateLayoutInputHorizontal() override;
    void calculateLayoutInputVertical() override;
    void setLayoutHorizontal() override;
    void setLayoutVertical() override;
};

class ContentSizeFitter : public Component, public ILayoutController {
  public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void setLayoutHorizontal() override;
    void setLayoutVertical() override;
    bool isSelfController() const override { return true; }
};

}  // namespace engine
