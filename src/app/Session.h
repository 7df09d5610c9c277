// A running game: the loaded scene, its data directory, and the frame-by-frame driver shared by
// the window runner, the headless runner, the tests and the benchmarks.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Joystick.h"
#include "platform/Scene.h"

namespace fp {

struct SessionOptions {
  std::string scenePath;  // empty: the resort
  std::string dataDir;    // empty: the user's data directory
  std::uint64_t seed = 1;
  bool logToFile = true;
};

// One entry of a scripted input timeline.
struct InputEvent {
  float time = 0;
  bool hasStick = false;
  float x = 0, y = 0;
  std::string key;  // a key pressed in the frame that reaches `time`
};

// Reads a timeline file: {"events": [{"t": 0.5, "joystick": [0, 1]}, {"t": 2, "key": "K"}]}.
bool LoadInputTimeline(const std::string& path, std::vector<InputEvent>& out, std::string* error);

class Session {
 public:
  // Loads the scene; on failure `error` says why (file, object path, field) and nothing runs.
  bool Open(const SessionOptions& options, std::string* error);
  Scene& scene() { return *scene_; }
  // Feeds the joystick and keys for the coming frame, then runs one frame. With `polled`, the
  // window's input of this frame is used instead of the scripted timeline.
  void Step(float dt, const InputState* polled = nullptr);
  void SetStick(float x, float y) { stickX_ = x, stickY_ = y; }
  void PressKey(Key k);
  void SetTimeline(std::vector<InputEvent> events) {
    timeline_ = std::move(events);
    next_ = 0;
  }
  // Runs frames of `dt` until `seconds` of game time have passed.
  void Run(float seconds, float dt = 1.0f / 60.0f);
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  std::unique_ptr<Scene> scene_;
  std::vector<InputEvent> timeline_;
  std::size_t next_ = 0;
  float stickX_ = 0, stickY_ = 0;
  std::vector<Key> pending_;
  std::vector<std::string> warnings_;
  std::vector<Ref<VirtualJoystick>> joysticks_;  // authored in the scene, found once
};

// The resort scene shipped with the game.
std::string DefaultScenePath();
// The game's assets directory (scenes/, sounds/): the one that holds the resort scene.
std::string AssetsDirectory();
bool ParseKeyName(const std::string& name, Key& out);

}  // namespace fp
