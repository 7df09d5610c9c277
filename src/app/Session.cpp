/*
 * Opens a game session and drives it frame by frame, along with the steps around a run: choosing
 * and locking the data directory, reading a scripted timeline, and picking the exit code. Open
 * must succeed before Step, since it fills scene_. Each Step merges polled input, due timeline
 * events and queued keys into the scene's input, hands the stick to the joysticks and runs one
 * frame; Run and RunUnlessStopped repeat it.
 */
#include "app/Session.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/StopSignal.h"
#include "core/GameManager.h"
#include "core/MoneyManager.h"
#include "platform/Assets.h"
#include "platform/Joystick.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/SceneFile.h"
#include "platform/Storage.h"

namespace fp {

std::string DefaultScenePath() {
  return AssetPath("scenes/resort.json");
}

// `dir` is written either way and is empty on failure; `error` may be null.
bool ResolveDataDirectory(const std::string& given, std::string& dir, std::string* error) {
  dir = given.empty() ? Storage::DefaultDataDirectory() : given;
  if (dir.empty() && error)
    *error =
        "there is no home directory to keep the save in (HOME is unset and the user has no "
        "home in the password database); give one with --data-dir DIR";
  return !dir.empty();
}

int TakeDataDirectory(const std::string& dir) {
  std::string err;
  switch (Storage::LockDataDirectory(dir, &err)) {
    case Storage::DirectoryLock::Taken:
      return ExitCode::kOk;
    case Storage::DirectoryLock::Unavailable:
      // Nothing shows another copy there; the saves will say whether the directory takes files.
      Log::Warning("the data directory cannot be locked (" + err + "); the game runs without it");
      return ExitCode::kOk;
    // The one result that leaves the switch for the failure below.
    case Storage::DirectoryLock::HeldElsewhere:
      break;
  }
  std::fprintf(stderr, "frostpeak: %s; this copy ends without touching its save\n", err.c_str());
  return ExitCode::kAlreadyRunning;
}

int EndOfRunExitCode(bool saved) {
  Log::FlushRepeats();  // the counts of repeated warnings come before the verdict
  if (!saved) {
    std::fprintf(stderr,
                 "frostpeak: the progress of this run could not be saved (see the warnings "
                 "above); the save on disk is older than this run\n");
    return ExitCode::kSaveFailed;
  }
  // A failed save outranks the signal. SIGTERM gives 128 + 15 = 143; a stop raised by Request has
  // number 0 and ends as kOk.
  if (StopSignal::Requested() && StopSignal::Number() != 0) return 128 + StopSignal::Number();
  return ExitCode::kOk;
}

int RunBalance() {
  MoneyManager* wallet = MoneyManager::Instance.get();
  GameManager* game = GameManager::Instance.get();
  // The wallet also answers when there is no store to ask; with neither, the balance is 0.
  if (wallet && (wallet->tookBalance() || !game || !game->SaveSystem)) return wallet->MONEY;
  return game && game->SaveSystem ? game->SaveSystem->Money : 0;
}

bool ParseKeyName(const std::string& name, Key& out) {
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
    // Relies on Key listing its letters in a row, as the digits below do from Num0: "K" is Key::A
    // + 10. Lower-case letters match nothing and leave `out` alone.
    out = static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'A'));
    return true;
  }
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
    out = static_cast<Key>(static_cast<int>(Key::Num0) + (name[0] - '0'));
    return true;
  }
  static const std::pair<const char*, Key> named[] = {
      {"Up", Key::Up},       {"Down", Key::Down},     {"Left", Key::Left},   {"Right", Key::Right},
      {"Space", Key::Space}, {"Escape", Key::Escape}, {"Enter", Key::Enter}, {"Tab", Key::Tab},
      {"F1", Key::F1},       {"F3", Key::F3},         {"F11", Key::F11}};
  for (auto& [n, k] : named)
    if (name == n) {
      out = k;
      return true;
    }
  return false;
}

