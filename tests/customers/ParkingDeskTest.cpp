// The parking desk: its fill bar, sending the waiting car to the first cleared free place, and
// the payment into the lot's money pile.
#include <gtest/gtest.h>

#include "ParkingFixture.h"

namespace fp::test {
namespace {

class ParkingDeskTest : public ParkingTest {};

TEST_F(ParkingDeskTest, WithoutAWaitingCarTheDeskNeitherShowsTheBarNorCounts) {
  EXPECT_FALSE(BarShown()) << "hidden at start";
  EXPECT_FLOAT_EQ(desk->sellTime, 1);
  PlayerToDesk();
  PhysicsSteps(30);
  EXPECT_FALSE(BarShown());
  EXPECT_FLOAT_EQ(desk->sellTime, 1);
}

TEST_F(ParkingDeskTest, OnlyThePlayerWorksTheDesk) {
  Clear(1);
  NpcCarNavMesh& waiting = CarAt("Parking1");
  // A car standing in the desk's volume (a body, so the desk hears it) fills nothing.
  NpcCarNavMesh& other = CarAt("Parking3");
  MoveCar(other, At("/Desk").position());
  PhysicsSteps(20);
  EXPECT_FALSE(BarShown());
  EXPECT_FLOAT_EQ(desk->sellTime, 1);
  EXPECT_EQ(waiting.transform().parent(), &At("/Parking1"));
  // Nor does the player's own body under another tag.
  player->gameObject().SetTag("Npc");
  PlayerToDesk();
  PhysicsSteps(20);
  EXPECT_FALSE(BarShown());
  EXPECT_FLOAT_EQ(desk->sellTime, 1);
  player->gameObject().SetTag("Player");
  PhysicsSteps(1);
  EXPECT_TRUE(BarShown()) << "the same body tagged as the player fills the bar";
}

TEST_F(ParkingDeskTest, FirstCarGoesAfterTenStepsToFirstClearedFreePlaceAndPaysFifteen) {
  Clear(1);
  Clear(2);
  ASSERT_FALSE(place[0]->clearBool);
  NpcCarNavMesh& car = CarAt("Parking1");
  const int balance = MoneyManager::Instance->MONEY;

  PlayerToDesk();  // step 1
  EXPECT_TRUE(BarShown());
  PhysicsSteps(8);  // step 9
  EXPECT_TRUE(BarShown());
  EXPECT_NEAR(desk->sellTime, 0.1f, 1e-5f);
  EXPECT_NEAR(bar->fillAmount(), 0.1f, 1e-5f);
  PhysicsSteps(1);  // step 10 ends the countdown
  EXPECT_FALSE(BarShown());
  EXPECT_FLOAT_EQ(desk->sellTime, 5);

  PlayerAway();
  Seconds(0.9f);
  EXPECT_EQ(car.transform().parent(), &At("/Parking1")) << "the car goes a second later";
  EXPECT_FALSE(place[1]->isBool);
  Seconds(0.2f);
  EXPECT_EQ(car.target.get(), &At("/Place1")) << "Place0 is still under snow";
  EXPECT_EQ(car.transform().parent(), &At("/Place1"));
  EXPECT_TRUE(place[1]->isBool);
  EXPECT_FALSE(place[2]->isBool);
  EXPECT_EQ(At("/Parking1").childCount(), 0u);

  Seconds(1);
  EXPECT_EQ(pile->moneyStackObject.size(), 3u) << "15 coins: three pieces of five";
  EXPECT_EQ(MoneyManager::Instance->MONEY, balance) << "the money waits in the pile";
}

TEST_F(ParkingDeskTest, WithNoClearedFreePlaceTheCycleRestartsFromFiveAndNothingIsPaid) {
  NpcCarNavMesh& car = CarAt("Parking1");
  PlayerToDesk();
  PhysicsSteps(9);
  EXPECT_FALSE(BarShown());
  EXPECT_FLOAT_EQ(desk->sellTime, 5);
  PhysicsSteps(1);
  EXPECT_TRUE(BarShown()) << "the next cycle shows the bar again";
  EXPECT_NEAR(desk->sellTime, 4.9f, 1e-5f);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 1) << "the bar shows full while the countdown is above 1";
  PlayerAway();
  Seconds(2);
  EXPECT_EQ(car.transform().parent(), &At("/Parking1"));
  EXPECT_TRUE(pile->moneyStackObject.empty());
}

TEST_F(ParkingDeskTest, LeavingMidCountdownHidesTheBarAndComingBackContinues) {
  Clear(0);
  NpcCarNavMesh& car = CarAt("Parking1");
  PlayerToDesk();
  PhysicsSteps(4);
  PlayerAway();
  EXPECT_FALSE(BarShown());
  EXPECT_NEAR(desk->sellTime, 0.5f, 1e-5f);
  PhysicsSteps(20);
  EXPECT_NEAR(desk->sellTime, 0.5f, 1e-5f) << "the countdown waits for the player";
  PlayerToDesk();
  EXPECT_TRUE(BarShown());
  PhysicsSteps(4);
  EXPECT_FLOAT_EQ(desk->sellTime, 5);
  Seconds(1.1f);
  EXPECT_EQ(car.transform().parent(), &At("/Place0"));
}

TEST_F(ParkingDeskTest, TakenPlacesAreSkippedAndTheEarlierFreePlaceWins) {
  Clear(0);
  Clear(1);
  place[0]->isBool = true;  // a car parks there
  NpcCarNavMesh& first = CarAt("Parking1");
  PlayerToDesk();
  PhysicsSteps(9);
  Seconds(1.1f);
  EXPECT_EQ(first.transform().parent(), &At("/Place1"));

  // The countdown went on while the first car waited for its second, so the next car, with both
  // places taken, ends a cycle at its first step and stays at the head.
  NpcCarNavMesh& second = CarAt("Parking1");
  PhysicsSteps(1);
  EXPECT_FLOAT_EQ(desk->sellTime, 5);
  PlayerAway();
  Seconds(1.1f);
  EXPECT_EQ(second.transform().parent(), &At("/Parking1"));
  EXPECT_EQ(pile->moneyStackObject.size(), 3u) << "only the first car paid";
}

TEST_F(ParkingDeskTest, OnlyACarHeadingForTheHeadWaypointIsSent) {
  Clear(0);
  NpcCarNavMesh& car = CarAt("Parking1");
  car.target = Ref<Transform>(&At("/Parking2"), At("/Parking2").gameObject().token());
  PlayerToDesk();
  PhysicsSteps(9);
  Seconds(1.5f);
  EXPECT_EQ(car.transform().parent(), &At("/Parking1"));
  EXPECT_FALSE(place[0]->isBool);
  EXPECT_TRUE(pile->moneyStackObject.empty());
}

// With a short physics step the next countdown can end inside the second before the first car
// is sent. The place promised to that car must not be promised again, or a second car would be
// sent onto it and paid for twice.
TEST_F(ParkingDeskTest, APlacePromisedToTheWaitingCarIsNotPromisedAgainBeforeItIsSent) {
  scene.SetFixedDeltaTime(0.01f);
  Clear(0);
  NpcCarNavMesh& first = CarAt("Parking1");
  NpcCarNavMesh& second = CarAt("Parking2");
  MoveCar(second, At("/Parking2").position());
  const float arrived = scene.time();
  PlayerToDesk();
  int cycles = 0;
  float last = desk->sellTime;
  while (scene.time() < arrived + 1.0f) {
    scene.Frame(kFrame60);
    cycles += desk->sellTime > last + 1 ? 1 : 0;
    last = desk->sellTime;
  }
  ASSERT_EQ(cycles, 2) << "the second countdown ends inside the first car's wait";
  ASSERT_EQ(first.transform().parent(), &At("/Parking1"));
  Seconds(2);
  EXPECT_EQ(first.transform().parent(), &At("/Place0"));
  EXPECT_NE(second.transform().parent(), &At("/Place0"));
  EXPECT_EQ(At("/Place0").childCount(), 2u) << "the marking and one car";
  Seconds(1);
  EXPECT_EQ(pile->moneyStackObject.size(), 3u);
}

}  // namespace
}  // namespace fp::test

