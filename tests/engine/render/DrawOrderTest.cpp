// Draw order, culling and camera sequencing on the null backend (no pixels needed).
#include <string>
#include <vector>

#include "RenderFixtures.hpp"
#include "engine/core/Screen.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/SortingGroup.hpp"
#include "engine/render/SpriteMask.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
using namespace rendertest;

namespace {
// Builds small scenes, runs them on the null backend and compares the names of the drawn objects
// with the expected order. The record comes from render::lastFrame(), which drawnBy turns into
// names, so a changed scene needs another frames call before it is read again. Most checks cover
// the sort key, groups, masks and culling; others cover camera order, the hooks around it and
// read-backs. Draw and overlay sources are registered by id, and the tests remove them before the
// locals they capture go away.
class DrawOrderTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        render::useNullBackend();
        Screen::setSize(64, 64);
        sprite = solidSprite(4, 4, {255, 255, 255, 255});
    }
    std::vector<std::string> drawnBy(size_t cameraIndex) {
        std::vector<std::string> names;
        const auto& f = render::lastFrame();
        // A camera that did not render gives an empty list, so the comparison fails instead of
        // reading past the end.
        if (cameraIndex >= f.cameras.size()) return names;
        // An item without an owner still takes a place in the list, as "?".
        for (const Object* o : f.cameras[cameraIndex].drawn) names.push_back(o ? o->name() : "?");
        return names;
    }
    std::shared_ptr<Sprite> sprite;
};

std::vector<std::string> names(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }
}  // namespace

TEST_F(DrawOrderTest, LayerThenOrderThenDepthThenCreation) {
    cameraAt("Cam", {0, 0}, 5);
    spriteAt("fg", {0, 0, 0}, sprite, "Foreground", -5);
    spriteAt("bg", {0, 0, 0}, sprite, "Background", 100);
    spriteAt("def2", {0, 0, 0}, sprite, "Default", 2);
    // The two sprites at order 1 differ only in z: the one at 3 is farther away and is drawn
    // before the one at -1. defFirst and defSecond tie on everything, so creation order decides.
    spriteAt("defNear", {0, 0, -1}, sprite, "Default", 1);
    spriteAt("defFar", {0, 0, 3}, sprite, "Default", 1);
    spriteAt("defFirst", {0, 0, 0}, sprite, "Default", 0);
    spriteAt("defSecond", {0, 0, 0}, sprite, "Default", 0);
    spriteAt("char", {0, 0, 0}, sprite, "Character", 0);
    spriteAt("mid", {0, 0, 0}, sprite, "Midground", 50);
    frames(1);
    EXPECT_EQ(drawnBy(0),
              names({"bg", "defFirst", "defSecond", "defFar", "defNear", "def2", "mid", "char", "fg"}));
}

TEST_F(DrawOrderTest, OrderChangesTakeEffectTheSameFrame) {
    cameraAt("Cam", {0, 0}, 5);
    auto* a = spriteAt("a", {0, 0, 0}, sprite, "Default", 0);
    spriteAt("b", {0, 0, 0}, sprite, "Default", 1);
    frames(1);
    EXPECT_EQ(drawnBy(0), names({"a", "b"}));
    a->sortingOrder = 2;
    frames(1);
    EXPECT_EQ(drawnBy(0), names({"b", "a"}));
    a->sortingLayerName = "Selection";
    // The layer outranks the order: "a" at -100 in Selection still comes after "c" at 1000 in
    // Foreground.
    a->sortingOrder = -100;
    spriteAt("c", {0, 0, 0}, sprite, "Foreground", 1000);
    frames(1);
    EXPECT_EQ(drawnBy(0), names({"b", "c", "a"}));
}

