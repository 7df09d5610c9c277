// Navigation costs at the size of a full resort: the mesh build at level load and the crowd step
// every frame.
#include "platform/nav/NavWorld.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using fp::NavAgentId;
using fp::NavWorld;
using fp::Quat;
using fp::Vec3;

// A 200 m x 200 m square with 100 buildings of varied size and heading on a 10 x 10 grid, 20 m
// apart, leaving streets between them.
fp::NavGeometry Town() {
  fp::NavGeometry g;
  g.AddPlane({0, 0, 0}, {200, 0, 200});
  for (int i = 0; i < 100; ++i) {
    const float cx = -90.0f + static_cast<float>(i % 10) * 20.0f;
    const float cz = -90.0f + static_cast<float>(i / 10) * 20.0f;
    const float w = 6.0f + static_cast<float>(i % 3) * 2.0f;
    const float d = 5.0f + static_cast<float>(i % 4) * 1.5f;
    const float h = 3.0f + static_cast<float>(i % 5);
    g.AddBox({cx, h * 0.5f, cz}, {w, h, d}, Quat::Euler(0, static_cast<float>(i * 17 % 90), 0));
  }
  return g;
}

void BM_BuildTownMesh(benchmark::State& state) {
  const fp::NavGeometry g = Town();
  for (auto _ : state) {
    NavWorld world;
    std::string error;
    if (!world.Build(g, fp::NavBuildSettings{}, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(world.Built());
  }
}
BENCHMARK(BM_BuildTownMesh)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 100 followers, each told every frame where its (slowly walking) leader now is, then one crowd
// step of 1/60 s. The leaders walk circles in the streets.
void BM_CrowdFollowFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  NavWorld world;
  std::string error;
  if (!world.Build(Town(), fp::NavBuildSettings{}, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  struct Follower {
    NavAgentId id;
    Vec3 center;
    float phase;
  };
  std::vector<Follower> followers;
  for (int i = 0; i < count; ++i) {
    // Street crossings lie halfway between the buildings.
    const Vec3 c{-80.0f + static_cast<float>(i % 10) * 20.0f, 0,
                 -80.0f + static_cast<float>(i / 10 % 10) * 20.0f};
    const NavAgentId id = world.AddAgent(c + Vec3{1, 0, 0}, fp::NavAgentParams{});
    if (id < 0) {
      state.SkipWithError("agent could not be placed");
      return;
    }
    followers.push_back({id, c, static_cast<float>(i) * 0.7f});
  }
  const float dt = 1.0f / 60.0f;
  float t = 0;
  auto leader = [&](const Follower& f) {
    const float a = f.phase + t * 0.4f;  // 3 m radius at 0.4 rad/s: 1.2 m/s
    return f.center + Vec3{3.0f * std::cos(a), 0, 3.0f * std::sin(a)};
  };
  // Settle: everybody has its first path.
  for (int i = 0; i < 120; ++i, t += dt) {
    for (const Follower& f : followers) world.SetDestination(f.id, leader(f));
    world.Update(dt);
  }
  for (auto _ : state) {
    for (const Follower& f : followers) world.SetDestination(f.id, leader(f));
    world.Update(dt);
    t += dt;
  }
  int walking = 0;
  for (const Follower& f : followers) walking += world.HasPath(f.id) ? 1 : 0;
  state.counters["walking"] = walking;
  state.counters["agents"] = count;
}
BENCHMARK(BM_CrowdFollowFrame)->Arg(100)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The same crowd with a fresh far destination for everybody at once (a rush to the lifts).
void BM_CrowdRushFrame(benchmark::State& state) {
  NavWorld world;
  std::string error;
  if (!world.Build(Town(), fp::NavBuildSettings{}, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<NavAgentId> ids;
  for (int i = 0; i < 100; ++i) {
    const Vec3 c{-80.0f + static_cast<float>(i % 10) * 20.0f, 0,
                 -80.0f + static_cast<float>(i / 10) * 20.0f};
    ids.push_back(world.AddAgent(c, fp::NavAgentParams{}));
  }
  const float dt = 1.0f / 60.0f;
  int frame = 0;
  for (auto _ : state) {
    if (frame % 600 == 0) {
      const float side = (frame / 600) % 2 ? 80.0f : -80.0f;
      for (size_t i = 0; i < ids.size(); ++i)
        world.SetDestination(ids[i], {side, 0, -80.0f + static_cast<float>(i % 10) * 20.0f});
    }
    world.Update(dt);
    ++frame;
  }
}
BENCHMARK(BM_CrowdRushFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
