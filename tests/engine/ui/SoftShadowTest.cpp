// The soft shadow: copies of the graphic's mesh under it, none at size and distance 0, and the
// interactive companion's sizes and distances by pointer state.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "UiTestSupport.hpp"
#include "engine/ui/SoftShadow.hpp"

using namespace engine;

namespace {

class SoftShadowTest : public UiTest {};

// A white 10 x 10 quad of 4 vertices and 6 indices, so vertex counts divide by 4 to give the
// number of copies plus the graphic.
UiMesh Quad() {
    UiMesh m;
    m.addQuad({0, 0}, {10, 10}, {0, 0}, {1, 1}, {1, 1, 1, 1});
    return m;
}

TEST_F(SoftShadowTest, CopiesSitUnderTheGraphicAroundTheOffset) {
    auto* s = Object::create("S")->addComponent<SoftShadow>();
    s->shadowSize = 4;
    // The offset runs diagonally down and right, so a distance of 3 * sqrt(2) comes out as 3 on
    // each axis.
    s->offsetDistance = std::sqrt(2.f) * 3;
    s->quality = 2;
    UiMesh m = Quad();
    s->modifyMesh(m);
    // 1 + 16 shadow copies and the graphic make 18 quads, or 72 vertices and 108 indices.
    ASSERT_EQ(m.vertices.size(), 4u * (1 + 2 * 8 + 1)) << "centre, two rings of eight, the graphic";
    EXPECT_EQ(m.indices.size(), 6u * (1 + 2 * 8 + 1));
    // The first copy is the centre one: offset (3, -3), shadow colour.
    EXPECT_NEAR(m.vertices[0].position.x, 3.f, 1e-4f);
    EXPECT_NEAR(m.vertices[0].position.y, -3.f, 1e-4f);
    EXPECT_FLOAT_EQ(m.vertices[0].color.r, s->effectColor.r);
    // The graphic comes last and unchanged.
    const UiVertex& last = m.vertices[m.vertices.size() - 4];
    EXPECT_FLOAT_EQ(last.position.x, 0.f);
    EXPECT_FLOAT_EQ(last.color.r, 1.f);
    float alpha = 0;
    // Takes one vertex per quad; the condition i + 4 < size stops before the final quad, leaving
    // the graphic's own alpha out of the sum.
    for (size_t i = 0; i + 4 < m.vertices.size(); i += 4) alpha += m.vertices[i].color.a;
    EXPECT_LE(alpha, s->effectColor.a * 1.5f) << "the copies together stay near the shadow's alpha";
}

TEST_F(SoftShadowTest, SizeAndDistanceZeroDrawNothing) {
    auto* s = Object::create("S")->addComponent<SoftShadow>();
    s->shadowSize = 0;
    s->offsetDistance = 0;
    UiMesh m = Quad();
    s->modifyMesh(m);
    // Four vertices are the graphic alone, with no copies added.
    EXPECT_EQ(m.vertices.size(), 4u);
}

TEST_F(SoftShadowTest, TheCompanionSetsSizeAndDistanceByState) {
    Object* o = Object::create("Button");
    auto* s = o->addComponent<SoftShadow>();
    // These values serve as the Normal look: the steps below expect 2 and 8 to return after
    // hovering and pressing, so they are set before the companion is added.
    s->shadowSize = 8;
    s->offsetDistance = 2;
    auto* i = o->addComponent<SoftShadowInteractive>();
    i->hoverDistance = 4;
    i->hoverSize = 9;
    i->selectedDistance = 6;
    i->selectedSize = 7;
    frames(1);
    PointerEventData e;
    // The steps form one sequence, and each relies on the state left by the previous one. The same
    // release gives Selected while the pointer is over the button but Normal once it has left,
    // which is why "leave" comes before the second press.
    struct Step {
        const char* what;
        std::function<void()> act;
        SoftShadowInteractive::State state;
        float distance, size;
    } steps[] = {
        {"enter", [&] { i->onPointerEnter(e); }, SoftShadowInteractive::State::Hover, 4, 9},
        {"press", [&] { i->onPointerDown(e); }, SoftShadowInteractive::State::Pressed, 0, 0},
        {"release over it", [&] { i->onPointerUp(e); }, SoftShadowInteractive::State::Selected, 6, 7},
        {"leave", [&] { i->onPointerExit(e); }, SoftShadowInteractive::State::Normal, 2, 8},
        {"press again", [&] { i->onPointerDown(e); }, SoftShadowInteractive::State::Pressed, 0, 0},
        {"release outside", [&] { i->onPointerUp(e); }, SoftShadowInteractive::State::Normal, 2, 8},
    };
    for (const auto& st : steps) {
        st.act();
        EXPECT_EQ(i->state(), st.state) << st.what;
        EXPECT_FLOAT_EQ(s->offsetDistance, st.distance) << st.what;
        EXPECT_FLOAT_EQ(s->shadowSize, st.size) << st.what;
    }
}

}  // namespace