// Appends to `out`, which after a failure may hold the events read before the bad one. The checks
// throw with the element's place in the message, and the one catch turns them and the JSON
// library's errors into `error` and false.
bool LoadInputTimeline(const std::string& path, std::vector<InputEvent>& out, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = path + ": cannot open the input timeline";
    return false;
  }
  try {
    auto j = nlohmann::json::parse(in);
    if (!j.is_object() || !j.contains("events") || !j["events"].is_array())
      throw std::runtime_error(path + ": expected {\"events\": [...]}");
    const auto& events = j["events"];
    for (std::size_t i = 0; i < events.size(); ++i) {
      const auto& e = events[i];
      std::string where = path + ": events[" + std::to_string(i) + "]";
      if (!e.is_object())
        throw std::runtime_error(where +
                                 ": expected an object such as {\"t\": 0, \"joystick\": [0, 1]}");
      auto number = [&](const nlohmann::json& v, const std::string& field) {
        if (!v.is_number()) throw std::runtime_error(where + field + ": expected a number");
        return v.get<float>();
      };
      InputEvent ev;
      if (!e.contains("t")) throw std::runtime_error(where + ".t: missing");
      ev.time = number(e["t"], ".t");
      if (!std::isfinite(ev.time) || ev.time < 0)
        throw std::runtime_error(where + ".t: must be a time >= 0");
      if (e.contains("joystick")) {
        const auto& s = e["joystick"];
        if (!s.is_array() || s.size() != 2)
          throw std::runtime_error(where + ".joystick: expected [x, y]");
        ev.hasStick = true;
        ev.x = number(s[0], ".joystick[0]");
        ev.y = number(s[1], ".joystick[1]");
      }
      if (e.contains("key")) {
        if (!e["key"].is_string())
          throw std::runtime_error(where + ".key: expected a key name such as \"M\"");
        ev.key = e["key"].get<std::string>();
        Key k;
        if (!ParseKeyName(ev.key, k))
          throw std::runtime_error(where + ".key: unknown key '" + ev.key + "'");
      }
      out.push_back(ev);
    }
    // Step only walks forward, so it needs time order; the stable sort keeps events of equal time
    // in file order.
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.time < b.time; });
  } catch (const std::exception& e) {
    // Messages thrown above already begin with the path; others, such as a parse error, get it put
    // in front.
    if (error)
      *error = std::string(e.what()).rfind(path, 0) == 0 ? e.what() : path + ": " + e.what();
    return false;
  }
  return true;
}

bool Session::Open(const SessionOptions& o, std::string* error) {
  // Comes first because the log's path is built from the directory set here.
  Storage::SetDataDirectory(o.dataDir.empty() ? Storage::DefaultDataDirectory() : o.dataDir);
  if (o.logToFile) {
    const std::string log = Storage::DataDirectory() + "/frostpeak.log";
    if (!Log::OpenFile(log, 1 << 20))
      Log::Warning("the log file " + log + " cannot be opened (" + Log::FileError() +
                   "); the game runs without it");
  }
  Random::Seed(o.seed);
  // Loaded into a local and moved to scene_ only on success, so a failed load leaves scene_ as it
  // was.
  auto scene = std::make_unique<Scene>();
  SceneLoadResult r = LoadSceneFile(o.scenePath.empty() ? DefaultScenePath() : o.scenePath, *scene);
  if (!r.ok) {
    if (error) *error = r.error;
    return false;
  }
  warnings_ = r.warnings;
  for (auto& w : warnings_) Log::Warning(w);
  scene_ = std::move(scene);
  // Collected before Awake, so joysticks created from then on are not in the list.
  for (VirtualJoystick* j : scene_->FindObjectsOfType<VirtualJoystick>())
    joysticks_.push_back(j->ref<VirtualJoystick>());
  scene_->Awake();
  return true;
}

void Session::PressKey(Key k) {
  pending_.push_back(k);
}

void Session::Step(float dt, const InputState* polled) {
  InputState& in = scene_->input();
  // Copying `polled` overwrites the whole input state, so it must precede the keys set below.
  // Timeline events are applied in both cases.
  if (polled)
    in = *polled;
  else
    in.BeginFrame();
  // The time this frame reaches: from 0.48 with dt 0.02, an event at 0.5 is due now. If several
  // stick events are due, the last wins, while their keys all count.
  float now = scene_->time() + dt;
  while (next_ < timeline_.size() && timeline_[next_].time <= now + 1e-6f) {
    const InputEvent& e = timeline_[next_++];
    if (e.hasStick) SetStick(e.x, e.y);
    Key k;
    if (!e.key.empty() && ParseKeyName(e.key, k)) pending_.push_back(k);
  }
  for (Key k : pending_) in.keysPressed[static_cast<std::size_t>(k)] = true;
  // Emptied so that a queued key is pressed in one frame only.
  pending_.clear();
  for (auto& j : joysticks_)
    if (j) j->SetRaw(stickX_, stickY_);
  scene_->Frame(dt);
}

void Session::Run(float seconds, float dt) {
  // Rounded, not truncated, so a quotient just under 60 still gives 60 frames; `dt` must not be 0.
  long frames = static_cast<long>(std::llround(seconds / dt));
  for (long i = 0; i < frames; ++i) Step(dt);
}

bool Session::RunUnlessStopped(float seconds, float dt) {
  long frames = static_cast<long>(std::llround(seconds / dt));
  for (long i = 0; i < frames; ++i) {
    // Tested before a frame, so a stop raised during the last one still returns true.
    if (StopSignal::Requested()) return false;
    Step(dt);
  }
  return true;
}

}  // namespace fp
