/*
 * Drives the pointer path end to end: each test builds a small canvas, runs two frames, injects a
 * tap or drag in screen pixels, then runs more frames before it checks the result. Clicks are
 * observed through counters that the button listeners raise, while scrolling and sliding are read
 * from the component or its content.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Slider.hpp"

using namespace engine;

namespace {

class PointerTest : public UiTest {
  protected:
    // The listener keeps the raw counter pointer, so the counter must outlive the button's last
    // click.
    Button* makeButton(const std::string& name, Transform* parent, Vec2 pos, int* clicks) {
        auto* r = makeRect(name, parent, {100, 40});
        r->setAnchoredPosition(pos);
        r->object().addComponent<Image>();
        auto* b = r->object().addComponent<Button>();
        b->onClick.addListener([clicks] { ++*clicks; });
        return b;
    }
};

TEST_F(PointerTest, TapClicksTheTopmostButtonAndAPassThroughGroupLetsItReachBelow) {
    auto* canvas = makeCanvas();
    int below = 0, above = 0;
    makeButton("Below", &canvas->transform(), {0, 0}, &below);
    Button* top = makeButton("Above", &canvas->transform(), {0, 0}, &above);
    frames(2);
    input::tap({400, 300});
    frames(3);
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0) << "the later sibling draws on top and takes the tap";

    auto* group = top->object().addComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    input::tap({400, 300});
    frames(3);
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 1);

    // The group on Above still lets the pointer through, so this tap takes Below from 1 to 2.
    ASSERT_TRUE(input::tapObject("Below"));
    frames(3);
    EXPECT_EQ(below, 2);
}

TEST_F(PointerTest, DragInsideAScrollViewScrollsInsteadOfClicking) {
    auto* canvas = makeCanvas();
    auto* view = makeRect("Scroll", &canvas->transform(), {200, 200});
    view->object().addComponent<Image>();
    auto* content = makeRect("Content", view, {200, 1000});
    // With top anchors and a top pivot, anchoredPosition.y starts at 0 and grows as the content
    // moves up.
    content->setAnchorMin({0.5f, 1});
    content->setAnchorMax({0.5f, 1});
    content->setPivot({0.5f, 1});
    auto* scroll = view->object().addComponent<ScrollRect>();
    scroll->horizontal = false;
    scroll->content = content;
    int clicks = 0;
    makeButton("Item", content, {0, -50}, &clicks);
    frames(2);
    Vec2 itemPoint;
    ASSERT_TRUE(input::screenPointOf(std::string_view("Item"), itemPoint));
    input::drag(itemPoint, itemPoint + Vec2(0, 120), 10);
    frames(14);
    EXPECT_EQ(clicks, 0);
    EXPECT_GT(content->anchoredPosition().y, 50.f);
    // Tapping by name finds the item where the drag left it; itemPoint is out of date by now.
    input::tapObject("Item");
    frames(3);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, SliderFollowsThePointer) {
    auto* canvas = makeCanvas();
    auto* r = makeRect("Slider", &canvas->transform(), {200, 20});
    r->object().addComponent<Image>();
    auto* s = r->object().addComponent<Slider>();
    s->setMaxValue(100);
    frames(2);
    // The 200-wide slider is centred on x = 400 and spans 300 to 500, so 450 lies 150 / 200 = 0.75
    // of the way along, which is 75 out of 100.
    input::tap({300 + 150, 300});
    frames(3);
    EXPECT_NEAR(s->value(), 75.f, 0.01f);
}

}  // namespace
