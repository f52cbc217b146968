// Drawing the regions from the page canvas: one canvas quad while no region renderer is changed, each
// region's own rect once a screen changes one.
#include <gtest/gtest.h>

#include "ColoringFixtures.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"

using namespace coloring_test;

namespace {

// The nested outlines give three separate white regions: the outer rim, the ring between the two
// lines and the two-pixel centre. Each test reads the names drawn in the last frame.
class ColoringCanvasDrawTest : public EngineTest {
  protected:
    TempFolders folders{"coloring_draw"};
    Picture pic = pageFromRows({
        "..........",
        ".########.",
        ".#......#.",
        ".#.####.#.",
        ".#.#..#.#.",
        ".#.####.#.",
        ".#......#.",
        ".########.",
        "..........",
    });
    PageObject page;
    // The camera shows 20 units of height, so the page of 10 by 9 units fits. The two frames let
    // the page set up its regions before they are counted.
    void SetUp() override {
        EngineTest::SetUp();
        engine::Object* cam = engine::Object::create("Main Camera");
        cam->transform().setPosition({0, 0, -10});
        cam->addComponent<engine::Camera>()->orthographicSize = 10;
        page = makePage(pic, "nested");
        page.engine->UniqueId = "1";
        frames(2);
        ASSERT_EQ(page.engine->regionCount(), 3);
    }
    // Names in the order the first camera drew them. No camera gives an empty list, and a null
    // entry becomes "?" so that it still shows in a mismatch.
    std::vector<std::string> drawn() {
        std::vector<std::string> out;
        const auto& f = engine::render::lastFrame();
        if (f.cameras.empty()) return out;
        for (const engine::Object* o : f.cameras[0].drawn) out.push_back(o ? o->name() : "?");
        return out;
    }
};

}  // namespace

// Part_0 is the only region name in the list, so one draw stands for all three regions; Part_1 and
// Part_2 must not appear.
TEST_F(ColoringCanvasDrawTest, UnchangedRegionsDrawAsOneCanvasQuad) {
    frames(1);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"Page", "Part_0", "Border"}));
}

TEST_F(ColoringCanvasDrawTest, AChangedRegionRendererDrawsEveryRegionOnItsOwn) {
    struct Case {
        const char* name;
        std::function<void(engine::SpriteRenderer&, engine::Object&)> change;
    };
    const std::vector<Case> cases = {
        {"tinted",
         [](engine::SpriteRenderer& r, engine::Object&) {
             r.color = {1, 0, 0, 1};
         }},
        {"moved",
         [](engine::SpriteRenderer&, engine::Object& o) {
             o.transform().setLocalPosition({1, 0, 0});
         }},
        {"hidden", [](engine::SpriteRenderer& r, engine::Object&) { r.setEnabled(false); }},
    };
    // A change stays on its renderer, so every case rebuilds the engine state and the page by
    // hand. The framework's own TearDown then closes the last one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        engine::Object* region = page.engine->regionObject(1);
        c.change(*region->getComponent<engine::SpriteRenderer>(), *region);
        frames(1);
        // Only region 1 is changed, yet all regions must now be drawn singly, still between the
        // page and the border. A hidden region drops out of the list while the others stay.
        std::vector<std::string> expected{"Page", "Part_0", "Part_1", "Part_2", "Border"};
        if (std::string(c.name) == "hidden") expected = {"Page", "Part_0", "Part_2", "Border"};
        EXPECT_EQ(drawn(), expected);
    }
}
