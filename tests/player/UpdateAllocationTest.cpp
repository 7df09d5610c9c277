// The player's per-frame update runs every frame and must not touch the heap.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "PlayerFixture.h"

#include "../support/CountingAllocator.h"

namespace fp::test {
namespace {

struct HandsCase {
  const char* name;
  bool glass, snow;
};

TEST_F(PlayerTest, UpdateAllocatesNothingInAnyCarryingState) {
  Load(PlayerSceneJson());
  stick->SetRaw(0.6f, 0.8f);
  const HandsCase cases[] = {{"empty", false, false}, {"cups", true, false}, {"kits", false, true}};
  for (const HandsCase& c : cases) {
    player->handGlass = c.glass;
    player->handSnow = c.snow;
    Steps(scene, 2);  // first frames may add parameters and find the camera
    const long before = gAllocations.load();
    for (int i = 0; i < 200; ++i) {
      stick->SetRaw(i % 2 ? 0.05f : 0.6f, 0.8f);  // walking and slow steps alike
      player->Update();
    }
    EXPECT_EQ(gAllocations.load() - before, 0) << c.name;
  }
}

}  // namespace
}  // namespace fp::test
