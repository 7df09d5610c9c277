// The coffee shop's layout in the real resort: customers walking to their table and, once paid,
// to the exit never pass through another table's zone (which would make them part of that
// table's group).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "../support/TempDataDir.h"
#include "ResortDriver.h"
#include "customers/NpcNavMesh.h"
#include "customers/NpcTable.h"
#include "customers/SpawnManager.h"

namespace fp {
namespace {

TEST(CoffeeTableLayout, CustomersWalkToTheirTableAndOutWithoutEnteringAnotherTablesZone) {
  TempDataDir data("fp-e2e-tables");
  ResortDriver d(data.path);
  ASSERT_TRUE(d.opened);
  d.Wait(0.3f);
  auto* director = SpawnManager::Instance.get();
  ASSERT_NE(director, nullptr);
  d.Get("/CoffeeShop").SetActive(true);
  director->coffeController = true;
  for (int t = 0; t < 3; ++t) director->NpcSpawnCoffe(t);
  ASSERT_EQ(director->npcCoffe.size(), 3u);

  Transform* groups[3];
  NpcTable* tables[3];
  for (int t = 0; t < 3; ++t) {
    groups[t] = &d.Get("/CoffeeShop/Table" + std::to_string(t)).transform();
    tables[t] = d.Get("/CoffeeShop/Table" + std::to_string(t) + "/Zone").GetComponent<NpcTable>();
  }
  std::map<GameObject*, Ref<GameObject>> walkers;
  for (const auto& npc : director->npcCoffe) walkers[npc.get()] = npc;
  std::set<std::string> wrongGroups;
  int seated = 0;
  bool allGone = d.Until(
      [&] {
        bool anyAlive = false;
        for (auto& [raw, ref] : walkers) {
          if (!ref) continue;
          anyAlive = true;
          auto* npc = ref->GetComponent<NpcNavMesh>();
          Transform* parent = ref->transform().parent();
          for (int t = 0; t < 3; ++t)
            if (parent == groups[t] && t != npc->ID)
              wrongGroups.insert(
                  "customer of table " + std::to_string(npc->ID) + " in the group of table " +
                  std::to_string(t) +
                  (npc->sitBool || npc->target != tables[npc->ID]->npcCoffeFinishTarget
                       ? " on the way in"
                       : " on the way out"));
          // Seated at its own table: released the way a payment releases it.
          if (npc->sitBool && parent == groups[npc->ID]) {
            ++seated;
            npc->target = tables[npc->ID]->npcCoffeFinishTarget;
            npc->sitBool = false;
          }
        }
        return !anyAlive;
      },
      120);
  EXPECT_EQ(seated, 3) << "every customer reached its seat";
  EXPECT_TRUE(allGone) << "every customer reached the exit";
  for (const std::string& w : wrongGroups) ADD_FAILURE() << w;
}

}  // namespace
}  // namespace fp
