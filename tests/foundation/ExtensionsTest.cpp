/*
 * Checks the helpers reached through the aliases LE and GU, along with the shuffle in
 * CustomExtensions. Each test builds its own objects or lists, calls a helper and compares the
 * exact result, so the expected vectors also fix the order of the elements. Random results are
 * made testable by counting draws, fixing the seed or leaving a single possible outcome. Delayed
 * calls need a component to run on, and time only moves on when a test calls seconds or frames.
 */
#include <set>
#include <vector>

#include "engine/core/Random.hpp"
#include "foundation/Extensions.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
namespace LE = Library::Extensions;
namespace GU = Yondl::GameUtils;

namespace {
// Marks the objects that a walk should find; the counter tells how often a GetOrAddComponent
// initializer has run on it.
struct Marker : Component {
    int initialised = 0;
};
struct Host : Component {};
class Extensions : public EngineTest {};
}  // namespace

TEST_F(Extensions, ShuffleOfOneElementDrawsNothing) {
    std::vector<int> one{7};
    Random::resetDrawCount();
    CustomExtensions::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{7});
    EXPECT_EQ(Random::drawCount(), 0u);
    std::vector<int> many{1, 2, 3, 4, 5};
    CustomExtensions::Shuffle(many);
    // The draw count is not reset between the two shuffles, so 4 is the total of both: none for
    // the single element and n - 1 = 4 for the five. An extra draw would shift every later random
    // result under the same seed.
    EXPECT_EQ(Random::drawCount(), 4u);
    std::sort(many.begin(), many.end());
    EXPECT_EQ(many, (std::vector<int>{1, 2, 3, 4, 5}));
}

