// A small yard for the vehicle tests: the walking character with its follow camera rig and
// footprints, a plough in front of it, a garage with its exit point further ahead, an upgrade
// area to the left and a stretch of customers' road to the right.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "PlayerFixture.h"
#include "platform/Log.h"
#include "player/Footprint.h"
#include "player/GarageController.h"
#include "player/PlayerFollow.h"
#include "snow/VehicleContoller.h"

namespace fp::test {

inline std::string VehicleYardJson() {
  return R"({
  "objects": [
    { "name": "MainCamera", "tag": "MainCamera", "position": [0, 10, -10],
      "components": [ { "type": "Camera" } ] },
    { "name": "FollowRig", "components": [
      { "type": "PlayerFollow", "PlayerTransform": "/Player", "cameraOffset": [0, 8, -9],
        "cameraAngle": [40, 0, 0] } ] },
    { "name": "Footprints", "components": [ { "type": "Footprint" } ] },
    { "name": "MovePanel", "children": [
      { "name": "Joystick", "components": [ { "type": "VirtualJoystick", "deadZone": 0 } ] } ] },
    { "name": "UpgradeCamera", "components": [ { "type": "Camera" } ] },
    { "name": "UpgradePanel" },
    { "name": "Player", "tag": "Player", "position": [0, 2.75, 0],
      "components": [
        { "type": "CharacterMover", "radius": 0.4, "height": 1.8 },
        { "type": "Animator" },
        { "type": "PlayerMovement",
          "joystick": "/MovePanel/Joystick", "_animator": ".", "_animatorVehicle": "/Plough",
          "playerSkin": "./Skin", "trayPrefab": "./Tray",
          "vehicleUpgradeCamera": "/UpgradeCamera", "vehicleUpgradePanel": "/UpgradePanel",
          "movePanel": "/MovePanel" } ],
      "children": [
        { "name": "Skin" },
        { "name": "Tray", "active": false } ] },
    { "name": "Plough", "tag": "Vehicle", "layer": 8, "position": [0, 2.75, 4],
      "rotation": [0, 90, 0],
      "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 3] },
        { "type": "Animator" },
        { "type": "VehicleContoller", "playerMovement": "/Player",
          "particleSnow": "./Spray", "particleSnowFront": "./Front" } ],
      "children": [
        { "name": "Spray", "components": [ { "type": "ParticleSystem" } ] },
        { "name": "Front", "components": [ { "type": "ParticleSystem" } ] } ] },
    { "name": "SparePlough", "tag": "Vehicle", "position": [40, 2.75, 40],
      "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 3] },
        { "type": "VehicleContoller", "playerMovement": "/Player" } ] },
    { "name": "Garage", "position": [0, 2.75, 30],
      "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [6, 6, 6] },
        { "type": "GarageController", "playerMovement": "/Player",
          "exitTransform": "./Exit" } ],
      "children": [ { "name": "Exit", "position": [10, 0, 0] } ] },
    { "name": "UpgradeArea", "tag": "Upgr", "position": [-20, 2.75, 4],
      "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4] } ] },
    { "name": "Road", "tag": "NpcRoad", "position": [20, 2.75, 0],
      "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4] } ] }
  ]
})";
}

class VehicleTest : public ::testing::Test, protected Harness {
 protected:
  VehicleTest() : Harness("fp-vehicle") {}
  void SetUp() override {
    ASSERT_TRUE(Load(VehicleYardJson()));
    player = scene.Find("/Player")->GetComponent<PlayerMovement>();
    stick = scene.Find("/MovePanel/Joystick")->GetComponent<VirtualJoystick>();
    plough = scene.Find("/Plough");
    follow = scene.Find("/FollowRig")->GetComponent<PlayerFollow>();
    garage = scene.Find("/Garage")->GetComponent<GarageController>();
    scene.Frame(kFrame);
  }

  Transform& body() { return player->transform(); }
  BoxCollider& PloughBox() { return *plough->GetComponent<BoxCollider>(); }

  // Runs frames until `done` holds (at most `maxFrames`); true when it held.
  template <typename F>
  bool RunUntil(F done, int maxFrames = 600) {
    return StepUntil(done, maxFrames);
  }

  // Walks straight ahead (+z) into the plough and waits until control is back.
  void Board() {
    stick->SetRaw(0, 1);
    ASSERT_TRUE(RunUntil([&] { return player->vehicleBool; }));
    stick->SetRaw(0, 0);
    Steps(scene, 15);
    ASSERT_TRUE(player->mIsControlEnabled);
  }

  // Turns the character to face +z again (the plough faces +x when boarded).
  void FaceForward() { body().SetRotation(Quat::Identity()); }

  PlayerMovement* player = nullptr;
  VirtualJoystick* stick = nullptr;
  GameObject* plough = nullptr;
  PlayerFollow* follow = nullptr;
  GarageController* garage = nullptr;
};

}  // namespace fp::test
