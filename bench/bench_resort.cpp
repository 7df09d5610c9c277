// The resort as a whole: loading it, and running its coffee loop headless.
#include <benchmark/benchmark.h>

#include "CoffeeLoop.h"

#include <chrono>
#include <filesystem>

#include "app/Session.h"
#include "customers/SpawnManager.h"
#include "platform/Log.h"
#include "platform/SceneFile.h"
#include "platform/Storage.h"
#include "player/PlayerMovement.h"

namespace fp {
namespace {

const std::string kResort = std::string(FP_SOURCE_DIR) + "/assets/scenes/resort.json";

// File, templates and navigation mesh.
void BM_LoadResort(benchmark::State& state) {
  Log::SetStderr(false);
  Storage::SetDataDirectory((std::filesystem::temp_directory_path() / "fp-bench-load").string());
  for (auto _ : state) {
    Scene scene;
    auto r = LoadSceneFile(kResort, scene);
    if (!r.ok) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(scene.objectCount());
  }
}
BENCHMARK(BM_LoadResort)->Unit(benchmark::kMillisecond);

// One minute of game time of the coffee business at work: the shop stands, three customers walk
// in from the spawn point and sit, the player stands at the coffee machine filling the tray.
void BM_CoffeeLoopMinute(benchmark::State& state) {
  Log::SetStderr(false);
  for (auto _ : state) {
    state.PauseTiming();
    Session s;
    OpenCoffeeLoop(s, "fp-bench-coffee", state);
    state.ResumeTiming();
    for (int i = 0; i < 60 * 60; ++i) s.Step(1.0f / 60);
    benchmark::DoNotOptimize(s.scene().frameCount());
  }
}
BENCHMARK(BM_CoffeeLoopMinute)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace fp

BENCHMARK_MAIN();
