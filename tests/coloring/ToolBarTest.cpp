// The basic tool bar: undo and redo across regions with its cap, tool selection, panel slides; the
// brush setter.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ColoringFixtures.hpp"
#include "coloring/BrushSetter.hpp"
#include "coloring/ColoringGameManager.hpp"
#include "engine/paint/PaintController.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/Texture.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/ScrollSnap.hpp"

using namespace coloring_test;

namespace {

// Fixture that joins a tool bar to a two-region page in bucket mode. fill() taps through a
// region's pointer relay, the engine paints that region's layer, and the bar records the touch for
// undo; red() reads back the very pixel that fill() tapped. A region that has not been filled
// reads 255.
class ToolBarTest : public EngineTest {
  protected:
    TempFolders folders{"coloring_toolbar"};
    Picture pic = twoRegionPage(20, 10, 9);
    PageObject page;
    ColoringGameManager* bar = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        engine::PaintController::instance().resetSettings();
        page = makePage(pic, "bar");
        page.engine->UniqueId = "1";
        bar = engine::Object::create("ToolBar")->addComponent<ColoringGameManager>();
        // Set before the frames below, so the bar has its page by the time it first runs.
        bar->_coloringManger = page.engine;
        frames(2);
        ASSERT_EQ(page.engine->regionCount(), 2);
        page.engine->SetIsBucketColoring(true);
        bar->SelectBucket();
    }
    // One bucket fill in region i with a colour of its own.
    void fill(int i, uint8_t shade) {
        // shade / 255 comes back from the layer as the same byte, so a test can tell its fills
        // apart by number.
        page.engine->CurrentBrushData.BrushColor = {shade / 255.f, 0, 0, 1};
        ColoringPointer e{pixelPoint(pic, i == 0 ? 4 : 15, 5), 0};
        relayOf(*page.engine, i)->OnPointerDown(e);
        relayOf(*page.engine, i)->OnPointerUp(e);
    }
    uint8_t red(int i) { return layerAt(*page.engine, i, i == 0 ? 4 : 15, 5).r; }
};

}  // namespace

// Ten fills of red 10 to 100 on one region. The bar keeps nine entries and gives up the oldest, so
// nine undos go from 100 down to 10 and a tenth finds nothing to do.
TEST_F(ToolBarTest, TenChangesLeaveNineToUndo) {
    for (int k = 1; k <= 10; ++k) fill(0, static_cast<uint8_t>(k * 10));
    EXPECT_EQ(bar->_undoStack.size(), 9u);
    for (int k = 0; k < 9; ++k) bar->OnUndoButtonClick();
    EXPECT_TRUE(bar->_undoStack.empty());
    // The first fill (10) stays: the tool bar can no longer undo it.
    EXPECT_EQ(red(0), 10);
    bar->OnUndoButtonClick();
    EXPECT_EQ(red(0), 10);
    EXPECT_EQ(bar->_redoStack.size(), 9u);
    bar->OnRedoButtonClick();
    // The redo takes back the most recent undo, the step from 20 to 10, and its entry moves to the
    // undo list again.
    EXPECT_EQ(red(0), 20);
    EXPECT_EQ(bar->_undoStack.size(), 1u);
}

// The bar keeps one list across regions, and each undo acts on the region touched last. Undone in
// turn, region 0 goes from 30 to 10, region 1 from 20 to white, and region 0 from 10 to white. Two
// redos then bring back 10 and 20 and leave the 30 undone.
TEST_F(ToolBarTest, UndoFollowsTheOrderOfTouchedRegions) {
    fill(0, 10);
    fill(1, 20);
    fill(0, 30);
    ASSERT_EQ(bar->_undoStack.size(), 3u);
    bar->OnUndoButtonClick();
    EXPECT_EQ(red(0), 10);
    EXPECT_EQ(red(1), 20);
    bar->OnUndoButtonClick();
    EXPECT_EQ(red(1), 255);
    bar->OnUndoButtonClick();
    EXPECT_EQ(red(0), 255);
    bar->OnRedoButtonClick();
    bar->OnRedoButtonClick();
    EXPECT_EQ(red(0), 10);
    EXPECT_EQ(red(1), 20);
}

TEST_F(ToolBarTest, UndoOnAnEmptyListAndPaintersWithoutRedo) {
    // Neither button may fail or leave an entry behind when its list is empty.
    bar->OnUndoButtonClick();
    bar->OnRedoButtonClick();
    EXPECT_TRUE(bar->_redoStack.empty());
    // A touch that changed nothing the painter can undo does not enter the redo list.
    bar->OnRegionPointerDown(page.engine->painter(1));
    bar->OnUndoButtonClick();
    EXPECT_TRUE(bar->_redoStack.empty());
}

