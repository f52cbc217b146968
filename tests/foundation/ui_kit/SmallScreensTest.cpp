/*
 * Drives the small screen helpers one at a time: the play button's pulse, the image permission
 * dialog, the touch effect switch, the two character relays and the photo frame. Tests that need
 * objects build them by hand, wire the public fields and then activate the owner. After that they
 * let time pass with frames() or seconds() and read the resulting state or a log::Capture. Device
 * values and preferences are reached through static calls, so the tests that change them set up or
 * restore that state themselves.
 */
#include "KitFixture.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/Preferences.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "foundation/feedback/TouchFeedbackHandler.hpp"
#include "foundation/small/CharacterRelays.hpp"
#include "foundation/small/PhotoFrame.hpp"
#include "foundation/small/SmallScreens.hpp"
#include "minigames/2d/CharacterEyeFollow.hpp"
#include "support/TempFolders.hpp"

using namespace engine;

namespace {

class SmallScreensTest : public KitTest {};

TEST_F(SmallScreensTest, ThePlayButtonPulsesFromOneTo104AndBackInPoint4Seconds) {
    // The curve is a triangle: with a half period of 0.2 s it climbs from 1 to 1.04, is back at 1
    // after 0.4 s, and the 0.5 s case gives 1.02 again because the cycle repeats.
    struct Case {
        float t, scale;
    } cases[] = {{0, 1}, {0.1f, 1.02f}, {0.2f, 1.04f}, {0.3f, 1.02f}, {0.4f, 1.0f}, {0.5f, 1.02f}};
    for (const auto& c : cases)
        EXPECT_NEAR(MoreAppSceneHandler::PulseScale(c.t, 0.2f), c.scale, 1e-4f) << c.t;
    Canvas* canvas = makeCanvas();
    RectTransform* b = makeRect("Play", &canvas->transform());
    auto* button = b->object().addComponent<Button>();
    Object* holder = staging();
    auto* h = holder->addComponent<MoreAppSceneHandler>();
    h->playButton = button;
    holder->setActive(true);
    seconds(0.2);
    // The expected value is computed from Time::time(), so the pulse follows the global clock and
    // not the time since the holder was activated.
    EXPECT_NEAR(b->localScale().x, MoreAppSceneHandler::PulseScale(Time::time(), 0.2f), 1e-5f);
    EXPECT_FLOAT_EQ(b->localScale().z, 1.f);
}

TEST_F(SmallScreensTest, AndroidLevelAbove28) {
    for (auto [level, above] : {std::pair{28, false}, std::pair{29, true}, std::pair{33, true}}) {
        // Starting from the detected values means that the API level is the only field that
        // differs between the cases.
        DeviceInfoValues v = DeviceInfo::detected();
        v.apiLevel = level;
        DeviceInfo::set(v);
        EXPECT_EQ(ImageSavePermissionDailogHandler::IsAndroid29OrAbove(), above) << level;
    }
    // The values set above outlive the loop, so they are dropped before another test asks for the
    // device.
    DeviceInfo::reset();
}

TEST_F(SmallScreensTest, GrantingPermissionSavesAtOnceAndReadsExactlyOne) {
    TempFolders folders("permission");
    // Reloading once the temporary folders exist starts the test without a stored answer, which
    // the first check below relies on.
    Preferences::reload();
    Object* holder = staging();
    auto* d = holder->addComponent<ImageSavePermissionDailogHandler>();
    auto* yes = Object::create("Yes", &holder->transform())->addComponent<Button>();
    d->_yesButton = yes;
    holder->setActive(true);
    frames(1);
    EXPECT_FALSE(ImageSavePermissionDailogHandler::HasUserGrantedPermission());
    yes->press();
    EXPECT_TRUE(ImageSavePermissionDailogHandler::HasUserGrantedPermission());
    // Reloading discards what is held in memory, so the 1 read next can only come from the file
    // that the button press wrote.
    Preferences::reload();
    EXPECT_EQ(Preferences::getInt("ImagePermissionGranted"), 1) << "on disk at once";
    // Only the exact value 1 counts as consent; 2 is refused although it is not zero.
    for (auto [value, granted] : {std::pair{2, false}, std::pair{0, false}, std::pair{1, true}}) {
        Preferences::setInt("ImagePermissionGranted", value);
        EXPECT_EQ(ImageSavePermissionDailogHandler::HasUserGrantedPermission(), granted) << value;
    }
    // The same key now holds a float. Even 1.0 does not count as granted, and the read logs the
    // key instead of converting the value.
    Preferences::setFloat("ImagePermissionGranted", 1.f);
    log::Capture logs;
    EXPECT_FALSE(ImageSavePermissionDailogHandler::HasUserGrantedPermission());
    EXPECT_TRUE(logs.contains("ImagePermissionGranted"));
}

// The switch keeps no count of its users: showing an instance turns the effect off and hiding one
// turns it on, so the last change wins. Here a and b are both shown, then hiding a alone enables
// the effect while b is still active.
TEST_F(SmallScreensTest, TouchEffectSwitchIsNotCounted) {
    using Plovik::Modules::TouchFeedback::Scripts::TouchFeedbackHandler;
    Object* a = staging();
    a->addComponent<ToggleTouchEffectFromSelf>();
    a->setActive(true);
    frames(1);
    a->setActive(false);  // no feedback in the scene: nothing happens
    Object* services = staging();
    auto* fb = services->addComponent<TouchFeedbackHandler>();
    services->setActive(true);
    Object* b = staging();
    b->addComponent<ToggleTouchEffectFromSelf>();
    a->setActive(true);
    b->setActive(true);
    EXPECT_FALSE(fb->_enableTouchEffect);
    a->setActive(false);
    EXPECT_TRUE(fb->_enableTouchEffect) << "one hidden turns it on although the other is shown";
}

// The relay holds on to the character found by its last GetActiveAnimator call. Hiding that
// character or adding another changes nothing until the call is repeated, so callers must ask
// again after a switch.
TEST_F(SmallScreensTest, AnimationRelayPlaysOnTheCharacterFoundLastAndLogsBeforeOne) {
    Object* root = Object::create("Characters");
    Object* first = Object::create("First", &root->transform());
    auto* holder = first->addComponent<AnimDataHolder>();
    holder->AnimationStates = {{"wave", "Wave"}};
    auto* relay = Object::create("Relay")->addComponent<ActiveAnimatorControl>();
    relay->_parentTransform = &root->transform();
    log::Capture logs;
    relay->PlayAnimationWithKey("wave");
    EXPECT_TRUE(logs.contains("wave")) << "before a character was found";
    relay->GetActiveAnimator();
    EXPECT_EQ(relay->_activeAnimData.get(), holder);
    // With First inactive, Second is the only active child that the next search can find.
    first->setActive(false);
    Object* second = Object::create("Second", &root->transform());
    auto* other = second->addComponent<AnimDataHolder>();
    EXPECT_EQ(relay->_activeAnimData.get(), holder) << "still the old one until asked again";
    relay->GetActiveAnimator();
    EXPECT_EQ(relay->_activeAnimData.get(), other);
    logs.clear();
    // Second has no AnimationStates at all, so any key is missing for it.
    relay->PlayAnimationWithKey("jump");
    EXPECT_TRUE(logs.contains("jump")) << "a missing key is logged";
}

// The waits bracket the 1.1 s limit: 0.2 + 0.85 = 1.05 s is still blind, and another 0.1 s makes
// 1.15 s, which is past it.
TEST_F(SmallScreensTest, AForcedLookBlindsTheEyesFor1Point1Seconds) {
    makeCamera();
    Object* head = staging();
    Object* l = Object::create("L", &head->transform());
    Object* r = Object::create("R", &head->transform());
    l->transform().setLocalPosition({-1, 0, 0});
    r->transform().setLocalPosition({1, 0, 0});
    auto* eye = head->addComponent<CharacterEyeFollow>();
    eye->_leftIris = &l->transform();
    eye->_rightIris = &r->transform();
    head->setActive(true);
    auto* control = Object::create("EyeControl")->addComponent<ActiveEyeControl>();
    control->_headParentTransform = &head->transform();
    control->ForceLookAt(nullptr);  // none found yet: nothing
    control->GetActiveEye();
    Object* target = Object::create("Target");
    target->transform().setPosition({0, 5, 0});
    control->ForceLookAt(&target->transform());
    EXPECT_TRUE(eye->_blind);
    seconds(0.2);
    // The iris started at local y 0, so this is its whole offset, reached within the first 0.2 s.
    EXPECT_NEAR(l->transform().localPosition().y, 0.2f, 1e-3f) << "up by the free-move radius";
    seconds(0.85);
    EXPECT_TRUE(eye->_blind);
    seconds(0.1);
    EXPECT_FALSE(eye->_blind);
}

// EnablePhoto brings up a separate photo object from the inactive template. Listeners must
// therefore be added to the component on _activePhoto, since SnapPhoto and DisableTemplate act on
// that one.
TEST_F(SmallScreensTest, ThePhotoFrameShowsAndGoes) {
    Object* host = staging();
    Object* templ = Object::create("FrameTemplate", &host->transform());
    templ->setActive(false);
    Object* target = Object::create("Picture", &templ->transform());
    auto* shot = templ->addComponent<GetScreenshot>();
    shot->_targetSpriteRendererOrImage = target;
    auto* wrapper = host->addComponent<PhotoTemplateWrapper>();
    wrapper->_photoTemplate = templ;
    int enabled = 0, disabled = 0, before = 0, snaps = 0;
    wrapper->OnEnableEvent.addListener([&] { ++enabled; });
    wrapper->OnDisableEvent.addListener([&] { ++disabled; });
    wrapper->BeforePhotoClick.addListener([&] { ++before; });
    host->setActive(true);
    wrapper->DisablePhoto();
    EXPECT_EQ(disabled, 0) << "nothing shown, nothing raised";
    wrapper->EnablePhoto();
    // An assertion that ends the test is needed here, because the next lines go through this
    // reference.
    ASSERT_TRUE(wrapper->_activePhoto);
    EXPECT_EQ(enabled, 1);
    auto* copy = wrapper->_activePhoto->getComponent<GetScreenshot>();
    copy->SnapActions.addListener([&] { ++snaps; });
    copy->SnapActions.addListener([copy] { copy->ReadyForPhoto(); });
    wrapper->SnapPhoto();
    EXPECT_EQ(snaps, 1);
    EXPECT_EQ(before, 1);
    log::Capture logs;
    copy->LoadScreenShot();
    EXPECT_TRUE(logs.contains(LogLevel::Error, "No screenshot found"));
    // Closing starts from the photo itself, yet the wrapper must still raise OnDisableEvent once
    // and let go of _activePhoto.
    copy->DisableTemplate();
    frames(1);
    EXPECT_EQ(disabled, 1);
    EXPECT_FALSE(wrapper->_activePhoto);
}

}  // namespace
