// Paint-on-mesh: one stamp of the plough's blade, and a headless minute of ploughing, with the heap
// allocations they make.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/CountingAllocator.h"
#include "app/Session.h"
#include "platform/Log.h"
#include "platform/Paint.h"
#include "platform/PaintView.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"
#include "platform/render/PaintLook.h"

namespace fp {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kDriveSpeed = 10.0f;  // the player's (and so the driven plough's) speed, m/s

// The light the window shades painted faces with in these figures.
const PaintLight kLight{Vec3{0.3f, 1, 0.45f}.Normalized(), {1, 1, 1, 1}, {0.4f, 0.4f, 0.4f, 1}};

// A turned 14 m x 6 m road at `density` texels per metre with two paint colours (and, when
// `counted`, a counter of the first), the first already stamped where the sweeps below go.
PaintSurface& SweepRoad(Scene& scene, float density, int (&colors)[2], bool counted) {
  GameObject& o = scene.CreateObject("Road");
  o.transform().SetLocalScale({14, 0.1f, 6});
  o.transform().SetLocalEulerAngles({0, 20, 0});
  auto* road = o.AddComponent<PaintSurface>();
  road->density = density;
  if (counted) o.AddComponent<PaintCoverageCounter>()->contributions = {{{1, 0, 0, 1}, 0}};
  colors[0] = road->ColorIndex({1, 0, 0, 1});
  colors[1] = road->ColorIndex({0, 0, 1, 1});
  road->Stamp({0, 0, 0}, 1.3f, colors[0]);
  return *road;
}

// One frame of the blade's sweep: 1/6 m at driving speed, radius 1.3 m (the base blade), over a
// road at 8 texels per metre, alternating two colours so that every stamp changes its texels.
void BM_Stamp(benchmark::State& state) {
  Scene scene;
  int colors[2];
  PaintSurface* road = &SweepRoad(scene, static_cast<float>(state.range(0)), colors, true);
  long changed = 0, stamps = 0, allocs = 0;
  for (auto _ : state) {
    const long before = gAllocations.load(std::memory_order_relaxed);
    changed += road->Stamp({0, 0, 0}, {kDriveSpeed * kFrame, 0, 0}, 1.3f, colors[stamps % 2]);
    allocs += gAllocations.load(std::memory_order_relaxed) - before;
    ++stamps;
  }
  state.counters["texels"] = static_cast<double>(changed) / static_cast<double>(stamps);
  state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(stamps);
}
BENCHMARK(BM_Stamp)->Arg(4)->Arg(8)->Arg(32);

// What the window adds to the same sweep: the face's look made again around the changed texels
// (the rectangle it uploads), with the stamp itself.
void BM_StampAndLook(benchmark::State& state) {
  Scene scene;
  int colors[2];
  PaintSurface* road = &SweepRoad(scene, static_cast<float>(state.range(0)), colors, false);
  PaintQuad q;
  DescribePaint(*road, q);
  PaintLook look;
  look.Update(q, kLight);
  long sent = 0, frames = 0, allocs = 0;
  for (auto _ : state) {
    const long before = gAllocations.load(std::memory_order_relaxed);
    road->Stamp({0, 0, 0}, {kDriveSpeed * kFrame, 0, 0}, 1.3f, colors[frames % 2]);
    DescribePaint(*road, q);
    sent += look.Update(q, kLight).area();
    benchmark::DoNotOptimize(look.Rectangles(false).data());
    allocs += gAllocations.load(std::memory_order_relaxed) - before;
    ++frames;
  }
  state.counters["texelsSent"] = static_cast<double>(sent) / static_cast<double>(frames);
  state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_StampAndLook)->Arg(4)->Arg(8)->Arg(32);

// The valley's look made whole, as when it is first seen or the light changes: 720 x 800 texels
// with a track across it.
void BM_ValleyLookWhole(benchmark::State& state) {
  Scene scene;
  GameObject& o = scene.CreateObject("Valley");
  o.transform().SetLocalScale({180, 1, 200});
  auto* valley = o.AddComponent<PaintSurface>();
  valley->density = 4;
  const int color = valley->ColorIndex({0.6f, 0.65f, 0.75f, 1});
  for (float x = -80; x < 80; x += 0.5f) valley->Stamp({x, 0, 0.3f * x}, 1.3f, color);
  PaintQuad q;
  DescribePaint(*valley, q);
  PaintLook look;
  for (auto _ : state) benchmark::DoNotOptimize(look.Update(q, kLight, true).area());
}
BENCHMARK(BM_ValleyLookWhole)->Unit(benchmark::kMillisecond);

// The route the plough is carried along, round the north and west roads over the valley.
const std::vector<Vec3> kRoute = {{0, 2.75f, 6},    {0, 2.75f, 33},   {-24, 2.75f, 33},
                                  {-24, 2.75f, -9}, {-14, 2.75f, -9}, {0, 2.75f, 6}};

// Carries `plough` `frames` frames along the route at driving speed, facing where it goes.
template <typename StepFn>
void DriveRoute(Transform& plough, int frames, StepFn step) {
  std::size_t leg = 0;
  float along = 0;
  for (int f = 0; f < frames; ++f) {
    Vec3 a = kRoute[leg], b = kRoute[leg + 1];
    float length = Distance(a, b);
    along += kDriveSpeed * kFrame;
    if (along > length) {
      along -= length;
      leg = (leg + 1) % (kRoute.size() - 1);
      a = kRoute[leg];
      b = kRoute[leg + 1];
      length = Distance(a, b);
    }
    plough.SetPosition(Lerp(a, b, along / length));
    plough.SetEulerAngles({0, std::atan2(b.x - a.x, b.z - a.z) * kRad2Deg, 0});
    step();
  }
}

// A minute of ploughing in a scene of the resort's painted ground alone: the valley (180 m by
// 200 m at 4 texels per metre) and the two counted roads (8 per metre), and the plough's blade.
// Every frame paints; the frames allocate nothing.
const char* const kPaintGround = R"({"objects": [
    {"name": "Valley", "position": [0, -0.5, 0], "scale": [180, 1, 200], "components": [
      {"type": "PaintSurface", "density": 4}]},
    {"name": "WestRoad", "position": [-20, -0.02, -8], "scale": [14, 0.1, 6], "components": [
      {"type": "PaintSurface", "density": 8},
      {"type": "PaintCoverageCounter", "contributions": [{"color": [0.74, 0.78, 0.86]}]}]},
    {"name": "NorthRoad", "position": [0, -0.02, 20], "scale": [7, 0.1, 30], "components": [
      {"type": "PaintSurface", "density": 8},
      {"type": "PaintCoverageCounter", "contributions": [{"color": [0.74, 0.78, 0.86]}]}]},
    {"name": "Plough", "position": [0, 2.75, 6], "children": [
      {"name": "Blade0", "position": [0, -2.2, 2.2], "components": [
        {"type": "PaintBrush", "radius": 1.3, "color": [0.74, 0.78, 0.86], "layers": 1}]}]}
  ]})";