TEST_F(ToolBarTest, ToolButtonsAndPanelSlideOnlyInBrushMode) {
    auto makeButton = [](const char* name) {
        engine::Object* o = engine::Object::create(name);
        // The bar shows the chosen tool by switching this image on or off, so the button needs
        // one.
        o->addComponent<engine::Image>();
        return o->addComponent<engine::Button>();
    };
    // The bar is handed only the palette, but it is the palette's parent that slides. The panel
    // therefore needs a RectTransform with a width; 300 is also the distance it travels.
    engine::Object* panel = engine::Object::create("Panel");
    auto* rect = static_cast<engine::RectTransform*>(
        panel->replaceTransform(std::make_unique<engine::RectTransform>()));
    rect->setSizeDelta({300, 80});
    engine::Object* palette = engine::Object::create("Colors", &panel->transform());
    auto* bar2 = engine::Object::create("ToolBar2")->addComponent<ColoringGameManager>();
    bar2->_coloringManger = page.engine;
    bar2->_brushTool = makeButton("Brush");
    bar2->_bucketTool = makeButton("Bucket");
    bar2->_colorPalette = palette;
    // The fields above are set first; this frame lets the bar start up before the first press.
    frames(1);
    bar2->_bucketTool->press();
    EXPECT_TRUE(page.engine->IsBucketColoring());
    EXPECT_FALSE(bar2->_brushTool->object().getComponent<engine::Image>()->enabled());
    bar2->OnRegionPointerDown(page.engine->painter(0));
    // A full second would be enough for a slide, so x = 0 afterwards shows that bucket mode starts
    // none.
    seconds(1.0);
    EXPECT_EQ(rect->anchoredPosition().x, 0.f);

    bar2->_brushTool->press();
    EXPECT_FALSE(page.engine->IsBucketColoring());
    EXPECT_TRUE(bar2->_brushTool->object().getComponent<engine::Image>()->enabled());
    bar2->OnRegionPointerDown(page.engine->painter(0));
    seconds(0.6);
    EXPECT_EQ(rect->anchoredPosition().x, 300.f);
    bar2->OnRegionPointerUp(page.engine->painter(0));
    seconds(0.4);
    EXPECT_EQ(rect->anchoredPosition().x, 300.f);  // waits half a second first
    // Now 0.7 s after the release, so 0.2 s into the slide: the panel has to be on its way but not
    // yet home. Another half second ends it.
    seconds(0.3);
    EXPECT_GT(rect->anchoredPosition().x, 0.f);
    EXPECT_LT(rect->anchoredPosition().x, 300.f);
    seconds(0.5);
    EXPECT_EQ(rect->anchoredPosition().x, 0.f);
    // A new stroke stops the slide back and sends the panel away again.
    bar2->OnRegionPointerUp(page.engine->painter(0));
    // Past the half-second wait, so the return has begun when the next stroke arrives.
    seconds(0.7);
    bar2->OnRegionPointerDown(page.engine->painter(0));
    seconds(0.6);
    EXPECT_EQ(rect->anchoredPosition().x, 300.f);
}

namespace {
// Gives the object's RectTransform, replacing a plain transform only when it has none yet; a
// second call returns the same one.
engine::RectTransform* rectOn(engine::Object* o) {
    if (auto* r = dynamic_cast<engine::RectTransform*>(&o->transform())) return r;
    return static_cast<engine::RectTransform*>(
        o->replaceTransform(std::make_unique<engine::RectTransform>()));
}
// A palette as content builds it: a snapping scroll view whose content holds one tinted swatch entry per
// colour, each with its own sprite.
engine::Object* makePalette(const std::string& name, const std::vector<engine::Color>& tints,
                            std::vector<std::shared_ptr<engine::Sprite>>& sprites) {
    // The view sits under the palette, the content under the view and the entries under the
    // content. The caller's sprites vector receives one sprite per entry in the order of tints, so
    // a test can compare the brush's texture with a swatch by index.
    engine::Object* palette = engine::Object::create(name);
    engine::Object* view = engine::Object::create("View", &palette->transform());
    rectOn(view);
    engine::Object* content = engine::Object::create("Content", &view->transform());
    auto* scroll = view->addComponent<engine::ScrollRect>();
    scroll->content = rectOn(content);
    view->addComponent<engine::ScrollSnap>();
    for (size_t i = 0; i < tints.size(); ++i) {
        engine::Object* entry = engine::Object::create(name + std::to_string(i), &content->transform());
        rectOn(entry);
        auto* img = entry->addComponent<engine::Image>();
        img->color = tints[i];
        auto tex = engine::Texture::create(Picture(4, 4, engine::PixelFormat::RGBA8, kWhite), name);
        sprites.push_back(engine::Sprite::create(tex, {0, 0, 4, 4}, {0.5f, 0.5f}, 1.f, name));
        img->setSprite(sprites.back());
    }
    return palette;
}
}  // namespace

