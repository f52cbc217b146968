/*
 * Checks rectangle geometry against worked numbers: anchors, pivots and offsets, hit tests, canvas
 * scaling, camera and overlay canvases, and the switch from a plain transform to a rect one. The
 * rect maths tests set inputs and read the derived values back at once, while the tests of canvas
 * scale and camera placement run a frame first so that the canvas is sized. Parents have a centred
 * pivot, so expected local positions count from the parent's centre: a 400 x 200 parent reaches
 * from -200 to 200 across and from -100 to 100 up.
 */
#include <gtest/gtest.h>

#include "engine/core/TypeRegistry.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/CanvasScaler.hpp"
#include "engine/ui/Graphic.hpp"
#include "tests/engine/ui/UiTestSupport.hpp"

using namespace engine;

namespace {

// Compares within 0.001 per axis, which absorbs float rounding; the label tells apart the several
// checks made in one case.
void expectVec(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

// The cases fill this struct by position, so reordering the fields silently changes what the
// numbers mean.
struct RectCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    // Expected, in a 400 x 200 parent whose pivot is its centre.
    Vec2 size, pivotInParent, offsetMin, offsetMax;
};

class RectTransformMath : public UiTest {};

// Size is the anchor span times the parent size plus sizeDelta, and the pivot sits at its anchor
// reference point plus anchoredPosition. In the last case the width is (0.75 - 0.25) * 400 + 10 =
// 210 and the pivot's x is -200 + 0.25 * 400 + 5 = -95. The offsets measure the rect's corners
// from the anchor corners: there offsetMin.x is 5 and offsetMax.x is 5 + 10 = 15.
TEST_F(RectTransformMath, AnchorsPivotPositionAndSizeGiveRectAndOffsets) {
    const RectCase cases[] = {
        {"centred point anchors",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {100, 50},
         {0, 0},
         {-50, -25},
         {50, 25}},
        {"bottom-left anchor, pivot corner",
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 20},
         {30, 40},
         {30, 40},
         {-190, -80},
         {10, 20},
         {40, 60}},
        {"full stretch with inset",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -10},
         {380, 190},
         {0, 0},
         {10, 5},
         {-10, -5}},
        {"horizontal stretch, top pivot",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, -5},
         {0, 30},
         {400, 30},
         {0, 95},
         {0, -35},
         {0, -5}},
        {"stretch with off-centre pivot",
         {0.25f, 0},
         {0.75f, 1},
         {0, 0},
         {5, 5},
         {10, 0},
         {210, 200},
         {-95, -95},
         {5, 5},
         {15, 5}},
    };
    auto* canvas = makeCanvas();
    auto* parent = makeRect("Parent", &canvas->transform(), {400, 200});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* r = makeRect("R", parent);
        r->setAnchorMin(c.anchorMin);
        r->setAnchorMax(c.anchorMax);
        r->setPivot(c.pivot);
        r->setAnchoredPosition(c.anchoredPosition);
        r->setSizeDelta(c.sizeDelta);
        expectVec(r->size(), c.size, "size");
        expectVec(Vec2(r->localPosition()), c.pivotInParent, "pivot position");
        expectVec(r->offsetMin(), c.offsetMin, "offsetMin");
        expectVec(r->offsetMax(), c.offsetMax, "offsetMax");
        Rect rc = r->rect();
        // A rect is expressed relative to its own pivot, so its origin is minus the pivot's share
        // of the size: (-190, -95) for the 380 x 190 full stretch.
        expectVec({rc.x, rc.y}, -c.pivot * c.size, "rect origin");

        // Writing the offsets back reproduces the same rect.
        auto* copy = makeRect("Copy", parent);
        // Anchors and pivot go in before the offsets because the conversion back uses the pivot.
        // For the top-pivot case, sizeDelta.y = -5 - (-35) = 30 and anchoredPosition.y = -35 + 1 *
        // 30 = -5.
        copy->setAnchorMin(c.anchorMin);
        copy->setAnchorMax(c.anchorMax);
        copy->setPivot(c.pivot);
        copy->setOffsetMin(c.offsetMin);
        copy->setOffsetMax(c.offsetMax);
        expectVec(copy->anchoredPosition(), c.anchoredPosition, "anchored position from offsets");
        expectVec(copy->sizeDelta(), c.sizeDelta, "size delta from offsets");
        destroyImmediate(&r->object());
        destroyImmediate(&copy->object());
    }
}

