// The physics tick runs every frame; once the world has settled it must not touch the heap.
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "../../support/CountingAllocator.h"

namespace fp {
namespace {

TEST(StepAllocation, SteadyStateStepAndMovesAllocateNothing) {
  PhysicsWorld world;
  ColliderDesc zone;
  zone.isTrigger = true;
  zone.shape.size = {3, 3, 3};
  ColliderDesc crate;
  ColliderDesc walker;
  walker.shape.kind = ShapeKind::Capsule;
  walker.shape.radius = 0.4f;
  walker.shape.height = 1.8f;
  std::vector<ColliderId> bodies;
  for (int i = 0; i < 8; ++i) {
    ColliderId z = world.Add(zone);
    world.SetTransform(z, {i * 4.0f, 0, 0}, Quat{}, Vec3::One());
    ColliderId c = world.Add(crate);
    world.SetTransform(c, {i * 4.0f, 0, 3}, Quat{}, Vec3::One());
    walker.bodyId = static_cast<std::uint32_t>(i + 1);
    walker.isTrigger = i % 2 == 0;  // some carry a trigger, like a pickup radius
    bodies.push_back(world.Add(walker));
  }
  std::vector<TriggerEvent> events;
  events.reserve(256);
  auto tick = [&](int frame) {
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      float t = static_cast<float>(frame % 64) / 64.0f * 2 * kPi;
      Vec3 p{i * 4.0f + 3 * std::cos(t + static_cast<float>(i)), 0, 2 * std::sin(t)};
      world.SetTransform(bodies[i], p, Quat::AngleAxis(t * kRad2Deg, Vec3::Up()), Vec3::One());
    }
    events.clear();
    world.Step(events);
  };
  for (int f = 0; f < 256; ++f) tick(f);  // warm-up: pools and vectors reach their size

  long before = gAllocations.load();
  int eventsSeen = 0;
  for (int f = 0; f < 256; ++f) {
    tick(f);
    eventsSeen += static_cast<int>(events.size());
  }
  EXPECT_EQ(gAllocations.load() - before, 0);
  EXPECT_GT(eventsSeen, 0);  // the loop really did produce trigger traffic

  std::vector<RayHit> hits;
  hits.reserve(16);
  auto queries = [&] {
    world.Raycast({-5, 0, 0}, {1, 0, 0}, 50, ~0u);
    world.RaycastAll({-5, 0, 3}, {1, 0, 0}, 50, ~0u, hits);
    world.MoveCapsule({0, 0, -3}, 0.4f, 1.8f, {2, 0, 8}, {});
  };
  queries();  // the first query sizes Bullet's tree-walk stacks
  before = gAllocations.load();
  for (int i = 0; i < 100; ++i) queries();
  EXPECT_EQ(gAllocations.load() - before, 0);
}

}  // namespace
}  // namespace fp
