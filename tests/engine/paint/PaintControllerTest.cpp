#include <gtest/gtest.h>

#include "PaintTestSupport.hpp"
#include "engine/paint/PaintController.hpp"

using namespace engine;
using painttest::whiteLayer;

class PaintControllerTest : public ::testing::Test {
  protected:
    void TearDown() override { PaintController::instance().resetSettings(); }
    PaintController& c = PaintController::instance();
};

TEST_F(PaintControllerTest, ListsLayersInRegistrationOrderUntilDestroyed) {
    auto a = whiteLayer(4, 4), b = whiteLayer(4, 4);
    c.registerLayer(b.get());
    c.registerLayer(a.get());
    c.registerLayer(b.get());
    ASSERT_EQ(c.layers().size(), 2u);
    EXPECT_EQ(c.layers()[0], b.get());
    b.reset();
    ASSERT_EQ(c.layers().size(), 1u);
    EXPECT_EQ(c.layers()[0], a.get());
}

TEST_F(PaintControllerTest, SharedSettingsCopyOnSwitchAndOnEachChange) {
    auto a = whiteLayer(4, 4), b = whiteLayer(4, 4);
    c.registerLayer(a.get());
    c.registerLayer(b.get());
    auto tex = std::make_shared<Picture>(2, 2);

    // Off: shared values stay in the controller.
    c.setSharedColor({1, 0, 0, 1});
    c.setSharedSize(3);
    c.setSharedMode(PaintMode::Additive);
    EXPECT_EQ(a->brush().color, Color::white());

    // On: everything is copied at that moment.
    c.setSharedSettings(true);
    for (PaintLayer* l : {a.get(), b.get()}) {
        EXPECT_EQ(l->brush().color, (Color{1, 0, 0, 1}));
        EXPECT_FLOAT_EQ(l->brush().size, 3);
        EXPECT_EQ(l->mode(), PaintMode::Additive);
        EXPECT_EQ(l->tool(), PaintTool::Brush);
    }

    // A direct change on one layer stays until that value is copied again.
    a->setBrushSize(0.5f);
    a->setBrushColor({0, 0, 0, 1});
    c.setSharedTexture(tex);
    EXPECT_FLOAT_EQ(a->brush().size, 0.5f);
    EXPECT_EQ(a->brush().texture, tex);
    c.setSharedColor({0, 1, 0, 1});
    EXPECT_EQ(a->brush().color, (Color{0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(a->brush().size, 0.5f);
    c.setSharedSize(200000.f);
    EXPECT_FLOAT_EQ(b->brush().size, kMaxBrushSize);

    // A layer registered while on takes the shared values.
    auto late = whiteLayer(4, 4);
    c.registerLayer(late.get());
    EXPECT_EQ(late->brush().color, (Color{0, 1, 0, 1}));

    // Off again: changes are no longer copied.
    c.setSharedSettings(false);
    c.setSharedTool(PaintTool::Erase);
    EXPECT_EQ(a->tool(), PaintTool::Brush);
    c.setSharedSettings(true);
    EXPECT_EQ(a->tool(), PaintTool::Erase);
}
