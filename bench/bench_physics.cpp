// Cost of the collision world in a resort-sized scene: 500 static boxes (buildings, fences,
// crates, trees), 50 trigger zones (shop doors, queue spots, lift stations) and 30 bodies that
// move every tick (the player, customers, the plough; a third of them carry a trigger sphere).
#include "platform/physics/PhysicsWorld.h"

#include "platform/Physics.h"
#include "platform/Scene.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "../tests/support/CountingAllocator.h"

namespace {

using namespace fp;

// Side of the square map in metres. Moving bodies get circle centres 10 m in from the edges, so an
// 8 m circle stays at least 2 m inside.
constexpr float kMapSize = 120.0f;

// A linear congruential generator with a fixed seed: each Resort in one build gets the same
// layout, so timings from separate runs compare the same work. The unsigned arithmetic wraps
// modulo 2^32 by definition.
struct Rng {
  std::uint32_t s = 12345;
  float Next() {  // [0, 1)
    s = s * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly. The largest value, 16777215
    // / 16777216, is therefore still below 1; all 32 bits could round up to 1.
    return static_cast<float>(s >> 8) / 16777216.0f;
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
};

// The scene the world benchmarks share. bodies, centres and phases are parallel lists, one entry
// per moving body, and MoveBodies relies on their equal length.
struct Resort {
  PhysicsWorld world;
  std::vector<ColliderId> bodies;
  std::vector<Vec3> centres;
  std::vector<float> phases;

  Resort() {
    Rng rng;
    for (int i = 0; i < 500; ++i) {
      ColliderDesc d;
      d.shape.size = {rng.Range(0.5f, 4), rng.Range(0.5f, 4), rng.Range(0.5f, 4)};
      d.layer = i % 3;
      ColliderId id = world.Add(d);
      world.SetTransform(id, {rng.Range(0, kMapSize), 0, rng.Range(0, kMapSize)},
                         Quat::AngleAxis(rng.Range(0, 90), Vec3::Up()), Vec3::One());
    }
    for (int i = 0; i < 50; ++i) {
      ColliderDesc d;
      d.isTrigger = true;
      d.layer = 5;
      d.shape.size = {3, 3, 3};
      ColliderId id = world.Add(d);
      world.SetTransform(id, {rng.Range(0, kMapSize), 0, rng.Range(0, kMapSize)}, Quat{},
                         Vec3::One());
    }
    for (int i = 0; i < 30; ++i) {
      ColliderDesc d;
      // Ids run from 1 to 30, one per moving body; the static boxes and zones keep the field's
      // default.
      d.bodyId = static_cast<std::uint32_t>(i + 1);
      d.layer = 8;
      // i = 0, 3, ... 27 become trigger spheres, 10 in all; the other 20 are solid capsules.
      if (i % 3 == 0) {
        d.isTrigger = true;
        d.shape.kind = ShapeKind::Sphere;
        d.shape.radius = 1.5f;
      } else {
        d.shape.kind = ShapeKind::Capsule;
        d.shape.radius = 0.4f;
        d.shape.height = 1.8f;
      }
      bodies.push_back(world.Add(d));
      centres.push_back({rng.Range(10, kMapSize - 10), 0, rng.Range(10, kMapSize - 10)});
      phases.push_back(rng.Range(0, 2 * kPi));
    }
  }