TEST_F(RectTransformMath, ParentResizeMovesStretchedAndAnchoredChildren) {
    auto* canvas = makeCanvas();
    auto* parent = makeRect("Parent", &canvas->transform(), {200, 100});
    auto* stretch = makeRect("Stretch", parent, {0, 0});
    stretch->setAnchorMin({0, 0});
    stretch->setAnchorMax({1, 1});
    auto* corner = makeRect("Corner", parent, {10, 10});
    corner->setAnchorMin({1, 1});
    corner->setAnchorMax({1, 1});
    corner->setAnchoredPosition({-5, -5});
    // No frame runs between the resize and the checks, so children have to reflect the new parent
    // size immediately. The corner's anchor moves to (200, 150), and its offset of -5 on both axes
    // gives (195, 145).
    parent->setSizeDelta({400, 300});
    expectVec(stretch->size(), {400, 300}, "stretched size");
    expectVec(Vec2(corner->localPosition()), {195, 145}, "corner follows the top-right anchor");
    expectVec(corner->anchoredPosition(), {-5, -5}, "anchored position kept");
}

TEST_F(RectTransformMath, LocalPositionWrittenThroughTransformMovesAnchoredPosition) {
    auto* canvas = makeCanvas();
    auto* parent = makeRect("Parent", &canvas->transform(), {200, 100});
    auto* r = makeRect("R", parent, {10, 10});
    r->setAnchorMin({0, 0});
    r->setAnchorMax({0, 0});
    // The bottom-left anchor of a 200 x 100 parent is at (-100, -50), so a local position of (-50,
    // -20) lies (50, 30) away from it. Depth has no anchor and passes through unchanged.
    r->setLocalPosition({-50, -20, 3});
    expectVec(r->anchoredPosition(), {50, 30}, "anchored from local");
    EXPECT_FLOAT_EQ(r->anchoredPosition3D().z, 3);
}

// A zero z scale makes the full 3D matrix impossible to invert, so the conversion from screen to
// local has to work without that inverse.
TEST_F(RectTransformMath, ZeroZScaleLeavesHitTestsAndLocalPointsWorking) {
    auto* canvas = makeCanvas();  // overlay: world units are pixels, canvas centred on the screen
    frames(1);
    auto* r = makeRect("Button", &canvas->transform(), {100, 40});
    r->setAnchoredPosition({50, 0});
    r->setLocalScale({2, 1, 0});
    Vec2 local;
    // The rect's centre is at pixel (450, 300). The point is 60 right and 10 up from it, and
    // dividing by the scale of 2 and 1 gives (30, 10).
    ASSERT_TRUE(r->screenPointToLocal({400 + 50 + 60, 300 + 10}, nullptr, local));
    expectVec(local, {30, 10}, "local point");
    // The doubled width reaches 100 pixels to either side of x = 450, so 99 to the left is inside
    // and 101 to the right is outside.
    EXPECT_TRUE(r->containsScreenPoint({400 + 50 - 99, 300 - 19}, nullptr));
    EXPECT_FALSE(r->containsScreenPoint({400 + 50 + 101, 300}, nullptr));
    auto corners = r->worldCorners();
    expectVec(Vec2(corners[0]), {350, 280}, "bottom-left corner");
    expectVec(Vec2(corners[2]), {550, 320}, "top-right corner");
    Vec3 w = r->localPointToWorld({25, -10});
    expectVec(Vec2(w), {500, 290}, "local to world");
}

