/*
 * Gives developer buttons small operations to call. The pop-up, settings and parental gate tests
 * go through Facade to the shared PluginManager, the colouring tests write straight into the
 * manager's CurrentBrushData, and the sticker test animates tagged objects before destroying them.
 * The operations keep no state of their own and do nothing further when the manager they need is
 * absent.
 */
#include "foundation/devtests/DeveloperTests.hpp"

#include "coloring/ColoringManager.hpp"
#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/paint/Painter.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "foundation/PluginManager.hpp"

namespace {
// Looks the manager up on each call instead of storing it. Null is returned after the warning, so
// each caller must test the result.
PluginManager* Facade() {
    PluginManager* pm = PluginManager::Instance();
    if (!pm) engine::log::warning("TestingPluginHandler: PluginManager missing");
    return pm;
}
}  // namespace

void TestingPluginHandler::OpenParentalGate() {
    if (PluginManager* pm = Facade()) pm->ShowParentalGate([] { engine::log::info("After access"); });
}

void TestingPluginHandler::ShowSettings() {
    if (PluginManager* pm = Facade()) pm->ShowSettings();
}

void TestingPluginHandler::ShowPopUpWithNoButton() {
    if (PluginManager* pm = Facade())
        pm->ShowPopUpWithNoButton("Please wait..", "Processing your request", false);
}

void TestingPluginHandler::ShowPopUpWithSingleButton() {
    if (PluginManager* pm = Facade())
        pm->ShowPopUpWithSingleButton("Success", "Your request was completed.", "Continue",
                                      [] { engine::log::info("Button clicked!!!"); });
}

void TestingPluginHandler::ShowPopUpWithDoubleButton() {
    if (PluginManager* pm = Facade())
        pm->ShowPopUpWithDoubleButton(
            "Notice", "New update available", "Download", [] { engine::log::info("Download Clicked"); },
            "Cancel", [] { engine::log::info("Cancel Clicked"); });
}

void Test::SwitchIcon(std::string iconName) { engine::AppSettings::setAlternateIcon(iconName); }

void ColoringTest::ChangeColor(int color) {
    auto* m = ColoringManager.get();
    if (!m) return;
    m->CurrentBrushData.BrushSize = 0.5f;
    // Indexed directly by the argument, so the range test below has to come before the lookup and
    // has to change with the number of entries.
    static const engine::Color colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    if (color < 0 || color > 2) {
        engine::log::error("ColoringTest.ChangeColor: argument out of range: color = " +
                           std::to_string(color));
        return;
    }
    // Switches off the pattern that UseTexture may have left on, so the plain colour takes effect.
    m->CurrentBrushData.UsePattern = false;
    m->CurrentBrushData.BrushColor = colors[color];
}

// Only 1 selects bucket colouring; each other value, 0 and negatives included, turns it off.
void ColoringTest::ChangeBrush(int brush) {
    if (auto* m = ColoringManager.get()) m->SetIsBucketColoring(brush == 1);
}

void ColoringTest::UseTexture() {
    if (auto* m = ColoringManager.get()) {
        // White replaces the colour ChangeColor last set, so going back to a plain colour takes
        // another ChangeColor call. The brush size is left alone.
        m->CurrentBrushData.BrushColor = {1, 1, 1, 1};
        m->CurrentBrushData.UsePattern = true;
    }
}

void DestroyAllObjects::DeleteStickers() {
    for (engine::Object* o : engine::World::get().findAllWithTag("Sticker")) {
        // The callback runs after the 0.2 s tween, when the object may already be gone, for
        // example because a second press started another tween on it. The handle is tested first,
        // where a captured raw pointer could dangle.
        engine::Ref<engine::Object> ref(o);
        engine::tween::scale(o->transform(), engine::Vec3(0, 0, 0), 0.2f).onComplete([ref] {
            if (ref) engine::destroy(ref.get());
        });
    }
}

// Operations are registered by name, so a button's stored operation name has to match the quoted
// text.
ENGINE_COMPONENT(TestingPluginHandler, "TestingPluginHandler") {
    t.op("OpenParentalGate", &TestingPluginHandler::OpenParentalGate);
    t.op("ShowSettings", &TestingPluginHandler::ShowSettings);
    t.op("ShowPopUpWithNoButton", &TestingPluginHandler::ShowPopUpWithNoButton);
    t.op("ShowPopUpWithSingleButton", &TestingPluginHandler::ShowPopUpWithSingleButton);
    t.op("ShowPopUpWithDoubleButton", &TestingPluginHandler::ShowPopUpWithDoubleButton);
}
ENGINE_COMPONENT(Test, "Test") { t.op("SwitchIcon", &Test::SwitchIcon); }
// The manager handle is registered as a field; while it is empty, the three operations do nothing.
ENGINE_COMPONENT(ColoringTest, "ColoringTest") {
    t.field("ColoringManager", &ColoringTest::ColoringManager);
    t.op("ChangeColor", &ColoringTest::ChangeColor);
    t.op("ChangeBrush", &ColoringTest::ChangeBrush);
    t.op("UseTexture", &ColoringTest::UseTexture);
}
ENGINE_COMPONENT(DestroyAllObjects, "DestroyAllObjects") {
    t.op("DeleteStickers", &DestroyAllObjects::DeleteStickers);
}
