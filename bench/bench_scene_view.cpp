// Building a window frame from the scene (SceneView::Build) for the busy resort: the CPU side of
// a frame before the renderer, without GL. Falling snow plays, the stick is held.
#include <benchmark/benchmark.h>

#include "../tests/support/CountingAllocator.h"
#include "../tests/support/TempDataDir.h"
#include "app/Session.h"
#include "platform/Graphics.h"
#include "platform/SceneView.h"

namespace {

void BM_SceneViewBuild(benchmark::State& state) {
  fp::TempDataDir dir("fp-bench-view");
  fp::Session session;
  fp::SessionOptions o;
  o.scenePath = std::string(FP_SOURCE_DIR) + "/bench/scenes/busy_resort.json";
  o.dataDir = dir.path;
  o.logToFile = false;
  std::string err;
  if (!session.Open(o, &err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  if (fp::GameObject* snow = session.scene().Find("/Snowfall"))
    if (auto* p = snow->GetComponent<fp::ParticleSystem>()) p->Play();
  fp::SceneView view;
  view.joystick = {true, 200, 500, 240, 470, 80};
  fp::FrameDesc frame;
  for (int i = 0; i < 600; ++i) {  // ten seconds: customers out, the snowfall filled
    session.Step(1.0f / 60);
    view.Build(session.scene(), frame, 1280, 720, 1.0f / 60);
  }
  long allocations = fp::gAllocations.load();
  for (auto _ : state) {
    view.Build(session.scene(), frame, 1280, 720, 1.0f / 60);
    benchmark::DoNotOptimize(frame.items.data());
  }
  state.counters["allocs/frame"] =
      static_cast<double>(fp::gAllocations.load() - allocations) / state.iterations();
  state.counters["items"] = static_cast<double>(frame.items.size());
  state.counters["particles"] = static_cast<double>(frame.particles.size());
}
BENCHMARK(BM_SceneViewBuild)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