  // Every body walks a circle of radius 8 m, a little further each tick.
  void MoveBodies(int tick) {
    // The wrap keeps the angle below 40.96 rad, where float steps are still fine. One tick is 0.01
    // rad, or 0.08 m along the circle. At the wrap each body jumps about half a circle, since
    // 40.96 rad is about 6.52 turns.
    float t = static_cast<float>(tick % 4096) * 0.01f;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      float a = t + phases[i];
      Vec3 p = centres[i] + Vec3{8 * std::cos(a), 0, 8 * std::sin(a)};
      world.SetTransform(bodies[i], p, Quat::AngleAxis(a * kRad2Deg, Vec3::Up()), Vec3::One());
    }
  }
};

// Measures placing the 30 bodies plus one step. The 5000 warm-up ticks exceed the 4096-tick cycle,
// so each pose, and the jump at the wrap, has occurred once before timing starts.
void BM_StepWithMovingBodies(benchmark::State& state) {
  Resort r;
  std::vector<TriggerEvent> events;
  events.reserve(1024);
  int tick = 0;
  for (int i = 0; i < 5000; ++i) {  // settle pools and vectors
    r.MoveBodies(tick++);
    events.clear();
    r.world.Step(events);
  }
  // Read after the warm-up, so that only allocations made by the measured ticks are counted.
  long allocs = gAllocations.load();
  std::size_t eventCount = 0;
  for (auto _ : state) {
    r.MoveBodies(tick++);
    events.clear();
    r.world.Step(events);
    eventCount += events.size();
    benchmark::DoNotOptimize(events.data());
  }
  double n = static_cast<double>(state.iterations());
  state.counters["allocs_per_tick"] = static_cast<double>(gAllocations.load() - allocs) / n;
  state.counters["events_per_tick"] = static_cast<double>(eventCount) / n;
}
BENCHMARK(BM_StepWithMovingBodies)->Unit(benchmark::kMicrosecond);

// The bodies are placed once and then stay put, which leaves the cost of a step with no transform
// changed in between. The 100 untimed steps absorb the first reaction to that placement.
void BM_StepOnly(benchmark::State& state) {
  Resort r;
  std::vector<TriggerEvent> events;
  events.reserve(1024);
  r.MoveBodies(7);
  for (int i = 0; i < 100; ++i) {
    events.clear();
    r.world.Step(events);
  }
  long allocs = gAllocations.load();
  for (auto _ : state) {
    events.clear();
    r.world.Step(events);
    benchmark::DoNotOptimize(events.data());
  }
  state.counters["allocs_per_tick"] =
      static_cast<double>(gAllocations.load() - allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StepOnly)->Unit(benchmark::kMicrosecond);

struct Ray {
  Vec3 origin, dir;
};

// Callers pick rays with "& 255", so the count must stay a power of two and match that mask. The
// seed differs from the scene's, which keeps the rays from repeating its number sequence.
std::vector<Ray> MakeRays() {
  Rng rng{777};
  std::vector<Ray> rays;
  for (int i = 0; i < 256; ++i) {
    Vec3 o{rng.Range(0, kMapSize), rng.Range(0.2f, 1.5f), rng.Range(0, kMapSize)};
    float a = rng.Range(0, 2 * kPi);
    rays.push_back({o, {std::cos(a), rng.Range(-0.1f, 0.1f), std::sin(a)}});
  }
  return rays;
}

void BM_Raycast(benchmark::State& state) {
  Resort r;
  r.MoveBodies(3);
  std::vector<Ray> rays = MakeRays();
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Ray& ray = rays[i++ & 255];
    // The benchmark argument is the ray's reach, 20 or 100; the mask has all layer bits set.
    auto hit = r.world.Raycast(ray.origin, ray.dir, static_cast<float>(state.range(0)), ~0u);
    hits += hit ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_RaycastAll(benchmark::State& state) {
  Resort r;
  r.MoveBodies(3);
  std::vector<Ray> rays = MakeRays();
  std::vector<RayHit> hits;
  // One list serves all iterations, so its storage is reused between casts.
  hits.reserve(64);
  std::size_t i = 0;
  for (auto _ : state) {
    const Ray& ray = rays[i++ & 255];
    r.world.RaycastAll(ray.origin, ray.dir, 100, ~0u, hits);
    benchmark::DoNotOptimize(hits.data());
  }
}
BENCHMARK(BM_RaycastAll)->Unit(benchmark::kMicrosecond);

void BM_MoveCapsule(benchmark::State& state) {
  Resort r;
  r.MoveBodies(3);
  std::vector<Ray> rays = MakeRays();
  std::size_t i = 0;
  for (auto _ : state) {
    const Ray& ray = rays[i++ & 255];
    // The vertical part is dropped, leaving a level step of 0.2 m. Each move starts from a ray
    // origin and not from the previous end, so iterations don't depend on one another.
    Vec3 step = Vec3{ray.dir.x, 0, ray.dir.z} * 0.2f;  // one tick of running
    Vec3 end = r.world.MoveCapsule(ray.origin, 0.4f, 1.8f, step, {});
    benchmark::DoNotOptimize(end);
  }
}
BENCHMARK(BM_MoveCapsule)->Unit(benchmark::kMicrosecond);

}  // namespace

// Ending a scene of N boxes on a grid, one collider each (tens of thousands: a large generated
// level): the components leave the collision world one by one as the objects go.
void BM_DestroySceneWithColliders(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // The smallest grid side that holds n boxes: for 5000 the root is about 70.7, so 71 columns.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  for (auto _ : state) {
    // Building the scene is kept off the clock; only the reset below is meant to be timed.
    state.PauseTiming();
    auto scene = std::make_unique<Scene>();
    for (int i = 0; i < n; ++i) {
      GameObject& o = scene->CreateObject("Box");
      o.transform().SetPosition(
          {static_cast<float>(i % side) * 3, 0, static_cast<float>(i / side) * 3});
      o.AddComponent<BoxCollider>();
    }
    scene->Frame(0.02f);  // the colliders join the world
    state.ResumeTiming();
    scene.reset();
  }
  // Gives Complexity() the size to fit against, which shows how the time grows from 5000 to 40000
  // boxes.
  state.SetComplexityN(n);
}
BENCHMARK(BM_DestroySceneWithColliders)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

BENCHMARK_MAIN();
