// The player's per-frame update and a whole frame of the walking character.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/Joystick.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"
#include "player/PlayerMovement.h"

namespace fp {
namespace {

const char* kScene = R"({ "objects": [
  { "name": "MainCamera", "tag": "MainCamera", "position": [0, 10, -10], "rotation": [30, 0, 0],
    "components": [ { "type": "Camera" } ] },
  { "name": "Joystick", "components": [ { "type": "VirtualJoystick" } ] },
  { "name": "Plough", "components": [ { "type": "Animator" } ] },
  { "name": "Player", "tag": "Player", "position": [0, 2.75, 0],
    "components": [ { "type": "CharacterMover" },
      { "type": "Animator", "parameters": [ { "name": "Move" }, { "name": "StackIdle" },
          { "name": "StackWalk" }, { "name": "StackIdle2" }, { "name": "StackWalk2" } ] },
      { "type": "PlayerMovement", "joystick": "/Joystick", "_animator": ".",
        "_animatorVehicle": "/Plough", "trayPrefab": "./Tray" } ],
    "children": [ { "name": "Tray", "active": false } ] }
] })";

// Loads the scene and runs one frame before taking the component pointers, so that timing starts
// from an awakened player. A scene that fails to load aborts, since no benchmark could use it.
struct Walker {
  Walker() {
    Log::SetStderr(false);
    if (!LoadSceneText(kScene, "bench", scene).ok) std::abort();
    scene.Awake();
    scene.Frame(1.0f / 60);
    player = scene.Find("/Player")->GetComponent<PlayerMovement>();
    stick = scene.Find("/Joystick")->GetComponent<VirtualJoystick>();
    // 0.6 and 0.8 make a vector of length 1, a fully pushed stick.
    stick->SetRaw(0.6f, 0.8f);
  }
  Scene scene;
  PlayerMovement* player = nullptr;
  VirtualJoystick* stick = nullptr;
};

// The argument picks what the hands hold: 0 nothing, 1 sets handGlass, 2 sets handSnow. Only
// Update is timed, without the rest of the frame.
void BM_PlayerUpdate(benchmark::State& state) {
  Walker w;
  w.player->handGlass = state.range(0) == 1;
  w.player->handSnow = state.range(0) == 2;
  int i = 0;
  for (auto _ : state) {
    // Bit 6 of the counter flips the sign of x every 64 updates, so the measurement covers turning
    // as well as a settled heading.
    w.stick->SetRaw((++i & 64) ? 0.6f : -0.6f, 0.8f);  // keeps turning
    w.player->Update();
    benchmark::DoNotOptimize(w.player->_moveDirection);
  }
}
BENCHMARK(BM_PlayerUpdate)->Arg(0)->Arg(1)->Arg(2)->ArgName("hands");

// The stick stays where Walker pushed it, so the player walks during the timed frames.
void BM_WalkingFrame(benchmark::State& state) {
  Walker w;
  for (auto _ : state) w.scene.Frame(1.0f / 60);
}
BENCHMARK(BM_WalkingFrame);

}  // namespace
}  // namespace fp

BENCHMARK_MAIN();