TEST_F(RectTransformMath, SceneFieldsGoThroughTheSetters) {
    auto* canvas = makeCanvas();
    auto* parent = makeRect("Parent", &canvas->transform(), {400, 200});
    auto* r = makeRect("R", parent);
    const TypeInfo* ti = TypeRegistry::get().find("RectTransform");
    ASSERT_NE(ti, nullptr);
    ReadContext ctx;
    // A failed ASSERT leaves just this lambda, so a missing field is reported without a null
    // dereference and the remaining fields are still tried.
    auto set = [&](const char* field, nlohmann::json j) {
        const FieldInfo* f = ti->findField(field);
        ASSERT_NE(f, nullptr) << field;
        EXPECT_TRUE(f->read(r, j, ctx)) << field;
    };
    set("anchorMin", {0, 0});
    set("anchorMax", {1, 0});
    set("pivot", {0.5, 0});
    set("anchoredPosition", {0, 12, -4});
    set("sizeDelta", {-40, 60});
    // The anchors span the parent's bottom edge: 400 - 40 = 360 wide and 60 high. The pivot is 12
    // above that edge, at -100 + 12 = -88, and the third number of anchoredPosition ends up as the
    // local z.
    expectVec(r->size(), {360, 60}, "size");
    expectVec(Vec2(r->localPosition()), {0, -88}, "pivot position");
    EXPECT_FLOAT_EQ(r->localPosition().z, -4);
}

class CanvasScalerTest : public UiTest {};

// The two ratios are blended as exponents of two. For 3200 x 600 they are 4 and 1, or 2 and 0 as
// exponents; a match of 0.25 leaves 0.75 * 2 = 1.5, a scale of about 2.83.
TEST_F(CanvasScalerTest, MatchFactorBlendsWidthAndHeightLogarithmically) {
    struct Case {
        Vec2 screen;
        float match;
        float expected;
    } cases[] = {
        {{1600, 1200}, 0.f, 2.f},             // width only: 1600 / 800
        {{1600, 600}, 1.f, 1.f},              // height only: 600 / 600
        {{1600, 600}, 0.5f, std::sqrt(2.f)},  // geometric mean of 2 and 1
        {{400, 1200}, 0.5f, 1.f},             // 0.5 and 2 cancel out
        {{3200, 600}, 0.25f, std::exp2(0.75f * 2.f)},
        {{1600, 600}, 2.f, 1.f},  // match clamped to 1
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(
            CanvasScaler::scaleForScreen(c.screen, {800, 600}, ScreenMatchMode::MatchWidthOrHeight, c.match),
            c.expected, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " m=" << c.match;
    }
    // The ratios here are 2 and 1: Expand takes the smaller, so the whole reference area fits, and
    // Shrink takes the larger.
    EXPECT_FLOAT_EQ(CanvasScaler::scaleForScreen({1600, 600}, {800, 600}, ScreenMatchMode::Expand, 0), 1.f);
    EXPECT_FLOAT_EQ(CanvasScaler::scaleForScreen({1600, 600}, {800, 600}, ScreenMatchMode::Shrink, 0), 2.f);
}

TEST_F(CanvasScalerTest, CanvasRootScaleFollowsTheScreenSize) {
    auto* canvas = makeCanvas();
    auto* scaler = canvas->object().addComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {400, 300};
    // A match of 1 uses height alone: 600 / 300 = 2 now, and 900 / 300 = 3 after the resize below.
    // The frame after each change lets the scaler apply it.
    scaler->matchWidthOrHeight = 1.f;
    frames(1);
    EXPECT_FLOAT_EQ(canvas->transform().localScale().x, 2.f);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.f);
    expectVec(canvas->rectTransform()->size(), {400, 300}, "canvas size in canvas units");
    Screen::setSize(1200, 900);
    frames(1);
    EXPECT_FLOAT_EQ(canvas->transform().localScale().x, 3.f);
    expectVec(Vec2(canvas->transform().position()), {600, 450}, "centred on the screen");
}

}  // namespace

