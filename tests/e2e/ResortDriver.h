// Plays the real resort headless, the way a person would: by pushing the joystick.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "app/Autoplay.h"
#include "app/Session.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Storage.h"

namespace fp {

class ResortDriver {
 public:
  static constexpr float kFrame = 1.0f / 60;

  // A new player (the data directory is emptied first), or a returning one with `keep`.
  explicit ResortDriver(const std::string& dataDir, bool keep = false) {
    if (!keep) std::filesystem::remove_all(dataDir);
    SessionOptions o;
    o.scenePath = std::string(FP_SOURCE_DIR) + "/assets/scenes/resort.json";
    o.dataDir = dataDir;
    o.logToFile = false;
    std::string err;
    opened = session.Open(o, &err);
    EXPECT_TRUE(opened) << err;
  }

  Scene& scene() { return session.scene(); }
  // Walks through the tutorial's first four steps, up to the coffee shop's purchase zone.
  void WalkToTheCoffeeZone();
  GameObject& Get(const std::string& path) {
    GameObject* o = scene().Find(path);
    EXPECT_NE(o, nullptr) << "no object " << path;
    return *o;
  }

  void Frame() { session.Step(kFrame); }
  void Wait(float seconds) {
    session.SetStick(0, 0);
    for (float t = 0; t < seconds; t += kFrame) Frame();
  }
  // Runs frames until `done` holds; false after `timeout` seconds.
  bool Until(const std::function<bool()>& done, float timeout) {
    session.SetStick(0, 0);
    for (float t = 0; t < timeout; t += kFrame) {
      if (done()) return true;
      Frame();
    }
    return done();
  }

  // Steers the player to `target` (on the ground plane) as a person would with the stick: the
  // stick points where the player should go, as seen through the camera.
  // With `until`, the walk also ends (successfully) as soon as it holds.
  bool WalkTo(Vec3 target, float within = 0.8f, float timeout = 30,
              const std::function<bool()>& until = nullptr) {
    Transform& player = Get("/Player").transform();
    for (float t = 0; t < timeout; t += kFrame) {
      if (until && until()) {
        session.SetStick(0, 0);
        return true;
      }
      Vec3 p = player.position();
      Vec3 d{target.x - p.x, 0, target.z - p.z};
      float dist = d.Length();
      if (dist <= within) {
        session.SetStick(0, 0);
        Frame();
        return true;
      }
      // Slow down near the goal so the player does not overshoot small zones.
      float push = dist < 2.0f ? 0.35f + 0.3f * dist : 1.0f;
      float x = 0, y = 0;
      StickTowards(scene(), d, push, x, y);
      session.SetStick(x, y);
      Frame();
    }
    session.SetStick(0, 0);
    return false;
  }

  Session session;
  bool opened = false;
};

inline void ResortDriver::WalkToTheCoffeeZone() {
  auto at = [&](const char* p) { return Get(p).transform().position(); };
  EXPECT_TRUE(WalkTo(at("/Tutorial/Markers/Marker0")));
  Wait(0.2f);
  EXPECT_TRUE(WalkTo(at("/Tutorial/Markers/Marker1")));
  Wait(0.2f);
  EXPECT_TRUE(WalkTo(at("/Tutorial/Step3Zone")));
  Wait(0.2f);
  EXPECT_TRUE(WalkTo(at("/Tutorial/Markers/Marker2")));
  Wait(0.3f);
}

}  // namespace fp
