// The painting page's tool bar on a fake three-part character: the opening bind, the press guards on
// real time, brush settings on the controller and every layer, size looks, presses and undo (one undo
// step per press), clearing, the spray model and the capture counter; ColorPlate's index.
#include <gtest/gtest.h>

#include "characters/PaintableObject.hpp"
#include "coloring/painting/ColorPlate.hpp"
#include "coloring/painting/ColoringPagesUIManager.hpp"
#include "coloring/screens/ScreenFixtures.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/paint/Painter.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/platform/Gallery.hpp"
#include "engine/platform/Preferences.hpp"

using namespace screens_test;
using PaintingGame::ColoringPagesUIManager;
using PaintingGame::ColorPlate;
using Tool = ColoringPagesUIManager::AllBrushTool;
using engine::Color;

namespace {

// Builds the tool bar by hand over three white parts and drives it by calling its handlers and the
// parts' pointer methods directly. The bar binds to the parts it finds about half a second after
// it is created, so most tests start from build(), which waits that long. A tool, colour or size
// change then sets the brush on the layers of the three parts, while a press paints the part it
// was sent to and adds a step to one undo list shared by the parts. Button handlers sit behind
// time guards, so tests wait or reset the last press time between them.
class PaintingPageTest : public EngineTest {
  protected:
    TempFolders folders{"painting_page"};
    ColoringPagesUIManager* ui = nullptr;
    std::vector<engine::Object*> parts;
    std::vector<CommonSound> sounds;

    void TearDown() override {
        // The hook is static and holds a lambda that captures this fixture, so it is cleared
        // before the fixture is destroyed.
        ColoringPagesUIManager::soundHook() = nullptr;
        EngineTest::TearDown();
    }

    engine::Object* addPart(const std::string& name, float x) {
        engine::Object* o = engine::Object::create(name);
        o->transform().setPosition({x, 0, 0});
        auto* sr = o->addComponent<engine::SpriteRenderer>();
        Picture pic(20, 10, engine::PixelFormat::RGBA8, kWhite);
        // One pixel per unit with a centred pivot makes a part cover 10 units to the left and
        // right of its position and 5 above and below.
        sr->sprite = engine::Sprite::create(engine::Texture::create(pic, name), {0, 0, 20, 10}, {0.5f, 0.5f},
                                            1.f, name);
        o->addComponent<engine::Painter>();
        o->addComponent<PaintableObject>();
        o->addComponent<engine::PolygonCollider2D>();
        return o;
    }