namespace {

class CanvasModesTest : public UiTest {};

// Six world units over 600 pixels make one canvas unit 0.01 world units. The camera at z = -10
// looks towards positive z, so a plane distance of 5 puts the canvas at z = -5.
TEST_F(CanvasModesTest, CameraCanvasFillsTheViewAndPointsConvertBothWays) {
    Object* camObj = Object::create("Cam");
    camObj->transform().setPosition({0, 0, -10});
    auto* cam = camObj->addComponent<Camera>();
    cam->orthographicSize = 3;  // 6 world units over 600 pixels
    auto* canvas = makeCanvas();
    canvas->setRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->setWorldCamera(cam);
    canvas->planeDistance = 5;
    frames(1);
    auto* root = canvas->rectTransform();
    EXPECT_NEAR(root->size().x, 800, 1e-3f);
    EXPECT_NEAR(root->localScale().x, 0.01f, 1e-6f);
    EXPECT_NEAR(root->position().z, -5, 1e-4f);
    auto* r = makeRect("Box", root, {100, 100});
    r->setAnchoredPosition({200, 100});
    // Its centre on the screen, and back to the rect's local point.
    Vec2 screen = Canvas::worldToScreenPoint(cam, r->position());
    EXPECT_NEAR(screen.x, 600, 0.01f);
    EXPECT_NEAR(screen.y, 400, 0.01f);
    Vec2 local;
    // One canvas unit covers one pixel here, so a pixel shift of (10, -20) from the centre returns
    // as the same local point. The box reaches 50 each way, which is why 49 hits and 51 misses.
    ASSERT_TRUE(Canvas::screenPointToLocalPointInRectangle(*r, screen + Vec2(10, -20), cam, local));
    EXPECT_NEAR(local.x, 10, 1e-3f);
    EXPECT_NEAR(local.y, -20, 1e-3f);
    EXPECT_TRUE(Canvas::rectangleContainsScreenPoint(*r, screen + Vec2(49, 49), cam));
    EXPECT_FALSE(Canvas::rectangleContainsScreenPoint(*r, screen + Vec2(51, 0), cam));
}

TEST_F(CanvasModesTest, OverlayOrderAndNestedOverrideSorting) {
    auto* a = makeCanvas("A");
    a->sortingOrder = 3;
    auto* b = makeCanvas("B");
    b->sortingOrder = -1;
    auto* nested = makeRect("Nested", &a->transform())->object().addComponent<Canvas>();
    EXPECT_EQ(nested->sortingCanvas(), a) << "draws inside its parent by default";
    nested->overrideSorting = true;
    EXPECT_EQ(nested->sortingCanvas(), nested);
    // Lower sortingOrder draws first, so B at -1 precedes A at 3. The nested canvas sorts by
    // itself but is not listed, hence two entries.
    auto order = Canvas::overlayDrawOrder();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], b);
    EXPECT_EQ(order[1], a);
}

}  // namespace

namespace {
class RectConversionTest : public UiTest {};

TEST_F(RectConversionTest, AGraphicOnAPlainTransformKeepsItsPlace) {
    auto* canvas = makeCanvas();
    Object* o = Object::create("Old", &canvas->transform());
    o->transform().setLocalPosition({30, -12, 0});
    o->addComponent<Graphic>();
    // The transform is fetched again after the Graphic is added, since by then it has to be a
    // RectTransform. Centred anchors make the anchored position equal to the old local one, and
    // the later frame checks that layout does not move it.
    auto* r = dynamic_cast<RectTransform*>(&o->transform());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->anchoredPosition(), Vec2(30, -12));
    frames(1);
    EXPECT_EQ(Vec2(r->localPosition()), Vec2(30, -12));
}
}  // namespace
