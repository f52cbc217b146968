/*
 * Exercises the scrolling and slider components by driving them directly and letting simulated
 * time pass. The slider tests share one chain: the Slider feeds its handler, and the handler's
 * current value drives the scale or rotation of a target object that finds the slider by tag. The
 * scrolling tests cover column layout, detection of the end of a movement, and recycling of list
 * items by reordering children and shifting their positions. The last ones read palette colours
 * out of atlas sprites and count the timed casts of a magnifier.
 */
#include <vector>

#include "KitFixture.hpp"
#include "engine/core/ColorUtil.hpp"
#include "engine/core/World.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "engine/render/Texture.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Slider.hpp"
#include "foundation/scroll/HorizontalSpanLayoutGroup.hpp"
#include "foundation/scroll/InfiniteScroll.hpp"
#include "foundation/scroll/Palette.hpp"
#include "foundation/scroll/SliderHandler.hpp"
#include "foundation/scroll/SliderTargets.hpp"

using namespace engine;

namespace {

class ScrollSliderTest : public KitTest {};

// Children stack downwards until the next one would pass the group's height, then a new column
// starts. In the first case the third square would end at 320, beyond 250, so it wraps to x = 5 +
// 100 + 10 + 50 = 165. In the second the first column is as wide as its widest child, 200, so the
// next one starts at 210.
TEST_F(ScrollSliderTest, SpanLayoutFillsColumnsTopDownAndGrowsToTheColumns) {
    struct Case {
        const char* name;
        float height, spacing;
        // Used as left, top and right: x shifts the first column, y lowers the first child and z
        // is added after the last column.
        Vec3 padding;
        std::vector<Vec2> sizes;
        std::vector<Vec2> positions;  // anchored centres
        float width;
    } cases[] = {
        {"three squares in a 250-high group",
         250,
         10,
         {5, 0, 7},
         {{100, 100}, {100, 100}, {100, 100}},
         {{55, -50}, {55, -160}, {165, -50}},
         5 + 110 + 100 + 7},
        {"a wide child then a wrap takes the column before it",
         250,
         10,
         {0, 0, 0},
         {{200, 50}, {100, 100}, {100, 100}, {100, 100}},
         {{100, -25}, {50, -110}, {260, -50}, {260, -160}},
         210 + 100},
        {"top padding", 300, 0, {0, 20, 0}, {{50, 50}, {50, 50}}, {{25, -45}, {25, -95}}, 50},
    };
    for (const auto& c : cases) {
        resetAll();
        SetUp();
        Canvas* canvas = makeCanvas();
        RectTransform* group = makeRect("Group", &canvas->transform(), {400, c.height});
        std::vector<RectTransform*> kids;
        for (size_t i = 0; i < c.sizes.size(); ++i)
            kids.push_back(makeRect("Item" + std::to_string(i), group, c.sizes[i]));
        auto* span = group->object().addComponent<HorizontalSpanLayoutGroup>();
        span->spacing = c.spacing;
        span->padding = c.padding;
        frames(1);
        for (size_t i = 0; i < kids.size(); ++i) {
            EXPECT_NEAR(kids[i]->anchoredPosition().x, c.positions[i].x, 1e-3f) << c.name << " child " << i;
            EXPECT_NEAR(kids[i]->anchoredPosition().y, c.positions[i].y, 1e-3f) << c.name << " child " << i;
        }
        // The group starts 400 wide, so a match shows that the layout replaced its width with the
        // extent of the columns.
        EXPECT_NEAR(group->size().x, c.width, 1e-3f) << c.name;
        EXPECT_NEAR(group->size().y, c.height, 1e-3f) << c.name << ": height unchanged";
    }
}

// Fixture for a slider with its handler, tagged so that ScaleWithSlider can find it. The root is
// left for the test to activate, so targets can be added and configured first.
class SliderTest : public KitTest {
  protected:
    Slider* ui = nullptr;
    SliderHandler* handler = nullptr;
    RectTransform* rt = nullptr;
    Object* root = nullptr;
    void build(float min, float max) {
        root = staging();
        Canvas* canvas = makeCanvas();
        canvas->object().transform().setParent(&root->transform());
        rt = makeRect("Slider", &canvas->transform(), {300, 40});
        rt->object().setTag("Scale Slider");
        ui = rt->object().addComponent<Slider>();
        ui->setMaxValue(max);
        ui->setMinValue(min);
        handler = rt->object().addComponent<SliderHandler>();
        handler->_initializeSliderAtStart = true;
        handler->_sliderEnabledAnchoredPosition = {0, 0};
        handler->_sliderDisabledAnchoredPosition = {0, -300};
        // Starts at the disabled position, 300 units below the enabled one, so the handler sees
        // the slider as hidden and the first show has a distance to travel.
        rt->setAnchoredPosition({0, -300});
    }
};

TEST_F(SliderTest, StartsAtHalfItsMaximumAndReportsChanges) {
    build(10, 20);
    int reported = 0;
    root->setActive(true);
    frames(1);
    // Added after the first frame, so the value set during start-up is not counted and the one
    // report comes from setValue.
    handler->onSliderValueChange.addListener([&] { ++reported; });
    EXPECT_FLOAT_EQ(ui->value(), 10.f) << "half of 20, not the middle of the range";
    ui->setValue(15);
    EXPECT_EQ(reported, 1);
    EXPECT_FLOAT_EQ(handler->CurrentSliderValue, 15);
}

TEST_F(SliderTest, AMinimumNotBelowTheMaximumLogsAndNeverReports) {
    // Captures from before the slider is built, so an error logged at any point of its start-up is
    // seen.
    log::Capture logs;
    build(5, 5);
    root->setActive(true);
    frames(1);
    int reported = 0;
    handler->onSliderValueChange.addListener([&] { ++reported; });
    ui->setValue(3);
    EXPECT_EQ(reported, 0);
    EXPECT_TRUE(logs.contains(LogLevel::Error,
                              "Minimum Slider Value Cannot Be Equal To or Greater than Max Slider Value"));
}

// Follows the slider through hide while hidden, show, an interrupting hide, a full show and show
// while displayed. Redundant calls are recognised by their log line.
TEST_F(SliderTest, ShowAndHideCancelEachOtherAndRepeatsOnlyLog) {
    build(0, 1);
    root->setActive(true);
    frames(1);
    log::Capture logs;
    handler->HideSlider();
    EXPECT_TRUE(logs.contains("Slider Already Hidden"));
    handler->ShowSlider();
    // Long enough for the show tween to have left -300, short enough for the hide below to
    // interrupt it.
    seconds(0.4);
    EXPECT_GT(rt->anchoredPosition().y, -300.f);
    handler->HideSlider();  // cancels the show half-way
    // Checked without running a frame, so hiding has to clear the flag during the call itself.
    EXPECT_FALSE(handler->_sliderEnableTweenPlaying);
    seconds(1.0);
    EXPECT_NEAR(rt->anchoredPosition().y, -300.f, 1e-2f);
    EXPECT_TRUE(rt->object().activeSelf()) << "hiding keeps it active";
    handler->ShowSlider();
    seconds(1.0);
    EXPECT_NEAR(rt->anchoredPosition().y, 0.f, 1e-2f);
    // Drops the lines logged so far, so the check below can only be met by the repeated call.
    logs.clear();
    handler->ShowSlider();
    EXPECT_TRUE(logs.contains("Slider Already Displayed"));
}

// With a slider range of 0 to 2 and scales from 1 to 3, a value v gives the scale 1 + v / 2 * 2.
// Pressing an object connects it to the slider and must disconnect the previous one, which keeps
// the scale it had.
TEST_F(SliderTest, TheObjectTouchedLastTakesTheSliderOverAtItsRememberedValue) {
    build(0, 2);
    Object* a = Object::create("A", &root->transform());
    Object* b = Object::create("B", &root->transform());
    auto* sa = a->addComponent<ScaleWithSlider>();
    auto* sb = b->addComponent<ScaleWithSlider>();
    for (auto* s : {sa, sb}) {
        s->_mintargetScale = {1, 1, 1};
        s->_maxtargetScale = {3, 3, 3};
    }
    root->setActive(true);
    frames(1);
    ASSERT_TRUE(sa->_objectInitialized) << "found the slider by its tag";
    // An empty event is enough because the handlers are called directly instead of through the
    // input system.
    PointerEventData e;
    sa->onPointerDown(e);
    seconds(1);
    ui->setValue(2);  // t = 1
    // The scale is read only after time has passed, not straight after the value changes. The
    // later waits of the same length do the same job.
    seconds(0.6);
    EXPECT_NEAR(a->transform().localScale().x, 3.f, 1e-3f);
    sb->onPointerDown(e);
    seconds(0.6);
    EXPECT_NEAR(ui->value(), 1.f, 1e-3f) << "the slider moves to B's remembered value (half the maximum)";
    ui->setValue(0);
    seconds(0.6);
    EXPECT_NEAR(b->transform().localScale().x, 1.f, 1e-3f);
    EXPECT_NEAR(a->transform().localScale().x, 3.f, 1e-3f) << "A no longer follows";
    // t is not clamped: a value beyond the range extrapolates.
    handler->CurrentSliderValue = 4;
    // The value was written to the handler and not through the Slider, so the update is requested
    // by hand. It gives t = 4 / 2 = 2 and a scale of 1 + 2 * (3 - 1) = 5.
    sb->UpdateScale();
    seconds(0.6);
    EXPECT_NEAR(b->transform().localScale().x, 5.f, 1e-3f);
}

// With -90 read as 270, halfway to 90 is (270 + 90) / 2 = 180. Interpolating the raw -90 would
// give 0 instead.
TEST_F(SliderTest, RotationLerpsEulerAnglesOverZeroTo360) {
    build(0, 1);
    // Replaces the tag set by build() before activation, while the rotating object has not yet
    // looked for its slider.
    rt->object().setTag("Rotate Slider");
    Object* o = Object::create("Wheel", &root->transform());
    auto* r = o->addComponent<RotateWithSlider>();
    r->_mintargetRotation = {0, 0, -90};  // read as 270
    r->_maxtargetRotation = {0, 0, 90};
    root->setActive(true);
    frames(1);
    handler->CurrentSliderValue = 0.5f;
    EXPECT_NEAR(r->GetUpdatedRotationValueFromSliderValue(RotateWithSlider::ScaleAxis::Z), 180.f, 1e-3f);
}

// Despite its name, isScrolling is raised when a movement has ended. The checks bracket the delay:
// nothing while fast, nothing shortly after the speed drops, one call once 50 ms have passed, and
// no second call later.
TEST_F(ScrollSliderTest, ScrollDetectRaisesOnceFiftyMillisecondsAfterTheSpeedFalls) {
    Canvas* canvas = makeCanvas();
    RectTransform* view = makeRect("View", &canvas->transform(), {200, 200});
    auto* sr = view->object().addComponent<ScrollRect>();
    auto* d = view->object().addComponent<ScrollDetect>();
    int ended = 0;
    // The event is static and outlives this test, while the listener refers to a local counter.
    // The handle is kept so it can be removed before the counter goes out of scope.
    auto h = ScrollDetect::isScrolling.add([&] { ++ended; });
    frames(1);
    PointerEventData e;
    sr->setVelocity({500, 0});
    d->onDrag(e);
    frames(1);
    EXPECT_EQ(ended, 0);
    sr->setVelocity({0.5f, 0});
    frames(1);
    seconds(0.03);
    EXPECT_EQ(ended, 0);
    seconds(0.05);
    EXPECT_EQ(ended, 1);
    seconds(0.5);
    EXPECT_EQ(ended, 1) << "once per movement";
    ScrollDetect::isScrolling.remove(h);
}

// Fixture for a 400 x 400 view over a content of four 100 x 100 items. Recycling takes an item
// from one end of the child list and puts it at the other, so the tests check both sibling order
// and position.
class InfiniteScrollTest : public KitTest {
  protected:
    RectTransform* content = nullptr;
    InfiniteScroll* inf = nullptr;
    ScrollContent* sc = nullptr;
    Scrollbar* bar = nullptr;
    ScrollRect* sr = nullptr;
    void build(bool vertical) {
        Object* root = staging();
        Canvas* canvas = makeCanvas();
        canvas->object().transform().setParent(&root->transform());
        RectTransform* view = makeRect("List", &canvas->transform(), {400, 400});
        content = makeRect("Content", view, {400, 800});
        for (int i = 0; i < 4; ++i) makeRect("Item" + std::to_string(i), content, {100, 100});
        sc = content->object().addComponent<ScrollContent>();
        sc->vertical = vertical;
        sc->itemSpacing = 10;
        sr = view->object().addComponent<ScrollRect>();
        sr->content = content;
        bar = makeRect("Bar", view, {10, 400})->object().addComponent<Scrollbar>();
        inf = view->object().addComponent<InfiniteScroll>();
        inf->scrollContent = sc;
        inf->contentRT = content;
        inf->scrollbar = bar;
        // Activated only after the components have been linked to each other. The frame that
        // follows lets them start before a test reads item positions.
        root->setActive(true);
        frames(1);
    }
};

TEST_F(InfiniteScrollTest, VerticalRecyclesBothWays) {
    build(true);
    Transform* first = content->child(0);
    Transform* last = content->child(3);
    inf->positiveDrag = true;
    sr->setVerticalNormalizedPosition(0.5f);
    inf->OnViewScroll();
    EXPECT_EQ(content->child(3), last) << "threshold not passed";
    sr->setVerticalNormalizedPosition(1.5f);
    // Read before the call, since the expected position is relative to the child that was at the
    // front until then.
    const float endY = first->position().y;
    inf->OnViewScroll();
    EXPECT_EQ(content->child(0), last) << "the last item moves to the front";
    EXPECT_NEAR(last->position().y, endY - 1.5f * 100 + 10, 1e-3f);
    inf->positiveDrag = false;
    sr->setVerticalNormalizedPosition(0.1f);
    // After the first recycling the front child is the item that has just moved there, so this
    // step sends the same item back.
    Transform* front = content->child(0);
    Transform* back = content->child(3);
    const float backY = back->position().y;
    inf->OnViewScroll();
    EXPECT_EQ(content->child(3), front) << "the first item moves to the end";
    EXPECT_NEAR(front->position().y, backY + 1.5f * 100 - 10, 1e-3f);
}

// Here the item's own position decides, not the normalized scroll position. The distance is again
// 1.5 item widths less the spacing, 140.
TEST_F(InfiniteScrollTest, HorizontalRecyclesBothWaysWithFourChildren) {
    build(false);
    inf->outOfBoundsThreshold = 0;
    // Push the last item past the right edge: x - 50 > 0 + 200.
    Transform* last = content->child(3);
    const float c = inf->transform().position().x;
    // Puts the item's left edge at c + 250, past the view's right edge at c + 200, so it counts as
    // out of bounds with a threshold of 0.
    last->setPosition({c + 300, last->position().y, 0});
    Transform* first = content->child(0);
    inf->positiveDrag = true;
    const float firstX = first->position().x;
    inf->OnViewScroll();
    EXPECT_EQ(content->child(0), last);
    EXPECT_NEAR(last->position().x, firstX - 150 + 10, 1e-3f);
    // The negative side takes the first child (index 5 does not exist with four).
    Transform* front = content->child(0);
    // The mirror case: this item's right edge is at c - 250, beyond the view's left edge at c -
    // 200. It is the item recycled a moment ago, now first in the list.
    front->setPosition({c - 300, front->position().y, 0});
    Transform* back = content->child(3);
    inf->positiveDrag = false;
    const float backX = back->position().x;
    inf->OnViewScroll();
    EXPECT_EQ(content->child(3), front);
    EXPECT_NEAR(front->position().x, backX + 150 - 10, 1e-3f);
}

TEST_F(ScrollSliderTest, PaletteColoursComeFromTheSwatchesInOrder) {
    // Twelve 60 px swatches and one 32 px swatch in a 800 x 60 texture.
    Picture pic(13 * 60, 60);
    // Red encodes the swatch index times ten and blue the column inside the swatch. A sampled
    // colour therefore tells both which swatch it came from and how far in it was read.
    for (int i = 0; i < 13; ++i)
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                pic.setPixel(i * 60 + x, y,
                             Color32{static_cast<uint8_t>(i * 10), 0, static_cast<uint8_t>(x), 255});
    auto tex = Texture::create(std::move(pic), "swatches");
    std::vector<std::shared_ptr<Sprite>> sprites;
    // Sprites are named by their index, the form of name the loader looks for.
    for (int i = 0; i < 12; ++i)
        sprites.push_back(Sprite::create(tex, {i * 60.f, 0, 60, 60}, {0.5f, 0.5f}, 100, std::to_string(i)));
    // Sampling 50 px in would fall outside this 32 px sprite, so its centre column, 16, is
    // expected instead.
    auto small = Sprite::create(tex, {12 * 60.f, 0, 32, 32}, {0.5f, 0.5f}, 100, "12");
    sprites.push_back(small);
    ColorPaletteListSO list;
    list.spriteAtlas = AssetRef<SpriteAtlas>(std::make_shared<SpriteAtlas>("Swatches", tex, sprites));
    list.LoadTheColorsFromAtlas();
    // Ends the test early on a wrong count, as the checks below index up to 12.
    ASSERT_EQ(list.colorPaletteList.size(), 13u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(color::toColor32(list.colorPaletteList[i]).r, i * 10) << "swatch " << i;
        EXPECT_EQ(color::toColor32(list.colorPaletteList[i]).b, 50) << "50 px in";
    }
    EXPECT_EQ(color::toColor32(list.colorPaletteList[12]).r, 120);
    EXPECT_EQ(color::toColor32(list.colorPaletteList[12]).b, 16) << "a small swatch reads its centre";
}

// The second sprite is named "x" where an index is expected. Loading must go on with the one
// usable swatch and log a line that names the atlas.
TEST_F(ScrollSliderTest, AMissingSwatchIsLoggedAndSkipped) {
    Picture pic(120, 60);
    auto tex = Texture::create(std::move(pic), "swatches");
    std::vector<std::shared_ptr<Sprite>> sprites{
        Sprite::create(tex, {0, 0, 60, 60}, {0.5f, 0.5f}, 100, "0"),
        Sprite::create(tex, {60, 0, 60, 60}, {0.5f, 0.5f}, 100, "x")};
    ColorPaletteListSO list;
    list.spriteAtlas = AssetRef<SpriteAtlas>(std::make_shared<SpriteAtlas>("Odd", tex, sprites));
    log::Capture logs;
    list.LoadTheColorsFromAtlas();
    EXPECT_EQ(list.colorPaletteList.size(), 1u);
    EXPECT_TRUE(logs.contains("Odd"));
}

}  // namespace