    // Creates the parts before the tool bar so that they exist when the bar binds. Pass false to
    // get the bar in its state before the bind and control the wait yourself.
    void build(bool bind = true) {
        engine::PaintController::instance().resetSettings();
        // The parts sit at x = -30, 0 and 30, which leaves a gap of 10 units between neighbours.
        for (int i = 0; i < 3; ++i) parts.push_back(addPart("Part_" + std::to_string(i), -30.f + 30.f * i));
        engine::Object* canvas = engine::Object::create("Canvas");
        canvas->addComponent<engine::Canvas>();
        engine::Object* bar = engine::Object::create("ToolBar", &canvas->transform());
        ui = bar->addComponent<ColoringPagesUIManager>();
        auto t = &canvas->transform();
        ui->colorBtn = makeButton("Colour", t);
        ui->patternBtn = makeButton("Pattern", t);
        ui->glitterBtn = makeButton("Glitter", t);
        ui->realisticPatternBtn = makeButton("Pencil", t);
        ui->sprayPatternBtn = makeButton("Spray", t);
        ui->_EraserButton = makeButton("Eraser", t);
        ui->fillBtn = makeButton("Bucket", t);
        ui->undoBtn = makeButton("Undo", t);
        ui->deleteBtn = makeButton("Clear", t);
        ui->smallBrushSizeBtn = makeButton("Small", t);
        ui->mediumBrushSizeBtn = makeButton("Medium", t);
        // The tests compare against these two values exactly, because the bar picks the
        // highlighted size button by equality.
        ui->smallBrushSize = 0.3f;
        ui->mediumBrushSize = 0.6f;
        auto snap = [&](const char* n, bool pictures, std::vector<Color> tints) {
            return makePalette(n, t, tints, pictures)->getComponent<engine::ScrollSnap>();
        };
        ui->colorScrollSnap = snap("ColourPanel", false, colours());
        ui->_SprayScrollSnap = snap("SprayPanel", false, {{0, 1, 1, 1}, {1, 0, 1, 1}});
        // Four pencils stand against a colour list that ends at index 2, so pencil 3 is the one
        // without a swatch that the settings test needs.
        ui->realisticPatternScrollSnap =
            snap("PencilPanel", true, {Color::white(), Color::white(), Color::white(), Color::white()});
        ui->glitterScrollSnap = snap("GlitterPanel", true, {Color::white()});
        ui->patternScrollSnap = snap("PatternPanel", true, {Color::white()});
        // The sprites get distinct names because spriteOf tells the button looks apart by name.
        ui->bucketActive.asset = tinySprite("bucketOn");
        ui->bucketInactive.asset = tinySprite("bucketOff");
        ui->brushSizeActiveSprite.asset = tinySprite("sizeOn");
        ui->brushSizeInactiveSprite.asset = tinySprite("sizeOff");
        ui->_brushImage.asset = tinySprite("brush");
        ui->_sprayImage.asset = tinySprite("spray");
        ui->_pencilImage.asset = tinySprite("pencil");
        ui->_defaultImage.asset = tinySprite("solid");
        ColoringPagesUIManager::soundHook() = [this](CommonSound c) { sounds.push_back(c); };
        if (bind) {
            // A little more than the half second the bar waits before it binds.
            seconds(0.6);
            ASSERT_TRUE(ui->bound());
        }
    }
    engine::Painter* painter(int i) { return parts[static_cast<size_t>(i)]->getComponent<engine::Painter>(); }
    PaintableObject* paintable(int i) {
        return parts[static_cast<size_t>(i)]->getComponent<PaintableObject>();
    }
    // Sends a press and release to part i at an offset from its centre. The event goes straight to
    // that part with no hit test, so an offset outside the picture still reaches it.
    void press(int i, engine::Vec2 local = {0, 0}) {
        engine::PointerEventData e;
        e.pointerId = 0;
        e.position = {-30.f + 30.f * i + local.x, local.y};
        paintable(i)->onPointerDown(e);
        paintable(i)->onPointerUp(e);
    }
    // Reads the layer's present content back. The default 10,5 is the middle of the 20 x 10
    // picture, where press() lands without an offset.
    Color32 pixel(int i, int x = 10, int y = 5) { return painter(i)->layer().readBack().pixel(x, y); }
    std::string spriteOf(const engine::Ref<engine::Button>& b) {
        auto* img = b->object().getComponent<engine::Image>();
        return img->sprite ? img->sprite->name() : "none";
    }
};

TEST_F(PaintingPageTest, TheOpeningBindsAfterHalfASecondAndLaterLayersGetNoHandlers) {
    build(false);
    seconds(0.3);
    EXPECT_FALSE(ui->bound());
    press(0);
    // The press itself went through to the part, so an empty list means that no handler of the
    // tool bar was attached yet.
    EXPECT_TRUE(ui->_undoStack.empty()) << "nothing reacts before the bind";
    seconds(0.3);
    ASSERT_TRUE(ui->bound());
    EXPECT_EQ(ui->_SelectedBrushTool, Tool::Brush);
    EXPECT_FLOAT_EQ(ui->_currentBrushSize, 0.3f);
    // Created after the bind, so its press must leave the undo list empty. The press on part 1
    // afterwards shows that the handlers of the bound parts still work.
    engine::Object* late = addPart("Late", 90.f);
    frames(1);
    engine::PointerEventData e;
    e.position = {90, 0};
    late->getComponent<PaintableObject>()->onPointerDown(e);
    late->getComponent<PaintableObject>()->onPointerUp(e);
    EXPECT_TRUE(ui->_undoStack.empty());
    press(1);
    EXPECT_EQ(ui->_undoStack.size(), 1u);
}

TEST_F(PaintingPageTest, PressGuardsFollowRealTime) {
    build();
    struct Step {
        const char* what;
        std::function<bool()> act;
        double after;  // seconds before the step
        bool accepted;
    };
    // The rows share one running clock and depend on their order. Spray is accepted at 0 s and
    // Glitter refused at 0.1 s, while the action at 0.1 s passes because it has a guard of its
    // own. The second action comes at 0.3 s, just 0.2 s after the first, and is refused. At 0.55 s
    // both guards have run out, so tool and action pass.
    const Step steps[] = {
        {"the selected tool", [&] { return ui->TryConsumeButtonPress(Tool::Brush); }, 0.0, false},
        {"another tool", [&] { return ui->TryConsumeButtonPress(Tool::Spray); }, 0.0, true},
        {"a third within 0.3 s", [&] { return ui->TryConsumeButtonPress(Tool::Glitter); }, 0.1, false},
        {"an action, own guard", [&] { return ui->TryConsumeActionPress(); }, 0.0, true},
        {"a second action", [&] { return ui->TryConsumeActionPress(); }, 0.2, false},
        {"a tool after 0.3 s", [&] { return ui->TryConsumeButtonPress(Tool::Glitter); }, 0.25, true},
        {"an action after 0.3 s", [&] { return ui->TryConsumeActionPress(); }, 0.0, true},
    };
    for (const Step& s : steps) {
        if (s.after > 0) seconds(s.after);
        EXPECT_EQ(s.act(), s.accepted) << s.what;
    }
}

TEST_F(PaintingPageTest, BrushSettingsReachTheControllerAndEveryLayer) {
    build();
    auto& pc = engine::PaintController::instance();
    // A plain colour works with shared controller settings, default mode and no pattern. The
    // glitter pick below turns sharing off and puts the layers in additive mode with a pattern.
    ui->ChangeColor(1, 0);
    EXPECT_TRUE(pc.sharedSettings());
    EXPECT_EQ(ui->BrushColor, colours()[1]);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(painter(i)->layer().mode(), engine::PaintMode::Default);
        EXPECT_FALSE(painter(i)->layer().pattern().usePattern);
        // This compares addresses, so the layer must use the very picture behind the brush sprite
        // and not an equal copy.
        EXPECT_EQ(painter(i)->layer().brush().texture.get(), &ui->_brushImage->texture()->picture());
    }
    ui->ChangeGlitter(0, 0);
    EXPECT_FALSE(pc.sharedSettings());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(painter(i)->layer().mode(), engine::PaintMode::Additive);
        EXPECT_TRUE(painter(i)->layer().pattern().usePattern);
        EXPECT_EQ(painter(i)->layer().brush().color, Color::white());
    }
    ui->SetEraserColor();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(painter(i)->layer().brush().color, Color::white());
        // Glitter had already left the brush white, so colour alone could not tell the eraser from
        // it. The solid brush picture is checked as well.
        EXPECT_EQ(painter(i)->layer().brush().texture.get(), &ui->_defaultImage->texture()->picture());
    }
    // Pencil k paints colour swatch k; a pencil past the colour list keeps the colour, logged.
    ui->ChangeRealisticPattern(2, 0);
    EXPECT_EQ(painter(0)->layer().brush().color, colours()[2]);
    // Capturing starts after the valid pencil pick, so the message can only come from the pick
    // past the end of the list.
    engine::log::Capture cap;
    ui->ChangeRealisticPattern(3, 0);
    EXPECT_EQ(painter(0)->layer().brush().color, colours()[2]);
    EXPECT_TRUE(cap.contains("pencil 3 has no colour swatch"));
    // A picked colour is kept through the size changes (the action guard is tested on its own).
    ui->ChangeColor(2, 0);
    for (float size : {0.6f, 100.f, 0.3f}) {
        // Resetting the last press time lets the next size click through without waiting out the
        // 0.3 s guard.
        ui->_lastActionPressTime = -1;
        ui->OnBrushSizeButtonClicked(size);
        EXPECT_EQ(painter(1)->layer().brush().color, colours()[2]) << size;
    }
}

