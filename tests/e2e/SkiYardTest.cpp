// The ski-kit shop's yard in the real resort: the shop's queue stands well inside the yard, away
// from its edge, and with customers waiting in the queue the player walks into every slot's zone
// from all around.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "../support/TempDataDir.h"
#include "ResortDriver.h"
#include "customers/SpawnManager.h"

namespace fp {
namespace {

TEST(SkiYard, QueueStandsInsideTheYardAndThePlayerReachesEverySlot) {
  TempDataDir data("fp-e2e-yard");
  ResortDriver d(data.path);
  ASSERT_TRUE(d.opened);
  d.Wait(0.2f);
  d.Get("/SkiShop").SetActive(true);
  // The yard's top face, from its transform (a unit box scaled to the yard).
  Transform& yard = d.Get("/SkiShop/Yard").transform();
  const Vec3 c = yard.position(), half = yard.lossyScale() * 0.5f;
  const char* slots[] = {"Ski1", "Ski2", "Ski3"};
  for (const char* slot : slots) {
    SCOPED_TRACE(slot);
    const Vec3 s = d.Get(std::string("/SkiQueue/") + slot).transform().position();
    const float margin = std::min(half.x - std::fabs(s.x - c.x), half.z - std::fabs(s.z - c.z));
    EXPECT_GE(margin, 2.5f) << "the slot stands at least 2.5 m inside the yard's edge";
  }

  // Three customers wait in the queue.
  for (int i = 0; i < 3; ++i) {
    SpawnManager::Instance->NpcSpawnSki(0);
    d.Wait(3);
  }
  ASSERT_TRUE(d.Until(
      [&] {
        for (const char* slot : slots)
          if (d.Get(std::string("/SkiQueue/") + slot).transform().childCount() == 0) return false;
        return true;
      },
      30));
  Transform& player = d.Get("/Player").transform();
  for (const char* slot : slots) {
    const Vec3 s = d.Get(std::string("/SkiQueue/") + slot).transform().position();
    for (int a = 0; a < 12; ++a) {
      SCOPED_TRACE(std::string(slot) + " from direction " + std::to_string(a));
      const float ang = static_cast<float>(a) * 3.14159265f / 6;
      ASSERT_TRUE(d.WalkTo(s + Vec3{6 * std::cos(ang), 0, 6 * std::sin(ang)}, 0.6f, 10));
      // Inside the slot's zone (2.2 m square) with the player's 0.5 m radius.
      EXPECT_TRUE(d.WalkTo(s, 0.6f, 6, [&] {
        const Vec3 p = player.position();
        return std::fabs(p.x - s.x) < 1.0f && std::fabs(p.z - s.z) < 1.0f;
      }));
    }
  }
}

}  // namespace
}  // namespace fp
