// A small coffee shop: flat walkable ground, the spawn point and an exit, the coffee machine's
// zone with its bar, three table groups (0 the table top with its seat and cup point, 1 the zone
// with the table behaviour, 2 the seated customer once one arrives), a money pile per table, the
// wallet, the spawn director and a bare tutorial. The player can be teleported into the zones and
// carries the tray with its three slots. Steps are one physics step (0.02 s) long.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/Harness.h"
#include "core/MoneyManager.h"
#include "core/MoneyStack.h"
#include "customers/CoffeStack.h"
#include "customers/NpcNavMesh.h"
#include "customers/NpcTable.h"
#include "customers/SpawnManager.h"
#include "platform/Animator.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"
#include "platform/Storage.h"
#include "platform/Ui.h"
#include "player/PlayerMovement.h"
#include "tutorial/TutorialManager.h"

namespace fp::test {

constexpr float kStep = 0.02f;  // one physics step per frame

// Both points use the player's height, 2.75, which lies inside the trigger boxes of the machine
// and the tables: they reach from y -2 to 6. The away point is outside all of these zones.
inline const Vec3 kPlayerAway{0, 2.75f, -25};
inline const Vec3 kAtMachine{12, 2.75f, 0};

// Returns two scene objects, the table and its money pile, joined by a comma but with none at the
// end, so the caller adds the separators. Top and Zone have to stay the first two children: a
// customer who joins the group then becomes child 2, the index the tests look at.
inline std::string CoffeeTableJson(int id) {
  // Ids 0, 1 and 2 give x -8, 0 and 8. The zones are 3.4 wide, which leaves 4.6 between
  // neighbours, so the player never stands in two at once.
  const std::string x = std::to_string(-8 + id * 8);
  const std::string n = std::to_string(id);
  return R"({ "name": "Table)" + n + R"(", "position": [)" + x + R"(, 0, 10], "children": [
      { "name": "Top", "children": [
        { "name": "CupPoint", "position": [0, 1.1, 0] },
        { "name": "Seat", "tag": "Chair", "position": [0, 0, 1.2], "rotation": [0, 180, 0],
          "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [0.8, 2, 0.8],
                            "center": [0, 1, 0] } ] } ] },
      { "name": "Zone", "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [3.4, 8, 3.4], "center": [0, 2, 0.4] },
        { "type": "NpcTable", "spawnManager": "/Director", "coffeStack": "/Machine",
          "target": "../Top/CupPoint", "npcCoffeFinishTarget": "/Exit",
          "moneyStack": "/Pile)" +
         n + R"(", "ID": )" + n + R"( } ] } ] },
    { "name": "Pile)" +
         n + R"(", "position": [)" + x + R"(, 0, 16], "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [1, 1, 1] },
        { "type": "MoneyStack", "moneyStacks": ["./S0", "./S1", "./S2", "./S3"] } ],
      "children": [ { "name": "S0", "position": [0, 0, 0] }, { "name": "S1", "position": [0.5, 0, 0] },
                    { "name": "S2", "position": [0, 0, 0.5] }, { "name": "S3", "position": [0.5, 0, 0.5] } ] })";
}

// The layout is tied to the code around it: kAtMachine repeats the machine's x and z, and
// kPlayerAway is where the player starts. The seats in coffeTransform must follow the table ids,
// because SeatCustomer uses the table number as the index. The ground box is 1 thick and centred
// at y -0.5, so its top is at 0.
inline std::string CoffeeShopJson() {
  return R"({
  "templates": [
    { "name": "Npc", "tag": "Npc",
      "components": [
        { "type": "NavMeshAgent", "speed": 5, "acceleration": 30, "radius": 0.35 },
        { "type": "CapsuleCollider", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0] },
        { "type": "Animator" },
        { "type": "NpcNavMesh", "_animator": ".", "skin": ["./Look0"] } ],
      "children": [ { "name": "Look0" } ] },
    { "name": "Cup" },
    { "name": "MoneyPiece" }
  ],
  "objects": [
    { "name": "Ground", "position": [0, -0.5, 0],
      "components": [ { "type": "NavWalkable", "size": [60, 1, 60] },
                      { "type": "BoxCollider", "size": [60, 1, 60] } ] },
    { "name": "Spawn", "position": [-12, 0, -12] },
    { "name": "Exit", "tag": "NpcFinish", "position": [-22, 0, -2],
      "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [3, 3, 3],
                        "center": [0, 1.5, 0] } ] },
    { "name": "Player", "tag": "Player", "position": [0, 2.75, -25],
      "components": [ { "type": "CharacterMover", "radius": 0.4, "height": 1.8 },
                      { "type": "PlayerMovement" } ],
      "children": [ { "name": "Tray", "position": [0, 1, 0.6], "children": [
        { "name": "Slot0", "position": [0, 0, 0] }, { "name": "Slot1", "position": [0, 0.3, 0] },
        { "name": "Slot2", "position": [0, 0.6, 0] } ] } ] },
    { "name": "Machine", "position": [12, 0, 0], "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [3, 8, 3], "center": [0, 2, 0] },
        { "type": "CoffeStack", "coffePrefab": "@Cup", "coffePrefabSpawn": "./Spout",
          "target": "/Player/Tray",
          "targetPosition": ["/Player/Tray/Slot0", "/Player/Tray/Slot1", "/Player/Tray/Slot2"],
          "sellBarUI": "./Bar", "sellBar": "./Bar" } ],
      "children": [ { "name": "Spout", "position": [0, 1.5, 1] },
                    { "name": "Bar", "position": [0, 3, 0],
                      "components": [ { "type": "Canvas" }, { "type": "UiImage" } ] } ] },
    )" + CoffeeTableJson(0) +
         ",\n    " + CoffeeTableJson(1) + ",\n    " + CoffeeTableJson(2) + R"(,
    { "name": "Tables", "components": [ { "type": "SceneOneObjetManager",
        "tables": ["/Table0", "/Table1", "/Table2"] } ] },
    { "name": "Wallet", "components": [ { "type": "MoneyManager", "moneyPrefabs": "@MoneyPiece" } ] },
    { "name": "Tutorial", "components": [ { "type": "TutorialManager" } ] },
    { "name": "Director", "components": [ { "type": "SpawnManager",
        "NpcPrefabs": "@Npc", "spawnPoint": "/Spawn",
        "coffeTransform": ["/Table0/Top/Seat", "/Table1/Top/Seat", "/Table2/Top/Seat"] } ] }
  ]
})";
}

