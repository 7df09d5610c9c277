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
  // The same, but checks the stop flag (SIGTERM, SIGINT) before every frame and ends early when
  // it is raised; true when the whole time was played. It does not save: the caller does.
  bool RunUnlessStopped(float seconds, float dt = 1.0f / 60.0f);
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

// What the game's commands return to the shell.
namespace ExitCode {
inline constexpr int kOk = 0;
inline constexpr int kError = 1;           // a scene, timeline or window that cannot be used
inline constexpr int kUsage = 2;           // a command line the game does not understand
inline constexpr int kSaveFailed = 3;      // the run ended but its progress is not on disk
inline constexpr int kAlreadyRunning = 4;  // another copy of the game holds the data directory
// A run stopped by SIGINT or SIGTERM ends, saved, with 128 + the signal's number (130, 143).
}  // namespace ExitCode

// The data directory a run uses: `given` (--data-dir), else the user's own. False with `error`
// set when there is none (no home directory).
bool ResolveDataDirectory(const std::string& given, std::string& dir, std::string* error);
// Takes the data directory for this run (Storage::LockDataDirectory); on failure says so on the
// terminal and returns the exit code (kAlreadyRunning), else kOk.
int TakeDataDirectory(const std::string& dir);
// The exit code of a run that has ended and made its final save: kSaveFailed (said on the
// terminal) when `saved` is false, 128 + the signal when a signal stopped it, else kOk.
int EndOfRunExitCode(bool saved);

// The balance a run ends with: the wallet's, or the store's while the wallet has not taken it
// yet (a run stopped before its first frame), which is what the save holds then.
int RunBalance();

// The resort scene shipped with the game.
std::string DefaultScenePath();
bool ParseKeyName(const std::string& name, Key& out);

}  // namespace fp
