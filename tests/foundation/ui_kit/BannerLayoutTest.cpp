/*
 * Checks the components that move, resize, recolour or hide screen elements depending on whether
 * ads are on. A test builds an inactive root, hangs its rects and the component under test on it,
 * fills in the fields, and only then activates the root and steps a frame, so that start-up code
 * finds its links in place. Running one setup with ads on and again with ads off shows both
 * outcomes side by side. Results are read back from the rects, the camera, the panels and the
 * captured log.
 */
#include "KitFixture.hpp"
#include "engine/anim/TweenAnimation.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/ads_layout/AdsLayouts.hpp"
#include "foundation/ads_layout/AdsPositionChangers.hpp"

using namespace engine;

namespace {

// begin() may run several times inside one test. It clears the world, repeats SetUp to restore the
// screen size and tags, and replaces root and canvas, so object pointers taken in an earlier pass
// must not be used after it.
class BannerLayoutTest : public KitTest {
  protected:
    Object* root = nullptr;
    Canvas* canvas = nullptr;
    void begin(bool adsVisible) {
        resetAll();
        SetUp();
        // The flag is inverted because the fake service stores "switched off", not "visible".
        makeAds(!adsVisible);
        root = staging();
        canvas = makeCanvas();
        // Hanging the canvas under the inactive root makes everything built on it wait for the
        // same activation.
        canvas->object().transform().setParent(&root->transform());
    }
    // The panel spans the full 800 unit screen width, and its Image is what the colour test reads
    // back.
    Object* panel(const std::string& name) {
        RectTransform* p = makeRect(name, &canvas->transform(), {800, 50});
        p->object().addComponent<Image>();
        return &p->object();
    }
};

// Two moves are added up in one start. With ads each is -(40 - 30) = -10, taking y from 100 to 80;
// without ads each is +30, taking it to 160.
TEST_F(BannerLayoutTest, PaletteChangerMovesTwiceAndShowsThePanelOnlyWithAds) {
    struct Case {
        bool ads;
        float endY;
        bool panelOn;
    } cases[] = {{true, 100 - 2 * (40 - 30), true}, {false, 100 + 2 * 30, false}};
    for (const auto& c : cases) {
        begin(c.ads);
        RectTransform* e = makeRect("Palette", &canvas->transform(), {100, 60});
        e->setAnchoredPosition({7, 100});
        Object* adPanel = panel("AdPanel");
        Object* brushes = Object::create("Brushes", &canvas->transform());
        auto* v = brushes->addComponent<VerticalLayoutGroup>();
        auto* moveTween = brushes->addComponent<TweenAnimation>();
        // Only this tween id exists on the brushes object. Its partner "ChangeHeightForAds" is
        // left out on purpose, so the ads pass can expect a log line about it instead of a
        // failure.
        moveTween->id = "ChangePositionForAds";
        moveTween->autoPlay = false;
        auto* ch = root->addComponent<ColorPalletPositionChangerForAds>();
        // The leading empty reference checks that a gap in the list is skipped and the element
        // after it still moves.
        ch->uiElements = {Ref<RectTransform>(), Ref<RectTransform>(e)};
        ch->adsPanelObject = adPanel;
        ch->brushesPanelAnimationForMovement = brushes;
        log::Capture logs;
        root->setActive(true);
        frames(1);
        EXPECT_NEAR(e->anchoredPosition().y, c.endY, 1e-3f) << c.ads;
        EXPECT_FLOAT_EQ(e->anchoredPosition().x, 7);
        EXPECT_EQ(adPanel->activeSelf(), c.panelOn);
        // The layout group's spacing becomes 5 with ads and stays at 0 without them.
        EXPECT_EQ(v->spacing, c.ads ? 5.f : 0.f);
        if (c.ads) EXPECT_TRUE(logs.contains("ChangeHeightForAds")) << "a missing tween id is logged";
        ch->ShowAdPanel(false);
        EXPECT_FALSE(adPanel->activeSelf());
        // A request to show the panel is honoured only with ads on, while the request to hide it
        // above works in both passes.
        ch->ShowAdPanel(true);
        EXPECT_EQ(adPanel->activeSelf(), c.panelOn) << "with ads off the panel stays hidden";
    }
}

// begin() is not used here because it would create an ads service. The setup is repeated by hand
// without one, and the button must then stay at y 0 as if ads were off.
TEST_F(BannerLayoutTest, NoAdsServiceCountsAsSwitchedOffWithALogLine) {
    resetAll();
    SetUp();
    root = staging();
    canvas = makeCanvas();
    canvas->object().transform().setParent(&root->transform());
    RectTransform* cam = makeRect("CameraButton", &canvas->transform());
    auto* b = root->addComponent<ButtonArt_AdsPosition>();
    b->cameraButton = cam;
    log::Capture logs;
    root->setActive(true);
    frames(1);
    EXPECT_FLOAT_EQ(cam->anchoredPosition().y, 0);
    EXPECT_TRUE(logs.contains("ads count as switched off"));
}

// Five independent components share one root, so a single activation tests them together. For the
// first four, the values expected without ads are simply the starting ones, which shows that they
// leave their targets alone.
TEST_F(BannerLayoutTest, EachMemberAppliesItsWithAdsValuesOnlyWithAds) {
    for (bool ads : {true, false}) {
        begin(ads);
        RectTransform* camButton = makeRect("CameraButton", &canvas->transform());
        root->addComponent<ButtonArt_AdsPosition>()->cameraButton = camButton;

        Object* cameraObj = Object::create("Cam", &root->transform());
        auto* camera = cameraObj->addComponent<Camera>();
        // Set explicitly so that the pass without ads has a known size to keep; with ads it drops
        // to 4.4.
        camera->orthographicSize = 5;
        auto* cs = root->addComponent<CameraAdSettings>();
        cs->targetCamera = camera;
        cs->cameraPositionWithAds = {0, 1, -10};

        RectTransform* brush = makeRect("BrushPanel", &canvas->transform(), {200, 400});
        // Slot and art are nested inside the brush panel and are not linked to the component,
        // which has to reach them through the panel: 50 grows to 70 for the slot and 40 to 63 for
        // the art.
        RectTransform* slot = makeRect("Slot", brush, {50, 50});
        RectTransform* art = makeRect("Art", slot, {40, 40});
        auto* cp = root->addComponent<CP_Animated_UI_ADs_Position>();
        cp->brushPanel = &brush->object();
        cp->positionWithAds = {-20, 30};
        cp->sizeWithAds = {150, 300};

        RectTransform* flower = makeRect("Flower", &canvas->transform(), {100, 100});
        root->addComponent<FlowerBrushPanelPositionWithAds>()->brushPanel = flower;

        RectTransform* setPos = makeRect("SetPos", &canvas->transform());
        // Unlike its neighbours this component carries a position for each state, so the rect
        // leaves (0, 0) in both passes.
        auto* sp = setPos->object().addComponent<SetPositionAds>();
        sp->positionIfAdsPresent = {1, 2, 0};
        sp->positionIfAdsRemoved = {3, 4, 0};

        root->setActive(true);
        frames(1);
        EXPECT_FLOAT_EQ(camButton->anchoredPosition().y, ads ? -135.f : 0.f);
        EXPECT_FLOAT_EQ(camera->orthographicSize, ads ? 4.4f : 5.f);
        EXPECT_FLOAT_EQ(cameraObj->transform().position().y, ads ? 1.f : 0.f);
        EXPECT_EQ(brush->anchoredPosition(), ads ? Vec2(-20, 30) : Vec2(0, 0));
        EXPECT_EQ(brush->sizeDelta(), ads ? Vec2(150, 300) : Vec2(200, 400));
        EXPECT_EQ(slot->sizeDelta(), ads ? Vec2(70, 70) : Vec2(50, 50));
        EXPECT_EQ(art->sizeDelta(), ads ? Vec2(63, 63) : Vec2(40, 40));
        EXPECT_EQ(flower->anchorMin(), ads ? Vec2(1, 0) : Vec2(0.5f, 0.5f));
        // Offsets and width are checked only with ads, when the anchors have moved; without ads
        // the centred anchors above already show that nothing was applied.
        if (ads) {
            EXPECT_NEAR(flower->offsetMax().y, -170.f, 1e-3f);
            EXPECT_NEAR(flower->offsetMin().y, 0.f, 1e-3f);
            EXPECT_NEAR(flower->size().x, 147.78f, 1e-3f);
        }
        EXPECT_EQ(setPos->anchoredPosition(), ads ? Vec2(1, 2) : Vec2(3, 4));
    }
}

// With ads the content shrinks to 0.95 and the grid gets 25 of top padding; without ads the scale
// is 1 and the padding 0.
TEST_F(BannerLayoutTest, ScrollAdjusterAppliesEitherSetAndWarnsWithoutItsLinks) {
    for (bool ads : {true, false}) {
        begin(ads);
        RectTransform* view = makeRect("View", &canvas->transform(), {400, 400});
        RectTransform* content = makeRect("Content", view, {400, 800});
        auto* grid = content->object().addComponent<GridLayoutGroup>();
        auto* sr = view->object().addComponent<ScrollRect>();
        sr->content = content;
        auto* adj = root->addComponent<ScrollRectAdsAdjuster>();
        adj->scrollRect = sr;
        root->setActive(true);
        frames(1);
        EXPECT_FLOAT_EQ(content->localScale().x, ads ? 0.95f : 1.f);
        EXPECT_EQ(grid->padding.top, ads ? 25 : 0);
    }
    // A fresh world leaves just the two unlinked components, and capture starts before activation
    // because their warnings are logged during start-up.
    begin(true);
    log::Capture logs;
    root->addComponent<ScrollRectAdsAdjuster>();
    root->addComponent<ScrollRectAdsAdjusterHook>();
    root->setActive(true);
    frames(1);
    EXPECT_TRUE(logs.contains("[ScrollRectAdsAdjuster] ScrollRect reference is not set."));
    EXPECT_TRUE(logs.contains("[ScrollRectAdsAdjusterHook] ScrollRectAdsAdjuster reference is not set."));
}

// Timing matters here. The tool panel needs up to 0.6 s to slide in. After the tick it leaves for
// y 100, and the end panel is still hidden at 0.25 s, active by 0.55 s, and 0.6 s later rests
// exactly where the tool panel was.
TEST_F(BannerLayoutTest, ToolPanelsSlideInToTheirAdsPlacesAndTheEndPanelFollowsTheTick) {
    for (bool ads : {true, false}) {
        begin(ads);
        RectTransform* tool = makeRect("Tool", &canvas->transform());
        RectTransform* del = makeRect("Delete", &canvas->transform());
        RectTransform* end = makeRect("End", &canvas->transform());
        auto* s = root->addComponent<SetPositionInAwakeIfAdsand>();
        s->ColoringToolPanel = tool;
        s->DeletePanel = del;
        s->EndPanel = end;
        root->setActive(true);
        frames(1);
        EXPECT_FALSE(end->object().activeSelf());
        EXPECT_GT(tool->anchoredPosition().y, 50.f) << "starts out, on its way in";
        seconds(0.6);
        EXPECT_NEAR(tool->anchoredPosition().y, ads ? -135.f : -37.31f, 1e-3f);
        // The delete panel has the same resting place with and without ads.
        EXPECT_NEAR(del->anchoredPosition().y, -265.f, 1e-3f);
        s->OnTickButtonClicked();
        seconds(0.25);
        EXPECT_FALSE(end->object().activeSelf()) << "only once the tool panel arrives";
        seconds(0.3);
        EXPECT_TRUE(end->object().activeSelf());
        EXPECT_NEAR(tool->anchoredPosition().y, 100, 1e-3f);
        seconds(0.6);
        EXPECT_NEAR(end->anchoredPosition().y, ads ? -135.f : -37.31f, 1e-3f);
    }
}

// Header and panel depend on ads, but the scroll changes asked for by the two flags are the same
// in both passes.
TEST_F(BannerLayoutTest, UpdaterScrollPartAppliesWithOrWithoutAds) {
    for (bool ads : {true, false}) {
        begin(ads);
        RectTransform* view = makeRect("View", &canvas->transform(), {400, 400});
        RectTransform* content = makeRect("Content", view, {400, 800});
        // Stretched anchors make offsetMax a distance from the parent's top edge, which is what
        // the content check below reads.
        content->setAnchorMin({0, 0});
        content->setAnchorMax({1, 1});
        auto* grid = content->object().addComponent<GridLayoutGroup>();
        grid->padding.top = 5;
        auto* sr = view->object().addComponent<ScrollRect>();
        sr->content = content;
        sr->movementType = MovementType::Unrestricted;
        RectTransform* header = makeRect("Header", &canvas->transform(), {100, 20});
        header->setAnchoredPosition({0, 200});
        Object* adPanel = panel("AdPanel");
        auto* u = root->addComponent<UIPositionUpdaterForAds>();
        u->uiElements = {Ref<RectTransform>(header)};
        u->adsPanelObject = adPanel;
        u->scrollRect = sr;
        u->changeScrollScale = true;
        u->changeTopOffsetOfContent = true;
        u->extraTopOffset = 3;
        root->setActive(true);
        frames(1);
        // The header always gains 10 and loses 10 only with ads, so 200 ends at 200 with ads and
        // at 210 without.
        EXPECT_NEAR(header->anchoredPosition().y, 200 - (ads ? 10 : 0) + 10, 1e-3f);
        EXPECT_FLOAT_EQ(content->localScale().x, 0.95f);
        // The grid's own padding of 5 and the extra 3 are taken off 25, leaving the content 17
        // below the top edge.
        EXPECT_NEAR(content->offsetMax().y, -(25 - (5 + 3)), 1e-3f);
        EXPECT_EQ(adPanel->activeSelf(), ads);
    }
}

// The colour is given without a leading hash. Text that can't be parsed must leave the last good
// colour in place and appear in the log.
TEST_F(BannerLayoutTest, AdPanelColourParsesHtmlOrIsIgnored) {
    begin(true);
    Object* adPanel = panel("AdPanel");
    auto* ch = root->addComponent<ColorPalletPositionChangerForAds>();
    ch->adsPanelObject = adPanel;
    root->setActive(true);
    frames(1);
    auto* img = adPanel->getComponent<Image>();
    ch->ChangeBgColor("FF0000");
    EXPECT_EQ(img->color, Color(1, 0, 0, 1));
    // Capture starts after the valid call, so the logged text can come only from the bad one.
    log::Capture logs;
    ch->ChangeBgColor("not-a-colour");
    EXPECT_EQ(img->color, Color(1, 0, 0, 1));
    EXPECT_TRUE(logs.contains("not-a-colour"));
}

// begin() supplies an ads service but no PluginManager, and no updater is added either. Both
// problems must be reported at error level, so the first must not end the checks early.
TEST_F(BannerLayoutTest, ColoringUiWithoutTheFacadeReportsItsOwnError) {
    begin(true);
    log::Capture logs;
    root->addComponent<Coloring_UIPositionIfADsPresent>();
    root->setActive(true);
    frames(1);
    EXPECT_TRUE(logs.contains(LogLevel::Error, "[Coloring_UI] UIPositionUpdaterForAds not found in scene."));
    EXPECT_TRUE(
        logs.contains(LogLevel::Error, "[Coloring_UI] AdsHandler or PluginManager instance is null."));
}

}  // namespace
