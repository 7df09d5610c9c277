// Thirty walking customers at once: their per-frame logic alone, and whole frames with the crowd,
// the trigger checks and the animators.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "customers/NpcNavMesh.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"

namespace fp {
namespace {

// Only the ground, the exit and the chair are placed here; the customers are copied from the Npc
// template in code. The ground's centre is at y = -0.5 and it is 1 m thick, so its top lies at y =
// 0, the height the customers start at. It reaches 30 m each way from the middle, which keeps the
// circles of 12 m and 14 m used below on walkable ground and well short of the two triggers in the
// corners.
const char* kScene = R"({
  "templates": [
    { "name": "Npc", "tag": "Npc",
      "components": [
        { "type": "NavMeshAgent", "speed": 3.5, "acceleration": 12, "radius": 0.35 },
        { "type": "CapsuleCollider", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0] },
        { "type": "Animator", "parameters": [ { "name": "Move" }, { "name": "Sit" } ],
          "states": [ { "name": "Sit", "when": "Sit" }, { "name": "Walk", "when": "Move" },
                      { "name": "Idle" } ] },
        { "type": "NpcNavMesh", "_animator": ".",
          "skin": ["./Look0", "./Look1", "./Look2", "./Look3"] } ],
      "children": [ { "name": "Look0" }, { "name": "Look1" }, { "name": "Look2" },
                    { "name": "Look3" } ] }
  ],
  "objects": [
    { "name": "Ground", "position": [0, -0.5, 0],
      "components": [ { "type": "NavWalkable", "size": [60, 1, 60] },
                      { "type": "BoxCollider", "size": [60, 1, 60] } ] },
    { "name": "Exit", "tag": "NpcFinish", "position": [28, 0, 28],
      "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [1, 2, 1] } ] },
    { "name": "Chair", "tag": "Chair", "position": [-28, 0, 28],
      "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [1, 2, 1] } ] }
  ]
})";

constexpr int kCustomers = 30;

// Each customer follows its own target, which circles the middle of the ground, so the whole crowd
// keeps walking (and re-planning, since the target moves every frame).
struct Crowd {
  Crowd() {
    Log::SetStderr(false);
    // A fixed seed makes the random draws repeat from run to run, so that timings can be compared.
    Random::Seed(7);
    if (!LoadSceneText(kScene, "bench", scene).ok) std::abort();
    scene.Awake();
    const GameObject& templ = *scene.FindTemplate("Npc");
    for (int i = 0; i < kCustomers; ++i) {
      // Thirty customers spread evenly over the circle stand 12 degrees, or about 2.5 m, apart, so
      // their 0.35 m capsules do not overlap at the start.
      const float a = 6.2831853f * static_cast<float>(i) / kCustomers;
      GameObject& goal = scene.CreateObject("Goal");
      goals.push_back(&goal.transform());
      GameObject& npc =
          scene.Instantiate(templ, Vec3{12 * std::cos(a), 0, 12 * std::sin(a)}, Quat());
      auto* w = npc.GetComponent<NpcNavMesh>();
      w->target = Ref<Transform>(&goal.transform(), goal.token());
      walkers.push_back(w);
    }
    MoveGoals();
    for (int i = 0; i < 30; ++i) Step();  // everyone under way
  }
  void MoveGoals() {
    // A step of 0.01 rad at 14 m moves a target 0.14 m per frame, or 8.4 m/s at 60 frames a
    // second. The agents' speed is 3.5, so they cannot keep pace with it.
    phase += 0.01f;
    for (int i = 0; i < kCustomers; ++i) {
      // The added half turn puts each target across the circle from its customer's start: customer
      // 0 starts at (12, 0, 0) and its target near (-14, 0, -0.14).
      const float a = phase + 6.2831853f * static_cast<float>(i) / kCustomers + 3.1415926f;
      goals[static_cast<std::size_t>(i)]->SetPosition({14 * std::cos(a), 0, 14 * std::sin(a)});
    }
  }
  void Step() {
    MoveGoals();
    scene.Frame(1.0f / 60);
  }
  // The scene owns the objects that the two vectors point into, so those pointers are good only
  // while it lives.
  Scene scene;
  std::vector<Transform*> goals;
  std::vector<NpcNavMesh*> walkers;
  float phase = 0;
};

// Calls Update directly with no scene frame in between, so the targets stay put and no agent or
// animator steps. One iteration covers all thirty customers.
void BM_CustomersUpdate(benchmark::State& state) {
  Crowd c;
  for (auto _ : state) {
    for (NpcNavMesh* w : c.walkers) w->Update();
    benchmark::ClobberMemory();
  }
  state.counters["customers"] = kCustomers;
}
BENCHMARK(BM_CustomersUpdate)->Unit(benchmark::kMicrosecond);

void BM_CustomersFrame(benchmark::State& state) {
  Crowd c;
  int moving = 0;
  for (auto _ : state) c.Step();
  // Read once after the timed loop, so the counter shows how many were walking at the end, not an
  // average.
  for (NpcNavMesh* w : c.walkers) moving += w->_animator->GetBool("Move") ? 1 : 0;
  state.counters["moving"] = moving;
}
BENCHMARK(BM_CustomersFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fp

BENCHMARK_MAIN();
