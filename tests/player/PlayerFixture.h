// Small resort pieces for the player tests: a walking character with its camera, joystick,
// tray and panels, loaded from JSON text and stepped at 60 frames per second.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../support/Harness.h"
#include "platform/Animator.h"
#include "platform/Graphics.h"
#include "platform/Joystick.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"
#include "player/PlayerMovement.h"

namespace fp::test {

// ASSERT_TRUE returns only from this helper, so a failed load marks the test as failed but the
// caller runs on into its next line.
inline void LoadOrFail(Scene& scene, const std::string& json) {
  ASSERT_TRUE(LoadScene(scene, json));
}

inline void Steps(Scene& scene, int frames, float dt = kFrame) {
  Frames(scene, frames, dt);
}

// The walking character. `cameraRotation` is the main camera's Euler angles; `playerExtra` is
// spliced into the player's PlayerMovement component (e.g. "\"Speed\": 4,").
inline std::string PlayerSceneJson(const std::string& cameraRotation = "[0, 0, 0]",
                                   const std::string& playerExtra = "",
                                   const std::string& playerPosition = "[0, 2.75, 0]") {
  // The raw string is cut at three points to splice in the arguments, which must be valid JSON
  // text themselves. `playerExtra` lands directly before the "joystick" key, so a non-empty value
  // has to end with a comma; an empty one leaves the object well formed.
  return R"({
  "templates": [
    { "name": "Coin", "components": [ { "type": "MeshRenderer" } ] }
  ],
  "objects": [
    { "name": "MainCamera", "tag": "MainCamera", "position": [0, 10, -10],
      "rotation": )" +
         cameraRotation + R"(, "components": [ { "type": "Camera" } ] },
    { "name": "MovePanel", "children": [
      { "name": "Joystick", "components": [ { "type": "VirtualJoystick", "deadZone": 0 } ] } ] },
    { "name": "UpgradeCamera", "components": [ { "type": "Camera" } ] },
    { "name": "UpgradePanel" },
    { "name": "Plough", "components": [ { "type": "Animator" } ] },
    { "name": "Player", "tag": "Player", "position": )" +
         playerPosition + R"(,
      "components": [
        { "type": "CharacterMover", "radius": 0.4, "height": 1.8 },
        { "type": "Animator" },
        { "type": "PlayerMovement", )" +
         playerExtra + R"(
          "joystick": "/MovePanel/Joystick", "_animator": ".", "_animatorVehicle": "/Plough",
          "playerSkin": "./Skin", "trayPrefab": "./Tray", "MoneyPrefab": "@Coin",
          "moneyTransform": "./CoinPoint", "moneyTransforma": "./CoinPoint",
          "vehicleUpgradeCamera": "/UpgradeCamera", "vehicleUpgradePanel": "/UpgradePanel",
          "movePanel": "/MovePanel" } ],
      "children": [
        { "name": "Skin", "active": false },
        { "name": "Tray", "active": false },
        { "name": "CoinPoint", "position": [0, 1, 0.5] } ] },
    { "name": "Zone", "position": [8, 0, 4] }
  ]
})";
}

// Load must come first in a test, because the pointers below stay null until it has looked them
// up. Tests that need a new world for each table row build their own Scene instead and leave these
// members alone.
class PlayerTest : public ::testing::Test, protected Harness {
 protected:
  PlayerTest() : Harness("fp-player") {}
  // Runs no frame itself, so a test can still change flags, poses or active states before the
  // first scene.Frame.
  void Load(const std::string& json) {
    ASSERT_TRUE(Harness::Load(json));
    player = scene.Find("/Player")->GetComponent<PlayerMovement>();
    anim = scene.Find("/Player")->GetComponent<Animator>();
    plough = scene.Find("/Plough")->GetComponent<Animator>();
    stick = scene.Find("/MovePanel/Joystick")->GetComponent<VirtualJoystick>();
    tray = scene.Find("/Player/Tray");
    panel = scene.Find("/MovePanel");
  }
  Transform& body() { return player->transform(); }
  // A small turn to the left reads as just under 360, not as a negative number, so tests that
  // compare signed or absolute turns first subtract 360 from values above 180.
  float Yaw() { return body().eulerAngles().y; }

  PlayerMovement* player = nullptr;
  Animator* anim = nullptr;
  Animator* plough = nullptr;
  VirtualJoystick* stick = nullptr;
  GameObject* tray = nullptr;
  GameObject* panel = nullptr;
};

}  // namespace fp::test
