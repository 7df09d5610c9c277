// Cost of the engine core: frames of idle and busy scenes, running tweens and waiting tasks, and
// loading a scene file. Every frame benchmark also reports the heap allocations per frame in the
// steady state (the counting allocator below), which must be zero.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"
#include "platform/Task.h"
#include "platform/Tween.h"

#include "../tests/support/CountingAllocator.h"

namespace fp {

// Overrides no per-frame hook: the cost of such objects per frame must be nothing.
class BenchIdle : public Behaviour {
 public:
  int starts = 0;
  void OnStart() override { ++starts; }
};

// Overrides Update with a trivial body.
class BenchCounter : public Behaviour {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

// Starts a task that keeps waiting a different time, so some resume in every frame.
class BenchWaiter : public Behaviour {
 public:
  float period = 1.0f;
  long resumes = 0;
  void OnStart() override { StartTask(Loop()); }
  Task Loop() {
    for (;;) {
      co_await Wait(period);
      ++resumes;
    }
  }
};

// Authored fields of the kinds a game object carries, for the load benchmark.
class BenchFields : public Behaviour {
 public:
  int count = 0;
  float speed = 0;
  std::string title;
  Vec3 offset{};
  Ref<GameObject> target;
  std::vector<Ref<Transform>> points;
};

FP_REGISTER_TYPE(BenchIdle) {}
FP_REGISTER_TYPE(BenchCounter) {}
FP_REGISTER_TYPE(BenchWaiter) {
  t.Field("period", &BenchWaiter::period);
}
FP_REGISTER_TYPE(BenchFields) {
  t.Field("count", &BenchFields::count);
  t.Field("speed", &BenchFields::speed);
  t.Field("title", &BenchFields::title);
  t.Field("offset", &BenchFields::offset);
  t.Field("target", &BenchFields::target);
  t.Field("points", &BenchFields::points);
}

namespace {

constexpr float kFrame = 1.0f / 60;

// Runs ten seconds of warm-up frames (every task period has come round), then times frames and
// reports allocations per timed frame.
void TimeFrames(benchmark::State& state, Scene& scene) {
  for (int i = 0; i < 600; ++i) scene.Frame(kFrame);
  long before = gAllocations.load();
  long frames = 0;
  for (auto _ : state) {
    scene.Frame(kFrame);
    ++frames;
  }
  state.counters["allocs/frame"] =
      frames ? static_cast<double>(gAllocations.load() - before) / static_cast<double>(frames) : 0;
}

// 10,000 objects in a hierarchy of 100 groups; their behaviours override no per-frame hook.
void BM_FrameIdleObjects(benchmark::State& state) {
  Scene scene;
  for (int g = 0; g < 100; ++g) {
    GameObject& group = scene.CreateObject("Group" + std::to_string(g));
    for (int i = 0; i < 99; ++i)
      scene.CreateObject("Item" + std::to_string(i), &group.transform()).AddComponent<BenchIdle>();
    group.AddComponent<BenchIdle>();
  }
  scene.Awake();
  state.counters["objects"] = static_cast<double>(scene.objectCount());
  TimeFrames(state, scene);
}
BENCHMARK(BM_FrameIdleObjects)->Unit(benchmark::kMicrosecond);

// The same 10,000 objects plus 1,000 behaviours that override Update.
void BM_FrameIdlePlusUpdaters(benchmark::State& state) {
  Scene scene;
  for (int i = 0; i < 10000; ++i) scene.CreateObject("Idle").AddComponent<BenchIdle>();
  std::vector<BenchCounter*> counters;
  for (int i = 0; i < 1000; ++i)
    counters.push_back(scene.CreateObject("Busy").AddComponent<BenchCounter>());
  scene.Awake();
  TimeFrames(state, scene);
  benchmark::DoNotOptimize(counters[0]->updates);
}
BENCHMARK(BM_FrameIdlePlusUpdaters)->Unit(benchmark::kMicrosecond);

// 10,000 position tweens that never end, on 10,000 objects.
void BM_FrameRunningTweens(benchmark::State& state) {
  Scene scene;
  for (int i = 0; i < 10000; ++i) {
    GameObject& o = scene.CreateObject("Piece");
    scene.tweens().Move(o.transform(), {float(i), 1, 0}, 1e6f).SetEase(Ease::OutQuad);
  }
  scene.Awake();
  TimeFrames(state, scene);
  state.counters["tweens"] = static_cast<double>(scene.tweens().running());
}
BENCHMARK(BM_FrameRunningTweens)->Unit(benchmark::kMicrosecond);

// 10,000 waiting tasks; their waits of 0.5 to 2.5 s make about 1/90 of them resume each frame.
void BM_FrameWaitingTasks(benchmark::State& state) {
  Scene scene;
  for (int i = 0; i < 10000; ++i)
    scene.CreateObject("Waiter").AddComponent<BenchWaiter>()->period = 0.5f + (i % 100) * 0.02f;
  scene.Awake();
  TimeFrames(state, scene);
  state.counters["waiting"] = static_cast<double>(scene.tasks().waiting());
}
BENCHMARK(BM_FrameWaitingTasks)->Unit(benchmark::kMicrosecond);

// Both at once, as the brief of the engine asks: 10,000 tweens and 10,000 waiting tasks.
void BM_FrameTweensAndTasks(benchmark::State& state) {
  Scene scene;
  for (int i = 0; i < 10000; ++i) {
    GameObject& o = scene.CreateObject("Both");
    o.AddComponent<BenchWaiter>()->period = 0.5f + (i % 100) * 0.02f;
    scene.tweens().Move(o.transform(), {float(i), 1, 0}, 1e6f);
  }
  scene.Awake();
  TimeFrames(state, scene);
}
BENCHMARK(BM_FrameTweensAndTasks)->Unit(benchmark::kMicrosecond);

// A scene file of 2,000 objects: 200 groups of 10, each with a collider and authored fields
// including references resolved by path.
std::string MakeSceneText() {
  std::string s =
      R"({"templates":[{"name":"Coin","components":[{"type":"BenchFields","count":5}]}],)";
  s += R"("objects":[)";
  for (int g = 0; g < 200; ++g) {
    if (g) s += ",";
    std::string gname = "Group" + std::to_string(g);
    s += R"({"name":")" + gname + R"(","position":[)" + std::to_string(g) + R"(,0,0],"children":[)";
    for (int i = 0; i < 9; ++i) {
      if (i) s += ",";
      if (i == 8) {
        s += R"({"name":"C8","instance":"Coin","set":{"BenchFields.count":7}})";
        continue;
      }
      s += R"({"name":"C)" + std::to_string(i) +
           R"(","tag":"Npc","layer":3,"rotation":[0,90,0],)"
           R"("components":[{"type":"BoxCollider","isTrigger":true,"size":[1,2,1]},)"
           R"({"type":"BenchFields","count":3,"speed":1.5,"title":"Kahve","offset":[0,1,0],)"
           R"("target":"/)" +
           gname + R"(","points":["../C0","."]}]})";
    }
    s += "]}";
  }
  s += "]}";
  return s;
}

void BM_LoadSceneFile(benchmark::State& state) {
  const std::string text = MakeSceneText();
  std::size_t objects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>();
    state.ResumeTiming();
    SceneLoadResult r = LoadSceneText(text, "bench.json", *scene);
    if (!r.ok) {
      state.SkipWithError(r.error.c_str());
      break;
    }
    objects = scene->objectCount();
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_LoadSceneFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fp

BENCHMARK_MAIN();