// Glitter and pattern paint their texture untinted: the brush turns white whatever the swatch's tint,
// and takes the centred swatch's texture; the colour palette gives the brush its centred colour back.
TEST_F(ToolBarTest, GlitterAndPatternTurnTheBrushWhite) {
    // The tint is not white, so a white brush cannot have come from the swatch.
    const engine::Color green{0, 1, 0, 1}, tint{1, 0.5f, 0.25f, 1};
    std::vector<std::shared_ptr<engine::Sprite>> colors, glitters, patterns;
    auto* bar2 = engine::Object::create("ToolBar2")->addComponent<ColoringGameManager>();
    bar2->_coloringManger = page.engine;
    bar2->_colorPalette = makePalette("Color", {green, {0, 0, 1, 1}}, colors);
    bar2->_glitterPalette = makePalette("Glitter", {tint, tint}, glitters);
    bar2->_patternPalette = makePalette("Pattern", {tint}, patterns);
    frames(2);
    BrushData& brush = page.engine->CurrentBrushData;
    // The first swatch is the centred one at the start, and its colour has already reached the
    // brush.
    EXPECT_EQ(brush.BrushColor, green);
    struct Case {
        void (ColoringGameManager::*init)();
        const char* name;
        engine::Texture* texture;
    };
    for (Case c : {Case{&ColoringGameManager::InitGlitter, "glitter", glitters[0]->texture().get()},
                   Case{&ColoringGameManager::InitPattern, "pattern", patterns[0]->texture().get()}}) {
        // Red matches neither result, so the white below has to come from the init call and the
        // green from the colour palette.
        brush.BrushColor = {1, 0, 0, 1};
        (bar2->*c.init)();
        EXPECT_TRUE(brush.UsePattern) << c.name;
        EXPECT_EQ(brush.BrushColor, engine::Color::white()) << c.name;
        EXPECT_EQ(brush.PatternTexture.get(), c.texture) << c.name;
        // In the pattern pass this also shows that the glitter palette, opened in the pass before,
        // has been closed again.
        EXPECT_TRUE(bar2->_glitterPalette->activeSelf() == (std::string(c.name) == "glitter")) << c.name;
        bar2->InitColor();
        EXPECT_FALSE(brush.UsePattern) << c.name;
        EXPECT_EQ(brush.BrushColor, green) << c.name;
    }
}

TEST_F(EngineTest, BrushSetterWaitsForItsPainter) {
    engine::PaintController::instance().resetSettings();
    engine::Object* o = engine::Object::create("Part");
    // The setter comes before the painter it needs. It must stay idle while there is none, look
    // again on later frames, and then hand over the brush data it was given at the start.
    auto* setter = o->addComponent<BrushSetter>();
    setter->brushData.BrushColor = {0, 1, 0, 1};
    setter->brushData.BrushSize = 0.2f;
    frames(2);
    EXPECT_FALSE(setter->_painter);
    auto* p = o->addComponent<Painter>();
    p->initialise(Picture(8, 8, engine::PixelFormat::RGBA8, kWhite));
    frames(1);
    EXPECT_EQ(setter->_painter.get(), p);
    EXPECT_TRUE(engine::PaintController::instance().sharedSettings());
    EXPECT_EQ(p->layer().brush().color, (engine::Color{0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(p->layer().brush().size, 0.2f);
}

// The three ways a setter hands its brush over: a pattern paints additively on the layer alone, a bucket
// sets only the layer's colour, a plain brush goes through the shared settings.
TEST_F(EngineTest, BrushSetterPatternBucketAndBrushBranches) {
    struct Case {
        const char* name;
        bool pattern, bucket;
        bool shared;  // shared settings on afterwards
        engine::PaintMode mode;
        bool sharedColour;  // the colour goes through the shared brush (else only on the layer)
    };
    const engine::Color colour{0.2f, 0.4f, 0.6f, 1};
    for (const Case& c : {Case{"pattern", true, false, false, engine::PaintMode::Additive, false},
                          Case{"bucket", false, true, false, engine::PaintMode::Default, false},
                          Case{"brush", false, false, true, engine::PaintMode::Default, true}}) {
        SCOPED_TRACE(c.name);
        engine::PaintController::instance().resetSettings();
        // Turned off first, so that in the brush case a true value afterwards is the setter's
        // doing.
        engine::PaintController::instance().setSharedSettings(false);
        engine::Object* o = engine::Object::create(std::string("Part_") + c.name);
        auto* p = o->addComponent<Painter>();
        p->initialise(Picture(8, 8, engine::PixelFormat::RGBA8, kWhite));
        auto* setter = o->addComponent<BrushSetter>();
        setter->IsBucketColoring = c.bucket;
        setter->brushData.BrushColor = colour;
        setter->brushData.BrushSize = 0.3f;
        setter->brushData.UsePattern = c.pattern;
        frames(2);
        ASSERT_EQ(setter->_painter.get(), p);
        EXPECT_EQ(engine::PaintController::instance().sharedSettings(), c.shared);
        EXPECT_EQ(p->layer().mode(), c.mode);
        EXPECT_EQ(p->layer().pattern().usePattern, c.pattern);
        EXPECT_EQ(p->layer().brush().color, colour);  // what the layer paints with, either way
        // Both sides are bools: the pattern and bucket colours must stay out of the shared brush,
        // and the plain brush's colour must reach it.
        EXPECT_EQ(engine::PaintController::instance().sharedBrush().color == colour, c.sharedColour);
    }
}