TEST_F(PaintingPageTest, SizeLooksFollowTheCurrentSizeExactly) {
    build();
    struct Case {
        float size;
        const char *small, *medium, *bucket;
    };
    // Sizes are matched by equality, with 100 standing for the bucket. The last row, 0.30001,
    // matches none of the three, so the looks stay as the row before left them. It therefore
    // depends on running directly after the row with 100.
    const Case cases[] = {{0.3f, "sizeOn", "sizeOff", "bucketOff"},
                          {0.6f, "sizeOff", "sizeOn", "bucketOff"},
                          {100.f, "sizeOff", "sizeOff", "bucketOn"},
                          {0.30001f, "sizeOff", "sizeOff", "bucketOn"}};  // no change
    for (const Case& c : cases) {
        ui->_currentBrushSize = c.size;
        ui->SetBrushSizeSprites();
        EXPECT_EQ(spriteOf(ui->smallBrushSizeBtn), c.small) << c.size;
        EXPECT_EQ(spriteOf(ui->mediumBrushSizeBtn), c.medium) << c.size;
        EXPECT_EQ(spriteOf(ui->fillBtn), c.bucket) << c.size;
    }
}

TEST_F(PaintingPageTest, PressesKeepNineUndosAndAnEmptyPressNeverUndoesAnEarlierStroke) {
    build();
    ui->OnBucketButtonClicked();
    // Drops whatever the button click itself played, so that the list holds the sounds of the
    // press alone.
    sounds.clear();
    press(0);
    EXPECT_EQ(sounds, std::vector<CommonSound>{CommonSound::BucketFill}) << "the bucket sound once";
    const Color32 filled = pixel(0);
    EXPECT_NE(filled, kWhite);
    // A press outside the part's picture paints nothing, yet is one undo step of its own.
    press(0, {40, 40});
    // Waits out the 0.3 s action guard, without which the undo click could be ignored.
    seconds(0.35);
    ui->OnUndoBtnClicked();
    EXPECT_EQ(pixel(0), filled) << "the empty press's step was undone, not the fill";
    // The fill's step is still in the list, so ten more would make eleven, and the list must stop
    // at nine. Going round the parts also leaves paint on the three of them, which gives the
    // clearing below something to remove.
    for (int i = 0; i < 10; ++i) press(i % 3);
    EXPECT_EQ(ui->_undoStack.size(), 9u);
    // Clearing whitens every part and keeps the list.
    seconds(0.35);
    ui->OnDeleteBtnClicked();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pixel(i), kWhite) << i;
    EXPECT_EQ(ui->_undoStack.size(), 9u);
}

