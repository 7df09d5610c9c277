// The player's per-frame update runs every frame and must not touch the heap.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "PlayerFixture.h"

namespace {
std::atomic<long> gAllocations{0};
}

// Counting replacements of the global allocation functions for this test program.
[[gnu::noinline]] void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) {
  return operator new(n);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

// The temporary buffers of the standard algorithms use the nothrow forms; they must pair with
// the replacements above.
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
[[gnu::noinline]] void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
  return operator new(n, t);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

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
