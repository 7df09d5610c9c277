// Models on the CPU: loading a file, and posing 40 animated people a frame (clip sampling, a
// crossfade for some of them, joint matrices), alone and as the scene view does it before the
// renderer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../tests/support/TempDataDir.h"
#include "../tests/support/TestModels.h"
#include "platform/Animator.h"
#include "platform/Graphics.h"
#include "platform/Models.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"
#include "platform/SceneView.h"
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

// Every model file the game ships, read and parsed, as a window run's first frame asks for them.
void BM_LoadEveryModel(benchmark::State& state) {
  std::vector<std::string> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(FP_SOURCE_DIR) + "/assets/models"))
    if (entry.path().extension() == ".glb") files.push_back(entry.path().string());
  std::size_t vertices = 0;
  for (auto _ : state) {
    vertices = 0;
    for (const std::string& f : files) {
      fp::ModelData model;
      std::string err;
      if (!fp::LoadModelFile(f, model, err)) state.SkipWithError(err.c_str());
      vertices += model.vertices.size();
    }
  }
  state.counters["models"] = static_cast<double>(files.size());
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_LoadEveryModel)->Unit(benchmark::kMillisecond);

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

// The scene view's whole model work for 40 walking people, as in the window: each person's
// ModelRenderer finds its Animator, is posed from its state (a fifth of them crossfading, as they
// change state every half second in turns) and becomes a draw with its joints.
void BM_SceneView40Walkers(benchmark::State& state) {
  fp::TempDataDir dir("fp-bench-models");
  fp::test::WriteModelFile(dir.path + "/models/rig.glb",
                           fp::test::RigModel(kJoints, kClips, kKeys));
  fp::Models::SetDirectory(dir.path + "/models");
  std::string objects;
  for (int i = 0; i < 40; ++i) {
    objects += std::string(i ? "," : "") + R"({"name":"P)" + std::to_string(i) +
               R"(","position":[)" + std::to_string(i % 8) + ",0," + std::to_string(i / 8) +
               R"(],"components":[{"type":"Animator","parameters":[{"name":"walking"}],
               "states":[{"name":"Idle","clip":"Idle"},{"name":"Walk","when":"walking","clip":"Walk"}]}],
               "children":[{"name":"Look","components":[{"type":"ModelRenderer","model":"rig"}]}]})";
  }
  fp::Scene scene;
  fp::SceneLoadResult r = fp::LoadSceneText(
      R"({"objects":[{"name":"Camera","tag":"MainCamera","position":[4,3,-8],
          "components":[{"type":"Camera"}]},)" +
          objects + "]}",
      "walkers", scene);
  if (!r.ok) {
    state.SkipWithError(r.error.c_str());
    return;
  }
  scene.Awake();
  std::vector<fp::Animator*> animators;
  for (int i = 0; i < 40; ++i)
    animators.push_back(scene.Find("/P" + std::to_string(i))->GetComponent<fp::Animator>());
  fp::SceneView view;
  fp::FrameDesc frame;
  int f = 0;
  auto step = [&] {
    ++f;
    for (int i = 0; i < 40; ++i)
      if ((f + i * 3) % 30 == 0)
        animators[static_cast<std::size_t>(i)]->SetBool("walking", (f / 30 + i) % 2 == 1);
    scene.Frame(1.0f / 60);
  };
  for (int i = 0; i < 120; ++i) {
    step();
    view.Build(scene, frame, 1280, 720, 1.0f / 60);
  }
  for (auto _ : state) {
    state.PauseTiming();
    step();
    state.ResumeTiming();
    view.Build(scene, frame, 1280, 720, 1.0f / 60);
    benchmark::DoNotOptimize(frame.joints.data());
  }
  state.counters["models"] = static_cast<double>(frame.models.size());
  fp::Models::SetDirectory("");
}
BENCHMARK(BM_SceneView40Walkers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
