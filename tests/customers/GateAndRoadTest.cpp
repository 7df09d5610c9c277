// Road gates' flags, the road start target, and coffee customers walking to their seats.
#include <gtest/gtest.h>

#include "CustomersFixture.h"
#include "customers/NavMeshManager.h"
#include "customers/RoadActiveFalse.h"

namespace fp::test {
namespace {

// Gate leaves out `snow` and `parking` so that the test can see them default to false, and
// PlainGate has no obstacle so that the empty case is covered too. References such as `/Road` name
// an object, and the test expects the matching component on it.
constexpr const char* kGateScene = R"({
  "objects": [
    { "name": "Ground", "position": [0, -0.5, 0],
      "components": [ { "type": "NavWalkable", "size": [20, 1, 20] } ] },
    { "name": "RoadStart" },
    { "name": "Road", "components": [
      { "type": "NavMeshManager", "startTarget": "/RoadStart" } ] },
    { "name": "Gate", "tag": "NpcGate", "components": [
      { "type": "BoxCollider", "isTrigger": true },
      { "type": "NavMeshObstacle", "size": [4, 2, 1] },
      { "type": "RoadActiveFalse", "gate": true, "coffe": true, "gateID": 0,
        "navMeshManager": "/Road" } ] },
    { "name": "PlainGate", "tag": "NpcGate", "components": [
      { "type": "RoadActiveFalse", "gateID": 4 } ] }
  ]
})";

TEST(GateAndRoadTest, GateTakesItsOwnObstacleAndRoadCopiesItsStartTarget) {
  Scene scene;
  SceneLoadResult r = LoadSceneText(kGateScene, "fixture", scene);
  ASSERT_TRUE(r.ok) << r.error;
  scene.Awake();
  // This scene is loaded without Harness, so the test itself calls Awake and runs a frame before
  // reading what the components set up.
  scene.Frame(kFrame);
  auto* gate = scene.Find("/Gate")->GetComponent<RoadActiveFalse>();
  EXPECT_EQ(gate->nMeshObstacle.get(), scene.Find("/Gate")->GetComponent<NavMeshObstacle>());
  EXPECT_TRUE(gate->gate && gate->coffe && !gate->snow && !gate->parking);
  EXPECT_EQ(gate->navMeshManager.get(), scene.Find("/Road")->GetComponent<NavMeshManager>());
  EXPECT_FALSE(scene.Find("/PlainGate")->GetComponent<RoadActiveFalse>()->nMeshObstacle)
      << "a gate object without an obstacle holds none";
  auto* road = scene.Find("/Road")->GetComponent<NavMeshManager>();
  // The scene text sets only `startTarget`, so a filled `target` must come from the component
  // itself.
  EXPECT_EQ(road->target.get(), &scene.Find("/RoadStart")->transform());
}

class CoffeeWalkTest : public CustomersTest {};

TEST_F(CoffeeWalkTest, SpawnedCoffeeCustomersWalkToTheirOwnSeatsAndSit) {
  Load();
  // All three are sent before any frame runs, so they walk at the same time and each has to find
  // its own table.
  for (int id : {0, 1, 2}) director->NpcSpawnCoffe(id);
  auto seated = [&] {
    int n = 0;
    // Adds a bool, so a seated customer counts 1 and an empty entry counts 0.
    for (const auto& o : director->npcCoffe) n += o && o->GetComponent<NpcNavMesh>()->sitBool;
    return n;
  };
  // The limit of 1200 frames turns a customer who never arrives into a failed check below instead
  // of an endless loop.
  for (int i = 0; i < 60 * 20 && seated() < 3; ++i) scene.Frame(kFrame);
  ASSERT_EQ(seated(), 3);
  // A customer counts as seated once it touches the seat, so it gets some frames to settle before
  // its position is measured.
  Steps(scene, 30);
  for (const auto& o : director->npcCoffe) {
    auto* w = o->GetComponent<NpcNavMesh>();
    EXPECT_LT(Flat(w->transform().position(), w->target->position()), 0.1f) << "table " << w->ID;
    EXPECT_TRUE(w->_animator->GetBool("Sit"));
    EXPECT_FALSE(w->_animator->GetBool("Move"));
  }
}

}  // namespace
}  // namespace fp::test

namespace fp::test {
namespace {

// The scene is never woken or run: the warnings checked here come from loading alone.
TEST(SpawnDirectorCheckTest, WarnsAboutMissingTargetsAndTemplates) {
  // Each gap here feeds one check below: two of three coffee seats set, no parking targets, no
  // spawn point, a parking object with a child, a walking template without its component and no
  // car template at all.
  const std::string json = R"({
    "templates": [ { "name": "Bare" } ],
    "objects": [ { "name": "Seat" }, { "name": "Lot", "children": [ { "name": "Line" } ] },
      { "name": "Director", "components": [ { "type": "SpawnManager",
        "NpcPrefabs": "@Bare", "parkingObject": "/Lot", "coffeTransform": ["/Seat", null, "/Seat"],
        "skiTransform": ["/Seat", "/Seat", "/Seat"], "Iglo1Transform": ["/Seat"] } ] } ] })";
  Scene scene;
  SceneLoadResult r = LoadSceneText(json, "fixture", scene);
  ASSERT_TRUE(r.ok) << r.error;
  // Searches for part of a warning, so the words around it may change without breaking the checks.
  auto has = [&](const std::string& text) {
    for (const auto& w : r.warnings)
      if (w.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("SpawnManager.coffeTransform sets 2 of the first 3"));
  EXPECT_TRUE(has("SpawnManager.parkingTransform sets 0 of the first 3"));
  // Naming the same seat three times still counts as three set targets, and one igloo target is
  // enough.
  EXPECT_FALSE(has("skiTransform"));
  EXPECT_FALSE(has("Iglo1Transform"));
  EXPECT_TRUE(has("spawnPoint is not set"));
  EXPECT_TRUE(has("parkingObject /Lot has child objects"));
  EXPECT_TRUE(has("NpcPrefabs does not carry NpcNavMesh"));
  EXPECT_TRUE(has("NpcCarPrefabs does not carry NpcCarNavMesh"));

  // The counterpart: the full fixture scene must load without a warning that mentions the
  // SpawnManager. Warnings about other things are let through.
  Scene good;
  SceneLoadResult ok = LoadSceneText(CustomersSceneJson(), "fixture", good);
  ASSERT_TRUE(ok.ok) << ok.error;
  for (const auto& w : ok.warnings) EXPECT_EQ(w.find("SpawnManager"), std::string::npos) << w;
}

}  // namespace
}  // namespace fp::test
