// The goal line and the edge arrow that tell a new player what the tutorial's step wants.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TutorialFixture.h"
#include "customers/SpawnManager.h"
#include "platform/Graphics.h"
#include "platform/Ui.h"
#include "tutorial/TutorialGoals.h"

namespace fp::test {
namespace {

// The tutorial scene with a follow camera looking north from the south, the goal line, a
// two-dot arrow, a coffee gate, a spawn director and the guidance reading them.
std::string GuidanceObjects() {
  return R"({ "name": "MainCamera", "tag": "MainCamera", "position": [0, 10, -30],
      "rotation": [20, 0, 0], "components": [ { "type": "Camera", "fieldOfView": 60 } ] },
    { "name": "Goal", "components": [ { "type": "Canvas" }, { "type": "UiText", "text": "?" } ] },
    { "name": "Arrow", "active": false, "children": [
      { "name": "Tip", "position": [20, 0, 0], "components": [ { "type": "Canvas" } ] },
      { "name": "Tail", "position": [-20, 0, 0], "components": [ { "type": "Canvas" } ] } ] },
    { "name": "CoffeeGate", "position": [0, 0, 60] },
    { "name": "Spawner", "components": [ { "type": "SpawnManager" } ] },
    { "name": "Guidance", "components": [ { "type": "TutorialGoals", "tutorial": "/Tutorial",
        "spawnManager": "/Spawner", "coffeeGate": "/CoffeeGate", "goalPanel": "/Goal",
        "goalText": "/Goal", "arrow": "/Arrow", "margin": 50 } ] })";
}

class GoalsTest : public TutorialTest {
 protected:
  void SetUp() override {
    TutorialTest::SetUp();
    Screen::SetSize(1280, 720);
    Load(GuidanceObjects());
  }
  TutorialGoals& goals() { return *Obj("Guidance").GetComponent<TutorialGoals>(); }
  std::string line() { return Obj("Goal").GetComponent<UiText>()->text; }
  SpawnManager& spawner() { return *Obj("Spawner").GetComponent<SpawnManager>(); }
};

TEST_F(GoalsTest, EveryStepHasItsOwnLineAndCountsItsDeliveries) {
  struct Case {
    int level, coffees, kits;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, "Walk to the orange marker"},
      {2, 0, 0, "Step onto the orange pad"},
      {4, 0, 0, "Buy the coffee shop"},
      {5, 0, 0, "Make coffee at the machine"},
      {6, 0, 0, "Serve 9 coffees (0/9)"},
      {6, 3, 0, "Serve 9 coffees (3/9)"},
      {6, 8, 0, "Serve 9 coffees (8/9)"},
      {7, 8, 0, "Buy the ski-kit shop"},
      {8, 8, 1, "Hand out 2 ski kits (1/2)"},
      {10, 8, 1, "Buy the igloo"},
      {11, 8, 1, "Visit the parking lot"},
      {12, 8, 1, "Go to the cable car"},
      {13, 8, 1, ""},  // the tutorial is over
      {14, 8, 1, ""},  // a level past the script
  };
  spawner().coffeController = true;  // the coffee customers are coming
  PastReset();
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    tutorial->level = c.level;
    tutorial->coffeAnimControl = c.coffees;
    tutorial->snoweAnimControl = c.kits;
    Frames(1);
    EXPECT_EQ(line(), c.text);
    EXPECT_EQ(Shown("Goal"), *c.text != '\0') << "the line's panel shows only with a goal";
  }
  // Every step of the script has a row; none outside it.
  for (int s = 0; s <= TutorialManager::kLastStep; ++s) EXPECT_NE(GoalOfStep(s), nullptr);
  EXPECT_EQ(GoalOfStep(-1), nullptr);
  EXPECT_EQ(GoalOfStep(TutorialManager::kLastStep + 1), nullptr);
}

TEST_F(GoalsTest, AShopWhoseCustomersWaitForThePloughSaysSoUntilTheRoadOpens) {
  // A returning player at the serving step: the shop stands, its gate still blocks the road.
  Prefs::SetInt("LEVEL", 6);
  Restart();
  PastReset();
  Frames(1);
  EXPECT_EQ(line(), "Clear the coffee road with the plough");
  EXPECT_EQ(goals().CurrentTarget(), &Obj("CoffeeGate")) << "no plough authored: the gate";

  spawner().GateControl(0);  // the plough went through the gate
  Frames(1);
  EXPECT_EQ(line(), "Serve 9 coffees (0/9)");

  spawner().coffeController = false;
  Obj("CoffeeGate").SetActive(false);  // a removed gate blocks nothing
  Frames(1);
  EXPECT_EQ(line(), "Serve 9 coffees (0/9)");
}

TEST_F(GoalsTest, MarkersAreHiddenBeforeTheFirstFrameAndTheStepStillPlaysOnTime) {
  // Everything the tutorial switches is authored shown in this scene.
  Frames(1);
  EXPECT_TRUE(ShownTutorialObjects().empty());
  RunUntil(0.19f);
  EXPECT_FALSE(Shown("Ok0"));
  PastReset();
  EXPECT_TRUE(Shown("Ok0"));
  EXPECT_TRUE(Shown("Hand"));
}

