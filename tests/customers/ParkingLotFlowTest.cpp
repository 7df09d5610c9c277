// A car's whole visit with the spawn director and real driving: it queues up the waypoints, the
// plough clears a place, the desk sends the car there and pays, and after its stay the car drives
// to the exit and is gone.
#include <gtest/gtest.h>

#include "../support/TempDataDir.h"
#include "core/MoneyManager.h"
#include "core/MoneyStack.h"
#include "customers/NpcCarNavMesh.h"
#include "customers/SpawnManager.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"
#include "player/PlayerMovement.h"
#include "snow/ParkingStack.h"
#include "snow/ParkingTrig.h"

namespace fp::test {
namespace {

// Follows one car from spawn to removal by stepping a real scene in frames of 1/60 second and
// waiting, stage by stage, for an observable change: a flag on the place, a new parent, an ended
// path, a dead reference. The stages build on each other: the place has to be cleared before the
// desk can choose it, and the car has to be at the head before the player works the desk. The
// player is teleported between the volumes, while the car drives on its own navigation agent.
constexpr float kFrame = 1.0f / 60;

// The queue is chained through the NpcParking targets, Parking3 to Parking2 to Parking1, and
// Parking1 has none, which makes it the head. The desk lists Place0 alone and is given no fill
// bar, so the countdown has to work without one. NavWalkable gives the agent ground to drive on.
constexpr const char* kLot = R"({
  "templates": [
    { "name": "Money" },
    { "name": "Car", "tag": "NpcCar", "components": [
      { "type": "NavMeshAgent", "speed": 6, "acceleration": 20, "radius": 0.6 },
      { "type": "BoxCollider", "size": [1.2, 1, 2], "center": [0, 0.5, 0] },
      { "type": "NpcCarNavMesh" } ] }
  ],
  "objects": [
    { "name": "Ground", "position": [0, -0.5, 0],
      "components": [ { "type": "NavWalkable", "size": [60, 1, 60] } ] },
    { "name": "Wallet", "components": [ { "type": "MoneyManager", "moneyPrefabs": "@Money" } ] },
    { "name": "Load", "components": [ { "type": "SnowSell" } ] },
    { "name": "Player", "tag": "Player", "position": [-20, 0, 20], "components": [
      { "type": "Rigidbody" },
      { "type": "BoxCollider", "size": [1, 4, 1], "center": [0, -1.75, 0] },
      { "type": "PlayerMovement" } ] },
    { "name": "Spawn", "position": [20, 0, -20] },
    { "name": "DeskQueue" },
    { "name": "Director", "components": [ { "type": "SpawnManager", "NpcCarPrefabs": "@Car",
        "spawnPoint": "/Spawn", "parkingObject": "/DeskQueue",
        "parkingTransform": ["/Parking1", "/Parking2", "/Parking3"] } ] },
    { "name": "Parking1", "position": [0, 0, -10], "components": [
      { "type": "BoxCollider", "isTrigger": true, "size": [3, 2, 3], "center": [0, 1, 0] },
      { "type": "NpcParking" } ] },
    { "name": "Parking2", "position": [5, 0, -10], "components": [
      { "type": "BoxCollider", "isTrigger": true, "size": [3, 2, 3], "center": [0, 1, 0] },
      { "type": "NpcParking", "target": "/Parking1" } ] },
    { "name": "Parking3", "position": [10, 0, -10], "components": [
      { "type": "BoxCollider", "isTrigger": true, "size": [3, 2, 3], "center": [0, 1, 0] },
      { "type": "NpcParking", "target": "/Parking2" } ] },
    { "name": "Place0", "position": [0, 0, 10], "components": [
      { "type": "BoxCollider", "isTrigger": true, "size": [3, 2, 3], "center": [0, 1, 0] },
      { "type": "ParkingTrig", "finishTarget": "/Exit",
        "ParkRedMaterial": [1, 0, 0], "ParkGreenMaterial": [0, 1, 0] } ],
      "children": [ { "name": "Marking", "components": [ { "type": "MeshRenderer" } ] } ] },
    { "name": "Exit", "tag": "NpcFinish", "position": [20, 0, 20], "components": [
      { "type": "BoxCollider", "isTrigger": true, "size": [3, 3, 3], "center": [0, 1.5, 0] } ] },
    { "name": "Pile", "position": [-20, 0, 0], "components": [ { "type": "MoneyStack" } ] },
    { "name": "Desk", "position": [-10, 0, 0], "components": [
      { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2], "center": [0, 1, 0] },
      { "type": "ParkingStack", "target": "/Parking1", "targetPosition": ["/Place0"],
        "moneyStack": "/Pile" } ] }
  ]
})";