TEST_F(PaintingPageTest, AStrokeStaysOnThePartItStartedOn) {
    build();
    engine::PointerEventData e;
    e.pointerId = 0;
    // The press lands 2 units inside the right edge of part 0. The drag then ends on the centre of
    // part 1, exactly the pixel that is read back.
    e.position = {-30 + 8, 0};
    paintable(0)->onPointerDown(e);
    e.position = {0, 0};
    paintable(0)->onDrag(e);
    paintable(0)->onPointerUp(e);
    EXPECT_EQ(pixel(1), kWhite) << "the neighbouring part took no paint";
    EXPECT_FALSE(painter(0)->inputEnabled());
    EXPECT_FALSE(painter(1)->inputEnabled());
}

TEST_F(PaintingPageTest, SprayPressureSizeAndAlphaFollowTheFinger) {
    build();
    ui->_currentBrushSize = 0.3f;
    ui->SprayColor = Color(1, 0, 0, 1);
    ui->StartSpray(painter(1));
    const float dt = 1.f / 60.f;
    // Samples are fed by hand instead of running frames, because a frame without a finger down
    // would end the spray. Six samples add 6 * 2/60 = 0.2 to the starting pressure of 0.8. At
    // pressure 1 the size factor is 0.5 + 1 and the alpha 0.2 + 0.6.
    for (int i = 0; i < 6; ++i) ui->SpraySample(dt, {0, 0});
    EXPECT_FLOAT_EQ(ui->_sprayPressure, 1.f) << "0.8 to 1 in about 0.1 s";
    EXPECT_NEAR(painter(1)->layer().brush().size, 0.3f * 1.5f, 1e-4);
    EXPECT_NEAR(painter(1)->layer().brush().color.a, 0.8f, 1e-3) << "a still finger sprays at full alpha";
    // The position jumps 10 units between samples of 1/60 s, about 600 units per second.
    for (int i = 0; i < 6; ++i) ui->SpraySample(dt, {i % 2 ? 5.f : -5.f, 0});
    EXPECT_LT(painter(1)->layer().brush().color.a, 0.3f) << "a fast finger thins the spray";
    const float v = ui->_sprayVelocity;
    ui->StopSpray();
    EXPECT_FALSE(ui->_sprayPainting);
    ui->StartSpray(painter(1));
    EXPECT_EQ(ui->_sprayVelocity, v) << "the velocity is kept from the last stroke";
    // No finger down: the spray ends on the next frame.
    frames(1);
    EXPECT_FALSE(ui->_sprayPainting);
}

