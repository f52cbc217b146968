// The page screens' tool bars as tables: sizes and highlights, tools, the bucket, strokes with undo and
// redo, the dustbin and the palette slide; ColoringManagerNew beside BlankPageColoringManager.
#include <gtest/gtest.h>

#include "ScreenFixtures.hpp"
#include "engine/core/Log.hpp"
#include "engine/paint/PaintController.hpp"
#include "foundation/ServiceHandlers.hpp"
#include "foundation/SystemBackHandler.hpp"

using namespace screens_test;
using AllBrushTool = PageToolBar::AllBrushTool;

namespace {

// Builds a complete screen with one of the two tool bars and works it through button presses,
// direct calls and pointer events on the regions. Results are read from the state that bar and
// engine share: the current brush data, the button images, the palettes, the recorded sounds and
// the undo and redo lists. A test has to build a screen before it uses the helpers, since they
// reach through the bar and the engine. Tests that need a second screen reset the engine first and
// then reuse the same fixture fields.
class PageToolBarTest : public EngineTest {
  protected:
    TempFolders folders{"page_toolbar"};
    Picture pic = twoRegionPage(20, 10, 9);
    PageScreen s;

    void TearDown() override {
        // The hook is static and would outlive the fixture, so it is removed before the next test.
        PageToolBar::soundHook() = nullptr;
        EngineTest::TearDown();
    }
    template <class Bar>
    void build(const std::vector<std::string>& sizeNames = {"Size_1", "Size_2", "Size_3"}) {
        buildScreen<Bar>(s, pic, sizeNames);
        // Gives loading up to 60 frames. The region check that follows is fatal only inside this
        // helper: on a failure the helper returns and the calling test goes on.
        for (int i = 0; i < 60 && !s.page.engine->Loaded(); ++i) frames(1);
        ASSERT_EQ(s.page.engine->regionCount(), 2);
    }
    BrushData& brush() { return s.page.engine->CurrentBrushData; }
    engine::Image* img(const engine::Ref<engine::Button>& b) {
        return b->object().getComponent<engine::Image>();
    }
    // A button without a sprite reports "none", so a comparison fails with a readable name instead
    // of reading through null.
    std::string spriteOf(const engine::Ref<engine::Button>& b) {
        return img(b)->sprite ? img(b)->sprite->name() : std::string("none");
    }
    // Gives the last button that wears the "sel" sprite, or -1 if none does. With two highlighted
    // buttons only the later one is reported.
    int highlighted() {
        int at = -1;
        for (size_t i = 0; i < s.bar->_brushTool.size(); ++i)
            if (spriteOf(s.bar->_brushTool[i]) == "sel") at = static_cast<int>(i);
        return at;
    }
    // A press and release at one point, sent through the region's own relay. The x values 4 and 15
    // lie on either side of the line at x = 9.
    void stroke(int region) {
        ColoringPointer e{pixelPoint(pic, region == 0 ? 4 : 15, 5), 0};
        relayOf(*s.page.engine, region)->OnPointerDown(e);
        relayOf(*s.page.engine, region)->OnPointerUp(e);
    }
};

// Both bars take the same indexes but map them to different sizes: index 2 gives 0.5 on one and
// 0.2 on the other. Indexes outside 0 to 2 fall back to a default of 0.2 or 0.15 and leave no
// button highlighted.
TEST_F(PageToolBarTest, SizeIndexSetsSizeAndHighlightsThePressedButton) {
    struct Case {
        int index;
        float newSize, blankSize;
    };
    const Case cases[] = {
        {-1, 0.2f, 0.15f}, {0, 0.08f, 0.08f}, {1, 0.3f, 0.15f}, {2, 0.5f, 0.2f}, {3, 0.2f, 0.15f}};
    for (bool blank : {false, true}) {
        if (blank)
            build<BlankPageColoringManager>();
        else
            build<ColoringManagerNew>();
        // Checked before any call, so these are the bar's own starting values; both bars start
        // with the middle button highlighted.
        EXPECT_FLOAT_EQ(brush().BrushSize, blank ? 0.15f : 0.3f) << "start size";
        EXPECT_EQ(highlighted(), 1);
        for (const Case& c : cases) {
            engine::log::Capture cap;
            s.bar->ChangeBrushSize(c.index);
            EXPECT_FLOAT_EQ(brush().BrushSize, blank ? c.blankSize : c.newSize)
                << c.index << " blank " << blank;
            EXPECT_EQ(highlighted(), c.index >= 0 && c.index < 3 ? c.index : -1) << c.index;
            EXPECT_EQ(spriteOf(s.bar->_bucketTool), "bucketNon");
            EXPECT_EQ(cap.contains("BRUSH SIZE"), !blank) << "only ColoringManagerNew logs sizes";
        }
        // Clears the scene so that the second bar starts without the objects of the first.
        engine::resetAll();
    }
}

// The number in the name counts from one: "Size_3_big" means index 2 and gives 0.5. A name without
// a number changes nothing, while a number too large for an int acts like an index out of range
// and gives 0.2.
TEST_F(PageToolBarTest, SizeButtonNamesGiveTheIndexBetweenTheFirstTwoUnderscores) {
    build<ColoringManagerNew>({"Size_1", "Size_3_big", "Size", "Size_x", "Size_99999999999"});
    struct Case {
        int button;
        float size;
    };
    // Starts from 0.08, so that the first press has to change the size to reach 0.5.
    s.bar->ChangeBrushSize(0);
    // The order matters. Button 1 sets 0.5, and buttons 2 and 3 must leave it there; had they used
    // the fallback, the size would read 0.2. Button 4 then shows that fallback.
    for (Case c : std::vector<Case>{{1, 0.5f}, {2, 0.5f}, {3, 0.5f}, {4, 0.2f}, {0, 0.08f}}) {
        s.bar->_brushTool[static_cast<size_t>(c.button)]->press();
        EXPECT_FLOAT_EQ(brush().BrushSize, c.size)
            << s.bar->_brushTool[static_cast<size_t>(c.button)]->object().name();
    }
    // Five presses give five sounds, including the two that change no size. The direct
    // ChangeBrushSize call above adds none.
    EXPECT_EQ(s.sounds.size(), 5u) << "every press clicks";
}

// The tools run one after another on the same screen, so each row also checks that the settings of
// the tool before it are replaced.
TEST_F(PageToolBarTest, ToolsSetPatternSprayToolSoundAndLooks) {
    build<ColoringManagerNew>();
    struct Case {
        const char* name;
        void (PageToolBar::*op)();
        // Pointers to members let one loop call each tool and then look at the button that belongs
        // to it.
        engine::Ref<engine::Button> PageToolBar::*button;
        bool usePattern, spray;
        AllBrushTool tool;
        CommonSound sound;
        bool coverShown;
    };
    const Case cases[] = {
        {"spray", &PageToolBar::InitSpray, &PageToolBar::_sprayButton, false, true, AllBrushTool::Spray,
         CommonSound::Spray, false},
        {"pencil", &PageToolBar::InitRealisticPattern, &PageToolBar::_realisticPatternButton, false, false,
         AllBrushTool::Pencil, CommonSound::Brush, false},
        {"glitter", &PageToolBar::InitGlitter, &PageToolBar::_glitterButton, true, false,
         AllBrushTool::Glitter, CommonSound::Brush, false},
        {"pattern", &PageToolBar::InitPattern, &PageToolBar::_patternButton, true, false,
         AllBrushTool::Pattern, CommonSound::Brush, false},
        {"eraser", &PageToolBar::InitEraser, &PageToolBar::_EraserButton, false, false, AllBrushTool::Eraser,
         CommonSound::Eraser, true},
    };
    const Color chosen(14 / 255.f, 170 / 255.f, 227 / 255.f, 1);
    for (const Case& c : cases) {
        (s.bar->*c.op)();
        EXPECT_EQ(brush().UsePattern, c.usePattern) << c.name;
        EXPECT_EQ(s.page.engine->IsSprayMode(), c.spray) << c.name;
        EXPECT_EQ(s.bar->_SelectedBrushTool, c.tool) << c.name;
        EXPECT_EQ(s.bar->_SelectedSound, c.sound) << c.name;
        EXPECT_EQ(img(s.bar->*c.button)->color, chosen) << c.name;
        // The colour button turns fully transparent whenever another tool is chosen.
        EXPECT_EQ(img(s.bar->_colorButton)->color, Color(0, 0, 0, 0)) << c.name;
        EXPECT_EQ(s.bar->EraserColorHidePanel->activeSelf(), c.coverShown) << c.name;
    }
    // The eraser kept the pattern palette open under its cover; the colour tool hides it.
    EXPECT_TRUE(s.bar->_patternPalette->activeSelf());
    s.bar->InitColor(false);
    EXPECT_FALSE(s.bar->_patternPalette->activeSelf());
    EXPECT_FALSE(s.bar->EraserColorHidePanel->activeSelf());
    EXPECT_TRUE(s.bar->_colorPalette->activeSelf());
    // Choosing the colour tool also puts the first colour of the list on the brush.
    EXPECT_EQ(brush().BrushColor, colours()[0]);
}

TEST_F(PageToolBarTest, SprayColourComesFromTheColourListAtTheSprayIndex) {
    build<ColoringManagerNew>();
    s.bar->InitSpray();
    // The check is only meaningful with the colour palette hidden, so the test stops here if it is
    // still showing.
    ASSERT_FALSE(s.bar->_colorPalette->activeSelf());
    // Raises the event of the spray scroller directly; the first argument is the newly centred
    // index and selects the third colour.
    s.bar->_SprayScrollSnap->onPanelCentered.invoke(2, 0);
    EXPECT_EQ(brush().BrushColor, colours()[2]) << "read while the colour palette is hidden";
    engine::log::Capture cap;
    // Index 7 lies past the end of the colour list. The brush must keep the colour it had, and the
    // log must name the tool.
    s.bar->ChangeColor(7, 0);
    EXPECT_EQ(brush().BrushColor, colours()[2]) << "an index outside the colour list keeps the colour";
    EXPECT_TRUE(cap.contains("outside the colour list"));
    EXPECT_TRUE(cap.contains("spray"));
}

TEST_F(PageToolBarTest, InitColorAtTheFirstFrameIsSilentAndAPressClicks) {
    build<ColoringManagerNew>();
    // Building the screen already ran its first frames, so the colour tool's own start-up must not
    // have made a sound.
    EXPECT_TRUE(s.sounds.empty());
    s.bar->_colorButton->press();
    ASSERT_EQ(s.sounds.size(), 1u);
    EXPECT_EQ(s.sounds[0], CommonSound::ButtonClick);
}

// The two bars hold the bucket differently. One marks it with a brush size of 100, so choosing a
// size is what ends it; the other uses the engine's bucket flag, which a size press has to clear.
TEST_F(PageToolBarTest, BucketThenSizeLeavesBucketModeAndAToolKeepsIt) {
    build<ColoringManagerNew>();
    s.bar->OnBucketButtonClick();
    EXPECT_FLOAT_EQ(brush().BrushSize, 100.f);
    EXPECT_EQ(spriteOf(s.bar->_bucketTool), "bucketSel");
    // While the bucket is selected no size button may look selected.
    EXPECT_EQ(highlighted(), -1);
    s.bar->InitGlitter();
    EXPECT_FLOAT_EQ(brush().BrushSize, 100.f) << "a tool keeps the bucket";
    s.bar->_brushTool[2]->press();
    EXPECT_FLOAT_EQ(brush().BrushSize, 0.5f);
    engine::resetAll();

    build<BlankPageColoringManager>();
    s.bar->OnBucketButtonClick();
    EXPECT_TRUE(s.page.engine->IsBucketColoring());
    EXPECT_FLOAT_EQ(brush().BrushSize, 0.15f) << "the engine's own bucket; the size stays";
    s.bar->InitPattern();
    EXPECT_TRUE(s.page.engine->IsBucketColoring());
    s.bar->_brushTool[0]->press();
    EXPECT_FALSE(s.page.engine->IsBucketColoring());
}

TEST_F(PageToolBarTest, SizePressRestoresTheBrushStampOnlyWithTheBrush) {
    build<ColoringManagerNew>();
    auto& pc = engine::PaintController::instance();
    // Compares the address of the shared brush texture, so the test sees which stamp is in use
    // without looking at pixels.
    auto stamp = [&] { return pc.sharedBrush().texture.get(); };
    frames(2);
    const engine::Picture* brushPic = stamp();
    ASSERT_NE(brushPic, nullptr);
    s.bar->InitRealisticPattern();
    // Read without running a frame: choosing the pencil swaps the stamp at once.
    const engine::Picture* pencilPic = stamp();
    EXPECT_NE(pencilPic, brushPic);
    s.bar->_brushTool[0]->press();
    // The frames leave time for a delayed restore, which would wrongly replace the pencil's stamp.
    frames(2);
    EXPECT_EQ(stamp(), pencilPic) << "the pencil keeps its stamp";
    s.bar->InitColor(false);
    s.bar->InitSpray();
    // Going back to the colour tool after the pencil and the spray must bring back the very same
    // stamp that was there at the start.
    s.bar->InitColor(false);
    frames(2);
    EXPECT_EQ(stamp(), brushPic);
}

TEST_F(PageToolBarTest, StrokesKeepNinetyNineUndosAndMovePaintersBetweenTheLists) {
    build<ColoringManagerNew>();
    Painter* p0 = s.page.engine->painter(0);
    // Only the start is signalled and nothing is painted. The same painter counts again for each
    // stroke, and the list stops growing at 99 entries.
    for (int i = 0; i < 150; ++i) s.bar->OnStrokeStart(p0);
    EXPECT_EQ(s.bar->_undoStack.size(), 99u);
    s.bar->_undoStack.clear();

    s.bar->OnBucketButtonClick();
    s.sounds.clear();
    brush().BrushColor = {1, 0, 0, 1};
    stroke(0);
    // One press and release on a region plays the fill sound exactly once.
    EXPECT_EQ(std::count(s.sounds.begin(), s.sounds.end(), CommonSound::BucketFill), 1);
    brush().BrushColor = {0, 0, 1, 1};
    stroke(1);
    ASSERT_EQ(s.bar->_undoStack.size(), 2u);
    // Undo takes the latest stroke, so region 1 turns white again and its painter moves to the
    // redo list. That leaves one entry in each list.
    s.bar->OnUndoButtonClick();
    EXPECT_EQ(layerAt(*s.page.engine, 1, 15, 5), kWhite);
    EXPECT_EQ(s.bar->_redoStack.size(), 1u);
    stroke(0);
    EXPECT_EQ(s.bar->_redoStack.size(), 1u) << "a new stroke keeps redo";
    // The stroke in between raised the undo list to 2. Redo brings back the blue of region 1 and
    // moves its painter across, which makes 3.
    s.bar->OnRedoButtonClick();
    EXPECT_EQ(layerAt(*s.page.engine, 1, 15, 5).b, 255);
    EXPECT_EQ(s.bar->_undoStack.size(), 3u);

    s.bar->_undoStack.clear();
    s.bar->_redoStack.clear();
    s.sounds.clear();
    // With both lists empty the buttons must do nothing beyond their click, so the recorded sounds
    // are compared as a whole.
    s.bar->OnUndoButtonClick();
    s.bar->OnRedoButtonClick();
    EXPECT_EQ(s.sounds, (std::vector<CommonSound>{CommonSound::ButtonClick, CommonSound::ButtonClick}))
        << "empty lists only click";
}

TEST_F(PageToolBarTest, DustbinWhitensEveryRegionAndSparesTheLines) {
    build<ColoringManagerNew>();
    s.bar->OnBucketButtonClick();
    brush().BrushColor = {1, 0, 0, 1};
    stroke(0);
    stroke(1);
    // Remembered to show that clearing the page neither adds an undo entry nor removes one.
    const size_t undos = s.bar->_undoStack.size();
    engine::log::Capture cap;
    s.bar->DustbinButtonClick();
    EXPECT_EQ(layerAt(*s.page.engine, 0, 4, 5), kWhite);
    EXPECT_EQ(layerAt(*s.page.engine, 1, 15, 5), kWhite);
    EXPECT_EQ(s.bar->_undoStack.size(), undos);
    EXPECT_TRUE(cap.contains("PART Part_0"));
    EXPECT_FALSE(cap.contains("PART Border")) << "the line layer is left alone";
    // The flattened page is checked as well, since it combines the layers: the line at x = 9 must
    // still be opaque over the whitened regions.
    EXPECT_EQ(s.page.engine->FlattenPage().pixel(9, 5).a, 255) << "line pixel still drawn";
}

TEST_F(PageToolBarTest, BlankPageToolsPaintPatternsAndLoopTheDefaultSound) {
    build<BlankPageColoringManager>();
    s.bar->InitSpray();
    // On this bar the spray is painted as a pattern with its own picture, so the engine's spray
    // mode stays off.
    EXPECT_TRUE(brush().UsePattern);
    EXPECT_FALSE(s.page.engine->IsSprayMode());
    EXPECT_EQ(brush().PatternTexture.get(), s.bar->_sprayImage->texture().get());
    EXPECT_TRUE(s.bar->_colorPalette->activeSelf()) << "the spray shows the colour palette";
    EXPECT_EQ(img(s.bar->_sprayButton)->color, Color::white());
    // Unchosen tools are half transparent black on this bar, where the other bar makes them fully
    // transparent.
    EXPECT_EQ(img(s.bar->_colorButton)->color, Color(0, 0, 0, 0.5f));
    s.bar->InitRealisticPattern();
    EXPECT_TRUE(brush().UsePattern);
    EXPECT_EQ(brush().BrushColor, Color::white());
    s.bar->InitEraser();
    // InitEraser leaves the tool as it was, and the pencil was chosen just before.
    EXPECT_EQ(s.bar->_SelectedBrushTool, AllBrushTool::Pencil) << "no eraser on this screen";
}

TEST_F(PageToolBarTest, BlankPagePaletteSlidesOutWhilePaintingAndBackAfterADelay) {
    build<BlankPageColoringManager>();
    engine::RectTransform* panel = s.bar->slidePanel();
    ASSERT_NE(panel, nullptr);
    // A width of 380 fixes the distance of the slide, so x runs from 0 when shown to 380 when out.
    panel->setSizeDelta({380, 200});
    Painter* p = s.page.engine->painter(0);
    auto x = [&] { return panel->anchoredPosition().x; };
    s.bar->OnStrokeStart(p);
    seconds(0.25);
    EXPECT_GT(x(), 50.f);
    // Halfway through the move only a wide range is checked, so the test does not depend on the
    // exact easing.
    EXPECT_LT(x(), 330.f) << "out over 0.5 s";
    seconds(0.3);
    EXPECT_NEAR(x(), 380.f, 1.f);
    s.bar->OnStrokeEnd(p);
    seconds(0.4);
    EXPECT_NEAR(x(), 380.f, 1.f) << "the move back waits 0.5 s";
    s.bar->OnStrokeStart(p);  // a stroke inside the delay keeps it out
    s.bar->OnStrokeEnd(p);
    // This is 0.85 s after the first stroke ended but only 0.45 s after the second. The panel is
    // still out, so the new stroke must have restarted the wait.
    seconds(0.45);
    EXPECT_NEAR(x(), 380.f, 1.f);
    // Now 1.05 s after the last stroke: 0.5 s of waiting and 0.5 s of moving have both passed, and
    // the panel is back.
    seconds(0.6);
    EXPECT_NEAR(x(), 0.f, 1.f);

    // Only while the first size button's image is on.
    s.bar->_brushTool[0]->object().getComponent<engine::Image>()->setEnabled(false);
    s.bar->OnStrokeStart(p);
    // Longer than the whole 0.5 s slide, so a move that had started would be complete by now.
    seconds(0.6);
    EXPECT_NEAR(x(), 0.f, 1.f);
}

// One component stands in for both the ads and the rate-us service and writes their calls into a
// single list, which keeps their order. The getters return fixed values and record nothing.
struct RecordingServices : engine::Component, IAdsHandler, IRateUsCounter {
    std::vector<std::string> calls;
    void ShowInterstitialAd() override { calls.push_back("interstitial"); }
    void ShowBannerAd() override { calls.push_back("showBanner"); }
    void HideBannerAd() override { calls.push_back("hideBanner"); }
    bool IsBannerAdShowing() const override { return false; }
    float BannerSize() const override { return 0; }
    bool AreAdsSwitchedOff() const override { return false; }
    void CheckRateUSCondition() override { calls.push_back("rateUs"); }
};

// The start calls come from the first frames and the back calls from the raised event. The other
// bar must leave both lists empty.
TEST_F(PageToolBarTest, OnlyTheSelfContainedScreenTouchesTheBannerTheBackKeyAndRateUs) {
    struct Case {
        bool blank, showBanner;
        std::vector<std::string> atStart, atBack;
    };
    const Case cases[] = {{false, true, {}, {}},
                          {true, true, {"showBanner"}, {"rateUs"}},
                          {true, false, {"hideBanner"}, {"rateUs"}}};
    for (const Case& c : cases) {
        auto* services = engine::Object::create("Services")->addComponent<RecordingServices>();
        auto* back = engine::Object::create("Back")->addComponent<SystemBackHandler>();
        if (c.blank)
            buildScreen<BlankPageColoringManager>(s, pic);
        else
            buildScreen<ColoringManagerNew>(s, pic);
        // Set before the first frame runs, because the bar acts on it when it starts.
        s.bar->showBannerAd = c.showBanner;
        s.bar->setEnabled(false);
        s.bar->setEnabled(true);  // enabled twice: still one subscription
        frames(2);
        EXPECT_EQ(services->calls, c.atStart) << c.blank << c.showBanner;
        // Cleared between the steps, so each comparison covers just the calls of its own step.
        services->calls.clear();
        back->OnGameBackPress.raise();
        EXPECT_EQ(services->calls, c.atBack) << "one back per key press on the self-contained screen";
        services->calls.clear();
        // Destroys the bar but keeps the back handler, so raising the event again shows whether
        // the bar is still subscribed.
        engine::destroyImmediate(&s.bar->object());
        back->OnGameBackPress.raise();
        EXPECT_TRUE(services->calls.empty()) << "unsubscribed when destroyed";
        // Empties the scene for the next row; the services and back pointers must not be used
        // after this.
        engine::resetAll();
    }
}

}  // namespace
