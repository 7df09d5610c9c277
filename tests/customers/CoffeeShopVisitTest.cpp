// A coffee customer's whole visit: sent by the director, seated, served from the tray, counted by
// the tutorial, replaced at once, paid five seconds later, gone at the exit.
#include <gtest/gtest.h>

#include "CoffeeShopFixture.h"

namespace fp::test {
namespace {

TEST_F(CoffeeShopTest, CustomerSentByTheDirectorIsServedPaysAndIsReplaced) {
  director->NpcSpawnCoffe(2);
  ASSERT_EQ(director->npcCoffe.size(), 1u);
  Ref<GameObject> guest = director->npcCoffe[0];
  for (int i = 0; i < 50 * 15 && Group(2).childCount() < 3; ++i) Steps(1);
  ASSERT_EQ(Group(2).childCount(), 3u) << "the customer reached table 2";
  Steps(25);
  EXPECT_TRUE(guest->GetComponent<NpcNavMesh>()->sitBool);

  FetchCups(3);
  EXPECT_EQ(machine->level, 3);
  MovePlayer(ZoneCentre(2));
  Steps(2);
  MovePlayer(kPlayerAway);
  const float served = scene.time();
  EXPECT_EQ(player->handList.size(), 2u);
  EXPECT_EQ(machine->level, 2);
  EXPECT_EQ(tutorial->coffeAnimControl, 1);
  ASSERT_EQ(director->npcCoffe.size(), 1u) << "the served one left the list, the next joined";
  EXPECT_NE(director->npcCoffe[0], guest.get());
  EXPECT_EQ(director->npcCoffe[0]->GetComponent<NpcNavMesh>()->ID, 2);

  while (scene.time() < served + 5.8f) Steps(1);
  EXPECT_EQ(Pile(2).moneyStackObject.size(), 3u);
  for (int i = 0; i < 50 * 20 && guest; ++i) Steps(1);
  EXPECT_FALSE(guest) << "removed at the exit";
}

}  // namespace
}  // namespace fp::test
