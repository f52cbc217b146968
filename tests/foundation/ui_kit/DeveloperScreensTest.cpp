/*
 * Exercises the developer test screens by calling their button handlers directly. Fake services
 * record what reaches them: the pop-up keeps its texts and callbacks, the gate keeps its grant
 * callback, and the tests invoke those callbacks themselves to play the user's part. The colouring
 * and sticker tests need no services and look at the brush data and the tagged objects instead.
 */
#include "KitFixture.hpp"
#include "coloring/ColoringManager.hpp"
#include "engine/core/World.hpp"
#include "engine/paint/Painter.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/ServicesFixture.hpp"
#include "foundation/devtests/DeveloperTests.hpp"

using namespace engine;
using OrvoBase::Core::GameTemplates::Coloring::ColoringManager;

namespace {

class DeveloperScreensTest : public KitTest {};

TEST_F(DeveloperScreensTest, ServiceButtonsReachThePopUpsAndTheGate) {
    // The fakes share one event list, so it is emptied before this test adds to it.
    fake::clear();
    Object* services = Object::create("Services");
    services->addComponent<PluginManager>();
    auto* popup = services->addComponent<fake::PopUp>();
    auto* gate = services->addComponent<fake::Gate>();
    services->addComponent<fake::Settings>();
    // One frame lets the services start before a button asks for them.
    frames(1);
    auto* buttons = Object::create("Buttons")->addComponent<TestingPluginHandler>();
    log::Capture logs;

    buttons->ShowPopUpWithNoButton();
    EXPECT_EQ(popup->title, "Please wait..");
    EXPECT_EQ(popup->message, "Processing your request");
    buttons->ShowPopUpWithSingleButton();
    EXPECT_EQ(popup->title, "Success");
    EXPECT_EQ(popup->button, "Continue");
    // Calling the stored callback stands for the user pressing the button; the log line proves
    // that the handler was passed through.
    popup->positive();
    EXPECT_TRUE(logs.contains("Button clicked!!!"));
    buttons->ShowPopUpWithDoubleButton();
    EXPECT_EQ(popup->title, "Notice");
    EXPECT_EQ(popup->message, "New update available");
    EXPECT_EQ(popup->button, "Download");
    popup->positive();
    popup->negative();
    EXPECT_TRUE(logs.contains("Download Clicked"));
    EXPECT_TRUE(logs.contains("Cancel Clicked"));
    buttons->ShowSettings();
    buttons->OpenParentalGate();
    ASSERT_TRUE(gate->granted);
    // Opening the gate must not run the protected action. The line appears only once the grant
    // callback is called.
    EXPECT_FALSE(logs.contains("After access"));
    gate->granted();
    EXPECT_TRUE(logs.contains("After access"));
    EXPECT_NE(std::find(fake::events().begin(), fake::events().end(), "settings-show"), fake::events().end());
}

TEST_F(DeveloperScreensTest, TheIconSwitchAsksThePlatform) {
    // The leading :: is needed. Inside a test body the plain name Test finds the base class of
    // GoogleTest first.
    Object::create("T")->addComponent<::Test>()->SwitchIcon("Winter");
    EXPECT_EQ(AppSettings::alternateIcon(), "Winter");
    // Puts the icon setting back so that it does not outlast this test.
    AppSettings::reset();
}

// The manager sits on an inactive object that is never activated; only its brush data and bucket
// state are used.
TEST_F(DeveloperScreensTest, ColourBrushAndTextureSwitches) {
    Object* board = staging();
    auto* m = board->addComponent<ColoringManager>();
    auto* t = Object::create("Switcher")->addComponent<ColoringTest>();
    t->ColoringManager = m;
    struct Case {
        int color;
        Color expected;
    } cases[] = {{0, {1, 0, 0, 1}}, {1, {0, 1, 0, 1}}, {2, {0, 0, 1, 1}}};
    for (const auto& c : cases) {
        // Pattern and size start from values the call must change, so an untouched field would
        // fail the checks.
        m->CurrentBrushData.UsePattern = true;
        m->CurrentBrushData.BrushSize = 3;
        t->ChangeColor(c.color);
        EXPECT_EQ(m->CurrentBrushData.BrushColor, c.expected) << c.color;
        EXPECT_FALSE(m->CurrentBrushData.UsePattern);
        EXPECT_FLOAT_EQ(m->CurrentBrushData.BrushSize, 0.5f);
    }
    // Index 3 is past the last colour. The steps run in the order size, colour, pattern, so the
    // size is already 0.5 when the error comes, while the blue of index 2 and the pattern flag
    // survive.
    m->CurrentBrushData.UsePattern = true;
    m->CurrentBrushData.BrushSize = 3;
    log::Capture logs;
    t->ChangeColor(3);
    EXPECT_TRUE(logs.contains(LogLevel::Error, "color"));
    EXPECT_FLOAT_EQ(m->CurrentBrushData.BrushSize, 0.5f) << "the size is set before the error";
    EXPECT_EQ(m->CurrentBrushData.BrushColor, Color(0, 0, 1, 1)) << "colour stays";
    EXPECT_TRUE(m->CurrentBrushData.UsePattern) << "pattern stays";

    // Brush 1 goes first so that brush 0 has bucket mode to switch off.
    for (auto [brush, bucket] : {std::pair{1, true}, std::pair{0, false}, std::pair{2, false}}) {
        t->ChangeBrush(brush);
        EXPECT_EQ(m->IsBucketColoring(), bucket) << brush;
    }
    m->CurrentBrushData.UsePattern = false;
    t->UseTexture();
    EXPECT_EQ(m->CurrentBrushData.BrushColor, Color(1, 1, 1, 1));
    EXPECT_TRUE(m->CurrentBrushData.UsePattern);
}

TEST_F(DeveloperScreensTest, DeleteStickersShrinksThenDestroysOnlyTaggedObjects) {
    auto* d = Object::create("Clear")->addComponent<DestroyAllObjects>();
    d->DeleteStickers();  // none tagged: nothing
    frames(1);
    Object* a = Object::create("A");
    Object* b = Object::create("B");
    Object* keep = Object::create("Keep");
    a->setTag("Sticker");
    b->setTag("Sticker");
    // Raw pointers would dangle after the deletion, whereas these references turn false when their
    // object is destroyed.
    Ref<Object> ra(a), rb(b), rk(keep);
    d->DeleteStickers();
    // At 0.1 s the sticker is part way through shrinking; by 0.3 s in total it has gone.
    seconds(0.1);
    ASSERT_TRUE(ra);
    EXPECT_LT(a->transform().localScale().x, 1.f);
    EXPECT_GT(a->transform().localScale().x, 0.f);
    seconds(0.2);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
    EXPECT_TRUE(rk);
}

}  // namespace