TEST(EdgeArrowPlacement, PointsFromTheEdgeTowardsATargetOffScreen) {
  // A camera at the origin looking north (+z), on a 1280 x 720 screen with a 50-pixel margin.
  Scene scene;
  GameObject& o = scene.CreateObject("Camera");
  Camera& cam = *o.AddComponent<Camera>();
  cam.fieldOfView = 60;
  struct Case {
    const char* what;
    Vec3 target;
    bool shown;
    EdgeArrow::Side side;
    float angle;  // degrees: 0 right, 90 down, 180 left, -90 up
  };
  const std::vector<Case> cases = {
      {"ahead, on screen", {0, 0, 20}, false, EdgeArrow::kNone, 0},
      {"off screen left", {-100, 0, 10}, true, EdgeArrow::kLeft, 180},
      {"off screen right", {100, 0, 10}, true, EdgeArrow::kRight, 0},
      {"off screen above", {0, 100, 10}, true, EdgeArrow::kTop, -90},
      {"straight behind", {0, 0, -20}, true, EdgeArrow::kBottom, 90},
      {"behind and below", {0, -5, -20}, true, EdgeArrow::kBottom, 90},
      {"behind, to the left", {-30, 0, -20}, true, EdgeArrow::kLeft, 180},
      {"behind, to the right", {30, 0, -20}, true, EdgeArrow::kRight, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EdgeArrow a = PlaceEdgeArrow(cam, c.target, 1280, 720, 50);
    EXPECT_EQ(a.shown, c.shown);
    if (!c.shown) continue;
    EXPECT_EQ(a.side, c.side);
    float diff = std::remainder(a.angle - c.angle, 360.0f);
    EXPECT_NEAR(diff, 0, 1);
    // It stands on the margin's rectangle, on the side named.
    switch (c.side) {
      case EdgeArrow::kLeft:
        EXPECT_NEAR(a.x, 50, 0.5f);
        break;
      case EdgeArrow::kRight:
        EXPECT_NEAR(a.x, 1230, 0.5f);
        break;
      case EdgeArrow::kTop:
        EXPECT_NEAR(a.y, 50, 0.5f);
        break;
      case EdgeArrow::kBottom:
        EXPECT_NEAR(a.y, 670, 0.5f);
        break;
      case EdgeArrow::kNone:
        break;
    }
    EXPECT_GE(a.x, 50 - 0.5f);
    EXPECT_LE(a.x, 1230 + 0.5f);
    EXPECT_GE(a.y, 50 - 0.5f);
    EXPECT_LE(a.y, 670 + 0.5f);
  }
  // A corner: a target up and to the right leaves through whichever edge it reaches first.
  EdgeArrow corner = PlaceEdgeArrow(cam, {100, 100, 10}, 1280, 720, 50);
  EXPECT_TRUE(corner.shown);
  EXPECT_LT(corner.angle, 0);
  EXPECT_GT(corner.angle, -90);
  // With a deeper margin at the top (under the goal line) the arrow above stands lower; the
  // other sides keep theirs.
  EdgeArrow above = PlaceEdgeArrow(cam, {0, 100, 10}, 1280, 720, 50, 130);
  EXPECT_EQ(above.side, EdgeArrow::kTop);
  EXPECT_NEAR(above.y, 130, 0.5f);
  EdgeArrow left = PlaceEdgeArrow(cam, {-100, 0, 10}, 1280, 720, 50, 130);
  EXPECT_NEAR(left.x, 50, 0.5f);
  EXPECT_FALSE(PlaceEdgeArrow(cam, {0, 0, 20}, 1280, 720, 50, 130).shown) << "ahead: on screen";
}

TEST_F(GoalsTest, ArrowTurnsToTheShownMarkerAndHidesWhenItIsInView) {
  PastReset();  // step 0: marker 0 shown
  ASSERT_TRUE(Shown("Ok0"));
  Obj("Ok0").transform().SetPosition({-200, 0, 0});  // far west: off the left edge
  Frames(1);
  ASSERT_TRUE(Shown("Arrow"));
  Transform& arrow = Obj("Arrow").transform();
  EXPECT_NEAR(arrow.position().x, 50, 1);
  // Its dots, authored pointing right, now point left: the tip is west of the tail.
  EXPECT_LT(Obj("Arrow/Tip").transform().position().x, Obj("Arrow/Tail").transform().position().x);

  Obj("Ok0").transform().SetPosition({0, 0, 0});  // in front of the camera
  Frames(1);
  EXPECT_FALSE(Shown("Arrow"));

  // A scripted camera view has the screen: the follow camera's edges mean nothing then.
  Obj("Ok0").transform().SetPosition({-200, 0, 0});
  Obj("Cam3").AddComponent<Camera>();
  Obj("Cam3").SetActive(true);
  Frames(1);
  EXPECT_FALSE(Shown("Arrow"));
}

}  // namespace
}  // namespace fp::test
