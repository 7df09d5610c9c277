// The road gates of the real resort: while a gate stands, walking customers go round it; once
// the gate opener has removed it, they walk straight through where it stood.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../support/TempDataDir.h"
#include "ResortDriver.h"
#include "customers/NpcNavMesh.h"
#include "customers/SpawnManager.h"
#include "platform/Navigation.h"

namespace fp {
namespace {

// Walks a customer from 4 m before the gate to 4 m behind it; whether it stepped onto the
// gate's ground, and whether it arrived.
struct Walk {
  bool crossed = false;
  bool arrived = false;
};

Walk WalkAcross(ResortDriver& d, const Transform& gate) {
  const Vec3 at = gate.position();
  Scene& scene = d.scene();
  GameObject& goal = scene.CreateObject("Goal");
  goal.transform().SetPosition(at + Vec3{0, 0, 4});
  GameObject& npc =
      scene.Instantiate(*SpawnManager::Instance->NpcPrefabs, at + Vec3{0, 0, -4}, Quat());
  npc.GetComponent<NpcNavMesh>()->target = Ref<Transform>(&goal.transform(), goal.token());
  Walk w;
  for (int i = 0; i < 60 * 15 && !w.arrived; ++i) {
    d.Frame();
    const Vec3 p = npc.transform().position();
    if (std::fabs(p.x - at.x) < 3.3f && std::fabs(p.z - at.z) < 1.3f) w.crossed = true;
    w.arrived = std::hypot(p.x - at.x, p.z - at.z - 4) < 0.6f;
  }
  scene.Destroy(npc);
  scene.Destroy(goal);
  d.Frame();
  return w;
}

TEST(RoadGateObstacle, CustomersGoRoundAStandingGateAndThroughAnOpenedOne) {
  TempDataDir data("fp-e2e-gates");
  ResortDriver d(data.path);
  ASSERT_TRUE(d.opened);
  d.Wait(0.2f);
  ASSERT_NE(SpawnManager::Instance.get(), nullptr);
  for (const char* name : {"CoffeeGate", "WestGate", "NorthGate", "ParkingGate"}) {
    SCOPED_TRACE(name);
    GameObject& gate = d.Get(std::string("/Gates/") + name);
    ASSERT_NE(gate.GetComponent<NavMeshObstacle>(), nullptr);
    const Walk closed = WalkAcross(d, gate.transform());
    EXPECT_TRUE(closed.arrived) << "round the gate";
    EXPECT_FALSE(closed.crossed) << "never across the standing gate";
    gate.SetActive(false);  // what the plough's gate opener does
    const Walk open = WalkAcross(d, gate.transform());
    EXPECT_TRUE(open.arrived);
    EXPECT_TRUE(open.crossed) << "straight through where the gate stood";
  }
}

}  // namespace
}  // namespace fp
