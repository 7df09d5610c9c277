// A new player's first minutes in the real resort, played headless with the joystick: the
// tutorial leads to the coffee shop's purchase zone, the shop is bought, customers sit, cups are
// made and served, the customer pays into the table's pile, and collecting it is saved.
#include <gtest/gtest.h>

#include "../support/TempDataDir.h"
#include "ResortDriver.h"
#include "core/MoneyManager.h"
#include "core/MoneyStack.h"
#include "core/Nrbf.h"
#include "core/SaveSystem.h"
#include "customers/CoffeStack.h"
#include "customers/NpcNavMesh.h"
#include "customers/NpcTable.h"
#include "customers/SpawnManager.h"
#include "platform/Storage.h"
#include "player/PlayerMovement.h"
#include "tutorial/TutorialManager.h"

namespace fp {
namespace {

Vec3 Where(ResortDriver& d, const std::string& path) {
  return d.Get(path).transform().position();
}

float Flat(Vec3 a, Vec3 b) {
  return Vec3{a.x - b.x, 0, a.z - b.z}.Length();
}

// The customer sitting on the chair of table `table`, or null. A customer that has only walked
// into the table's group on its way elsewhere does not count, nor one that touched a chair in
// passing and walked on: it must be seated and stand on the seat tagged "Chair".
GameObject* SeatedOnChair(ResortDriver& d, int table) {
  const std::string group = "/CoffeeShop/Table" + std::to_string(table);
  GameObject& seat = d.Get(group + "/Top/Seat");
  EXPECT_TRUE(seat.CompareTag("Chair"));
  Transform& g = d.Get(group).transform();
  for (std::size_t i = 2; i < g.childCount(); ++i) {
    GameObject& o = g.GetChild(i)->gameObject();
    const auto* npc = o.GetComponent<NpcNavMesh>();
    if (npc && npc->sitBool && Flat(o.transform().position(), seat.transform().position()) < 0.5f)
      return &o;
  }
  return nullptr;
}

TEST(CoffeeVisit, NewPlayerBuysTheCoffeeShopServesATableAndCollectsThePay) {
  TempDataDir data("fp-e2e-coffee");
  const std::string dir = data.path;
  ResortDriver d(dir);
  ASSERT_TRUE(d.opened);
  const LogCapture& log = d.log;
  auto* wallet = MoneyManager::Instance.get();
  auto* tutorial = TutorialManager::Instance.get();
  ASSERT_TRUE(wallet && tutorial);

  // The tutorial: the first markers lead across the plaza to the coffee shop's zone.
  d.Wait(0.5f);
  const int start = wallet->MONEY;
  EXPECT_EQ(start, 60) << "a new player starts with the authored balance";
  ASSERT_TRUE(d.Get("/Tutorial/Markers/Marker0").activeSelf());
  EXPECT_FALSE(d.Get("/Zones/CoffeeZone").activeSelf()) << "the zone appears only in step 4";
  d.WalkToTheCoffeeZone();
  EXPECT_EQ(tutorial->level, 4);
  ASSERT_TRUE(d.Get("/Zones/CoffeeZone").activeSelf());

  // Pay for the coffee shop: one coin per physics step.
  Vec3 zone = Where(d, "/Zones/CoffeeZone");
  ASSERT_TRUE(d.WalkTo(zone, 0.5f));
  ASSERT_TRUE(d.Until([&] { return d.scene().Find("/Zones/CoffeeZone") == nullptr; }, 5))
      << "the zone removes itself once paid";
  EXPECT_TRUE(d.Get("/CoffeeShop").activeSelf());
  EXPECT_TRUE(log.Contains("Satın Aldık"));
  EXPECT_EQ(wallet->MONEY, start - 50);
  ASSERT_TRUE(d.Until([&] { return tutorial->level >= 5; }, 2)) << "standing there leads on";

  // Three customers walk from the spawn point to their seats.
  auto* director = SpawnManager::Instance.get();
  ASSERT_TRUE(director);
  EXPECT_EQ(director->npcCoffe.size(), 3u);
  auto seated = [&](int table) { return SeatedOnChair(d, table) != nullptr; };

  // Meanwhile, three cups at the coffee machine.
  auto* player = PlayerMovement::Instance.get();
  ASSERT_TRUE(d.WalkTo(Where(d, "/CoffeeShop/Machine") + Vec3{0, 0, -1.5f}, 0.6f));
  ASSERT_TRUE(d.Until([&] { return player->handList.size() == 3; }, 5));
  EXPECT_TRUE(player->handGlass);
  EXPECT_TRUE(log.Contains("level 1: 0"));

  ASSERT_TRUE(d.Until([&] { return seated(0) && seated(1) && seated(2); }, 60))
      << "all three customers sit down";

  // Serve table 0: walk into its zone from outside.
  auto* table = d.Get("/CoffeeShop/Table0/Zone").GetComponent<NpcTable>();
  // The tables stand in a row south of the machine: go round to the north of table 0 first.
  Vec3 tableZone = d.Get("/CoffeeShop/Table0/Zone").transform().position();
  ASSERT_TRUE(d.WalkTo(tableZone + Vec3{0, 0, 6.5f}, 0.8f));
  ASSERT_TRUE(d.WalkTo(tableZone, 0.8f));
  ASSERT_TRUE(d.Until([&] { return table->isObject; }, 2)) << "the top cup goes on the table";
  // The customer served is the one on the chair; follow it from here on.
  GameObject* onChair = SeatedOnChair(d, 0);
  ASSERT_NE(onChair, nullptr) << "the customer served sits on table 0's chair";
  const Ref<GameObject> served = onChair->ref();
  auto* servedWalker = served->GetComponent<NpcNavMesh>();
  ASSERT_NE(servedWalker, nullptr);
  EXPECT_EQ(servedWalker->ID, 0);
  EXPECT_EQ(player->handList.size(), 2u);
  EXPECT_EQ(tutorial->coffeAnimControl, 1);
  EXPECT_EQ(director->npcCoffe.size(), 3u) << "the served customer left, the next one is coming";

  // Five seconds later three pieces land in the table's pile.
  auto* pile = d.Get("/CoffeeShop/Pile0").GetComponent<MoneyStack>();
  d.Wait(4.5f);
  EXPECT_TRUE(pile->moneyStackObject.empty());
  ASSERT_TRUE(d.Until([&] { return pile->moneyStackObject.size() == 3; }, 2));

  // Collect it: the balance grows by 15 and reaches the save file.
  ASSERT_TRUE(d.WalkTo(Where(d, "/CoffeeShop/Pile0"), 0.6f));
  ASSERT_TRUE(d.Until([&] { return pile->moneyStackObject.empty(); }, 2));
  EXPECT_EQ(wallet->MONEY, start - 50 + 15);
  nrbf::SaveDatas saved;
  ASSERT_TRUE(SaveSystem::ReadFile(dir + "/data", saved, nullptr));
  EXPECT_EQ(saved.Money, start - 50 + 15);
  bool coffeeBought = false;
  for (std::size_t k = 0; k < saved.shopID.size(); ++k)
    if (saved.shopID[k] == 1002) coffeeBought = saved.shopPrice[k] == 0;
  EXPECT_TRUE(coffeeBought);

  // The paid customer stands up and walks to the exit, where it is removed.
  ASSERT_TRUE(served) << "the customer served is still in the resort after paying";
  EXPECT_FALSE(servedWalker->sitBool);
  EXPECT_EQ(servedWalker->target.get(), table->npcCoffeFinishTarget.get());
  const Vec3 exit = Where(d, "/Road/Exit");
  Vec3 last = served->transform().position();
  EXPECT_TRUE(d.Until(
      [&] {
        if (served) last = served->transform().position();
        return !served;
      },
      40))
      << "the customer reaches the exit";
  EXPECT_LT(Flat(last, exit), 3.0f) << "removed at the exit, last seen at " << ToString(last);
}

}  // namespace
}  // namespace fp
