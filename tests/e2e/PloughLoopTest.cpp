// The plough's loop in the real resort: board it in the garage, clear snow off the valley, drive
// back into the garage, where it parks, puts the player on foot and sells its load for coins.
#include <gtest/gtest.h>

#include "../support/TempDataDir.h"
#include "ResortDriver.h"
#include "core/MoneyManager.h"
#include "customers/SpawnManager.h"
#include "player/PlayerMovement.h"
#include "snow/SnowSell.h"

namespace fp {
namespace {

TEST(PloughLoop, BoardClearSnowParkAndSellTheLoad) {
  TempDataDir data("fp-e2e-plough");
  const std::string dir = data.path;
  ResortDriver d(dir);
  ASSERT_TRUE(d.opened);
  LogCapture log;
  d.Wait(0.5f);
  EXPECT_TRUE(log.Contains("StartGirdi")) << "the plough standing in the garage arms it";
  auto* player = PlayerMovement::Instance.get();
  auto* load = SnowSell::Instance.get();
  ASSERT_TRUE(player && load);
  const int start = MoneyManager::Instance->MONEY;

  // Walk to the plough and board it.
  Vec3 plough = d.Get("/Plough").transform().position();
  ASSERT_TRUE(d.WalkTo(plough + Vec3{-6, 0, -4}, 1.0f));
  ASSERT_TRUE(d.WalkTo(plough, 0.8f));
  ASSERT_TRUE(d.Until([&] { return player->vehicleBool; }, 2));
  EXPECT_FALSE(d.Get("/Player/Skin").activeSelf()) << "the driver's model is hidden";

  // Clear snow: the valley east of the garage is snow; the plaza and main road are not.
  ASSERT_TRUE(d.WalkTo({18, 0, 28}, 1.5f, 20));
  ASSERT_TRUE(d.WalkTo({42, 0, 28}, 1.5f, 20));
  ASSERT_TRUE(d.WalkTo({42, 0, 8}, 1.5f, 20));
  const int cleared = load->snowCount;
  EXPECT_GT(cleared, 30) << "one unit per cleaning frame";
  EXPECT_LE(cleared, 100);

  // Back into the garage: parked, on foot again, and the load turns into coins.
  ASSERT_TRUE(d.WalkTo({42, 0, 28}, 1.5f, 20));
  ASSERT_TRUE(d.WalkTo({18, 0, 31}, 1.0f, 20));  // on the garage's swept apron: no more snow
  const int loaded = load->snowCount;
  EXPECT_GE(loaded, cleared);
  // Into the garage until the player is set down outside it.
  ASSERT_TRUE(d.WalkTo(d.Get("/Garage/Door").transform().position(), 0.5f, 10,
                       [&] { return !player->vehicleBool; }));
  ASSERT_FALSE(player->vehicleBool);
  EXPECT_TRUE(log.Contains("IkinciGirdi"));
  EXPECT_TRUE(d.Get("/Player/Skin").activeSelf());
  EXPECT_NE(d.scene().Find("/Plough"), nullptr) << "the plough is parked, no longer carried";
  EXPECT_LT(
      Distance(player->transform().position(), d.Get("/Garage/ExitPoint").transform().position()),
      3.0f);
  ASSERT_TRUE(d.Until([&] { return load->snowCount <= 1; }, 5)) << "two units a physics step";
  EXPECT_EQ(MoneyManager::Instance->MONEY, start + loaded / 2) << "one coin per two units";
}

}  // namespace
}  // namespace fp

namespace fp {
namespace {

TEST(PloughLoop, DrivingThroughTheSnowedInWestRoadOpensItsGateAndSendsSkiCustomers) {
  TempDataDir data("fp-e2e-gate");
  const std::string dir = data.path;
  ResortDriver d(dir);
  ASSERT_TRUE(d.opened);
  LogCapture log;
  d.Wait(0.5f);
  auto* player = PlayerMovement::Instance.get();
  Vec3 plough = d.Get("/Plough").transform().position();
  ASSERT_TRUE(d.WalkTo(plough + Vec3{-6, 0, -4}, 1.0f));
  ASSERT_TRUE(d.WalkTo(plough, 0.8f));
  ASSERT_TRUE(d.Until([&] { return player->vehicleBool; }, 2));
  GameObject& gate = d.Get("/Gates/WestGate");
  ASSERT_TRUE(gate.activeSelf());
  ASSERT_TRUE(d.WalkTo({0, 0, 0}, 1.5f, 20));
  ASSERT_TRUE(d.WalkTo(gate.transform().position(), 1.0f, 20, [&] { return !gate.activeSelf(); }));
  EXPECT_FALSE(gate.activeSelf()) << "the live gate is removed";
  EXPECT_TRUE(log.Contains("GateControll"));
  EXPECT_TRUE(SpawnManager::Instance->skiController);
  ASSERT_TRUE(d.Until([&] { return SpawnManager::Instance->npcSki.size() == 3; }, 6))
      << "three ski customers, two seconds apart";
}

}  // namespace
}  // namespace fp
