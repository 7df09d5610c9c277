// What every scene test needs: a scene loaded from JSON text (a text that does not load fails the
// test with the loader's message), frames of a sixtieth of a second or whole physics steps,
// running until something holds with a limit, the log captured from before the scene exists (so
// start-up lines are seen), and a fresh data directory.
//
// The free functions work on any scene; `Harness` bundles them with its own log, directory and
// scene. Fixtures derive from it or hold one.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "TempDataDir.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"

namespace fp::test {

// One frame at 60 frames per second.
inline constexpr float kFrame = 1.0f / 60;

// Loads `json` into the empty `scene`, without waking it. When the text does not load, the test
// fails with the loader's message and the result is false. `result`, when given, receives the
// loader's answer (its warnings, say).
[[nodiscard]] inline bool LoadScene(Scene& scene, const std::string& json,
                                    SceneLoadResult* result = nullptr) {
  SceneLoadResult r = LoadSceneText(json, "fixture", scene);
  if (!r.ok) ADD_FAILURE() << "the scene does not load: " << r.error;
  const bool ok = r.ok;
  if (result) *result = std::move(r);
  return ok;
}

inline void Frames(Scene& scene, int n, float dt = kFrame) {
  for (int i = 0; i < n; ++i) scene.Frame(dt);
}

// Frames of `kFrame` until `n` more physics steps have run (the last frame may run more than one).
inline void PhysicsSteps(Scene& scene, long n) {
  const long target = scene.physicsStepCount() + n;
  while (scene.physicsStepCount() < target) scene.Frame(kFrame);
}

// Calls `step` until `done` holds, at most `limit` times; whether `done` held in the end. `done`
// is asked first, so a condition that already holds costs no step.
template <typename Done, typename Step>
bool RunUntil(Done&& done, long limit, Step&& step) {
  for (long i = 0; i < limit; ++i) {
    if (done()) return true;
    step();
  }
  return done();
}

// Frames of `dt` until `done` holds, at most `limit` frames.
template <typename Done>
bool StepUntil(Scene& scene, Done&& done, long limit, float dt = kFrame) {
  return RunUntil(done, limit, [&] { scene.Frame(dt); });
}

// How many frames of `dt` make up `seconds` (at least as long, never a frame short).
inline long FramesIn(float seconds, float dt = kFrame) {
  return static_cast<long>(std::ceil(seconds / dt - 1e-4f));
}

class Harness {
 public:
  // Keeps the data directory the test has made the game's: for a test that launches the game
  // twice over one directory.
  struct CurrentDataDir {};

  // A new, empty data directory for this harness alone, removed again with it.
  explicit Harness(const std::string& dataPrefix = "fp-test") { data.emplace(dataPrefix); }
  explicit Harness(CurrentDataDir) {}
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Loads `json` and wakes the scene; false (and the test failed) when it does not load.
  [[nodiscard]] bool Load(const std::string& json) {
    if (!LoadScene(scene, json, &loadResult)) return false;
    scene.Awake();
    return true;
  }
  void Frames(int n, float dt = kFrame) { test::Frames(scene, n, dt); }
  void PhysicsSteps(long n) { test::PhysicsSteps(scene, n); }
  template <typename Done>
  bool StepUntil(Done&& done, long limit, float dt = kFrame) {
    return test::StepUntil(scene, done, limit, dt);
  }

  LogCapture log;                   // made first, so it sees every line of the scene's start-up
  std::optional<TempDataDir> data;  // empty with CurrentDataDir
  Scene scene;
  SceneLoadResult loadResult;
};

}  // namespace fp::test