class CoffeeShopTest : public ::testing::Test, protected Harness {
 protected:
  CoffeeShopTest() : Harness("fp-coffee") {}
  void SetUp() override {
    // Seeded before the scene loads, so that random choices during loading and the first step
    // repeat from run to run.
    Random::Seed(7);
    // A failed load ends SetUp here, and GoogleTest then skips the test body, so the null pointers
    // below are not used.
    ASSERT_TRUE(Load(CoffeeShopJson()));
    Steps(1);
    player = scene.Find("/Player")->GetComponent<PlayerMovement>();
    machine = scene.Find("/Machine")->GetComponent<CoffeStack>();
    director = scene.Find("/Director")->GetComponent<SpawnManager>();
    tutorial = scene.Find("/Tutorial")->GetComponent<TutorialManager>();
    // Filled in id order, so an index into tables is also the table's ID and the number in its
    // object names.
    for (int i = 0; i < 3; ++i)
      tables.push_back(
          scene.Find("/Table" + std::to_string(i) + "/Zone")->GetComponent<NpcTable>());
  }
  void Steps(int n) { Frames(n, kStep); }
  // Only sets the position. Zones notice an entry or exit during the following physics steps, so a
  // test has to call Steps after moving the player.
  void MovePlayer(Vec3 p) { player->transform().SetPosition(p); }
  // The zone's parent, which holds two children while no customer has joined.
  Transform& Group(int table) {
    return *tables[static_cast<std::size_t>(table)]->transform().parent();
  }
  // The zone's collider sits 0.4 further along z than its transform, hence the offset. Table 2, at
  // x 8 and z 10, gives (8, 2.75, 10.4).
  Vec3 ZoneCentre(int table) {
    Vec3 p = tables[static_cast<std::size_t>(table)]->transform().position();
    return {p.x, 2.75f, p.z + 0.4f};
  }
  MoneyStack& Pile(int table) {
    return *scene.Find("/Pile" + std::to_string(table))->GetComponent<MoneyStack>();
  }
  // Stands at the machine until `cups` are in the hands, then walks away.
  void FetchCups(int cups) {
    // The number is the total in hand, not an addition: with one cup held, FetchCups(2) waits for
    // one more. Three is the most the machine gives.
    MovePlayer(kAtMachine);
    // Three cups need about 30 steps, so 200 is only a limit that stops the wait if no cup comes.
    StepUntil([&] { return static_cast<int>(player->handList.size()) >= cups; }, 200, kStep);
    // A failure returns from this helper alone; the calling test goes on, with the player still at
    // the machine.
    ASSERT_EQ(static_cast<int>(player->handList.size()), cups);
    MovePlayer(kPlayerAway);
    // A cup flies for 0.1 s, or five steps; eight steps are 0.16 s.
    Steps(8);  // the last cup's tween is over
  }
  // A customer for `table` made at its seat, seated by the table's zone and the seat, and listed
  // as pending like one the director sent.
  NpcNavMesh& SeatCustomer(int table) {
    Transform& seat = *director->coffeTransform[static_cast<std::size_t>(table)];
    GameObject& npc = scene.Instantiate(*scene.FindTemplate("Npc"), seat.position(), Quat());
    auto* walker = npc.GetComponent<NpcNavMesh>();
    // Target and ID are set before the first step, so the walker already belongs to this table
    // when the zone and the seat meet it.
    walker->target = director->coffeTransform[static_cast<std::size_t>(table)];
    walker->ID = table;
    // Added directly, without the director's limit of three. Tests use this to start with four
    // pending, so that three remain after one is served and no new customer is sent.
    director->npcCoffe.push_back(npc.ref());
    // Half a second for the triggers to notice the customer, move it into the table's group and
    // seat it.
    Steps(25);
    return *walker;
  }
  // Counts by ID wherever the customer is, so one walking in, one seated and one who has paid but
  // not reached the exit all count for the same table.
  int WalkersForTable(int table) {
    int n = 0;
    for (auto* w : scene.FindObjectsOfType<NpcNavMesh>()) n += w->ID == table ? 1 : 0;
    return n;
  }

  // Borrowed pointers into the loaded scene, found anew by SetUp for each test; they must not be
  // deleted here.
  PlayerMovement* player = nullptr;
  CoffeStack* machine = nullptr;
  SpawnManager* director = nullptr;
  TutorialManager* tutorial = nullptr;
  std::vector<NpcTable*> tables;
};

}  // namespace fp::test