TEST_F(PaintingPageTest, TheCaptureRaisesTheStoredCounterAndARefusalOnlyLogs) {
    build();
    // The counter starts at 4 and is read once at the end. A result of 5 shows that the granted
    // capture raised it and the refused one did not.
    engine::Preferences::setInt("SS_COUNT", 4);
    engine::text::setFixedNow(engine::text::DateTime{2026, 3, 15, 14, 30, 5});
    engine::Object* frame = engine::Object::create("PhotoFrame");
    frame->setActive(false);
    ui->PhotoFrame = frame;
    engine::Object* toolsPanel = engine::Object::create("Tools");
    ui->UI = {engine::Ref<engine::Object>(toolsPanel)};
    engine::Gallery::get().setPermission(engine::GalleryPermission::Denied);
    {
        engine::log::Capture cap;
        ui->TakeScreenShot_func(true);
        frames(2);
        // The refused capture must be over within two frames, with the interface visible again.
        EXPECT_FALSE(ui->capturing());
        EXPECT_TRUE(toolsPanel->activeSelf());
    }
    engine::Gallery::get().setPermission(engine::GalleryPermission::Granted);
    ui->TakeScreenShot_func(true);
    frames(1);
    EXPECT_FALSE(toolsPanel->activeSelf()) << "the interface is hidden for the shot";
    EXPECT_EQ(ColoringPagesUIManager::captureNameNow(), "20260315T143005.png");
    seconds(1.0);
    EXPECT_TRUE(frame->activeSelf()) << "the preview shows for 2 s";
    seconds(1.5);
    EXPECT_FALSE(frame->activeSelf());
    EXPECT_TRUE(toolsPanel->activeSelf());
    EXPECT_EQ(engine::Preferences::getInt("SS_COUNT"), 5);
    // The fixed clock is not part of the fixture, so it is released here for the tests that
    // follow.
    engine::text::setFixedNow(std::nullopt);
}

// The name is split at underscores and its second part read as a number, so Plate_12_big gives 12
// and the rest is ignored. A missing, empty or non-numeric second part gives no value rather than
// 0, which keeps it apart from a real index.
TEST(ColorPlate, IndexIsTheNumberOfTheNamesSecondPart) {
    struct Case {
        const char* name;
        std::optional<int> index;
    };
    for (const Case& c : {Case{"Plate_7", 7}, Case{"Plate_12_big", 12}, Case{"Plate", std::nullopt},
                          Case{"Plate_x", std::nullopt}, Case{"Plate_", std::nullopt}})
        EXPECT_EQ(ColorPlate::indexOf(c.name), c.index) << c.name;
}

}  // namespace
