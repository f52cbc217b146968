/*
 * Checks the behaviour of single widgets by calling them directly, with press, pointer and set
 * methods, instead of sending input. Most tests attach a listener that records values and then
 * compare the whole record, so an extra event fails just like a missing one. Frames run where a
 * result depends on layout or drawing. The second fixture covers what ends up in the frame record
 * and which sprite an image shows.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/SafeArea.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"

using namespace engine;

namespace {

class WidgetTest : public UiTest {};

TEST_F(WidgetTest, ButtonClicksOnlyWhenInteractable) {
    auto* canvas = makeCanvas();
    auto* r = makeRect("Button", &canvas->transform());
    // The graphic is there to receive the button's tint, which the last check reads back.
    r->object().addComponent<Graphic>();
    auto* b = r->object().addComponent<Button>();
    int clicks = 0;
    b->onClick.addListener([&] { ++clicks; });
    b->press();
    EXPECT_EQ(clicks, 1);
    // This switches the button off by component and operation name, without a typed call, and the
    // ASSERT confirms that the name was found.
    ASSERT_TRUE(
        TypeRegistry::get().invoke(r->object(), "Button", "set_interactable", OpArg{ArgKind::Bool, false}));
    b->press();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->currentState(), SelectionState::Disabled);
    b->setInteractable(true);
    auto* group = canvas->object().addComponent<CanvasGroup>();
    // The button itself is interactable again at this point, so the missing click can come only
    // from the group on the canvas above it.
    group->interactable = false;
    b->press();
    EXPECT_EQ(clicks, 1) << "a non-interactable group disables the buttons below";
    group->interactable = true;
    b->pointerDown();
    EXPECT_EQ(b->currentState(), SelectionState::Pressed);
    EXPECT_LT(r->object().getComponent<Graphic>()->finalColor().r, 1.f) << "pressed tint";
}

// A new toggle starts on. Switching it off records the first false, the silent call turns it back
// on without a record, and the click flips it to off for the second false. Had the silent call
// done nothing, the click would have recorded true.
TEST_F(WidgetTest, ToggleRaisesOnlyOnChangeAndCanBeSetSilently) {
    auto* canvas = makeCanvas();
    auto* t = makeRect("Toggle", &canvas->transform())->object().addComponent<Toggle>();
    std::vector<bool> seen;
    t->onValueChanged.addListener([&](bool v) { seen.push_back(v); });
    t->setIsOn(true);  // already on
    EXPECT_TRUE(seen.empty());
    t->setIsOn(false);
    t->setIsOnWithoutNotify(true);
    t->pointerClick();
    EXPECT_EQ(seen, (std::vector<bool>{false, false}));
    EXPECT_FALSE(t->isOn());
}

TEST_F(WidgetTest, TogglesOfAGroupAreExclusive) {
    auto* canvas = makeCanvas();
    auto* group = canvas->object().addComponent<ToggleGroup>();
    Toggle* ts[3];
    for (int i = 0; i < 3; ++i) {
        ts[i] = makeRect("T" + std::to_string(i), &canvas->transform())->object().addComponent<Toggle>();
        // Toggles start on, so the state is set before joining the group. That way the group gets
        // one toggle that is on and two that are off.
        ts[i]->setIsOnWithoutNotify(i == 0);
        ts[i]->setGroup(group);
    }
    ts[2]->setIsOn(true);
    EXPECT_FALSE(ts[0]->isOn());
    EXPECT_TRUE(ts[2]->isOn());
    ts[2]->setIsOn(false);
    EXPECT_TRUE(ts[2]->isOn()) << "the last one on stays on without switch-off";
}

// Setting the maximum reports nothing, as the value does not move. Then 4.4 is reported, 40 is cut
// to 10, the repeat is dropped, and whole-number mode leaves 10 alone. After that 3.6 becomes 4,
// -2 becomes 0, and the silent 5 stays out of the record.
TEST_F(WidgetTest, SliderClampsRoundsAndReportsEveryChange) {
    auto* canvas = makeCanvas();
    auto* s = makeRect("Slider", &canvas->transform(), {200, 20})->object().addComponent<Slider>();
    std::vector<float> seen;
    s->onValueChanged.addListener([&](float v) { seen.push_back(v); });
    s->setMaxValue(10);
    s->setValue(4.4f);
    s->setValue(40);
    s->setValue(40);  // unchanged after clamping
    s->setWholeNumbers(true);
    s->setValue(3.6f);
    s->setValue(-2);
    s->setValueWithoutNotify(5);
    EXPECT_EQ(seen, (std::vector<float>{4.4f, 10.f, 4.f, 0.f}));
    EXPECT_FLOAT_EQ(s->value(), 5.f);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.5f);
    frames(1);
    // Dragging: three quarters along the 200-wide rect centred at (400, 300).
    s->setValueFromScreenPoint({400 + 50, 300}, nullptr);
    EXPECT_FLOAT_EQ(s->value(), 8.f);  // 7.5 rounds to 8
    EXPECT_EQ(seen.back(), 8.f);
}

TEST_F(WidgetTest, SafeAreaFollowsASimulatedInsetFromTheNextFrame) {
    auto* canvas = makeCanvas();
    auto* r = makeRect("Safe", &canvas->transform());
    auto* safe = r->object().addComponent<SafeArea>();
    frames(1);
    EXPECT_NEAR(r->size().x, 800, 1e-3f);
    // The rectangle starts at y = 40 and is 520 high, so it ends at 560 and leaves 40 free at both
    // top and bottom.
    Screen::setSafeArea({0, 40, 800, 520});  // a notch on top, a home bar below
    frames(1);
    EXPECT_NEAR(r->size().y, 520, 1e-3f);
    EXPECT_NEAR(r->worldCorners()[0].y, 40, 1e-3f);
    safe->conformY = false;
    // Calling apply() takes the changed flag into account at once, without a frame. With the
    // vertical inset ignored, the height returns to the full 600.
    safe->apply();
    EXPECT_NEAR(r->size().y, 600, 1e-3f);
    // The simulated inset is held by Screen and not by this test's objects, so it is taken away
    // again here.
    Screen::clearSafeAreaOverride();
    EXPECT_EQ(SafeArea::orientation(), ScreenOrientation::Landscape);
}

TEST_F(WidgetTest, DropdownOptionsValueAndCaption) {
    auto* canvas = makeCanvas();
    auto* d = makeRect("Dropdown", &canvas->transform())->object().addComponent<Dropdown>();
    auto* caption = makeRect("Label", &d->transform())->object().addComponent<Text>();
    // The caption is linked before the options are added, so adding them shows option 0 at once.
    // That does not count as a value change, and the record below holds just the 2.
    d->captionText = caption;
    std::vector<int> seen;
    d->onValueChanged.addListener([&](int v) { seen.push_back(v); });
    d->addOptions({"English", "Fran\u00e7ais", "\u0627\u0644\u0639\u0631\u0628\u064a\u0629"});
    EXPECT_EQ(caption->text(), "English");
    d->setValue(2);
    d->setValue(7);  // clamped to the last option: no change
    EXPECT_EQ(seen, (std::vector<int>{2}));
    d->clearOptions();
    EXPECT_EQ(caption->text(), "");
}

}  // namespace

namespace {

class UiDrawTest : public UiTest {};

TEST_F(UiDrawTest, WorldCanvasDrawsInTheCameraPassAndOverlayAfterIt) {
    Object* camObj = Object::create("Cam");
    camObj->transform().setPosition({0, 0, -10});
    camObj->addComponent<Camera>();
    auto* world = makeCanvas("World");
    world->setRenderMode(RenderMode::WorldSpace);
    world->rectTransform()->setSizeDelta({4, 2});
    auto* label = makeRect("Number", &world->transform(), {2, 1})->object().addComponent<Image>();
    auto* overlay = makeCanvas("Overlay");
    auto* hidden = makeRect("Hidden", &overlay->transform())->object().addComponent<Image>();
    // An inactive object must be missing from the frame record, so the overlay list is compared as
    // a whole and has to hold the shown image alone.
    hidden->object().setActive(false);
    auto* shown = makeRect("Shown", &overlay->transform())->object().addComponent<Image>();
    frames(1);
    const auto& rec = render::lastFrame();
    // The count is asserted before cameras[0] is read.
    ASSERT_EQ(rec.cameras.size(), 1u);
    auto& drawn = rec.cameras[0].drawn;
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), &label->object()), drawn.end());
    EXPECT_EQ(rec.overlay, (std::vector<const Object*>{&shown->object()}));
}

TEST_F(UiDrawTest, SpriteSwapShowsThePressedSprite) {
    auto* canvas = makeCanvas();
    auto* img = makeRect("Up", &canvas->transform())->object().addComponent<Image>();
    auto tex = Texture::create(Picture(4, 4, PixelFormat::RGBA8, {255, 255, 255, 255}), "t");
    // Both sprites are cut from one 4 x 4 texture, the left and right halves. The checks therefore
    // compare sprite pointers, since the texture would be the same for either.
    auto normal = Sprite::create(tex, {0, 0, 2, 4});
    auto pressed = Sprite::create(tex, {2, 0, 2, 4});
    img->setSprite(normal);
    auto* b = img->object().addComponent<Button>();
    b->transition = Transition::SpriteSwap;
    b->spriteState.pressedSprite = AssetRef<Sprite>(pressed);
    b->pointerDown();
    EXPECT_EQ(img->getSprite(), pressed.get());
    b->pointerUp();
    EXPECT_EQ(img->getSprite(), normal.get());
}

}  // namespace
