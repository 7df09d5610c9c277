// The cable car's rides: a cabin per boarding customer, the rider seated 0.1 s later, the cabin
// leaving 0.2 s after the entry and removed at the top with its rider, which sends the next ski
// customer and counts the ride at the station.
#include <gtest/gtest.h>

#include "ShopsFixture.h"

namespace fp::test {
namespace {

class CableCarRideTest : public ShopsTest {
 protected:
  std::vector<GameObject*> Cabins() {
    std::vector<GameObject*> out;
    for (Transform* t : scene.roots())
      if (t->gameObject().name().starts_with("Cabin") && !t->gameObject().isTemplate())
        out.push_back(&t->gameObject());
    return out;
  }
};

TEST_F(CableCarRideTest, RiderGetsACabinSitsInItAndIsRemovedAtTheTop) {
  // Two pending ski customers; the rider is the oldest.
  director->NpcSpawnSki(2);
  director->NpcSpawnSki(2);
  Ref<GameObject> second = director->npcSki[1];
  station->level = 1;
  LogCapture log;
  NpcNavMesh& rider = Customer(SlotT("Board").position(), nullptr, true);
  Ref<GameObject> riderRef = rider.gameObject().ref();
  Ref<GameObject> kit = scene.CreateObject("Kit", rider.handTransform->parent()).ref();

  Steps(1);  // the entry
  std::vector<GameObject*> cabins = Cabins();
  ASSERT_EQ(cabins.size(), 1u);
  Ref<GameObject> cabin = cabins[0]->ref();
  const Vec3 bottom = SlotT("Bottom").position();
  EXPECT_NEAR((cabin->transform().position() - bottom).Length(), 0.0f, 1e-4f);
  const Vec3 e = cabin->transform().eulerAngles();
  const Quat want = Quat::Euler(Vec3{-90, -90, 0});
  EXPECT_NEAR((cabin->transform().rotation().Rotate(Vec3::Forward()) - want.Rotate(Vec3::Forward()))
                  .Length(),
              0.0f, 1e-3f)
      << ToString(e);
  EXPECT_EQ(rider.transform().parent(), nullptr);

  Steps(5);  // 0.1 s
  EXPECT_EQ(rider.transform().parent(), &cabin->transform());
  EXPECT_NEAR((rider.transform().position() - (bottom + Vec3{0, 0.6f, 0})).Length(), 0.0f, 1e-3f);
  EXPECT_FALSE(rider.enabled());
  EXPECT_FALSE(rider.gameObject().GetComponent<NavMeshAgent>()->enabled());
  EXPECT_EQ(log.Count("Girdik Abi teleferige"), 1u);

  Steps(5);  // 0.2 s: the cabin sets off
  Steps(2);
  EXPECT_GT((cabin->transform().position() - bottom).Length(), 0.01f);
  EXPECT_EQ(director->npcSki.size(), 2u);

  // One second of ride: 50 steps; the cabin arrives within the last of them.
  Steps(47);
  ASSERT_TRUE(cabin);
  EXPECT_EQ(station->level, 1);
  Steps(3);
  EXPECT_FALSE(cabin) << "removed at the top";
  EXPECT_FALSE(riderRef);
  EXPECT_FALSE(kit) << "with everything the rider holds";
  EXPECT_EQ(station->level, 2);
  ASSERT_EQ(director->npcSki.size(), 2u) << "oldest entry out, one new customer in";
  EXPECT_EQ(director->npcSki[0], second.get());
  EXPECT_EQ(director->npcSki[1]->transform().parent(), &SlotT("Ski3"));
  EXPECT_EQ(log.Count("Girdik Abi teleferige"), 1u);
}

TEST_F(CableCarRideTest, EveryBoardingCustomerRidesInItsOwnCabin) {
  NpcNavMesh& a = Customer(SlotT("Board").position(), nullptr, true);
  NpcNavMesh& b = Customer(SlotT("Board").position() + Vec3{0.8f, 0, 0}, nullptr, true);
  director->npcSki = {a.gameObject().ref(), b.gameObject().ref()};
  Steps(6);
  ASSERT_EQ(Cabins().size(), 2u);
  EXPECT_NE(a.transform().parent(), b.transform().parent());
  Steps(60);
  EXPECT_TRUE(Cabins().empty());
  EXPECT_EQ(station->level, 2);
  ASSERT_EQ(director->npcSki.size(), 2u) << "each ride end sends a ski customer";
  for (const auto& pending : director->npcSki)
    EXPECT_EQ(pending->transform().parent(), &SlotT("Ski3")) << "both riders left the list";
}

TEST_F(CableCarRideTest, SeatedRiderPassingThroughTheBoardingZoneDoesNotBoardAgain) {
  NpcNavMesh& rider = Customer(SlotT("Board").position(), nullptr, true);
  Steps(6);
  ASSERT_EQ(Cabins().size(), 1u);
  ASSERT_FALSE(rider.enabled());
  Ref<GameObject> cabin = Cabins()[0]->ref();
  Steps(1);  // the seated rider has left the zone
  // The cabin swings back through the zone before it sets off.
  cabin->transform().SetPosition(SlotT("Board").position() - Vec3{0, 0.6f, 0});
  Steps(2);
  EXPECT_EQ(Cabins().size(), 1u) << "one rider, one cabin";
  Steps(60);
  EXPECT_TRUE(Cabins().empty());
  EXPECT_EQ(station->level, 1) << "one ride ended";
}

TEST_F(CableCarRideTest, OnlyCustomersBoard) {
  MovePlayer(SlotT("Board").position() + Vec3{0, 2.75f, 0});
  Steps(5);
  EXPECT_TRUE(Cabins().empty());
}

TEST_F(CableCarRideTest, AfterThreeRidesTheNextCustomerWaitsAtTheLastSlot) {
  MovePlayer(kAtSwitch);
  Steps(20);
  MovePlayer(kAway);
  ASSERT_TRUE(station->levelBool);
  // Served customers come through the cable-car queue one after the other.
  std::vector<Ref<GameObject>> riders;
  for (int i = 0; i < 4; ++i) {
    NpcNavMesh& npc = Customer(SlotT("Ski13").position(), &SlotT("Ski13"), true);
    riders.push_back(npc.gameObject().ref());
    if (i < 3) {
      ASSERT_TRUE(StepUntil([&] { return !riders.back(); }, 2000)) << "ride " << i + 1;
      EXPECT_EQ(station->level, i + 1);
    }
  }
  EXPECT_FALSE(station->levelBool);
  EXPECT_EQ(station->level, 3);
  Steps(300);
  ASSERT_TRUE(riders[3]);
  EXPECT_EQ(riders[3]->transform().parent(), &SlotT("Ski11"));
  EXPECT_TRUE(riders[3]->GetComponent<NpcNavMesh>()->enabled());
}

}  // namespace
}  // namespace fp::test
