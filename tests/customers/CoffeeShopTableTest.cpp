// The coffee tables: seating, serving the top cup, the tutorial count, the next customer, and
// the payment five seconds later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoffeeShopFixture.h"

namespace fp::test {
namespace {

class CoffeeTableTest : public CoffeeShopTest {
 protected:
  void Serve(int table) {
    MovePlayer(ZoneCentre(table));
    Steps(2);
    MovePlayer(kPlayerAway);
    Steps(2);
  }
};

TEST_F(CoffeeTableTest, CustomerInTheZoneJoinsTheGroupAsThirdChildAndSits) {
  NpcNavMesh& npc = SeatCustomer(1);
  EXPECT_TRUE(tables[1]->npcControl);
  ASSERT_EQ(Group(1).childCount(), 3u);
  EXPECT_EQ(Group(1).GetChild(2), &npc.transform());
  EXPECT_TRUE(npc.sitBool);
  EXPECT_EQ(Group(0).childCount(), 2u);
}

TEST_F(CoffeeTableTest, TopCupGoesToTheTableAndTheTutorialCountsIt) {
  SeatCustomer(0);
  FetchCups(2);
  Ref<GameObject> top = player->handList.back();
  Ref<GameObject> bottom = player->handList.front();
  Serve(0);
  ASSERT_EQ(player->handList.size(), 1u);
  EXPECT_EQ(player->handList[0], bottom.get());
  EXPECT_TRUE(player->handGlass) << "one cup is still in hand";
  EXPECT_EQ(tables[0]->hand, top.get());
  EXPECT_EQ(top->transform().parent(), &tables[0]->transform());
  EXPECT_EQ(tables[0]->transform().GetChild(0), &top->transform());
  Steps(8);
  EXPECT_NEAR((top->transform().position() - tables[0]->target->position()).Length(), 0.0f, 1e-4f);
  EXPECT_TRUE(tables[0]->isObject);
  EXPECT_TRUE(tables[0]->control);
  EXPECT_EQ(machine->level, 1);
  EXPECT_EQ(tutorial->coffeAnimControl, 1);
  EXPECT_EQ(Prefs::GetInt("COFFECONTROLL"), 1);

  SeatCustomer(1);
  Serve(1);
  EXPECT_TRUE(player->handList.empty());
  EXPECT_FALSE(player->handGlass) << "the last cup served";
  EXPECT_EQ(machine->level, 0);
  EXPECT_EQ(tutorial->coffeAnimControl, 2);
}

struct ServeCase {
  const char* name;
  bool seated;  // a customer has joined the group
  bool inZone;  // npcControl
  bool served;  // the table already has a cup
  int cups;     // in hand on entry
  bool expectServe;
};

TEST_F(CoffeeTableTest, CupIsServedOnlyToASeatedCustomerNotYetServed) {
  const std::vector<ServeCase> cases = {
      {"seated, cups", true, true, false, 1, true},
      {"no cups", true, true, false, 0, false},
      {"empty table", false, false, false, 1, false},
      {"customer left the zone", true, false, false, 1, false},
      {"customer in zone, not in group", false, true, false, 1, false},
      {"already served", true, true, true, 1, false},
  };
  int table = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh table group of the fixture for each case, reset by hand.
    const int at = table++ % 3;
    NpcTable& t = *tables[static_cast<std::size_t>(at)];
    Transform& group = Group(at);
    for (std::size_t i = 2; i < group.childCount(); ++i)
      scene.Destroy(group.GetChild(i)->gameObject());
    Steps(1);
    if (c.seated) {
      // This table's customer, already in its group (as the zone puts it there).
      GameObject& guest = scene.Instantiate(*scene.FindTemplate("Npc"), &group);
      auto* walker = guest.GetComponent<NpcNavMesh>();
      walker->target = director->coffeTransform[static_cast<std::size_t>(at)];
      walker->ID = at;
      walker->SetEnabled(false);
    }
    t.npcControl = c.inZone;
    t.isObject = c.served;
    t.control = false;
    for (auto& cup : player->handList) scene.Destroy(*cup);
    player->handList.clear();
    for (int i = 0; i < c.cups; ++i) player->handList.push_back(scene.CreateObject("Cup").ref());
    player->handGlass = true;
    const int before = tutorial->coffeAnimControl;
    Serve(at);
    EXPECT_EQ(t.control, c.expectServe);
    EXPECT_EQ(static_cast<int>(player->handList.size()), c.cups - (c.expectServe ? 1 : 0));
    EXPECT_EQ(tutorial->coffeAnimControl, before + (c.expectServe ? 1 : 0));
    EXPECT_EQ(player->handGlass, !player->handList.empty()) << "cleared whenever the hand is empty";
    t.control = false;
    t.isObject = false;
  }
}

// A customer of another business whose ID is this table's number (a ski customer has ID 2),
// standing where table 2's customer would sit, is no customer of the table: no cup, no payment,
// and the table's own customer is served afterwards.
TEST_F(CoffeeTableTest, OnlyTheCustomerBoundForThisTablesSeatIsServed) {
  Transform& seat = *director->coffeTransform[2];
  GameObject& slot = scene.CreateObject("SkiSlot");
  slot.transform().SetPosition(seat.position());
  GameObject& skier = scene.Instantiate(*scene.FindTemplate("Npc"), seat.position(), Quat());
  auto* walker = skier.GetComponent<NpcNavMesh>();
  walker->target = Ref<Transform>(&slot.transform(), slot.token());
  walker->ID = 2;
  Steps(25);
  ASSERT_EQ(skier.transform().parent(), &Group(2)) << "the skier stands in table 2's zone";
  ASSERT_TRUE(tables[2]->npcControl);
  FetchCups(1);
  Serve(2);
  EXPECT_FALSE(tables[2]->isObject) << "no cup for a customer bound elsewhere";
  EXPECT_FALSE(tables[2]->control);
  EXPECT_EQ(player->handList.size(), 1u);
  EXPECT_EQ(tutorial->coffeAnimControl, 0);
  EXPECT_NE(walker->target, tables[2]->npcCoffeFinishTarget) << "nor is it sent to the exit";

  SeatCustomer(2);
  Serve(2);
  EXPECT_TRUE(tables[2]->isObject) << "the table's own customer is served";
  EXPECT_TRUE(player->handList.empty());
}

TEST_F(CoffeeTableTest, StandingInTheZoneWhenTheCustomerArrivesServesNothing) {
  FetchCups(1);
  MovePlayer(ZoneCentre(2));
  Steps(2);
  SeatCustomer(2);
  EXPECT_FALSE(tables[2]->isObject) << "the table serves on the player's entry only";
  MovePlayer(kPlayerAway);
  Steps(2);
  MovePlayer(ZoneCentre(2));
  Steps(2);
  EXPECT_TRUE(tables[2]->isObject);
}

TEST_F(CoffeeTableTest, ServedCustomerLeavesThePendingListAndTheNextIsSentAtOnce) {
  // All three tables seated, three customers pending.
  std::vector<Ref<GameObject>> seated;
  for (int i = 0; i < 3; ++i) seated.push_back(SeatCustomer(i).gameObject().ref());
  ASSERT_EQ(director->npcCoffe.size(), 3u);
  FetchCups(1);
  LogCapture log;
  Serve(1);
  ASSERT_EQ(director->npcCoffe.size(), 3u) << "one out, one in";
  EXPECT_EQ(director->npcCoffe[0], seated[0].get());
  EXPECT_EQ(director->npcCoffe[1], seated[2].get());
  GameObject& next = *director->npcCoffe[2];
  auto* walker = next.GetComponent<NpcNavMesh>();
  EXPECT_EQ(walker->ID, 1);
  EXPECT_EQ(walker->target, director->coffeTransform[1].get());
  EXPECT_TRUE(log.Contains("CCC: Seat"));
  EXPECT_EQ(WalkersForTable(1), 2) << "the served customer is still seated";
}

TEST_F(CoffeeTableTest, FullPendingListAfterTheRemovalSendsNoOne) {
  SeatCustomer(0);
  // Three other customers already on their way to table 2.
  for (int i = 0; i < 3; ++i) {
    GameObject& npc = scene.Instantiate(*scene.FindTemplate("Npc"), Vec3{-12, 0, -12}, Quat());
    npc.GetComponent<NpcNavMesh>()->ID = 2;
    director->npcCoffe.push_back(npc.ref());
  }
  FetchCups(1);
  Serve(0);
  EXPECT_EQ(director->npcCoffe.size(), 3u);
  EXPECT_EQ(WalkersForTable(0), 1) << "no new customer for table 0";
}

TEST_F(CoffeeTableTest, CustomerPaysFiveSecondsAfterServingAndWalksToTheExit) {
  NpcNavMesh& npc = SeatCustomer(0);
  Ref<GameObject> guest = npc.gameObject().ref();
  FetchCups(1);
  Ref<GameObject> cup = player->handList.back();
  Serve(0);  // the player leaves at once
  const float served = scene.time();
  while (scene.time() < served + 4.9f) Steps(1);
  EXPECT_TRUE(Pile(0).moneyStackObject.empty());
  EXPECT_TRUE(npc.sitBool);
  while (scene.time() < served + 5.05f) Steps(1);
  EXPECT_FALSE(tables[0]->control);
  EXPECT_FALSE(tables[0]->isObject);
  EXPECT_FLOAT_EQ(tables[0]->time, 5.0f);
  EXPECT_FALSE(cup) << "the served cup is removed";
  EXPECT_EQ(npc.target.get(), &scene.Find("/Exit")->transform());
  EXPECT_FALSE(npc.sitBool);
  EXPECT_FALSE(npc._animator->GetBool("Sit"));
  Steps(40);  // pieces land 0.2 s apart
  EXPECT_EQ(Pile(0).moneyStackObject.size(), 3u);
  EXPECT_TRUE(Pile(1).moneyStackObject.empty());
  // It walks out of the zone and is removed at the exit.
  for (int i = 0; i < 60 * 20 && guest; ++i) Steps(1);
  EXPECT_FALSE(guest);
}

TEST_F(CoffeeTableTest, NextCustomerSeatedBeforeThePaidOneLeavesCanStillBeServed) {
  // The next customer is sent for when the cup is served and arrives about when the paid one
  // stands up: the paid one walking out must not leave the newcomer unservable.
  Ref<GameObject> guest = SeatCustomer(0).gameObject().ref();
  FetchCups(2);
  Serve(0);
  for (int i = 0; i < 60 * 20 && guest; ++i) Steps(1);
  ASSERT_FALSE(guest);
  ASSERT_EQ(Group(0).childCount(), 3u) << "the next customer has sat down";
  EXPECT_TRUE(tables[0]->npcControl);
  Serve(0);
  EXPECT_TRUE(tables[0]->isObject);
  EXPECT_EQ(tutorial->coffeAnimControl, 2);
  EXPECT_TRUE(player->handList.empty());
}

TEST_F(CoffeeTableTest, PaymentReleasesTheServedCustomerWhileAPaidOneIsStillInTheGroup) {
  // A far exit: the paid customer is still walking (and still in the group) when the next one
  // has been seated, served and has paid.
  scene.Find("/Exit")->transform().SetPosition({-26, 0, -27});
  // The director sends no one else: its pending list is full of customers bound elsewhere.
  for (int i = 0; i < 3; ++i) director->npcCoffe.push_back(scene.CreateObject("Elsewhere").ref());
  NpcNavMesh& first = SeatCustomer(0);
  FetchCups(2);
  Serve(0);
  while (tables[0]->control) Steps(1);
  ASSERT_EQ(first.target.get(), &scene.Find("/Exit")->transform());
  Steps(10);  // on its way, not yet out of the zone
  ASSERT_EQ(first.transform().parent(), &Group(0));
  EXPECT_TRUE(tables[0]->npcControl);
  Serve(0);
  EXPECT_FALSE(tables[0]->isObject) << "a paid customer on its way out gets no second cup";
  EXPECT_EQ(player->handList.size(), 1u);

  NpcNavMesh& second = SeatCustomer(0);
  ASSERT_EQ(first.transform().parent(), &Group(0)) << "the paid one is still in the group";
  ASSERT_EQ(Group(0).GetChild(2), &first.transform());
  Serve(0);
  ASSERT_TRUE(tables[0]->isObject);
  while (tables[0]->control) Steps(1);
  EXPECT_EQ(second.target.get(), &scene.Find("/Exit")->transform()) << "the served one leaves";
  EXPECT_FALSE(second.sitBool);
  EXPECT_FALSE(second._animator->GetBool("Sit"));
}

TEST_F(CoffeeTableTest, CustomerPassingOnItsWayToAnotherTableIsNotServed) {
  // A customer for table 1 walking through table 0's zone joins that group for a while.
  GameObject& npc =
      scene.Instantiate(*scene.FindTemplate("Npc"), ZoneCentre(0) - Vec3{0, 2.75f, 0}, Quat());
  auto* walker = npc.GetComponent<NpcNavMesh>();
  walker->ID = 1;  // standing still here, as if caught between two steps of its way
  Steps(3);
  ASSERT_EQ(npc.transform().parent(), &Group(0));
  FetchCups(1);
  ASSERT_TRUE(tables[0]->npcControl);
  Serve(0);
  EXPECT_FALSE(tables[0]->isObject);
  EXPECT_EQ(player->handList.size(), 1u);
}

}  // namespace
}  // namespace fp::test
