// The sounds of serving: a cup filled at the machine, a cup handed to a seated customer, and the
// customer paying five seconds later; a ski kit handed over at the counter, paid at once.
// Standing where there is nobody to serve is silent.
#include <gtest/gtest.h>

#include "CoffeeShopFixture.h"
#include "ShopsFixture.h"
#include "platform/Audio.h"

namespace fp::test {
namespace {

TEST_F(CoffeeShopTest, CupsFilledHandedOverAndPaidForEachSoundOnce) {
  SeatCustomer(0);
  AudioCueLog cues;
  FetchCups(2);
  EXPECT_EQ(cues.Count("cup_fill"), 2u);
  EXPECT_EQ(cues.Count("cup_serve"), 0u);

  // Table 1 has no customer: the cups stay in hand and nothing sounds.
  MovePlayer(ZoneCentre(1));
  Steps(3);
  EXPECT_EQ(cues.Count("cup_serve"), 0u);

  MovePlayer(ZoneCentre(0));
  Steps(2);
  MovePlayer(kPlayerAway);
  EXPECT_EQ(cues.Count("cup_serve"), 1u);
  EXPECT_EQ(player->handList.size(), 1u);
  EXPECT_EQ(cues.Count("customer_pay"), 0u);

  const float served = scene.time();
  while (scene.time() < served + 5.1f) Steps(1);
  EXPECT_EQ(cues.Count("customer_pay"), 1u);
  EXPECT_EQ(cues.Count("cup_fill"), 2u) << "no cup filled away from the machine";
}

TEST_F(ShopsTest, KitHandedOverAtTheCounterSoundsOnceAndTheCustomerPays) {
  AudioCueLog cues;
  FetchKits(2);
  MovePlayer(kAtCounter);
  Steps(3);
  EXPECT_EQ(cues.Count("kit_handover"), 0u) << "nobody at the counter";
  MovePlayer(kAway);
  Steps(1);

  NpcNavMesh& npc = Customer(SlotT("Ski1").position(), &SlotT("Ski1"));
  Steps(3);
  MovePlayer(kAtCounter);
  Steps(1);
  ASSERT_TRUE(npc.isObject);
  EXPECT_EQ(cues.Count("kit_handover"), 1u);
  EXPECT_EQ(cues.Count("customer_pay"), 1u);
  Steps(30);
  EXPECT_EQ(cues.Count("kit_handover"), 1u) << "the served customer gets no second kit";
}

}  // namespace
}  // namespace fp::test
