// What sound costs the game: a cue asked for headless (no device, so nothing to do), the same with
// a cue log recording it, and a minute of the coffee loop headless with and without a cue log.
#include <benchmark/benchmark.h>

#include "CoffeeLoop.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "app/Session.h"
#include "customers/SpawnManager.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/audio/Resample.h"
#include "player/PlayerMovement.h"

namespace fp {
namespace {

// One-shot and held-loop calls as the behaviours make them, plus the runner's end of frame.
void BM_CueCallHeadless(benchmark::State& state) {
  for (auto _ : state) {
    Audio::Play("zone_coin", 1.5f);
    Audio::Hold("plough_engine", 0.7f, 1.2f);
    Audio::EndFrame();
  }
}
BENCHMARK(BM_CueCallHeadless);

void BM_CueCallRecorded(benchmark::State& state) {
  AudioCueLog log;
  for (auto _ : state) {
    Audio::Play("zone_coin", 1.5f);
    Audio::Hold("plough_engine", 0.7f, 1.2f);
    Audio::EndFrame();
    if (log.cues.size() > 4096) log.Clear();
  }
}
BENCHMARK(BM_CueCallRecorded);

// The mixer thread's own work for a held loop: one device buffer (1,024 stereo frames, 23 ms of
// sound) resampled while its pitch glides, as the loop voice's effect callback does it.
void BM_LoopVoiceBuffer(benchmark::State& state) {
  std::vector<std::int16_t> loop(44100 * 2);
  for (std::size_t i = 0; i < loop.size(); ++i)
    loop[i] = static_cast<std::int16_t>((i * 7919) % 20000 - 10000);
  std::vector<std::int16_t> out(1024 * 2);
  double phase = 0;
  for (auto _ : state) {
    phase = ResampleLoop(loop.data(), loop.size() / 2, 2, phase, 1.0, 1.3, out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_LoopVoiceBuffer);

// A pitched copy of a short one-shot (0.1 s, stereo), made once per quarter tone and kept.
void BM_PitchedCopy(benchmark::State& state) {
  std::vector<std::int16_t> sound(4410 * 2, 1000);
  for (auto _ : state) benchmark::DoNotOptimize(Repitch(sound.data(), 4410, 2, 1.19));
}
BENCHMARK(BM_PitchedCopy);

// The coffee loop (customers served, coins, piles, footsteps) for a minute of game time; with the
// argument 1 a cue log records every cue asked for.
void BM_CoffeeMinuteCues(benchmark::State& state) {
  Log::SetStderr(false);
  const bool record = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    Session s;
    OpenCoffeeLoop(s, "fp-bench-audio", state);
    std::optional<AudioCueLog> log;
    if (record) log.emplace();
    state.ResumeTiming();
    for (int i = 0; i < 60 * 60; ++i) s.Step(1.0f / 60);
    benchmark::DoNotOptimize(s.scene().frameCount());
    state.counters["cues"] = log ? static_cast<double>(log->cues.size()) : 0.0;
  }
}
BENCHMARK(BM_CoffeeMinuteCues)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace fp

BENCHMARK_MAIN();
