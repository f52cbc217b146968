/*
 * Exercises scrolling, panel snapping and item recycling on one shared 200 x 200 view. Tests
 * create content under its viewport, attach the scrolling component and run a frame before they
 * measure. Drags are fed straight to the ScrollRect in screen pixels rather than through the input
 * queue, and the tests then advance frames or seconds until motion has settled. Results are read
 * from the content's anchored position and from the listeners' recorded events.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.hpp"
#include "engine/ui/Layout.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/RecyclingList.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/ScrollSnap.hpp"

using namespace engine;

namespace {

class ScrollViewTest : public UiTest {
  protected:
    // Both pointers are set by the test or by build() and are not owned here; a test that rebuilds
    // its scene in a loop has to assign them again.
    ScrollRect* scroll_ = nullptr;
    RectTransform* content_ = nullptr;
    // A 200 x 200 view centred on the 800 x 600 screen; its content is created by the caller.
    RectTransform* makeView() {
        auto* canvas = makeCanvas();
        auto* view = makeRect("Scroll", &canvas->transform(), {200, 200});
        auto* viewport = makeRect("Viewport", view, {0, 0});
        // Full-stretch anchors with a zero size delta make the viewport exactly as large as the
        // view. The view is what gets returned, so callers look the viewport up by name.
        viewport->setAnchorMin({0, 0});
        viewport->setAnchorMax({1, 1});
        return view;
    }
};

TEST_F(ScrollViewTest, NormalisedPositionMapsTheHiddenContent) {
    RectTransform* view = makeView();
    content_ = makeRect("Content",
                        view->find("Viewport") ? static_cast<RectTransform*>(view->find("Viewport")) : view,
                        {0, 1000});
    content_->setAnchorMin({0, 1});
    content_->setAnchorMax({1, 1});
    content_->setPivot({0.5f, 1});
    scroll_ = view->object().addComponent<ScrollRect>();
    scroll_->horizontal = false;
    std::vector<Vec2> changes;
    scroll_->onValueChanged.addListener([&](Vec2 v) { changes.push_back(v); });
    frames(1);

    EXPECT_NEAR(scroll_->verticalNormalizedPosition(), 1.f, 1e-4f) << "top of the content shows first";
    struct Case {
        float normalised;
        float anchoredY;
    } cases[] = {{0.f, 800.f}, {0.25f, 600.f}, {1.f, 0.f}, {0.5f, 400.f}};
    // Neighbouring cases differ, as does the first from the starting value of 1, so each step is a
    // real change. The position is checked before the frame and the event after it.
    for (const auto& c : cases) {
        scroll_->setVerticalNormalizedPosition(c.normalised);
        EXPECT_NEAR(content_->anchoredPosition().y, c.anchoredY, 1e-3f) << c.normalised;
        EXPECT_NEAR(scroll_->verticalNormalizedPosition(), c.normalised, 1e-4f);
        frames(1);
        ASSERT_FALSE(changes.empty());
        EXPECT_NEAR(changes.back().y, c.normalised, 1e-4f) << "value changed reports the new position";
    }
    size_t before = changes.size();
    frames(3);
    EXPECT_EQ(changes.size(), before) << "no change, no event";
}

TEST_F(ScrollViewTest, ElasticContentReturnsInsideAndClampedNeverLeaves) {
    // The reset comes before each build so that the two movement types do not share a scene, and
    // the screen size is set again after it.
    for (MovementType type : {MovementType::Elastic, MovementType::Clamped}) {
        resetAll();
        Screen::setSize(800, 600);
        RectTransform* view = makeView();
        auto* viewport = static_cast<RectTransform*>(view->find("Viewport"));
        content_ = makeRect("Content", viewport, {0, 1000});
        content_->setAnchorMin({0, 1});
        content_->setAnchorMax({1, 1});
        content_->setPivot({0.5f, 1});
        scroll_ = view->object().addComponent<ScrollRect>();
        scroll_->horizontal = false;
        scroll_->movementType = type;
        frames(1);
        // The pointer moves 100 pixels down while the content is already at its top, so following
        // it would make the anchored y negative. After release the elastic content gets two
        // seconds to spring back.
        scroll_->beginDrag({400, 300}, nullptr);
        scroll_->drag({400, 200}, nullptr);  // pull the top edge down, past the start
        if (type == MovementType::Clamped)
            EXPECT_NEAR(content_->anchoredPosition().y, 0, 1e-3f);
        else
            EXPECT_LT(content_->anchoredPosition().y, 0) << "rubber band lets it stretch";
        scroll_->endDrag();
        seconds(2);
        EXPECT_NEAR(content_->anchoredPosition().y, 0, 0.5f);
    }
}

class SnapTest : public ScrollViewTest {
  protected:
    ScrollSnap* snap_ = nullptr;
    // Pairs of (panel now centred, panel centred before), in the order they were raised.
    std::vector<std::pair<int, int>> events_;
    // Panels 200 wide with gaps of 20 sit 220 apart, so five of them make the content 5 * 200 + 4
    // * 20 = 1080 wide. The layout group leaves the panel sizes alone, and the fitter takes its
    // width from the row. Run a frame after this call before measuring.
    void build(int panels, int starting) {
        RectTransform* view = makeView();
        auto* viewport = static_cast<RectTransform*>(view->find("Viewport"));
        content_ = makeRect("Content", viewport, {0, 200});
        content_->setAnchorMin({0, 0.5f});
        content_->setAnchorMax({0, 0.5f});
        content_->setPivot({0, 0.5f});
        auto* row = content_->object().addComponent<HorizontalLayoutGroup>();
        row->childControlWidth = row->childControlHeight = false;
        row->childForceExpandWidth = row->childForceExpandHeight = false;
        row->spacing = 20;
        content_->object().addComponent<ContentSizeFitter>()->horizontalFit =
            ContentSizeFitter::FitMode::PreferredSize;
        for (int i = 0; i < panels; ++i) makeRect("Panel" + std::to_string(i), content_, {200, 200});
        scroll_ = view->object().addComponent<ScrollRect>();
        scroll_->vertical = false;
        snap_ = view->object().addComponent<ScrollSnap>();
        snap_->startingPanel = starting;
        snap_->onPanelCentered.addListener(
            [this](int now, int before) { events_.emplace_back(now, before); });
    }
    // One equal step per frame, so dx / overFrames is the release speed: -130 over 90 frames is
    // about 1.4 pixels a frame, -60 over 2 is 30. Counting from 1 makes the last step land exactly
    // on dx.
    void dragBy(float dx, int overFrames) {
        scroll_->beginDrag({400, 300}, nullptr);
        for (int f = 1; f <= overFrames; ++f) {
            scroll_->drag({400 + dx * static_cast<float>(f) / static_cast<float>(overFrames), 300}, nullptr);
            frames(1);
        }
        scroll_->endDrag();
    }
    float panelCentreOffset(int i) {
        // Panel centre minus view centre, along x, in view space.
        auto* p = snap_->panel(i);
        auto* v = scroll_->viewRect();
        Rect r = p->rect();
        Vec2 local;
        // Going through world space keeps this right wherever the content has scrolled; 0 means
        // centred.
        v->worldPointToLocal(p->localPointToWorld({r.x + r.width / 2, 0}), local);
        return local.x - (v->rect().x + v->rect().width / 2);
    }
};

TEST_F(SnapTest, StartsCentredOnItsStartingPanelAndAnnouncesIt) {
    build(5, 2);
    frames(1);
    ASSERT_EQ(events_.size(), 1u);
    // A previous panel of -1 means that none was centred before.
    EXPECT_EQ(events_[0], std::make_pair(2, -1));
    EXPECT_NEAR(panelCentreOffset(2), 0, 0.01f);
    frames(10);
    EXPECT_EQ(events_.size(), 1u) << "raised once per rest";
}

TEST_F(SnapTest, SlowReleaseSettlesOnTheNearestPanel) {
    struct Case {
        float dx;
        // The nearest panel is 2 - dx / 220, rounded: -130 gives 2.59 and so 3, -90 gives 2.41 and
        // so 2, 150 gives 1.32 and so 1, -350 gives 3.59 and so 4.
        int expected;
    } cases[] = {{-130, 3}, {-90, 2}, {150, 1}, {-350, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        resetAll();
        Screen::setSize(800, 600);
        // The list belongs to the fixture and outlives a pass, so it is emptied before the new
        // scene announces its start.
        events_.clear();
        build(5, 2);
        frames(1);
        dragBy(c.dx, 90);
        seconds(1.5);
        EXPECT_EQ(snap_->currentPanel(), c.expected);
        EXPECT_NEAR(panelCentreOffset(c.expected), 0, 0.01f);
        // One event for the start and one for coming to rest. The -90 case settles back on panel 2
        // and still reports (2, 2).
        ASSERT_EQ(events_.size(), 2u);
        EXPECT_EQ(events_[1], std::make_pair(c.expected, 2));
    }
}

TEST_F(SnapTest, FastSwipeMovesOnePanelAndGoToTheCentredPanelStillAnnounces) {
    build(5, 1);
    frames(1);
    // 60 / 220 is about a quarter of a panel, so nearest-panel snapping would return to 1;
    // reaching 2 proves that speed decided.
    dragBy(-60, 2);  // short and fast: a swipe to the left
    seconds(1.5);
    EXPECT_EQ(snap_->currentPanel(), 2);
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[1], std::make_pair(2, 1));

    snap_->goToPanel(2);
    seconds(0.5);
    ASSERT_EQ(events_.size(), 3u);
    EXPECT_EQ(events_[2], std::make_pair(2, 2));

    // Travelling from 2 to 0 passes panel 1 without announcing it, so a single event is added.
    snap_->goToPanel(0);
    seconds(1.5);
    EXPECT_NEAR(panelCentreOffset(0), 0, 0.01f);
    ASSERT_EQ(events_.size(), 4u);
    EXPECT_EQ(events_[3], std::make_pair(0, 2));
}

TEST_F(ScrollViewTest, RecyclingListKeepsOnlyVisibleItemsBoundToTheRightIndices) {
    RectTransform* view = makeView();
    auto* viewport = static_cast<RectTransform*>(view->find("Viewport"));
    content_ = makeRect("Content", viewport, {0, 0});
    content_->setAnchorMin({0, 1});
    content_->setAnchorMax({1, 1});
    scroll_ = view->object().addComponent<ScrollRect>();
    scroll_->horizontal = false;
    auto* list = view->object().addComponent<RecyclingList>();
    list->itemSize = 50;
    list->extraItems = 1;
    // Keyed by item rect, so rebinding a recycled item overwrites its index and the map keeps the
    // latest one.
    std::map<const RectTransform*, int> bound;
    // Registered before the item count is set, so the first bindings are recorded too.
    list->bindItem.add([&](int i, RectTransform* r) { bound[r] = i; });
    list->setItemCount(200);
    frames(1);
    EXPECT_NEAR(content_->size().y, 200 * 50, 1e-3f);
    // Four rows of 50 fit in 200; the limit of 7 leaves room for partly shown and spare ones.
    EXPECT_LE(list->liveItemCount(), 7) << "200 items, a handful alive";
    list->scrollToIndex(120);
    frames(1);
    auto idx = list->boundIndices();
    std::sort(idx.begin(), idx.end());
    // With 120 at the top, rows 120 to 123 fill the view, so both ends of that range must be
    // bound.
    EXPECT_NE(std::find(idx.begin(), idx.end(), 120), idx.end());
    EXPECT_NE(std::find(idx.begin(), idx.end(), 123), idx.end());
    for (auto& [rect, i] : bound) {
        // Inactive items are skipped because their last index and position need not match the
        // current scroll.
        if (!rect->object().activeSelf()) continue;
        EXPECT_NEAR(-rect->anchoredPosition().y, i * 50.f, 1e-3f) << "item placed at its index";
    }
}

}  // namespace