void BM_PaintMinute(benchmark::State& state) {
  const char* scene = kPaintGround;
  long frames = 0, allocs = 0;
  float north = 0;
  std::unique_ptr<Scene> owned;  // torn down outside the timed part
  for (auto _ : state) {
    state.PauseTiming();
    owned = std::make_unique<Scene>();
    Scene& s = *owned;
    auto r = LoadSceneText(scene, "paint-minute", s);
    if (!r.ok) state.SkipWithError(r.error.c_str());
    s.Awake();
    // The first frames build the masks and the scene's own per-frame lists.
    s.Frame(kFrame);
    s.Frame(kFrame);
    Transform& plough = s.Find("/Plough")->transform();
    state.ResumeTiming();
    const long before = gAllocations.load();
    DriveRoute(plough, 60 * 60, [&] { s.Frame(kFrame); });
    allocs += gAllocations.load() - before;
    frames += 60 * 60;
    state.PauseTiming();
    north = s.Find("/NorthRoad")->GetComponent<PaintCoverageCounter>()->contributions[0].ratio;
    state.ResumeTiming();
  }
  state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  state.counters["northCleared"] = north;
}
BENCHMARK(BM_PaintMinute)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same ground with the plough parked: a minute of frames in which the blade never moves. It
// stamped its disc on the first frame; after that the paint phase stamps nothing.
void BM_ParkedMinute(benchmark::State& state) {
  std::unique_ptr<Scene> owned;
  long allocs = 0, frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    owned = std::make_unique<Scene>();
    Scene& s = *owned;
    auto r = LoadSceneText(kPaintGround, "parked-minute", s);
    if (!r.ok) state.SkipWithError(r.error.c_str());
    s.Awake();
    s.Frame(kFrame);
    s.Frame(kFrame);
    state.ResumeTiming();
    const long before = gAllocations.load();
    for (int f = 0; f < 60 * 60; ++f) s.Frame(kFrame);
    allocs += gAllocations.load() - before;
    frames += 60 * 60;
  }
  state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_ParkedMinute)->Unit(benchmark::kMillisecond)->Iterations(5);

// A minute of the real resort with the plough carried along the same route, with its brushes
// painting (1) or switched off (0): the difference is what painting costs the whole game.
void BM_ResortPloughingMinute(benchmark::State& state) {
  Log::SetStderr(false);
  const bool paint = state.range(0) != 0;
  float north = 0, west = 0;
  std::unique_ptr<Session> owned;  // torn down outside the timed part
  for (auto _ : state) {
    state.PauseTiming();
    owned.reset();
    auto dir = std::filesystem::temp_directory_path() / "fp-bench-paint";
    std::filesystem::remove_all(dir);
    owned = std::make_unique<Session>();
    Session& s = *owned;
    SessionOptions o;
    o.scenePath = std::string(FP_SOURCE_DIR) + "/assets/scenes/resort.json";
    o.dataDir = dir.string();
    o.logToFile = false;
    std::string err;
    if (!s.Open(o, &err)) state.SkipWithError(err.c_str());
    s.Step(kFrame);
    for (PaintBrush* b : s.scene().FindObjectsOfType<PaintBrush>()) b->active = paint;
    Transform& plough = s.scene().Find("/Plough")->transform();
    state.ResumeTiming();
    DriveRoute(plough, 60 * 60, [&] { s.Step(kFrame); });
    state.PauseTiming();
    auto ratio = [&](const char* road) {
      return s.scene().Find(road)->GetComponent<PaintCoverageCounter>()->contributions[0].ratio;
    };
    north = ratio("/Road/NorthRoad");
    west = ratio("/Road/WestRoad");
    state.ResumeTiming();
  }
  state.counters["northCleared"] = north;
  state.counters["westCleared"] = west;
}
BENCHMARK(BM_ResortPloughingMinute)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace fp

BENCHMARK_MAIN();
