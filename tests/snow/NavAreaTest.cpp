// The rings of navigation areas: built once, placed oldest-first, grown by the blade size.
#include <cmath>

#include "SnowFixture.h"

namespace fp::test {
namespace {

NavMeshController& Controller(Stage& s) {
  return s.Get<NavMeshController>("/Areas");
}
Transform& Plough(Stage& s) {
  return s.scene.Find("/Plough")->transform();
}

// Compares component by component with non-fatal checks, so one failure still reports the other
// two. The default tolerance absorbs the rounding left by quaternion rotation and frame-by-frame
// scaling.
void ExpectVec(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// The controller parents both rings to itself, so a count of 3 gives 3 circles + 3 squares = 6
// children. The sizes are asserted before the loop dereferences any entry.
TEST(NavArea, RingsAreBuiltHiddenAsChildrenOfTheController) {
  Stage s(NavAreaSceneJson(3));
  s.Frames(1);
  NavMeshController& c = Controller(s);
  ASSERT_EQ(c.circleAreas.size(), 3u);
  ASSERT_EQ(c.squareAreas.size(), 3u);
  EXPECT_EQ(c.transform().childCount(), 6u);
  for (auto& a : c.circleAreas) {
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->transform().parent(), &c.transform());
  }
  EXPECT_EQ(c.nextCircle, 0);
  EXPECT_EQ(c.nextSquare, 0);
  EXPECT_EQ(NavMeshController::Instance.get(), &c);
}

// An empty ring has no entry to show and no length to wrap at, so both placement overloads must
// return with their index still at 0.
TEST(NavArea, EmptyOrNegativeCountBuildsNothingAndPlacementsDoNothing) {
  for (int count : {0, -2}) {
    Stage s(NavAreaSceneJson(count));
    s.Frames(1);
    NavMeshController& c = Controller(s);
    EXPECT_TRUE(c.circleAreas.empty());
    EXPECT_TRUE(c.squareAreas.empty());
    c.AddArea(Plough(s), Vec3{1, 2, 3}, 1.0f, 0.0f);
    c.AddArea(Plough(s), Vec3{1, 2, 3}, NavMeshController::Size2{2, 4}, 0.0f);
    EXPECT_EQ(c.nextCircle, 0);
    EXPECT_EQ(c.nextSquare, 0);
    EXPECT_EQ(c.transform().childCount(), 0u);
  }
}

TEST(NavArea, CirclePlacementShowsNextAreaAtFixedHeightTurnedLikeThePlough) {
  Stage s(NavAreaSceneJson(3));
  s.Frames(1);
  NavMeshController& c = Controller(s);
  // A quarter turn about y carries forward (0, 0, 1) onto (1, 0, 0), which is the direction
  // checked below.
  Plough(s).SetLocalEulerAngles(Vec3{0, 90, 0});
  c.AddArea(Plough(s), Vec3{4, 0.7f, -6}, 1.0f, 0.0f);
  GameObject& first = *c.circleAreas[0];
  EXPECT_TRUE(first.activeSelf());
  EXPECT_FALSE(c.circleAreas[1]->activeSelf());
  // Only x and z come from the requested point: its y of 0.7 gives way to 2.4, which the scene
  // leaves to the component's own default.
  ExpectVec(first.transform().position(), Vec3{4, 2.4f, -6});
  ExpectVec(first.transform().rotation().Rotate(Vec3::Forward()), Vec3{1, 0, 0});
  EXPECT_EQ(c.nextCircle, 1);
}

TEST(NavArea, FourthPlacementReusesFirstAreaAndIndexWraps) {
  Stage s(NavAreaSceneJson(3));
  s.Frames(1);
  NavMeshController& c = Controller(s);
  // The index after each placement, not the slot used: placement 2 fills slot 2 and wraps the
  // index to 0.
  const int expected[] = {1, 2, 0, 1, 2};
  for (int i = 0; i < 5; ++i) {
    c.AddArea(Plough(s), Vec3{static_cast<float>(i), 0, 0}, 1.0f, 0.0f);
    EXPECT_EQ(c.nextCircle, expected[i]) << "placement " << i;
  }
  EXPECT_EQ(c.circleAreas.size(), 3u);
  EXPECT_EQ(c.transform().childCount(), 6u);  // nothing made after start
  // Each x holds the number of the placement that last used the slot: 3 and 4 overwrote slots 0
  // and 1, while slot 2 still holds placement 2.
  EXPECT_NEAR(c.circleAreas[0]->transform().position().x, 3.0f, 1e-4f);
  EXPECT_NEAR(c.circleAreas[1]->transform().position().x, 4.0f, 1e-4f);
  EXPECT_NEAR(c.circleAreas[2]->transform().position().x, 2.0f, 1e-4f);
}

TEST(NavArea, BladeSizeDecidesHowFarTheCircleGrows) {
  struct Case {
    float radius;
    float scale;  // the template's 0.5 when the area does not grow
  };
  // Sizes are matched by value, not by range: 1.5 lies between two growing sizes and yet leaves
  // the scale alone.
  const Case cases[] = {{1, 1.1f}, {2, 1.2f}, {3, 1.2f}, {1.5f, 0.5f}, {4, 0.5f}, {0, 0.5f}};
  for (const Case& k : cases) {
    Stage s(NavAreaSceneJson(2));
    s.Frames(1);
    NavMeshController& c = Controller(s);
    c.AddArea(Plough(s), Vec3{}, k.radius, 0.0f);
    s.Frames(30);  // the 0.25 s grow is over
    ExpectVec(c.circleAreas[0]->transform().localScale(), Vec3{k.scale, k.scale, k.scale});
  }
}

TEST(NavArea, SquarePlacementFlattensThenGrowsToOneAndAHalfTimesSize) {
  Stage s(NavAreaSceneJson(2));
  s.Frames(1);
  NavMeshController& c = Controller(s);
  c.AddArea(Plough(s), Vec3{1, 9, 1}, NavMeshController::Size2{2, 4}, 0.0f);
  GameObject& sq = *c.squareAreas[0];
  // Read before any frame runs, so this is the flattened starting scale and not a step of the
  // growth.
  ExpectVec(sq.transform().localScale(), Vec3{1, 0.01f, 1});
  EXPECT_TRUE(sq.activeSelf());
  EXPECT_NEAR(sq.transform().position().y, 2.4f, 1e-4f);
  EXPECT_EQ(c.nextSquare, 1);
  EXPECT_EQ(c.nextCircle, 0);
  s.Frames(30);
  // Size {2, 4} times 1.5 gives 3 and 6; the second number sets both y and z.
  ExpectVec(sq.transform().localScale(), Vec3{3, 6, 6});
  c.AddArea(Plough(s), Vec3{}, NavMeshController::Size2{1, 1}, 0.0f);
  EXPECT_EQ(c.nextSquare, 0);
}

// The ring holds one area, so every circle placement lands on the same object, and a removal
// belongs to that object rather than to the placement that asked for it.
TEST(NavArea, RemovalDelayHidesAreaEvenAfterItWasPlacedAgain) {
  Stage s(NavAreaSceneJson(1));
  s.Frames(1);
  NavMeshController& c = Controller(s);
  c.AddArea(Plough(s), Vec3{}, 1.0f, 0.0f);
  s.Frames(120);
  EXPECT_TRUE(c.circleAreas[0]->activeSelf()) << "no delay: stays shown";

  c.AddArea(Plough(s), Vec3{}, 1.0f, 1.0f);  // removal in 1 s
  s.Frames(30);
  c.AddArea(Plough(s), Vec3{}, 1.0f, 0.0f);  // placed again, the earlier removal still pending
  EXPECT_TRUE(c.circleAreas[0]->activeSelf());
  // 30 + 35 = 65 frames, just past the 1 s removal, though the latest placement asked for none.
  s.Frames(35);
  EXPECT_FALSE(c.circleAreas[0]->activeSelf());

  c.AddArea(Plough(s), Vec3{}, NavMeshController::Size2{1, 1}, 0.5f);
  EXPECT_TRUE(c.squareAreas[0]->activeSelf());
  s.Frames(35);
  EXPECT_FALSE(c.squareAreas[0]->activeSelf());
}

TEST(NavArea, ClearHidesRingButPlacementContinuesAtRingIndex) {
  Stage s(NavAreaSceneJson(3));
  s.Frames(1);
  NavMeshController& c = Controller(s);
  c.AddArea(Plough(s), Vec3{}, 1.0f, 0.0f);
  c.AddArea(Plough(s), Vec3{}, 1.0f, 0.0f);
  c.AddArea(Plough(s), Vec3{}, NavMeshController::Size2{1, 1}, 0.0f);
  c.ClearCircleArea();
  for (auto& a : c.circleAreas) EXPECT_FALSE(a->activeSelf());
  EXPECT_TRUE(c.squareAreas[0]->activeSelf());
  // Clearing hides the areas without rewinding the index, so the next placement takes slot 2 and
  // slot 0 stays hidden.
  EXPECT_EQ(c.nextCircle, 2);
  c.AddArea(Plough(s), Vec3{}, 1.0f, 0.0f);
  EXPECT_FALSE(c.circleAreas[0]->activeSelf());
  EXPECT_TRUE(c.circleAreas[2]->activeSelf());
  c.ClearSquareArea();
  EXPECT_FALSE(c.squareAreas[0]->activeSelf());
  EXPECT_EQ(c.nextSquare, 1);
}

TEST(NavArea, ReplacedCircleTemplateOnlyShapesAreasMadeLater) {
  Stage s(NavAreaSceneJson(2));
  s.Frames(1);
  NavMeshController& c = Controller(s);
  c.circlePrefab = s.scene.FindTemplate("BigCircle")->ref();
  // 7 is not a growing size, so the 0.5 seen here shows that the ring still holds copies of the
  // first template.
  c.AddArea(Plough(s), Vec3{}, 7.0f, 0.0f);  // no grow: keeps the ring's own scale
  ExpectVec(c.circleAreas[0]->transform().localScale(), Vec3{0.5f, 0.5f, 0.5f});

  const std::size_t before = c.transform().childCount();
  // Adds a child outside the rings, so its index is the old child count and the ring size stays 2.
  c.CreateArea(Vec3{2, 0, 3}, 2.0f);
  ASSERT_EQ(c.transform().childCount(), before + 1);
  Transform& extra = *c.transform().GetChild(before);
  // The scale set on creation replaces the template's own 3.
  ExpectVec(extra.localScale(), Vec3{2.2f, 0.02f, 2.2f});
  ExpectVec(extra.position(), Vec3{2, 2.4f, 3});
  EXPECT_TRUE(extra.gameObject().activeSelf());
  EXPECT_EQ(c.circleAreas.size(), 2u);

  // A created square is scaled to twice its size, {2, 3} to 4 and 6, and stays 0.01 thin, unlike a
  // placed one, which grows to 1.5 times.
  c.CreateArea(Vec3{0, 0, 0}, NavMeshController::Size2{2, 3});
  ExpectVec(c.transform().GetChild(before + 1)->localScale(), Vec3{4, 0.01f, 6});
}

}  // namespace
}  // namespace fp::test
