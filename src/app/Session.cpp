/*
 * Finds the scene file, reads a scripted input timeline and drives a Scene frame by frame. Open
 * must succeed before Step or Run, since it creates the scene they work on. Step is where input
 * comes together: polled state, timeline events and keys queued by PressKey are merged into the
 * scene's InputState before the scene advances. ParseKeyName serves twice, to check a timeline's
 * key names while loading and to turn them into keys when they fall due.
 */
#include "app/Session.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/Joystick.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/SceneFile.h"
#include "platform/Storage.h"

namespace fp {

std::string DefaultScenePath() {
  namespace fs = std::filesystem;
  // The variable wins without a check that the file exists. Otherwise places near the program are
  // tried, first /opt/share/frostpeak/assets/scenes/resort.json for /opt/bin/frostpeak;
  // FP_SOURCE_DIR is the last resort.
  if (const char* env = std::getenv("FROSTPEAK_ASSETS"))
    return std::string(env) + "/scenes/resort.json";
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path p : {exe.parent_path() / "../share/frostpeak/assets/scenes/resort.json",
                       exe.parent_path() / "../../assets/scenes/resort.json",
                       exe.parent_path() / "../../../assets/scenes/resort.json"})
      if (fs::exists(p, ec)) return fs::weakly_canonical(p, ec).string();
  }
  return std::string(FP_SOURCE_DIR) + "/assets/scenes/resort.json";
}

std::string AssetsDirectory() {
  return std::filesystem::path(DefaultScenePath()).parent_path().parent_path().string();
}

// Names are case-sensitive. Letters and digits are reached by offset ('C' is Key::A + 2), so those
// enumerators must stay in unbroken order. An unknown name leaves out untouched.
bool ParseKeyName(const std::string& name, Key& out) {
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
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

bool LoadInputTimeline(const std::string& path, std::vector<InputEvent>& out, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = path + ": cannot open the input timeline";
    return false;
  }
  try {
    auto j = nlohmann::json::parse(in);
    const auto& events = j.at("events");
    for (std::size_t i = 0; i < events.size(); ++i) {
      const auto& e = events[i];
      std::string where = path + ": events[" + std::to_string(i) + "]";
      InputEvent ev;
      ev.time = e.at("t").get<float>();
      if (!std::isfinite(ev.time) || ev.time < 0)
        throw std::runtime_error(where + ".t: must be a time >= 0");
      if (e.contains("joystick")) {
        const auto& s = e["joystick"];
        if (!s.is_array() || s.size() != 2)
          throw std::runtime_error(where + ".joystick: expected [x, y]");
        ev.hasStick = true;
        ev.x = s[0].get<float>();
        ev.y = s[1].get<float>();
      }
      if (e.contains("key")) {
        ev.key = e["key"].get<std::string>();
        Key k;
        if (!ParseKeyName(ev.key, k))
          throw std::runtime_error(where + ".key: unknown key '" + ev.key + "'");
      }
      out.push_back(ev);
    }
    // Step walks the list with one cursor, so it must be in time order; a stable sort keeps file
    // order for events at the same time.
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.time < b.time; });
  } catch (const std::exception& e) {
    // Messages built above already start with the path; others, such as the parser's, get it put
    // before them.
    if (error)
      *error = std::string(e.what()).rfind(path, 0) == 0 ? e.what() : path + ": " + e.what();
    return false;
  }
  return true;
}

bool Session::Open(const SessionOptions& o, std::string* error) {
  // Comes first because the log file below is opened inside this directory.
  Storage::SetDataDirectory(o.dataDir.empty() ? Storage::DefaultDataDirectory() : o.dataDir);
  if (o.logToFile) Log::OpenFile(Storage::DataDirectory() + "/frostpeak.log", 1 << 20);
  Random::Seed(o.seed);
  auto scene = std::make_unique<Scene>();
  SceneLoadResult r = LoadSceneFile(o.scenePath.empty() ? DefaultScenePath() : o.scenePath, *scene);
  if (!r.ok) {
    if (error) *error = r.error;
    return false;
  }
  warnings_ = r.warnings;
  for (auto& w : warnings_) Log::Warning(w);
  // Taken over only after a good load; a failed one leaves scene_ as it was.
  scene_ = std::move(scene);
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
  if (polled)
    in = *polled;
  else
    in.BeginFrame();
  // The time this frame is to reach: with time 0.48 and dt 0.02, an event at 0.5 acts in this
  // frame, and the 1e-6 absorbs float rounding. All events due by then are taken in order.
  float now = scene_->time() + dt;
  while (next_ < timeline_.size() && timeline_[next_].time <= now + 1e-6f) {
    const InputEvent& e = timeline_[next_++];
    if (e.hasStick) SetStick(e.x, e.y);
    Key k;
    if (!e.key.empty() && ParseKeyName(e.key, k)) pending_.push_back(k);
  }
  // Set after the polled copy, which would otherwise wipe these keys.
  for (Key k : pending_) in.keysPressed[static_cast<std::size_t>(k)] = true;
  pending_.clear();
  for (auto& j : joysticks_)
    if (j) j->SetRaw(stickX_, stickY_);
  scene_->Frame(dt);
}

void Session::Run(float seconds, float dt) {
  // Rounded, not cut: a quotient that float division leaves just under 500 still gives 500 frames.
  long frames = static_cast<long>(std::llround(seconds / dt));
  for (long i = 0; i < frames; ++i) Step(dt);
}

}  // namespace fp
