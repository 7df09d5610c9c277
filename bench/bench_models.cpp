// Models on the CPU: loading a file, and posing 40 animated people a frame (clip sampling, a
// crossfade for some of them, joint matrices), as the scene view does before the renderer.
#include <benchmark/benchmark.h>

#include "../tests/support/TestModels.h"
#include "platform/render/ModelData.h"
#include "platform/render/Pose.h"

namespace {

constexpr int kJoints = 24, kClips = 5, kKeys = 31;  // a person's rig, one second at 30 keys

void BM_ParseModel(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = fp::test::RigModel(kJoints, kClips, kKeys);
  fp::ModelData model;
  std::string err;
  for (auto _ : state) {
    if (!fp::ParseModel(bytes, "rig.glb", model, err)) state.SkipWithError(err.c_str());
    benchmark::DoNotOptimize(model.vertices.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["vertices"] = static_cast<double>(model.vertices.size());
}
BENCHMARK(BM_ParseModel)->Unit(benchmark::kMillisecond);

void BM_ReadClipInfo(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = fp::test::RigModel(kJoints, kClips, kKeys);
  fp::ModelInfo info;
  std::string err;
  for (auto _ : state) {
    if (!fp::ParseModelInfo(bytes, "rig.glb", info, err)) state.SkipWithError(err.c_str());
    benchmark::DoNotOptimize(info.clips.data());
  }
}
BENCHMARK(BM_ReadClipInfo)->Unit(benchmark::kMillisecond);

// One frame of 40 walking people: each samples its clip at its own time; every fourth is in a
// crossfade from another clip.
void BM_Pose40People(benchmark::State& state) {
  fp::ModelData model;
  std::string err;
  if (!fp::ParseModel(fp::test::RigModel(kJoints, kClips, kKeys), "rig.glb", model, err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  constexpr int kPeople = 40;
  std::vector<fp::Mat4> joints(kPeople * (model.joints.size() + 1));
  fp::Poser poser;
  float t = 0;
  for (auto _ : state) {
    t += 1.0f / 60;
    for (int i = 0; i < kPeople; ++i) {
      fp::PoseRequest r;
      r.clip = i % kClips;
      r.time = t + 0.1f * static_cast<float>(i);
      if (i % 4 == 0) {
        r.fromClip = (i + 1) % kClips;
        r.fromTime = r.time;
        r.fade = 0.5f;
      }
      poser.Pose(model, r, &joints[static_cast<std::size_t>(i) * (model.joints.size() + 1)]);
    }
    benchmark::DoNotOptimize(joints.data());
  }
}
BENCHMARK(BM_Pose40People)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
