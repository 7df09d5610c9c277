// The coffee machine: a cup every ten physics steps in the zone, at most three, onto the tray.
#include <gtest/gtest.h>

#include <vector>

#include "CoffeeShopFixture.h"

namespace fp::test {
namespace {

class CoffeeMachineTest : public CoffeeShopTest {
 protected:
  // Steps spent in the zone until each new cup appears, up to `steps`.
  std::vector<int> CupSteps(int steps) {
    std::vector<int> at;
    std::size_t cups = player->handList.size();
    for (int i = 1; i <= steps; ++i) {
      Steps(1);
      if (player->handList.size() != cups) {
        cups = player->handList.size();
        at.push_back(i);
      }
    }
    return at;
  }
};

TEST_F(CoffeeMachineTest, CupEveryTenStepsUpToThreeStackedOnTheTray) {
  GameObject& bar = *scene.Find("/Machine/Bar");
  EXPECT_FALSE(bar.activeSelf()) << "hidden at start";
  MovePlayer(kAtMachine);
  std::vector<int> at = CupSteps(150);
  ASSERT_EQ(at.size(), 3u) << "a fourth cup is never made";
  EXPECT_EQ(at[1] - at[0], 10);
  EXPECT_EQ(at[2] - at[1], 10);
  EXPECT_EQ(at[0], 10);
  EXPECT_EQ(machine->level, 3);
  EXPECT_TRUE(player->handGlass);
  EXPECT_TRUE(bar.activeSelf()) << "full: the bar stays shown and empty";
  EXPECT_FLOAT_EQ(scene.Find("/Machine/Bar")->GetComponent<UiImage>()->fillAmount(), 0.0f);
  EXPECT_LT(machine->sellTime, 0.0f) << "goes on falling while full";
  Transform& tray = scene.Find("/Player/Tray")->transform();
  for (std::size_t i = 0; i < 3; ++i) {
    Transform& cup = player->handList[i]->transform();
    EXPECT_EQ(cup.parent(), &tray);
    const Vec3 slot = machine->targetPosition[i]->position();
    EXPECT_NEAR((cup.position() - slot).Length(), 0.0f, 1e-4f) << "cup " << i;
  }
}

TEST_F(CoffeeMachineTest, FirstCupLogsItsSlotAndLandsWhereTheSlotHasMoved) {
  LogCapture log;
  MovePlayer(kAtMachine);
  ASSERT_TRUE(StepUntil([&] { return !player->handList.empty(); }, 100, kStep));
  EXPECT_TRUE(log.Contains("level 1: 0"));
  EXPECT_FALSE(log.Contains("level2: 1"));
  GameObject& cup = *player->handList[0];
  // The player walks off during the 0.1 s flight; the cup still ends on its slot.
  MovePlayer(kAtMachine + Vec3{0.5f, 0, 0.5f});
  Steps(6);
  EXPECT_TRUE(log.Contains("level2: 1"));
  EXPECT_NEAR((cup.transform().position() - machine->targetPosition[0]->position()).Length(), 0.0f,
              1e-4f);
}

TEST_F(CoffeeMachineTest, LeavingKeepsTheProgressAndHidesTheBar) {
  MovePlayer(kAtMachine);
  // The progress starts afresh here.
  ASSERT_TRUE(StepUntil([&] { return !player->handList.empty(); }, 100, kStep));
  Steps(6);
  MovePlayer(kPlayerAway);
  Steps(3);
  EXPECT_FALSE(scene.Find("/Machine/Bar")->activeSelf());
  EXPECT_NEAR(machine->sellTime, 0.4f, 1e-5f);
  MovePlayer(kAtMachine);
  std::vector<int> at = CupSteps(20);
  ASSERT_FALSE(at.empty());
  EXPECT_EQ(at[0], 4) << "four more stays, the step that re-enters being the first";
}

TEST_F(CoffeeMachineTest, ServingWhileFullMakesTheNextCupOnTheVeryNextStep) {
  MovePlayer(kAtMachine);
  ASSERT_TRUE(StepUntil([&] { return player->handList.size() >= 3; }, 200, kStep));
  Steps(20);
  ASSERT_EQ(player->handList.size(), 3u);
  // What a table does when it takes a cup.
  player->handList.pop_back();
  machine->level -= 1;
  Steps(1);
  EXPECT_EQ(player->handList.size(), 3u);
  EXPECT_EQ(machine->level, 3);
  EXPECT_FLOAT_EQ(machine->sellTime, 1.0f);
}

TEST_F(CoffeeMachineTest, OnlyThePlayerFillsTheBar) {
  GameObject& npc = scene.Instantiate(*scene.FindTemplate("Npc"), Vec3{12, 0, 0}, Quat());
  npc.GetComponent<NpcNavMesh>()->target = Ref<Transform>(&npc.transform(), npc.token());
  Steps(40);
  EXPECT_FLOAT_EQ(machine->sellTime, 1.0f);
  EXPECT_FALSE(scene.Find("/Machine/Bar")->activeSelf());
  EXPECT_EQ(machine->level, 0);

  // The customer carries no player behaviour; the player's own body under another tag is turned
  // away by the tag alone.
  player->gameObject().SetTag("Npc");
  MovePlayer(kAtMachine);
  Steps(40);
  EXPECT_FLOAT_EQ(machine->sellTime, 1.0f);
  EXPECT_TRUE(player->handList.empty());
  player->gameObject().SetTag("Player");
  Steps(12);
  EXPECT_EQ(player->handList.size(), 1u) << "the same body tagged as the player is served";
}

}  // namespace
}  // namespace fp::test
