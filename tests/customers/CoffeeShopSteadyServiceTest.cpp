// Serving the coffee tables steadily for a long session: every paid customer leaves, so the
// number of customers in the scene stays bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include "CoffeeShopFixture.h"

namespace fp::test {
namespace {

class CoffeeSteadyService : public CoffeeShopTest {
 protected:
  // The customer of `table`'s group who sits waiting for a cup, if any.
  NpcNavMesh* SeatedWaiting(int table) {
    Transform& g = Group(table);
    for (std::size_t i = 2; i < g.childCount(); ++i) {
      auto* npc = g.GetChild(i)->gameObject().GetComponent<NpcNavMesh>();
      if (npc && npc->sitBool) return npc;
    }
    return nullptr;
  }
  int Customers() { return static_cast<int>(scene.FindObjectsOfType<NpcNavMesh>().size()); }
};

TEST_F(CoffeeSteadyService, LongSessionOfServingKeepsTheCustomersBounded) {
  // A long walk out, as in the resort: the next customer sits down while the paid one is still
  // on its way, and several paid ones are walking at once.
  scene.Find("/Exit")->transform().SetPosition({-26, 0, -27});
  director->coffeController = true;
  for (int t = 0; t < 3; ++t) director->NpcSpawnCoffe(t);

  // Ten minutes of play: without the fix the customers grow past two hundred in that time, one
  // more with nearly every service; with it they stay at what the three tables can hold.
  const float session = 600;
  int served[3] = {0, 0, 0};
  int most = 0;
  while (scene.time() < session) {
    if (player->handList.empty()) {
      MovePlayer(kAtMachine);
      while (player->handList.size() < 3) Steps(1);
    }
    bool any = false;
    for (int t = 0; t < 3 && !player->handList.empty(); ++t) {
      if (tables[static_cast<std::size_t>(t)]->isObject || !SeatedWaiting(t)) continue;
      MovePlayer(ZoneCentre(t));
      Steps(2);
      if (tables[static_cast<std::size_t>(t)]->isObject) {
        ++served[t];
        any = true;
      }
      MovePlayer(kAtMachine);  // out of the zone, and more cups on the way
      Steps(2);
    }
    if (!any) Steps(10);
    most = std::max(most, Customers());
  }
  for (int t = 0; t < 3; ++t) {
    SCOPED_TRACE(t);
    // A visit takes about five and a half seconds: the five of payment and the last steps in.
    EXPECT_GT(served[t], 80) << "the table kept being served";
  }
  // Per table: the one paying, the next one walking in, and at most two paid ones walking out.
  EXPECT_LE(most, 12);
  EXPECT_LE(Customers(), 12);
  EXPECT_LE(director->npcCoffe.size(), 3u);
}

}  // namespace
}  // namespace fp::test