namespace fp::test {
namespace {

TEST(ParkingSceneCheckTest, WarnsAboutALotThatWouldNeverSendPayOrFree) {
  {
    Scene scene;
    SceneLoadResult r = LoadSceneText(ParkingSceneJson(), "fixture", scene);
    ASSERT_TRUE(r.ok) << r.error;
    for (const auto& w : r.warnings) EXPECT_EQ(w.find("Parking"), std::string::npos) << w;
  }
  Scene scene;
  SceneLoadResult r = LoadSceneText(R"({ "objects": [
    { "name": "Head" },
    { "name": "NotAPlace" },
    { "name": "Place", "components": [ { "type": "ParkingTrig" } ] },
    { "name": "Desk", "components": [ { "type": "ParkingStack", "target": "/Head",
        "targetPosition": ["/Place", "/NotAPlace"] } ] } ] })",
                                    "fixture", scene);
  ASSERT_TRUE(r.ok) << r.error;
  auto warned = [&](const std::string& text) {
    for (const auto& w : r.warnings)
      if (w.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(warned("/Desk: ParkingStack.target /Head is not named \"Parking1\""));
  EXPECT_TRUE(warned("/Desk: ParkingStack.targetPosition[1] does not carry ParkingTrig"));
  EXPECT_FALSE(warned("targetPosition[0]"));
  EXPECT_TRUE(warned("/Desk: ParkingStack.moneyStack is not set"));
  EXPECT_TRUE(warned("/Place: ParkingTrig.finishTarget is not set"));
  EXPECT_TRUE(warned("/Place: ParkingTrig needs its marking"));
}

}  // namespace
}  // namespace fp::test
