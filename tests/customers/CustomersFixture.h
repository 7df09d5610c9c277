// A small resort ground for the customer tests: flat walkable ground, the walking-customer
// template with four looks, the car template with four bodies, the spawn director with its
// target arrays, seats tagged "Chair" and an exit tagged "NpcFinish". The seats stand off each
// other's paths from the spawn point: a customer sits on any seat it touches.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../support/Harness.h"
#include "customers/NpcCarNavMesh.h"
#include "customers/NpcNavMesh.h"
#include "customers/SpawnManager.h"
#include "platform/Animator.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"
#include "platform/Storage.h"

namespace fp::test {

// Default `dt` is one `kFrame`, so a count given here is a number of frames, not of seconds.
inline void Steps(Scene& scene, int frames, float dt = kFrame) {
  Frames(scene, frames, dt);
}

// Distance on the ground plane: the height difference is left out, so a customer whose origin sits
// above or below its seat still compares as being there. From (0, 5, 0) to (3, 0, 4) it gives 5.
inline float Flat(Vec3 a, Vec3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// `directorExtra` is spliced into the SpawnManager component (e.g. "\"iglo1Controller\": true,").
inline std::string CustomersSceneJson(const std::string& directorExtra = "") {
  // `directorExtra` lands straight after the component's type entry, so it must end with a comma
  // when it isn't empty. Keep the text `"objects": [` exactly as it is, because GateOpenerTest
  // searches for it to insert its gates. ParkingDesk must stay without children, and the coffee,
  // ski and parking arrays need three set targets each, or loading warns about the SpawnManager.
  // The position in `coffeTransform` is the table number, so `NpcSpawnCoffe(1)` is the customer
  // for Seat1.
  return R"({
  "templates": [
    { "name": "Npc", "tag": "Npc",
      "components": [
        { "type": "NavMeshAgent", "speed": 4, "acceleration": 20, "radius": 0.35 },
        { "type": "CapsuleCollider", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0] },
        { "type": "Animator" },
        { "type": "NpcNavMesh", "_animator": ".", "handTransform": "./Hand",
          "skin": ["./Look0", "./Look1", "./Look2", "./Look3"] } ],
      "children": [
        { "name": "Look0" }, { "name": "Look1" }, { "name": "Look2" }, { "name": "Look3" },
        { "name": "Hand", "position": [0.3, 1, 0.3] } ] },
    { "name": "Car", "tag": "NpcCar",
      "components": [
        { "type": "NavMeshAgent", "speed": 6, "acceleration": 20, "radius": 0.6 },
        { "type": "BoxCollider", "size": [1.2, 1, 2], "center": [0, 0.5, 0] },
        { "type": "NpcCarNavMesh", "skin": ["./Body0", "./Body1", "./Body2", "./Body3"] } ],
      "children": [
        { "name": "Body0" }, { "name": "Body1" }, { "name": "Body2" }, { "name": "Body3" } ] }
  ],
  "objects": [
    { "name": "Ground", "layer": 7, "position": [0, -0.5, 0],
      "components": [ { "type": "NavWalkable", "size": [60, 1, 60] },
                      { "type": "BoxCollider", "size": [60, 1, 60] } ] },
    { "name": "Spawn", "position": [-20, 0, -20] },
    { "name": "Coffee", "children": [
      { "name": "Seat0", "tag": "Chair", "position": [10, 0, 10], "rotation": [0, 90, 0],
        "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [1, 2, 1],
                          "center": [0, 1, 0] } ] },
      { "name": "Seat1", "tag": "Chair", "position": [-12, 0, 8], "rotation": [0, 180, 0],
        "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [1, 2, 1],
                          "center": [0, 1, 0] } ] },
      { "name": "Seat2", "tag": "Chair", "position": [8, 0, -12], "rotation": [0, -90, 0],
        "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [1, 2, 1],
                          "center": [0, 1, 0] } ] } ] },
    { "name": "Ski", "children": [
      { "name": "Slot0", "position": [0, 0, 15] },
      { "name": "Slot1", "position": [0, 0, 17] },
      { "name": "Slot2", "position": [0, 0, 19] } ] },
    { "name": "Igloo", "position": [-10, 0, 15] },
    { "name": "Parking", "children": [
      { "name": "Way0", "position": [15, 0, -15] },
      { "name": "Way1", "position": [17, 0, -15] },
      { "name": "Way2", "position": [19, 0, -15] } ] },
    { "name": "ParkingDesk" },
    { "name": "SnowProps" },
    { "name": "Exit", "tag": "NpcFinish", "position": [-25, 0, 20],
      "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [3, 3, 3],
                        "center": [0, 1.5, 0] } ] },
    { "name": "Director", "components": [
      { "type": "SpawnManager", )" +
         directorExtra + R"(
        "NpcPrefabs": "@Npc", "NpcCarPrefabs": "@Car", "spawnPoint": "/Spawn",
        "snowObject": "/SnowProps", "parkingObject": "/ParkingDesk",
        "coffeTransform": ["/Coffee/Seat0", "/Coffee/Seat1", "/Coffee/Seat2"],
        "skiTransform": ["/Ski/Slot0", "/Ski/Slot1", "/Ski/Slot2"],
        "Iglo1Transform": ["/Igloo"],
        "parkingTransform": ["/Parking/Way0", "/Parking/Way1", "/Parking/Way2"] } ] }
  ]
})";
}

// Loading is left to each test rather than done in `SetUp`, so a test can choose its own director
// settings or, as GateOpenerTest does, a changed scene. Harness supplies `scene`, which the
// helpers below read.
class CustomersTest : public ::testing::Test, protected Harness {
 protected:
  CustomersTest() : Harness("fp-customers") {}
  // Runs before the test body and therefore before the scene is loaded, so all draws from Random
  // during load and play repeat from run to run.
  void SetUp() override { Random::Seed(1234); }

  // Hides the Harness function of the same name, hence the qualified call inside. A failed ASSERT
  // only returns from this function, not from the test that called it, so after a failed load the
  // test body goes on with `director` still null.
  void Load(const std::string& directorExtra = "") {
    ASSERT_TRUE(Harness::Load(CustomersSceneJson(directorExtra)));
    // A borrowed pointer: the scene owns the component, and this is good only while the Director
    // object lives.
    director = scene.Find("/Director")->GetComponent<SpawnManager>();
    // `Instance` is static and so not tied to one scene; this proves that it points at the
    // director of the scene just loaded.
    ASSERT_EQ(SpawnManager::Instance.get(), director);
  }

  // The result of Find is dereferenced unchecked, so `path` must name an object that exists.
  Transform& At(const char* path) { return scene.Find(path)->transform(); }

  // Every live walking customer of the scene.
  std::vector<NpcNavMesh*> Walkers() const { return scene.FindObjectsOfType<NpcNavMesh>(); }
  // The list is a snapshot taken at the call. Ask again after running frames, since cars may have
  // been added meanwhile.
  std::vector<NpcCarNavMesh*> Cars() const { return scene.FindObjectsOfType<NpcCarNavMesh>(); }

  // Number of shown entries of a look list.
  static int Shown(const std::vector<Ref<GameObject>>& skin) {
    int n = 0;
    // The condition groups as `(s && s->activeSelf()) ? 1 : 0`, so an empty entry counts as
    // hidden. A list with one empty, one active and two inactive entries gives 1.
    for (const auto& s : skin) n += s && s->activeSelf() ? 1 : 0;
    return n;
  }

  // Null until a load has succeeded.
  SpawnManager* director = nullptr;
};

}  // namespace fp::test