// Every order of three comes out, the unchanged one included (a draw that never keeps an element in
// place would only ever give the two rotations).
TEST_F(Extensions, ShuffleReachesEveryOrder) {
    // The fixed seed makes the run repeatable. Three elements have 3! = 6 orders, so 600 shuffles
    // give each about 100 chances and a missing order points to the algorithm rather than to luck.
    Random::setSeed(11);
    std::set<std::vector<int>> seen;
    for (int i = 0; i < 600; ++i) {
        std::vector<int> v{0, 1, 2};
        CustomExtensions::Shuffle(v);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_TRUE(seen.count({0, 1, 2}));
}

TEST_F(Extensions, DeepChildrenComponentsInPreOrder) {
    Object* parent = Object::create("P");
    auto* pm = parent->addComponent<Marker>();
    Object* child = Object::create("C", &parent->transform());
    auto* cm = child->addComponent<Marker>();
    Object* grand = Object::create("G", &child->transform());
    auto* gm = grand->addComponent<Marker>();
    Object::create("Plain", &parent->transform());
    // A second marked child after the first child's grandchild: depth-first order puts it last,
    // breadth-first order would put it before the grandchild.
    auto* sm = Object::create("Second", &parent->transform())->addComponent<Marker>();
    std::vector<Marker*> found;
    // With false as the last argument the parent's own marker is left out; with true it comes
    // first.
    EXPECT_TRUE(LE::TransformExtension::GetAllComponentsInDeepChildren(parent->transform(), found, false));
    EXPECT_EQ(found, (std::vector<Marker*>{cm, gm, sm}));
    // The vector still holds the three markers of the first call, yet exactly four are expected,
    // so the helper must replace the contents and not append to them.
    LE::TransformExtension::GetAllComponentsInDeepChildren(parent->transform(), found, true);
    EXPECT_EQ(found, (std::vector<Marker*>{pm, cm, gm, sm}));
    EXPECT_EQ(GU::TransformExtension::GetAllDeepChildrenComponent<Marker>(parent->transform()),
              (std::vector<Marker*>{cm, gm, sm}));
    // This helper gives one entry per direct child and does not go deeper: C, Plain and Second
    // yield a marker, null and a marker. Callers must expect null entries.
    auto perChild = LE::CustomExtensions::GetChildComponents<Marker>(parent->transform());
    EXPECT_EQ(perChild, (std::vector<Marker*>{cm, nullptr, sm}));
}

TEST_F(Extensions, GetChildrenTestsOnlyEachChildsOwnFlag) {
    Object* parent = Object::create("P");
    Object* on = Object::create("On", &parent->transform());
    Object* off = Object::create("Off", &parent->transform());
    off->setActive(false);
    // With the parent off, neither child is active in the hierarchy. On is still returned below,
    // because only the child's own flag counts.
    parent->setActive(false);
    auto kids = GU::TransformExtension::GetChildren(parent->transform(), false);
    EXPECT_EQ(kids, std::vector<Transform*>{&on->transform()});
    EXPECT_EQ(GU::TransformExtension::GetChildren(parent->transform(), true).size(), 2u);
}

TEST_F(Extensions, GetOrAddRunsInitializerOnlyForNew) {
    Object* o = Object::create("O");
    auto* m = LE::CustomExtensions::GetOrAddComponent<Marker>(*o, [](Marker* x) { x->initialised++; });
    EXPECT_EQ(m->initialised, 1);
    // The component already exists, so the same pointer comes back and the initializer is skipped;
    // the counter stays at 1.
    auto* again = LE::CustomExtensions::GetOrAddComponent<Marker>(*o, [](Marker* x) { x->initialised++; });
    EXPECT_EQ(again, m);
    EXPECT_EQ(m->initialised, 1);
}

TEST_F(Extensions, ExceptionTextNamesPathFileAndCaller) {
    Object* root = Object::create("Root");
    Object* child = Object::create("Seq", &root->transform());
    // The text joins the message, the object's path from the root, the file name without folders
    // and extension, and the caller's name.
    EXPECT_EQ(LE::CustomExtensions::ExceptionText(*child, "Bad index", "Play", "/x/y/EventSequence.cs"),
              "Bad index at Root/Seq => EventSequence => Play");
    EXPECT_THROW(LE::CustomExtensions::ThrowException(*child, "boom"), std::runtime_error);
}

TEST_F(Extensions, RandomElementOfEmptyListIsLoggedNotCrashed) {
    log::Capture cap;
    // An empty list gives a default-constructed element, and the two calls together log two
    // errors. A caller cannot tell the int result from a real 0 in the list.
    EXPECT_EQ(LE::CollectionsExtension::GetRandomElement(std::vector<int>{}), 0);
    EXPECT_EQ(GU::CollectionsExtension::GetRandomElement(std::vector<std::string>{}), "");
    EXPECT_EQ(cap.count(LogLevel::Error), 2);
    EXPECT_EQ(LE::CollectionsExtension::GetRandomElement(std::vector<int>{5}), 5);
}

TEST_F(Extensions, InvokeRealTimeIgnoresPauseAndConditionalInvokeWaits) {
    auto* host = Object::create("H")->addComponent<Host>();
    int real = 0, scaled = 0, when = 0;
    bool gate = false;
    // The last argument picks the clock: true counts real time, false counts time scaled by the
    // time scale.
    LE::ComponentExtensions::Invoke(
        host, [&] { ++real; }, 0.5f, true);
    LE::ComponentExtensions::Invoke(
        host, [&] { ++scaled; }, 0.5f, false);
    LE::ComponentExtensions::WaitUntilAndInvoke(
        host, [&] { return gate; }, [&] { ++when; });
    Time::setTimeScale(0);
    seconds(1);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(scaled, 0);
    Time::setTimeScale(1);
    // No scaled time passed during the pause, so the second call still has its whole 0.5 s to
    // wait; 0.6 s carries it past that.
    seconds(0.6);
    EXPECT_EQ(scaled, 1);
    EXPECT_EQ(when, 0);
    gate = true;
    // The condition is looked at again as frames pass, so one frame after the gate opens is
    // enough.
    frames(1);
    EXPECT_EQ(when, 1);
}

TEST_F(Extensions, SafeGetAndVectorHelpers) {
    std::map<std::string, int> d{{"a", 1}};
    EXPECT_EQ(LE::DictionaryExtension::GetSafe(d, std::string("a"), 9), 1);
    EXPECT_EQ(LE::DictionaryExtension::GetSafe(d, std::string("b"), 9), 9);
    // Equal lower and upper bounds leave one possible value per axis, which makes a random result
    // exact.
    Vec3 r = LE::Vector3Extension::Random({}, {1, 2, 3}, {1, 2, 3});
    EXPECT_EQ(r, Vec3(1, 2, 3));
    EXPECT_EQ(GU::Vector3Extension::SetY({1, 2, 3}, 5), Vec3(1, 5, 3));
}

#include "engine/physics2d/Collider2D.hpp"

TEST_F(Extensions, BoxesSharingOnlyAnEdgeOverlapAndCopiesFollowTheSourceKind) {
    Object* a = Object::create("A");
    auto* boxA = a->addComponent<BoxCollider2D>();
    boxA->setSize({2, 2});
    Object* b = Object::create("B");
    // Both boxes are 2 wide: A covers x from -1 to 1 and B from 1 to 3, so they share only the
    // edge at x = 1. The z of 500 must play no part. At 2.01 a gap of 0.01 opens and the overlap
    // ends.
    b->transform().setPosition({2, 0, 500});
    auto* boxB = b->addComponent<BoxCollider2D>();
    boxB->setSize({2, 2});
    EXPECT_TRUE(LE::Collider2DExtension::IsOverlapping(*boxA, *boxB));
    b->transform().setPosition({2.01f, 0, 0});
    EXPECT_FALSE(GU::Collider2DExtension::IsOverlapping(*boxA, *boxB));

    boxA->setSize({3, 1});
    boxA->setOffset({0.5f, 0.25f});
    // The destination comes first and the source second.
    LE::Collider2DExtension::CopyFrom(*boxB, *boxA);
    EXPECT_EQ(boxB->size, Vec2(3, 1));
    EXPECT_EQ(boxB->offset, Vec2(0.5f, 0.25f));
    auto* circle = Object::create("C")->addComponent<CircleCollider2D>();
    circle->setRadius(3);
    LE::Collider2DExtension::CopyFrom(*boxB, *circle);  // another kind: only the offset
    EXPECT_EQ(boxB->size, Vec2(3, 1));
    // The circle's offset was never set, so its zero replaces the 0.5 and 0.25 copied from the
    // box, while the size stays as it was.
    EXPECT_EQ(boxB->offset, Vec2(0, 0));

    // Polygons take every path, a hole included.
    auto* polyA = Object::create("PA")->addComponent<PolygonCollider2D>();
    // A square of side 4 with a square of side 2 inside it; copying only the first path would lose
    // the hole.
    const std::vector<std::vector<Vec2>> ring = {{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}},
                                                 {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
    polyA->setPaths(ring);
    polyA->setOffset({1, 0});
    auto* polyB = Object::create("PB")->addComponent<PolygonCollider2D>();
    LE::Collider2DExtension::CopyFrom(*polyB, *polyA);
    EXPECT_EQ(polyB->paths, ring);
    EXPECT_EQ(polyB->offset, Vec2(1, 0));
    EXPECT_EQ(polyB->pathCount(), 2);
}
