// The ski queues: customers move slot by slot as the next slot empties, the counter hands the
// player's top kit to the registered customer, who pays at once and queues for the cable car;
// the last slot lets customers through only while the station takes riders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShopsFixture.h"

namespace fp::test {
namespace {

using SkiShopQueueTest = ShopsTest;

// The slot objects sit at height 0 and the customer's capsule reaches down to its own origin, so a
// slot's position can be used as a standing point unchanged.
Vec3 Ground(Transform& t) {
  return t.position();
}

TEST_F(SkiShopQueueTest, SpawnedCustomerMovesSlotBySlotAndIsRegisteredAtTheCounter) {
  // Index 2 picks the third entry of the director's skiTransform list, "/Ski3", the far end of the
  // shop queue.
  director->NpcSpawnSki(2);
  ASSERT_EQ(director->npcSki.size(), 1u);
  Ref<GameObject> npc = director->npcSki[0];
  ASSERT_EQ(npc->transform().parent(), &SlotT("Ski3"));

  std::vector<std::string> parents{"Ski3"};
  // The limit of 1500 steps is 30 s. The straight way from the spawn point to "Ski3" is about 34
  // m, some 7 s at speed 5, which leaves ample time for queueing.
  for (int i = 0; i < 1500 && npc->transform().parent() != &SlotT("Ski1"); ++i) {
    Steps(1);
    // The parent is dereferenced without a check. That holds in the shop queue, where a customer
    // passes from slot to slot, but not past "Ski11", which releases it with no parent.
    const std::string now = npc->transform().parent()->gameObject().name();
    if (now != parents.back()) parents.push_back(now);
  }
  EXPECT_EQ(parents, (std::vector<std::string>{"Ski3", "Ski2", "Ski1"}));
  auto* walker = npc->GetComponent<NpcNavMesh>();
  EXPECT_EQ(walker->target, &SlotT("Ski1"));
  EXPECT_EQ(Slot("Ski2").targetNPC, npc.get()) << "the slot that passed it on registers it";

  // Becoming a child of "Ski1" reserves the place while the customer is still walking there;
  // registration follows once it stands in the zone, hence the second wait.
  ASSERT_TRUE(StepUntil([&] { return Slot("Ski1").targetNPC == npc.get(); }, 600))
      << "the counter registers the customer standing in it";
  EXPECT_EQ(Slot("Ski1").handPosition, walker->handTransform.get());
  EXPECT_EQ(npc->transform().parent(), &SlotT("Ski1")) << "the counter has no next slot";
}

TEST_F(SkiShopQueueTest, CustomerWaitsWhileTheNextSlotIsTakenAndMovesOnTheFirstStepAfter) {
  // A slot counts as taken when it has a child, so a bare object without any customer component is
  // enough to block "Ski2".
  GameObject& other = scene.CreateObject("Waiting", &SlotT("Ski2"));
  NpcNavMesh& npc = Customer(Ground(SlotT("Ski3")), &SlotT("Ski3"));
  Steps(50);
  EXPECT_EQ(npc.transform().parent(), &SlotT("Ski3"));
  EXPECT_EQ(npc.target, &SlotT("Ski3"));
  scene.Destroy(other);
  Steps(1);  // the slot empties at the end of this frame
  EXPECT_EQ(npc.transform().parent(), &SlotT("Ski3"));
  Steps(1);
  EXPECT_EQ(npc.transform().parent(), &SlotT("Ski2"));
  EXPECT_EQ(npc.target, &SlotT("Ski2"));
}

TEST_F(SkiShopQueueTest, HandOverGivesTheTopKitAndTheCustomerPaysAndLeavesForTheCableCar) {
  NpcNavMesh& npc = Customer(Ground(SlotT("Ski1")), &SlotT("Ski1"));
  // The counter must have registered the customer before the player arrives, because the hand-over
  // is expected within a single step.
  Steps(3);
  ASSERT_EQ(Slot("Ski1").targetNPC, &npc.gameObject());
  FetchKits(2);
  Ref<GameObject> top = player->handListSnow.back();
  Ref<GameObject> bottom = player->handListSnow.front();
  // The stack top marks where the next kit will land, one kit height of 0.2 above the topmost
  // carried kit. Every carry position used here has the same player height, so world heights can
  // be compared.
  const float topY = StackTop().position().y;
  const int wallet = MoneyManager::Instance->MONEY;

  MovePlayer(kAtCounter);
  Steps(1);
  NpcSki& counter = Slot("Ski1");
  EXPECT_TRUE(counter.isObject);
  EXPECT_EQ(counter.hand, top.get());
  ASSERT_EQ(player->handListSnow.size(), 1u);
  EXPECT_EQ(player->handListSnow[0], bottom.get());
  EXPECT_TRUE(player->handSnow) << "one kit is still carried";
  Transform& hand = *npc.handTransform;
  // The kit becomes a sibling of the hand point, not its child, and takes over that point's
  // position and yaw.
  EXPECT_EQ(top->transform().parent(), hand.parent());
  EXPECT_NEAR((top->transform().position() - hand.position()).Length(), 0.0f, 1e-3f);
  EXPECT_NEAR(top->transform().eulerAngles().y, hand.eulerAngles().y, 1e-2f);
  EXPECT_NEAR(StackTop().position().y, topY - 0.2f, 1e-4f);
  EXPECT_EQ(stack->level, 1);
  EXPECT_TRUE(npc.isObject);
  EXPECT_EQ(npc.target, &SlotT("Ski13"));
  // The place in the cable-car queue is taken in the same step as the hand-over, although the
  // customer has yet to walk there from the counter.
  EXPECT_EQ(npc.transform().parent(), &SlotT("Ski13"));
  EXPECT_EQ(tutorial->snoweAnimControl, 1);

  Steps(40);
  EXPECT_EQ(Pile("ShopPile").moneyStackObject.size(), 3u) << "15 coins in pieces of five";
  EXPECT_EQ(MoneyManager::Instance->MONEY, wallet) << "the money waits in the pile";

  // The next kit made fills the freed place on the stack.
  MovePlayer(kAtStack);
  ASSERT_TRUE(StepUntil([&] { return player->handListSnow.size() == 2; }, 20));
  MovePlayer(kAway);
  Steps(8);
  // With two kits the marker was at topY. The hand-over lowered it to topY - 0.2, the new kit
  // lands there, and the marker rises to topY again.
  EXPECT_NEAR(player->handListSnow.back()->transform().position().y, topY - 0.2f, 1e-3f)
      << "where the handed-over kit sat";
  EXPECT_NEAR(StackTop().position().y, topY, 1e-3f);
}

TEST_F(SkiShopQueueTest, PlayerStayingAtTheCounterServesTheNextCustomerAndNotTheLastOneAgain) {
  NpcNavMesh& first = Customer(Ground(SlotT("Ski1")), &SlotT("Ski1"));
  NpcNavMesh& second = Customer(Ground(SlotT("Ski2")), &SlotT("Ski2"));
  Steps(3);
  FetchKits(3);
  MovePlayer(kAtCounter);
  Steps(1);
  ASSERT_TRUE(first.isObject);
  // A hand-over sets the counter's isObject, which blocks further ones, so serving the second
  // customer also shows that the flag is cleared while the player stays in the zone.
  ASSERT_TRUE(StepUntil([&] { return second.isObject; }, 600)) << "the second one is served";
  EXPECT_EQ(player->handListSnow.size(), 1u) << "one kit each";
  EXPECT_EQ(first.handTransform->parent()->childCount(), 2u) << "hand point and one kit";
  EXPECT_EQ(second.handTransform->parent()->childCount(), 2u);
  // Two hand-overs leave this at 1, so it is not a tally of kits.
  EXPECT_EQ(tutorial->snoweAnimControl, 1);
  EXPECT_EQ(stack->level, 1);
  Steps(100);
  EXPECT_EQ(player->handListSnow.size(), 1u) << "nobody else to serve";
  EXPECT_EQ(Pile("ShopPile").moneyStackObject.size(), 6u);
}

TEST_F(SkiShopQueueTest, KitHandedOverBeforeItSettledStaysInTheCustomersHand) {
  NpcNavMesh& npc = Customer(Ground(SlotT("Ski1")), &SlotT("Ski1"));
  Steps(3);
  // Taken before any kit is carried, and in local space so that moving the player does not affect
  // it.
  const float base = StackTop().localPosition().y;
  MovePlayer(kAtStack);
  // Unlike FetchKits, this does not wait for the kit to settle: the kit is listed as carried while
  // it is still moving.
  ASSERT_TRUE(StepUntil([&] { return player->handListSnow.size() == 1; }, 20));
  Ref<GameObject> kit = player->handListSnow[0];
  MovePlayer(kAtCounter);  // still flying onto the stack
  Steps(1);
  ASSERT_EQ(Slot("Ski1").hand, kit.get());
  MovePlayer(kAway);
  // Ten steps outlast the eight that FetchKits allows for settling, so a leftover flight would
  // have pulled the kit out of the hand by now.
  Steps(10);
  EXPECT_NEAR((kit->transform().position() - npc.handTransform->position()).Length(), 0.0f, 1e-3f);
  EXPECT_EQ(kit->transform().parent(), npc.handTransform->parent());
  EXPECT_NEAR(StackTop().localPosition().y, base, 1e-4f) << "raised once, lowered once";
  EXPECT_EQ(stack->level, 0);
}

// Each row breaks exactly one condition of the hand-over and meets the others, so a condition that
// stops being checked shows up in its own row.
struct NoHandOverCase {
  const char* name;
  bool customer;        // someone stands at the counter
  bool served;          // ... already carrying a kit
  int kits;             // carried by the player
  bool slotHandedOver;  // the counter's isObject
};

TEST_F(SkiShopQueueTest, NoHandOverWithoutAnUnservedCustomerKitsAndAFreeCounter) {
  const std::vector<NoHandOverCase> cases = {
      {"nobody at the counter", false, false, 1, false},
      {"no kits", true, false, 0, false},
      {"counter already handed over", true, false, 1, true},
      {"customer already served", true, true, 1, false},
  };
  NpcSki& counter = Slot("Ski1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MovePlayer(kAway);
    // The rows share one scene, so the counter's registration is emptied before each of them.
    counter.targetNPC = {};
    counter.handPosition = {};
    NpcNavMesh* npc = nullptr;
    if (c.customer) {
      npc = &Customer(Ground(SlotT("Ski1")), &SlotT("Ski1"));
      Steps(2);
      // A served customer is registered the way it was before its hand-over.
      counter.targetNPC = npc->gameObject().ref();
      counter.handPosition = npc->handTransform;
      npc->isObject = c.served;
    }
    // These kits are plain objects that bypass the stack, so handSnow has to be set by hand to
    // agree with the list.
    player->handListSnow.clear();
    for (int i = 0; i < c.kits; ++i)
      player->handListSnow.push_back(scene.CreateObject("Kit").ref());
    player->handSnow = c.kits > 0;
    player->handGlass = true;  // no cups in hand: the counter clears it
    counter.isObject = c.slotHandedOver;

    MovePlayer(kAtCounter);
    Steps(3);
    EXPECT_EQ(static_cast<int>(player->handListSnow.size()), c.kits);
    EXPECT_EQ(tutorial->snoweAnimControl, 0);
    // The cleared flag proves that the counter did react to the player; without it, an unchanged
    // kit count could just mean that the zone was missed.
    EXPECT_FALSE(player->handGlass);
    if (npc) {
      EXPECT_EQ(npc->transform().parent(), &SlotT("Ski1"));
      scene.Destroy(npc->gameObject());
    }
    MovePlayer(kAway);
    // Destruction takes effect at the end of a frame, so the old customer is gone and the player
    // out of the zone before the next row starts.
    Steps(2);
  }
  // The same 40 steps are enough for a full payment to appear in the hand-over test, so a late one
  // would show here.
  Steps(40);
  EXPECT_TRUE(Pile("ShopPile").moneyStackObject.empty());
}

TEST_F(SkiShopQueueTest, CableQueueMovesOnAndTheLastSlotWaitsForTheStation) {
  NpcNavMesh& npc = Customer(Ground(SlotT("Ski13")), &SlotT("Ski13"), /*served=*/true);
  ASSERT_TRUE(StepUntil([&] { return npc.transform().parent() == &SlotT("Ski11"); }, 800));
  // The customer is reparented before it arrives. Four seconds let it cover the 4 m to "Ski11", so
  // what holds it there is the station and not the walk.
  Steps(200);
  EXPECT_EQ(npc.transform().parent(), &SlotT("Ski11")) << "the station is not taking riders";
  EXPECT_EQ(npc.target, &SlotT("Ski11"));

  MovePlayer(kAtSwitch);
  ASSERT_TRUE(StepUntil([&] { return station->levelBool; }, 30));
  MovePlayer(kAway);
  Steps(1);
  // The boarding zone is not a queue slot: the customer gets it as a target but no new parent,
  // which leaves "Ski11" empty for the next one.
  EXPECT_EQ(npc.transform().parent(), nullptr) << "released to the boarding point";
  EXPECT_EQ(npc.target, &SlotT("Board"));
}

TEST_F(SkiShopQueueTest, CableQueueSlotsLeaveACustomerWhereTheNextSlotIsTaken) {
  GameObject& other = scene.CreateObject("Waiting", &SlotT("Ski12"));
  NpcNavMesh& npc = Customer(Ground(SlotT("Ski13")), &SlotT("Ski13"), true);
  Steps(50);
  EXPECT_EQ(npc.transform().parent(), &SlotT("Ski13"));
  scene.Destroy(other);
  // One step for the blocker to disappear at the end of its frame, one for "Ski13" to see the free
  // slot and pass the customer on.
  Steps(2);
  EXPECT_EQ(npc.transform().parent(), &SlotT("Ski12"));
}

}  // namespace
}  // namespace fp::test
