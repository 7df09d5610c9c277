// A small tutorial scene: the tutorial manager with every object it switches (four areas, two
// start-only views, 13 scripted views, 12 markers, the hand, the outline, the level-3 zone), all
// authored active so that the start-up reset shows; a player body that can be teleported into
// trigger zones; and `zones` for the tutorial zones a test adds. Each test gets its own data
// directory; `Restart()` drops the scene and loads it again over the same directory.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../support/Harness.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"
#include "platform/Storage.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialOk.h"
#include "tutorial/TutorialOkStay.h"
#include "tutorial/TutorialTrigger.h"

namespace fp::test {

inline std::string Names(const char* prefix, int n, bool refs) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ", ";
    s += refs ? "\"/" + std::string(prefix) + std::to_string(i) + "\""
              : "{ \"name\": \"" + std::string(prefix) + std::to_string(i) + "\" }";
  }
  return s;
}

// The objects the tutorial switches, by name.
inline std::vector<std::string> TutorialObjectNames() {
  std::vector<std::string> names = {"Coffe1",  "SnowBoard1",   "Igloo1",
                                    "Parking", "Coffe1Camera", "Snow1Camera",
                                    "Hand",    "Outline",      "Level3Trigger"};
  for (int i = 0; i < 13; ++i) names.push_back("Cam" + std::to_string(i));
  for (int i = 0; i < 12; ++i) names.push_back("Ok" + std::to_string(i));
  return names;
}

inline std::string TutorialSceneJson(const std::string& zones = "",
                                     const std::string& managerExtra = "") {
  return R"({
  "objects": [
    { "name": "Coffe1" }, { "name": "SnowBoard1" }, { "name": "Igloo1" }, { "name": "Parking" },
    { "name": "Coffe1Camera" }, { "name": "Snow1Camera" },
    { "name": "Hand" }, { "name": "Outline" }, { "name": "Level3Trigger" },
    )" + Names("Cam", 13, false) +
         ", " + Names("Ok", 12, false) + R"(,
    { "name": "Tutorial", "components": [ { "type": "TutorialManager", )" +
         managerExtra + R"(
        "coffe1": "/Coffe1", "snowBoard1": "/SnowBoard1", "igloo1": "/Igloo1",
        "parking": "/Parking", "coffe1Camera": "/Coffe1Camera", "snow1Camera": "/Snow1Camera",
        "tutorialCameras": [ )" +
         Names("Cam", 13, true) + R"( ],
        "okPrefab": [ )" +
         Names("Ok", 12, true) + R"( ],
        "handObject": "/Hand", "level2Outline": "/Outline", "level3Trigger": "/Level3Trigger" } ] },
    { "name": "Player", "tag": "Player", "position": [0, 1, -30],
      "components": [ { "type": "CharacterMover", "radius": 0.4, "height": 1.8 } ] },
    { "name": "Walker", "tag": "Npc", "position": [0, 1, -40],
      "components": [ { "type": "Rigidbody" },
                      { "type": "SphereCollider", "radius": 0.4 } ] })" +
         (zones.empty() ? "" : ",\n    " + zones) + R"(
  ]
})";
}

// A trigger zone at (x, 1, 0) carrying one tutorial zone behaviour.
inline std::string ZoneJson(const std::string& name, float x, const std::string& component) {
  return R"({ "name": ")" + name + R"(", "position": [)" + std::to_string(x) + R"(, 1, 0],
      "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [2, 4, 2] }, )" +
         component + " ] }";
}

// The scene is held apart from the log and the data directory so that `Restart()` can replace it.
class TutorialTest : public ::testing::Test {
 protected:
  void TearDown() override { scene.reset(); }

  void Load(const std::string& zones = "", const std::string& managerExtra = "") {
    zones_ = zones;
    extra_ = managerExtra;
    scene.reset();
    scene = std::make_unique<Scene>();
    ASSERT_TRUE(LoadScene(*scene, TutorialSceneJson(zones, managerExtra)));
    scene->Awake();
    tutorial = scene->Find("/Tutorial")->GetComponent<TutorialManager>();
    ASSERT_EQ(TutorialManager::Instance.get(), tutorial);
  }

  // A new launch over the same data directory: the preference store is read again from disk.
  void Restart() {
    scene.reset();
    Storage::SetDataDirectory(dataDir);
    Load(zones_, extra_);
  }

  void Frames(int n) { test::Frames(*scene, n); }
  // Runs until game time has reached `t`.
  void RunUntil(float t) {
    while (scene->time() < t) scene->Frame(kFrame);
  }
  // Start-up: past the 0.2 s reset, which replays the stored step.
  void PastReset() { RunUntil(0.25f); }

  GameObject& Obj(const std::string& name) { return *scene->Find("/" + name); }
  bool Shown(const std::string& name) { return Obj(name).activeSelf(); }

  std::set<std::string> ShownTutorialObjects() {
    std::set<std::string> out;
    for (const auto& n : TutorialObjectNames())
      if (Shown(n)) out.insert(n);
    return out;
  }

  void MovePlayer(Vec3 p) { Obj("Player").transform().SetPosition(p); }
  void MoveWalker(Vec3 p) { Obj("Walker").transform().SetPosition(p); }

  LogCapture log;  // made before any scene, so it sees every start-up line
  TempDataDir data{"fp-tutorial"};
  const std::string dataDir = data.path;
  std::unique_ptr<Scene> scene;
  TutorialManager* tutorial = nullptr;

 private:
  std::string zones_, extra_;
};

}  // namespace fp::test