TEST_F(DrawOrderTest, SortingGroupPlacesItsSubtreeAsOneUnit) {
    cameraAt("Cam", {0, 0}, 5);
    Object* group = Object::create("group");
    auto* g = group->addComponent<SortingGroup>();
    g->sortingLayerName = "Default";
    g->sortingOrder = 5;
    // The children's own layers count only inside the group, which as a whole stands at Default 5,
    // between outside4 and outside6.
    spriteAt("inHigh", {0, 0, 0}, sprite, "Overlay", 0, &group->transform());
    spriteAt("inLow", {0, 0, 0}, sprite, "Background", 0, &group->transform());
    spriteAt("outside4", {0, 0, 0}, sprite, "Default", 4);
    spriteAt("outside6", {0, 0, 0}, sprite, "Default", 6);
    // A nested group sorts inside its parent group by its own key.
    Object* inner = Object::create("inner", &group->transform());
    auto* ig = inner->addComponent<SortingGroup>();
    ig->sortingLayerName = "Default";
    ig->sortingOrder = 0;
    // Overlay 99 is compared only within the inner group, so "nested" goes where Default 0 puts
    // that group: after inLow and before inHigh.
    spriteAt("nested", {0, 0, 0}, sprite, "Overlay", 99, &inner->transform());
    frames(1);
    EXPECT_EQ(drawnBy(0), names({"outside4", "inLow", "nested", "inHigh", "outside6"}));
    // Without the outer group its direct children compete with everything else: inLow falls to the
    // very back and inHigh comes to the very front.
    g->setEnabled(false);
    frames(1);
    // The inner group still places "nested" as a unit at Default 0.
    EXPECT_EQ(drawnBy(0), names({"inLow", "nested", "outside4", "outside6", "inHigh"}));
}

TEST_F(DrawOrderTest, CullingMaskAndInactiveRenderersAreLeftOut) {
    Camera* cam = cameraAt("Cam", {0, 0}, 5);
    auto* ui = spriteAt("onUI", {0, 0, 0}, sprite);
    ui->object().setLayer(5);
    auto* off = spriteAt("disabled", {0, 0, 0}, sprite);
    off->setEnabled(false);
    auto* hidden = spriteAt("inactive", {0, 0, 0}, sprite);
    hidden->object().setActive(false);
    spriteAt("plain", {0, 0, 0}, sprite);
    // The mask has one bit per object layer; clearing bit 5 hides only "onUI", while the other two
    // are left out by their own state.
    cam->cullingMask = ~(1u << 5);
    frames(1);
    EXPECT_EQ(drawnBy(0), names({"plain"}));
    cam->cullingMask = 1u << 5;
    frames(1);
    EXPECT_EQ(drawnBy(0), names({"onUI"}));
}

namespace {
// Lets probes reach the running test's local vector; while it is null they record nothing.
std::vector<std::string>* g_events = nullptr;
class PostRenderProbe : public Component {
  public:
    void onPostRender() override {
        if (g_events) g_events->push_back("post:" + object().name());
    }
};
}  // namespace

TEST_F(DrawOrderTest, CamerasRenderInDepthOrderEachFollowedByItsPostRender) {
    std::vector<std::string> events;
    g_events = &events;
    Camera* high = cameraAt("High", {0, 0}, 5);
    high->depth = 3;
    high->object().addComponent<PostRenderProbe>();
    Camera* low = cameraAt("Low", {0, 0}, 5);
    low->depth = -1;
    low->object().addComponent<PostRenderProbe>();
    Camera* disabled = cameraAt("Disabled", {0, 0}, 5);
    // Depth 0 lies between -1 and 3, so this camera would show up in the middle if it were
    // rendered. It has no probe, so the camera count is what reveals it.
    disabled->depth = 0;
    disabled->setEnabled(false);
    int overlayCalls = 0;
    // Runs once for the frame after both cameras, not once per camera, and receives the screen
    // size.
    int src = render::addOverlaySource([&](DrawList&, Vec2 size) {
        EXPECT_EQ(size, Vec2(64, 64));
        events.push_back("overlay");
        ++overlayCalls;
    });
    frames(1);
    render::removeOverlaySource(src);
    // Reset before the vector goes out of scope, since the probes' objects are not destroyed here.
    g_events = nullptr;
    // Stops the test on a wrong count, because the next lines index both entries.
    ASSERT_EQ(render::lastFrame().cameras.size(), 2u);
    EXPECT_EQ(render::lastFrame().cameras[0].camera, low);
    EXPECT_EQ(render::lastFrame().cameras[1].camera, high);
    EXPECT_EQ(events, names({"post:Low", "post:High", "overlay"}));
    EXPECT_EQ(overlayCalls, 1);
}

