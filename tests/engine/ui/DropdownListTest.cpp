// The dropdown's pop-up list: a press opens it above other UI, a row chooses and closes, a press
// elsewhere only closes, and "value changed" is raised only for a different value.
#include <gtest/gtest.h>

#include "UiTestSupport.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

using namespace engine;

namespace {

// The list is driven as a user would drive it, by taps on named objects, and judged through the
// dropdown's own state and the `changes` record.
class DropdownListTest : public UiTest {
  protected:
    Dropdown* dd = nullptr;
    std::vector<int> changes;
    void SetUp() override {
        UiTest::SetUp();
        Canvas* canvas = makeCanvas();
        RectTransform* r = makeRect("Choice", &canvas->transform(), {300, 60});
        r->setAnchoredPosition({0, 200});
        r->object().addComponent<Image>();
        dd = r->object().addComponent<Dropdown>();
        dd->addOptions({"zero", "one", "two", "three", "four"});
        dd->itemHeight = 50;
        // Each value the dropdown raises is recorded in order, so an empty `changes` means that no
        // event was raised at all.
        dd->onValueChanged.addListener([this](int v) { changes.push_back(v); });
        frames(2);
    }
    // ASSERT_TRUE in a helper ends only the helper, not the test that called it, so a failed tap
    // is reported and the test's later checks still run. The frames after the tap let the press be
    // handled before the caller looks at the result.
    void tapAt(const char* path) {
        ASSERT_TRUE(input::tapObject(path)) << path;
        frames(3);
    }
};

TEST_F(DropdownListTest, APressOpensRowsAndARowChoosesAndCloses) {
    tapAt("Choice");
    ASSERT_TRUE(dd->isShown());
    Object* list = dd->listObject();
    EXPECT_GT(list->getComponent<Canvas>()->sortingOrder, 1000) << "above the other UI";
    Vec2 p;
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(input::screenPointOf("Dropdown List/Item " + std::to_string(k), p)) << k;
    // Rows are numbered from 0 like the options, so Item 3 is the row for "three" and the value
    // becomes 3.
    tapAt("Dropdown List/Item 3");
    EXPECT_EQ(dd->value(), 3);
    EXPECT_EQ(changes, std::vector<int>{3});
    EXPECT_FALSE(dd->isShown());
    // isShown() is already false here; one more frame is allowed before the row itself must be
    // gone from the screen.
    frames(1);
    EXPECT_FALSE(input::screenPointOf("Dropdown List/Item 3", p)) << "the list is gone";
}

TEST_F(DropdownListTest, ChoosingTheCurrentRowRaisesNothingAndAPressOutsideOnlyCloses) {
    // The value is set silently, so `changes` is still empty and the tap on row 2 picks the value
    // the dropdown already has.
    dd->setValueWithoutNotify(2);
    tapAt("Choice");
    tapAt("Dropdown List/Item 2");
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(dd->isShown());
    tapAt("Choice");
    ASSERT_TRUE(dd->isShown());
    // A bare screen point is used instead of an object path, so the press lands on no row and the
    // value must stay 2.
    input::tap({20, 20});
    frames(3);
    EXPECT_FALSE(dd->isShown());
    EXPECT_EQ(dd->value(), 2);
    EXPECT_TRUE(changes.empty());
}

TEST_F(DropdownListTest, RowsShowTheOptionsAndMarkTheCurrentOneFromATemplate) {
    Object* templ = Object::create("Row");
    rectOf(templ);
    templ->addComponent<Image>();
    RectTransform* label = makeRect("Label", &templ->transform());
    label->object().addComponent<Text>();
    makeRect("Item Checkmark", &templ->transform());
    // The template is inactive, yet the loop below must find five rows on screen, so the rows made
    // from it have to be active themselves.
    templ->setActive(false);
    dd->itemTemplate = templ;
    dd->setValueWithoutNotify(1);
    dd->show();
    frames(1);
    for (int k = 0; k < 5; ++k) {
        Vec2 p;
        ASSERT_TRUE(input::screenPointOf("Dropdown List/Item " + std::to_string(k), p));
    }
    Object* list = dd->listObject();
    // The list's rows are not its direct children: they sit under a nested object that is also
    // named "Dropdown List", inside "Dropdown Scroll".
    Transform* rows = list->transform().findChild("Dropdown Scroll")->findChild("Dropdown List");
    // This has to be an ASSERT, because child(4) is dereferenced next.
    ASSERT_EQ(rows->childCount(), 5);
    EXPECT_EQ(rows->child(4)->object().getComponentInChildren<Text>()->text(), "four");
    // The current value is 1, so row 1 keeps its checkmark active while row 0 has it switched off.
    EXPECT_TRUE(rows->child(1)->findChild("Item Checkmark")->object().activeSelf());
    EXPECT_FALSE(rows->child(0)->findChild("Item Checkmark")->object().activeSelf());
}

}  // namespace
