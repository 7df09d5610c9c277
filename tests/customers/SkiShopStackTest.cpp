// The ski-kit stack: a kit every ten physics steps in the zone, up to three, each 0.2 above the
// one below; the bar's progress survives leaving the zone.
#include <gtest/gtest.h>

#include "ShopsFixture.h"

namespace fp::test {
namespace {

using SkiShopStackTest = ShopsTest;

// The timer starts at 1.0 and loses 0.1 a step, so nine steps leave the bar at 0.1 and the tenth
// makes the kit.
TEST_F(SkiShopStackTest, KitEveryTenStepsUpToThreeEachHigherThanTheLast) {
  GameObject& bar = *stack->sellBarUI;
  EXPECT_FALSE(bar.activeSelf()) << "hidden at start";
  // Read before the first kit is made, since the stack top rises 0.2 with each one.
  const Vec3 start = StackTop().localPosition();
  MovePlayer(kAtStack);
  Steps(9);
  EXPECT_TRUE(bar.activeSelf());
  EXPECT_TRUE(player->handListSnow.empty());
  EXPECT_NEAR(stack->sellBar->fillAmount(), 0.1f, 1e-4f);
  Steps(1);
  ASSERT_EQ(player->handListSnow.size(), 1u);
  EXPECT_TRUE(player->handSnow);
  EXPECT_EQ(stack->level, 1);
  // The timer is back at its full 1.0 in the same step that makes the kit, so the next kit takes
  // ten steps again.
  EXPECT_FLOAT_EQ(stack->sellTime, 1.0f);
  EXPECT_FALSE(bar.activeSelf()) << "hidden again for a step once a kit is made";

  Steps(20);
  ASSERT_EQ(player->handListSnow.size(), 3u);
  Steps(40);
  EXPECT_EQ(player->handListSnow.size(), 3u) << "three is the most the hands carry";
  EXPECT_EQ(stack->level, 3);
  EXPECT_TRUE(bar.activeSelf()) << "with full hands the bar stays shown";
  EXPECT_FLOAT_EQ(stack->sellBar->fillAmount(), 0.0f);
  // With three kits in hand the timer is not reset: it runs on below zero while the bar's fill
  // reads 0.
  EXPECT_LT(stack->sellTime, 0.0f);

  Transform& carry = scene.Find("/Player/Carry")->transform();
  for (std::size_t i = 0; i < 3; ++i) {
    Transform& kit = player->handListSnow[i]->transform();
    EXPECT_EQ(kit.parent(), &carry);
    const std::string& look = kit.gameObject().name();
    EXPECT_TRUE(look.starts_with("KitRed") || look.starts_with("KitBlue")) << look;
    EXPECT_NEAR(kit.localPosition().y, start.y + 0.2f * static_cast<float>(i), 1e-4f);
    EXPECT_NEAR(kit.eulerAngles().y, StackTop().eulerAngles().y, 1e-3f);
  }
  // Three kits at offsets 0, 0.2 and 0.4 leave the top at 3 x 0.2 = 0.6 above its start.
  EXPECT_NEAR(StackTop().localPosition().y, start.y + 0.6f, 1e-4f) << "top above the third kit";
}

TEST_F(SkiShopStackTest, LeavingHidesTheBarAndKeepsItsProgress) {
  MovePlayer(kAtStack);
  Steps(6);
  MovePlayer(kAway);
  Steps(2);
  EXPECT_FALSE(stack->sellBarUI->activeSelf());
  // Six steps inside take the timer from 1.0 to 0.4, and the two steps away take nothing off it.
  EXPECT_NEAR(stack->sellTime, 0.4f, 1e-4f);
  MovePlayer(kAtStack);
  // Three steps bring 0.4 down to 0.1, one short of a kit. Had the timer been reset on leaving,
  // ten would be needed.
  Steps(3);
  EXPECT_TRUE(player->handListSnow.empty());
  Steps(1);
  EXPECT_EQ(player->handListSnow.size(), 1u) << "four more steps finish the kit";
}

TEST_F(SkiShopStackTest, OnlyThePlayerMakesKits) {
  Customer(kAtStack - Vec3{0, 2.75f, 0}, nullptr);
  Steps(30);
  EXPECT_EQ(stack->level, 0);
  EXPECT_FLOAT_EQ(stack->sellTime, 1.0f);
  EXPECT_FALSE(stack->sellBarUI->activeSelf());

  // The customer carries no player behaviour; the player's own body under another tag is turned
  // away by the tag alone.
  player->gameObject().SetTag("Npc");
  MovePlayer(kAtStack);
  Steps(30);
  EXPECT_EQ(stack->level, 0);
  EXPECT_FLOAT_EQ(stack->sellTime, 1.0f);
  player->gameObject().SetTag("Player");
  // The player has not moved since the tag was put back, so a body already standing in the zone
  // must be served. Twelve steps are enough for one kit and too few for a second.
  Steps(12);
  EXPECT_EQ(player->handListSnow.size(), 1u) << "the same body tagged as the player is served";
}

TEST_F(SkiShopStackTest, StackWithoutLooksMakesNothingAndKeepsCounting) {
  // With the list empty there is no look to copy. The 25 steps that follow would otherwise be time
  // for two kits.
  stack->snowListPrefabs.clear();
  MovePlayer(kAtStack);
  Steps(25);
  EXPECT_TRUE(player->handListSnow.empty());
  EXPECT_EQ(stack->level, 0) << "no kit in the hands, none counted";
  EXPECT_FALSE(player->handSnow);
}

}  // namespace
}  // namespace fp::test