TEST(ParkingLotFlowTest, CarQueuesParksAtTheClearedPlacePaysStaysFiftySecondsAndLeaves) {
  TempDataDir dir("fp-parking-flow");
  Random::Seed(5);
  Scene scene;
  SceneLoadResult r = LoadSceneText(kLot, "fixture", scene);
  ASSERT_TRUE(r.ok) << r.error;
  scene.Awake();
  scene.Frame(kFrame);
  auto* player = scene.Find("/Player")->GetComponent<PlayerMovement>();
  auto* place = scene.Find("/Place0")->GetComponent<ParkingTrig>();
  auto* pile = scene.Find("/Pile")->GetComponent<MoneyStack>();
  Transform& head = scene.Find("/Parking1")->transform();
  // Steps frames until the condition holds or the given scene seconds have passed. The condition
  // is evaluated once more for the result, so a change that happens in the very last frame still
  // counts as success.
  auto run = [&](float seconds, auto done) {
    const float end = scene.time() + seconds;
    while (scene.time() < end && !done()) scene.Frame(kFrame);
    return done();
  };

  // The plough clears the place.
  player->vehicleBool = true;
  player->transform().SetPosition(place->transform().position());
  ASSERT_TRUE(run(1, [&] { return place->clearBool; }));
  player->transform().SetPosition({-20, 0, 20});

  SpawnManager::Instance->NpcCarSpawnParking(0);
  auto cars = scene.FindObjectsOfType<NpcCarNavMesh>();
  ASSERT_EQ(cars.size(), 1u);
  // Held as a Ref because the car is destroyed during the test; the last wait reads its removal
  // from this reference turning false.
  Ref<NpcCarNavMesh> car = cars[0]->ref<NpcCarNavMesh>();
  ASSERT_TRUE(run(30, [&] { return car->transform().parent() == &head; }))
      << "the car moves up the queue to the head";
  // A car is made a child of the next waypoint when it is sent there, before it has driven the
  // distance, so the parent alone does not show that it has arrived. The ended path does.
  ASSERT_TRUE(run(10, [&] { return car->nMesh && !car->nMesh->hasPath(); }))
      << "and comes to a stop there";

  player->transform().SetPosition(scene.Find("/Desk")->transform().position());
  // The first countdown takes ten physics steps and the car is sent a second after it, about 1.2
  // seconds in all, so three seconds leave room.
  ASSERT_TRUE(run(3, [&] { return car->transform().parent() == &place->transform(); }));
  EXPECT_TRUE(place->isBool);
  player->transform().SetPosition({-20, 0, 20});
  ASSERT_TRUE(run(20, [&] {
    return (car->transform().position() - place->transform().position()).Length() < 1.0f;
  })) << "the car drives onto its place";
  // The stay starts when the car's collider first touches the place's volume, which is a little
  // before its centre comes within one unit. This time is therefore slightly late, and the check
  // below asks for 49 seconds instead of 50.
  const float parked = scene.time();
  EXPECT_EQ(pile->moneyStackObject.size(), 3u);

  // The limit covers the 50-second stay and the drive out: from (0, 10) to (20, 20) is about 22
  // units, or some four seconds at speed 6.
  ASSERT_TRUE(run(60, [&] { return !car; })) << "the car leaves and is removed at the exit";
  EXPECT_GT(scene.time(), parked + 49.0f);
  EXPECT_FALSE(place->isBool);
}

}  // namespace
}  // namespace fp::test
