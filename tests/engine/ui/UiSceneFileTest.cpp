/*
 * Builds a small interface from JSON text through SceneBuilder and checks that the resulting
 * objects match the content. The fixture's load() parses the text, creates the objects, resolves
 * the references between them and hands back the roots. The test then runs one frame and reads
 * back canvas scale, rect sizes, widget values and a scroll reference. The button press comes last
 * because it switches off an object that the earlier checks read.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.hpp"
#include "engine/scene/SceneBuilder.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasScaler.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"

using namespace engine;

namespace {

class UiSceneFileTest : public UiTest {
  protected:
    // Builds the objects under an inactive parent, so nothing in them is active in the scene while
    // their references are still unresolved. The roots it returns are plain pointers to live scene
    // objects.
    std::vector<Object*> load(const char* text) {
        auto j = nlohmann::json::parse(text);
        Object* staging = Object::create("staging");
        staging->setActive(false);
        SceneBuilder b("ui_test.json");
        auto roots = b.buildObjects(j["objects"], &staging->transform());
        // References are paths such as Canvas/Target, and Star3 names Target before Target appears
        // in the text. They can be bound only once the whole tree exists.
        b.resolve();
        // The roots must leave the staging object before it is destroyed, or they would go with
        // it. Detaching them also ends the inactive parent's hold on them.
        for (Object* o : roots) o->transform().setParent(nullptr, false);
        destroyImmediate(staging);
        return roots;
    }
};

TEST_F(UiSceneFileTest, UiObjectsAndBindingsComeFromContent) {
    auto roots = load(R"({"objects": [
      {"name": "Canvas", "layer": "UI",
       "rectTransform": {},
       "components": [
         {"type": "Canvas", "fields": {"sortingOrder": 5}},
         {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize",
                                             "referenceResolution": [400, 300], "matchWidthOrHeight": 1}}],
       "children": [
         {"name": "Star3", "layer": "UI",
          "rectTransform": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
                            "anchoredPosition": [10, 20, 0], "sizeDelta": [120, 120]},
          "components": [
            {"type": "Image", "fields": {"color": [1, 0, 0, 1], "raycastTarget": true}},
            {"type": "Button", "fields": {"interactable": true, "onClick": [
               {"target": "Canvas/Target", "component": "Object", "op": "SetActive", "arg": false}]}}]},
         {"name": "Target", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -20]},
          "components": [{"type": "Text", "fields": {"text": "Hello", "fontSize": 30, "alignment": "MiddleCenter"}}]},
         {"name": "Volume", "rectTransform": {"sizeDelta": [200, 20]},
          "components": [{"type": "Slider", "fields": {"maxValue": 10, "wholeNumbers": true, "value": 4}}]},
         {"name": "List", "rectTransform": {"sizeDelta": [200, 200]},
          "components": [{"type": "ScrollRect", "fields": {"content": {"ref": "Canvas/List/Items", "type": "RectTransform"},
                                                           "horizontal": false, "movementType": "Clamped"}}],
          "children": [{"name": "Items", "rectTransform": {"anchorMin": [0, 1], "anchorMax": [1, 1],
                                                           "pivot": [0.5, 1], "sizeDelta": [0, 800]}}]}
       ]}]})");
    // This stops the test before roots[0] is read from a list of the wrong size.
    ASSERT_EQ(roots.size(), 1u);
    Object* canvasObj = roots[0];
    frames(1);
    auto* canvas = canvasObj->getComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingOrder, 5);
    // The fixture's screen is 800 x 600 and the reference 400 x 300. Matching height gives 600 /
    // 300 = 2, and width would give the same.
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.f);

    ASSERT_NE(canvasObj->transform().findChild("Star3"), nullptr);
    Object* star = &canvasObj->transform().findChild("Star3")->object();
    // The cast succeeds only if the builder gave the object a RectTransform in place of the plain
    // transform.
    auto* rt = dynamic_cast<RectTransform*>(&star->transform());
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->sizeDelta(), Vec2(120, 120));
    EXPECT_EQ(rt->anchoredPosition(), Vec2(10, 20));

    auto* target = dynamic_cast<RectTransform*>(canvasObj->transform().findChild("Target"));
    ASSERT_NE(target, nullptr);
    // The canvas is 800 / 2 by 600 / 2 units, so 400 x 300. The full-stretch anchors with a size
    // delta of -20 leave 380 x 280.
    EXPECT_EQ(target->size(), Vec2(380, 280)) << "stretched over the 400 x 300 canvas less the inset";
    EXPECT_EQ(target->object().getComponent<Text>()->text(), "Hello");
    EXPECT_EQ(target->object().getComponent<Text>()->alignment, TextAnchor::MiddleCenter);

    auto* slider = canvasObj->transform().findChild("Volume")->object().getComponent<Slider>();
    // The slider's usual range of 0 to 1 would cut 4 down to 1, so the maximum of 10 has to be in
    // force by the time the value is applied.
    EXPECT_FLOAT_EQ(slider->value(), 4.f);
    EXPECT_FLOAT_EQ(slider->maxValue(), 10.f);

    auto* scroll = canvasObj->transform().findChild("List")->object().getComponent<ScrollRect>();
    // The content field was given as a path in the text, so a set reference here shows that
    // resolve() reached component fields too.
    ASSERT_TRUE(scroll->content);
    EXPECT_EQ(scroll->content->object().name(), "Items");
    EXPECT_EQ(scroll->movementType, MovementType::Clamped);
    scroll->setVerticalNormalizedPosition(0);
    // Position 0 is the bottom of the list. The items are 800 high in a 200-high view, so the
    // content moves up by 800 - 200 = 600.
    EXPECT_NEAR(scroll->content->anchoredPosition().y, 600, 1e-3f);

    // The click entry calls SetActive with false on Target, so one press exercises the bound
    // target, the operation and its argument together.
    star->getComponent<Button>()->press();
    EXPECT_FALSE(target->object().activeSelf()) << "the content-bound click entry ran";
}

}  // namespace
