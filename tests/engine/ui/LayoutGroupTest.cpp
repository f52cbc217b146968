/*
 * Checks where the horizontal, vertical and grid layout groups place and size their children, and
 * how a content size fitter resizes the group itself. A test builds a group with fixed-size
 * children, adds and configures the layout component, then runs the layout, either at once through
 * LayoutRebuilder or by letting a frame pass. Positions are then read back through topLeft(),
 * which turns them into offsets from the group's top-left corner, so expected values can be worked
 * out directly from padding, size and spacing.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.hpp"
#include "engine/ui/Layout.hpp"
#include "engine/ui/LayoutElement.hpp"
#include "engine/ui/LayoutGroup.hpp"

using namespace engine;

namespace {

class LayoutGroupTest : public UiTest {
  protected:
    RectTransform* group_ = nullptr;
    std::vector<RectTransform*> kids_;
    // The preferred size of each child equals its starting size, so a group that honours
    // preferences leaves it unchanged. Children are appended to kids_, so a second call in one
    // test needs kids_ cleared first.
    void build(Vec2 groupSize, std::vector<Vec2> childSizes) {
        auto* canvas = makeCanvas();
        group_ = makeRect("Group", &canvas->transform(), groupSize);
        for (size_t i = 0; i < childSizes.size(); ++i) {
            auto* k = makeRect("Item" + std::to_string(i), group_, childSizes[i]);
            auto* le = k->object().addComponent<LayoutElement>();
            le->preferredWidthValue = childSizes[i].x;
            le->preferredHeightValue = childSizes[i].y;
            kids_.push_back(k);
        }
    }
    // Left and top edge of a child, measured from the group's top-left corner (y down).
    Vec2 topLeft(RectTransform* k) {
        Rect g = group_->rect();
        Vec2 p = Vec2(k->localPosition());
        Rect r = k->rect();
        // A rect is relative to its own pivot, so the child's local position is added before the
        // group's edge is taken off. With centred pivots, a 50 x 50 child at (-120, 18) in a 300 x
        // 100 group gives x = -120 - 25 + 150 = 5 and y = 50 - (18 + 25) = 7.
        return {p.x + r.x - g.x, g.yMax() - (p.y + r.yMax())};
    }
};

TEST_F(LayoutGroupTest, HorizontalWithNegativeSpacingAndPadding) {
    // Three 50-wide children in a 300 x 100 group. With spacing -10 the step is 40, hence 5, 45,
    // 85. Centred, the row is 150 - 20 = 130 wide and starts at (300 - 130) / 2 = 85, with y =
    // (100 - 50) / 2 = 25. Right aligned, it starts at 300 - 20 - 150 = 130 and sits at y = 100 -
    // 50.
    struct Case {
        const char* name;
        float spacing;
        // The four values are left, right, top, bottom.
        RectOffset padding;
        TextAnchor align;
        std::vector<float> expectedX;
        float expectedY;
    } cases[] = {
        {"negative spacing overlaps", -10, {5, 0, 7, 0}, TextAnchor::UpperLeft, {5, 45, 85}, 7},
        {"positive spacing", 10, {0, 0, 0, 0}, TextAnchor::UpperLeft, {0, 60, 120}, 0},
        {"centred row", -10, {0, 0, 0, 0}, TextAnchor::MiddleCenter, {85, 125, 165}, 25},
        {"right aligned with right padding", 0, {0, 20, 0, 0}, TextAnchor::LowerRight, {130, 180, 230}, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts afresh. Without the clear(), kids_[0] to kids_[2] would still be the
        // previous case's children, since build() only appends.
        resetAll();
        Screen::setSize(800, 600);
        kids_.clear();
        build({300, 100}, {{50, 50}, {50, 50}, {50, 50}});
        auto* g = group_->object().addComponent<HorizontalLayoutGroup>();
        g->spacing = c.spacing;
        g->padding = c.padding;
        g->childAlignment = c.align;
        // With expansion on, the free width would be shared among the children, and neither the
        // 50-unit widths nor the alignment offsets would hold.
        g->childForceExpandWidth = false;
        g->childForceExpandHeight = false;
        LayoutRebuilder::forceRebuildLayoutImmediate(*group_);
        for (size_t i = 0; i < kids_.size(); ++i) {
            EXPECT_NEAR(topLeft(kids_[i]).x, c.expectedX[i], 1e-3f) << "child " << i;
            EXPECT_NEAR(topLeft(kids_[i]).y, c.expectedY, 1e-3f) << "child " << i;
            EXPECT_NEAR(kids_[i]->size().x, 50, 1e-3f);
        }
        // Three children have two gaps: the first case gives 5 + 150 - 20 = 135.
        EXPECT_NEAR(g->preferredWidth(), c.padding.horizontal() + 150 + 2 * c.spacing, 1e-3f);
    }
}

TEST_F(LayoutGroupTest, VerticalTopPaddingNegativeSpacingAndInactiveChildren) {
    build({200, 400}, {{100, 40}, {100, 40}, {100, 40}});
    // The middle child is switched off, so the third must follow the first directly, and the
    // preferred height counts two children and one gap.
    kids_[1]->object().setActive(false);
    auto* g = group_->object().addComponent<VerticalLayoutGroup>();
    g->padding = {10, 10, 30, 0};
    g->spacing = -5;
    g->childForceExpandHeight = false;
    g->childForceExpandWidth = true;
    g->childControlWidth = true;
    frames(1);  // layouts run at the start of rendering
    EXPECT_NEAR(topLeft(kids_[0]).y, 30, 1e-3f);
    EXPECT_NEAR(topLeft(kids_[2]).y, 30 + 40 - 5, 1e-3f) << "inactive child takes no room";
    EXPECT_NEAR(topLeft(kids_[0]).x, 10, 1e-3f);
    // 200 less 10 on each side leaves 180; the child's preferred width of 100 is overridden by the
    // expansion.
    EXPECT_NEAR(kids_[0]->size().x, 180, 1e-3f) << "expanded to the padded width";
    EXPECT_NEAR(g->preferredHeight(), 30 + 40 + 40 - 5, 1e-3f);
}

TEST_F(LayoutGroupTest, ForceExpandSharesSurplusAmongChildren) {
    build({300, 50}, {{50, 50}, {100, 50}});
    auto* g = group_->object().addComponent<HorizontalLayoutGroup>();
    g->childForceExpandWidth = true;
    LayoutRebuilder::forceRebuildLayoutImmediate(*group_);
    // 150 surplus shared equally (both flexible 1).
    EXPECT_NEAR(kids_[0]->size().x, 125, 1e-3f);
    // Each child gets 75 on top of its preferred width: 50 + 75 = 125 and 100 + 75 = 175, so the
    // second starts at 125. The surplus is split evenly, not in proportion to size.
    EXPECT_NEAR(kids_[1]->size().x, 175, 1e-3f);
    EXPECT_NEAR(topLeft(kids_[1]).x, 125, 1e-3f);
}

TEST_F(LayoutGroupTest, GridFixedColumnsFromTheUpperLeft) {
    // The children start at 1 x 1, so a width of 50 later can only come from cellSize.
    build({400, 400}, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
    auto* g = group_->object().addComponent<GridLayoutGroup>();
    g->cellSize = {50, 30};
    g->spacing = {10, -5};
    g->padding = {4, 0, 6, 0};
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 2;
    LayoutRebuilder::forceRebuildLayoutImmediate(*group_);
    // Columns step by 50 + 10 = 60 from the left padding 4, rows by 30 - 5 = 25 from the top
    // padding 6. Cells fill row by row, so the fifth child starts a third row at y = 56.
    Vec2 want[] = {{4, 6}, {64, 6}, {4, 31}, {64, 31}, {4, 56}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(topLeft(kids_[i]).x, want[i].x, 1e-3f) << i;
        EXPECT_NEAR(topLeft(kids_[i]).y, want[i].y, 1e-3f) << i;
        EXPECT_NEAR(kids_[i]->size().x, 50, 1e-3f);
    }
    EXPECT_NEAR(g->preferredHeight(), 6 + 3 * 30 - 2 * 5, 1e-3f);
}

TEST_F(LayoutGroupTest, ContentSizeFitterTakesTheGroupsPreferredSize) {
    build({10, 10}, {{40, 20}, {40, 20}, {40, 20}});
    auto* g = group_->object().addComponent<VerticalLayoutGroup>();
    g->spacing = 4;
    g->padding = {0, 0, 2, 3};
    // The fitter sits on the same object as the group and replaces its 10 x 10 size: the height is
    // padding 2 + 3, three rows of 20 and two gaps of 4, or 73, and the width is that of the
    // widest child.
    auto* fit = group_->object().addComponent<ContentSizeFitter>();
    fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    fit->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    LayoutRebuilder::forceRebuildLayoutImmediate(*group_);
    EXPECT_NEAR(group_->size().y, 2 + 3 + 60 + 8, 1e-3f);
    EXPECT_NEAR(group_->size().x, 40, 1e-3f);
}

}  // namespace