TEST_F(DrawOrderTest, DrawSourcesAddItemsThatAreSortedAndCulled) {
    cameraAt("Cam", {0, 0}, 5);
    Object* owner = Object::create("fromSource");
    Object* culled = Object::create("culledSource");
    spriteAt("sprite", {0, 0, 0}, sprite, "Default", 3);
    int id = render::addDrawSource([&](const Camera&, DrawList& list) {
        DrawItem& a = list.addQuad({-1, -1, 2, 2}, {0, 0, 1, 1});
        a.own() = {0, 0, {0, 0, 0}, 1};  // Background layer: before the sprite
        // The owner supplies the name that drawnBy reports.
        a.owner = owner;
        DrawItem& b = list.addQuad({-1, -1, 2, 2}, {0, 0, 1, 1});
        // This is the object layer tested against the culling mask, separate from the sorting
        // layer set through own().
        b.layer = 31;
        b.owner = culled;
    });
    auto* cam = Camera::main();
    (void)cam;
    Camera::all().front()->cullingMask = ~(1u << 31);
    frames(1);
    render::removeDrawSource(id);
    EXPECT_EQ(drawnBy(0), names({"fromSource", "sprite"}));
}

TEST_F(DrawOrderTest, MasksDrawFirstAndInsideItemsWithoutAMaskAreSkipped) {
    cameraAt("Cam", {0, 0}, 5);
    auto* inside = spriteAt("inside", {0, 0, 0}, sprite);
    inside->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
    auto* outside = spriteAt("outside", {0, 0, 0}, sprite);
    outside->maskInteraction = SpriteMaskInteraction::VisibleOutsideMask;
    frames(1);
    // With no mask in the scene nothing can be inside one, so that sprite is skipped, while the
    // other is drawn as usual.
    EXPECT_EQ(drawnBy(0), names({"outside"}));
    Object* m = Object::create("mask");
    m->addComponent<SpriteMask>()->sprite = sprite;
    frames(1);
    // The mask is listed like a drawn item and comes first although it was created last.
    EXPECT_EQ(drawnBy(0), names({"mask", "inside", "outside"}));
}

TEST_F(DrawOrderTest, NullReadBacksAreClearColourPicturesWithoutPixels) {
    Camera* cam = cameraAt("Cam", {0, 0}, 5, {1, 0, 0, 1});
    RenderTexture rt(8, 4);
    Camera* off = cameraAt("Off", {0, 0}, 5, {0, 0, 1, 0.5f});
    // The camera holds a plain pointer to this local, so the texture has to outlive the render
    // below.
    off->targetTexture = &rt;
    off->setEnabled(false);
    frames(1);
    render::Capture screen = render::captureScreen();
    // hasPixels tells callers that the picture is only a fill in the clear colour, though its size
    // is right.
    EXPECT_FALSE(screen.hasPixels);
    EXPECT_EQ(screen.picture.width(), 64);
    EXPECT_EQ(screen.picture.pixel(10, 10), (Color32{255, 0, 0, 255}));
    // frames skips a disabled camera, so its target is rendered only by this direct call.
    off->render();
    render::Capture target = render::readPixels(&rt);
    EXPECT_FALSE(target.hasPixels);
    EXPECT_EQ(target.picture.width(), 8);
    EXPECT_EQ(target.picture.height(), 4);
    // An alpha of 0.5 becomes 127.5 on the 0 to 255 scale and is rounded up to 128.
    EXPECT_EQ(target.picture.pixel(0, 0), (Color32{0, 0, 255, 128}));
    (void)cam;
}