namespace {
// Both plates have the same size and place, so one cast has to report two hits instead of stopping
// at the nearest.
TEST_F(ScrollSliderTest, TheMagnifierCastsEveryTenthOfASecondFromATenthAndSeesEveryPlateUnderIt) {
    Camera* cam = makeCamera();
    Canvas* canvas = makeCanvas();
    for (const char* n : {"PlateA", "PlateB"}) {
        RectTransform* r = makeRect(n, &canvas->transform(), {100, 100});
        r->object().addComponent<Image>();
    }
    // The plates cover the screen's centre; the magnifier sits on the camera's axis.
    Object* m = staging();
    auto* caster = m->addComponent<MagniFierCaster>();
    caster->cam = cam;
    log::Capture logs;
    m->setActive(true);
    frames(1);
    // Still short of the first cast at 0.1 s. The further 0.3 s below brings the total past 0.3 s
    // but not to 0.4 s, which leaves room for exactly three casts.
    seconds(0.05);
    EXPECT_FALSE(logs.contains("MagniFierCaster hits"));
    seconds(0.3);
    int casts = 0;
    // Counts only lines that report two hits, so a cast that missed a plate would lower the total.
    for (const auto& l : logs.lines())
        if (l.text.find("MagniFierCaster hits: 2") != std::string::npos) ++casts;
    EXPECT_EQ(casts, 3) << "at 0.1, 0.2 and 0.3 s, each seeing both plates";
}
}  // namespace
