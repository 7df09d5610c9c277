// A small parking lot for the parking tests: three places (child 0 the marking), the queue
// waypoints "Parking1" (head) to "Parking3", the desk with its fill bar and money pile, the
// wallet, the plough's snow load and a player who is teleported into the volumes. Cars here have
// no navigation agent: they stand where a test puts them, so every trigger contact is the test's.
// The player character keeps its height of 2.75, so its box reaches down to the ground.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../support/Harness.h"
#include "core/MoneyManager.h"
#include "core/MoneyStack.h"
#include "customers/NpcCarNavMesh.h"
#include "platform/Graphics.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"
#include "platform/Ui.h"
#include "player/PlayerMovement.h"
#include "snow/NpcParking.h"
#include "snow/ParkingStack.h"
#include "snow/ParkingTrig.h"
#include "snow/SnowSell.h"

namespace fp::test {

inline std::string ParkingSceneJson() {
  auto place = [](const std::string& name, int x) {
    return R"({ "name": ")" + name + R"(", "position": [)" + std::to_string(x) +
           R"(, 0, 10], "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2], "center": [0, 1, 0] },
        { "type": "ParkingTrig", "finishTarget": "/Exit",
          "ParkRedMaterial": [1, 0, 0], "ParkGreenMaterial": [0, 1, 0] } ],
      "children": [ { "name": "Marking", "components": [ { "type": "MeshRenderer" } ] } ] })";
  };
  auto waypoint = [](const std::string& name, int x, const std::string& next) {
    return R"({ "name": ")" + name + R"(", "position": [)" + std::to_string(x) +
           R"(, 0, -10], "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2], "center": [0, 1, 0] },
        { "type": "NpcParking", "target": )" +
           (next.empty() ? std::string("null") : "\"" + next + "\"") + " } ] }";
  };
  return R"({
  "templates": [
    { "name": "Money" },
    { "name": "Car", "tag": "NpcCar", "components": [
      { "type": "Rigidbody" },
      { "type": "BoxCollider", "size": [1, 1, 1], "center": [0, 0.5, 0] },
      { "type": "NpcCarNavMesh" } ] }
  ],
  "objects": [
    { "name": "Wallet", "components": [ { "type": "MoneyManager", "moneyPrefabs": "@Money" } ] },
    { "name": "Load", "components": [ { "type": "SnowSell" } ] },
    { "name": "Player", "tag": "Player", "position": [0, 0, -40], "components": [
      { "type": "Rigidbody" },
      { "type": "BoxCollider", "size": [1, 4, 1], "center": [0, -1.75, 0] },
      { "type": "PlayerMovement" } ] },
    { "name": "Exit", "position": [40, 0, 40] },
    { "name": "Pile", "position": [-20, 0, 0], "components": [ { "type": "MoneyStack" } ] },
    { "name": "BarPanel", "children": [
      { "name": "Bar", "components": [ { "type": "UiImage" } ] } ] },
    )" + place("Place0", 0) +
         ",\n" + place("Place1", 6) + ",\n" + place("Place2", 12) + ",\n" +
         waypoint("Parking1", 0, "") + ",\n" + waypoint("Parking2", 4, "/Parking1") + ",\n" +
         waypoint("Parking3", 8, "/Parking2") + R"(,
    { "name": "Desk", "position": [-10, 0, 0], "components": [
      { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2], "center": [0, 1, 0] },
      { "type": "ParkingStack", "target": "/Parking1",
        "targetPosition": ["/Place0", "/Place1", "/Place2"],
        "sellBarUI": "/BarPanel", "sellBar": "/BarPanel/Bar", "moneyStack": "/Pile" } ] }
  ]
})";
}

class ParkingTest : public ::testing::Test, protected Harness {
 protected:
  ParkingTest() : Harness("fp-parking") {}
  void SetUp() override {
    Random::Seed(99);
    ASSERT_TRUE(Load(ParkingSceneJson()));
    scene.Frame(kFrame60);
    desk = scene.Find("/Desk")->GetComponent<ParkingStack>();
    player = scene.Find("/Player")->GetComponent<PlayerMovement>();
    load = scene.Find("/Load")->GetComponent<SnowSell>();
    pile = scene.Find("/Pile")->GetComponent<MoneyStack>();
    bar = scene.Find("/BarPanel/Bar")->GetComponent<UiImage>();
    for (int i = 0; i < 3; ++i)
      place[i] = scene.Find("/Place" + std::to_string(i))->GetComponent<ParkingTrig>();
  }

  static constexpr float kFrame60 = kFrame;

  Transform& At(const std::string& path) { return scene.Find(path)->transform(); }

  void Seconds(float s) {
    const float end = scene.time() + s;
    while (scene.time() < end - 1e-4f) scene.Frame(kFrame60);
  }
  // Puts the player somewhere and lets one physics step see it there.
  void PlayerTo(Vec3 p) {
    player->transform().SetPosition(p);
    PhysicsSteps(1);
  }
  void PlayerAway() { PlayerTo({0, 0, -40}); }
  void PlayerToDesk() { PlayerTo(At("/Desk").position()); }

  // A car waiting at a waypoint, as the spawn director leaves it there.
  NpcCarNavMesh& CarAt(const std::string& waypoint) {
    Transform& w = At("/" + waypoint);
    GameObject& car = scene.Instantiate(*scene.FindTemplate("Car"), w.position(), Quat{}, &w);
    auto* driver = car.GetComponent<NpcCarNavMesh>();
    driver->target = Ref<Transform>(&w, w.gameObject().token());
    return *driver;
  }
  void MoveCar(NpcCarNavMesh& car, Vec3 p) {
    car.transform().SetPosition(p);
    PhysicsSteps(1);
  }

  // Drives the plough (the player with vehicleBool) through a place to clear it.
  void Clear(int i) {
    player->vehicleBool = true;
    PlayerTo(place[i]->transform().position());
    PlayerAway();
  }

  Color Marking(int i) const {
    return place[i]->transform().GetChild(0)->gameObject().GetComponent<MeshRenderer>()->color;
  }
  bool BarShown() { return scene.Find("/BarPanel")->activeSelf(); }

  ParkingStack* desk = nullptr;
  PlayerMovement* player = nullptr;
  SnowSell* load = nullptr;
  MoneyStack* pile = nullptr;
  UiImage* bar = nullptr;
  ParkingTrig* place[3] = {};
};

inline bool Same(Color a, Color b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace fp::test
