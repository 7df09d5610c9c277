// The ski line, the cable car and the igloo on one small ground. The shop queue runs along x = 0
// ("Ski3" entry at z 8, "Ski2" at z 4, the counter "Ski1" at z 0); the cable-car queue along
// x = 10 ("Ski13" at z 8, "Ski12" at z 4, "Ski11" at z 0) ends at the boarding zone at z -5. The
// ski-kit stack, the station switch and the igloo stand apart; cabins start at the bottom station
// and ride to the top one (a cabin is a kinematic body). The player carries the kit stack on a
// carry point and can be put into any zone. Steps are one physics step (0.02 s) long.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/TempDataDir.h"
#include "core/MoneyManager.h"
#include "core/MoneyStack.h"
#include "customers/NpcIglo.h"
#include "customers/NpcNavMesh.h"
#include "customers/NpcSki.h"
#include "customers/NpcTeleferik.h"
#include "customers/SnowStack.h"
#include "customers/SpawnManager.h"
#include "customers/TeleferikStart.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"
#include "platform/Storage.h"
#include "platform/Ui.h"
#include "player/PlayerMovement.h"
#include "tutorial/TutorialManager.h"

namespace fp::test {

constexpr float kShopStep = 0.02f;  // one physics step per frame

inline const Vec3 kAway{30, 2.75f, 30};
inline const Vec3 kAtStack{20, 2.75f, 0};
inline const Vec3 kAtSwitch{20, 2.75f, -12};
inline const Vec3 kAtCounter{0.6f, 2.75f, 0};  // inside "Ski1", beside the customer's spot

inline std::string SlotJson(const std::string& name, float x, float z, const std::string& extra) {
  return R"({ "name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", 0, " +
         std::to_string(z) + R"(], "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [2.4, 8, 2.4], "center": [0, 2, 0] },
        { "type": "NpcSki", )" +
         extra + R"( } ] })";
}

// `teleferikTime` is the ride's length; `directorExtra` is spliced into the spawn director.
inline std::string ShopsJson(float teleferikTime = 1.0f, const std::string& directorExtra = "") {
  const std::string shop =
      R"("target13": "/Ski13", "snowStack": "/KitStack", "moneyStack": "/ShopPile")";
  return R"({
  "templates": [
    { "name": "Npc", "tag": "Npc",
      "components": [
        { "type": "NavMeshAgent", "speed": 5, "acceleration": 30, "radius": 0.35 },
        { "type": "CapsuleCollider", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0] },
        { "type": "NpcNavMesh", "handTransform": "./Body/Hand", "skin": ["./Look0"] } ],
      "children": [ { "name": "Look0" },
                    { "name": "Body", "children": [
                      { "name": "Hand", "position": [0.3, 1, 0.3], "rotation": [0, 90, 0] } ] } ] },
    { "name": "KitRed" }, { "name": "KitBlue" },
    { "name": "Cabin", "components": [ { "type": "Rigidbody" } ] },
    { "name": "MoneyPiece" }
  ],
  "objects": [
    { "name": "Ground", "position": [0, -0.5, 0],
      "components": [ { "type": "NavWalkable", "size": [80, 1, 80] },
                      { "type": "BoxCollider", "size": [80, 1, 80] } ] },
    { "name": "Spawn", "position": [-20, 0, -20] },
    { "name": "Player", "tag": "Player", "position": [30, 2.75, 30],
      "components": [ { "type": "CharacterMover", "radius": 0.4, "height": 1.8 },
                      { "type": "PlayerMovement" } ],
      "children": [ { "name": "Carry", "position": [0, 1, 0.6], "children": [
        { "name": "Top", "position": [0, 0, 0], "rotation": [0, 30, 0] } ] } ] },
    { "name": "KitStack", "position": [20, 0, 0], "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [3, 8, 3], "center": [0, 2, 0] },
        { "type": "SnowStack", "snowListPrefabs": ["@KitRed", "@KitBlue"],
          "snowHandTransform": "/Player/Carry/Top", "sellBarUI": "./Bar", "sellBar": "./Bar" } ],
      "children": [ { "name": "Bar", "position": [0, 3, 0],
                      "components": [ { "type": "Canvas" }, { "type": "UiImage" } ] } ] },
    )" + SlotJson("Ski3", 0, 8, R"("target": "/Ski2", )" + shop) +
         ",\n    " + SlotJson("Ski2", 0, 4, R"("target": "/Ski1", )" + shop) + ",\n    " +
         SlotJson("Ski1", 0, 0, shop) + ",\n    " +
         SlotJson("Ski13", 10, 8, R"("target": "/Ski12")") + ",\n    " +
         SlotJson("Ski12", 10, 4, R"("target": "/Ski11")") + ",\n    " +
         SlotJson("Ski11", 10, 0, R"("target": "/Board")") + R"(,
    { "name": "Board", "position": [10, 0, -5], "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [2.4, 8, 2.4], "center": [0, 2, 0] },
        { "type": "NpcTeleferik", "teleferikPrefab": "@Cabin", "teleferikTransform": "/Bottom",
          "teleferikFinish": "/Top", "teleferikTime": )" +
         std::to_string(teleferikTime) + R"( } ] },
    { "name": "Bottom", "position": [16, 3, -6] },
    { "name": "Top", "position": [16, 20, -36] },
    { "name": "Switch", "position": [20, 0, -12], "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [3, 8, 3], "center": [0, 2, 0] },
        { "type": "TeleferikStart", "sellBarUI": "./Bar", "sellBar": "./Bar",
          "telLight": "/StationLight", "telLightObject": "/Lamp",
          "pauseColor": [255, 0, 0, 255], "moveColor": [0, 255, 51, 255] } ],
      "children": [ { "name": "Bar", "position": [0, 3, 0],
                      "components": [ { "type": "Canvas" }, { "type": "UiImage" } ] } ] },
    { "name": "Lamp", "position": [22, 4, -12], "components": [ { "type": "MeshRenderer" } ] },
    { "name": "Sun", "components": [ { "type": "Light" } ] },
    { "name": "StationLight", "components": [ { "type": "Light" } ] },
    { "name": "IglooTarget", "position": [-15, 0, 15] },
    { "name": "Igloo", "position": [-15, 0, 15], "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [3, 8, 3], "center": [0, 2, 0] },
        { "type": "NpcIglo", "moneyStack": "/IglooPile" } ] },
    { "name": "ShopPile", "position": [-6, 0, 0], "components": [
        { "type": "MoneyStack", "moneyStacks": ["./S0", "./S1", "./S2", "./S3"] } ],
      "children": [ { "name": "S0" }, { "name": "S1", "position": [0.5, 0, 0] },
                    { "name": "S2", "position": [0, 0, 0.5] }, { "name": "S3", "position": [0.5, 0, 0.5] } ] },
    { "name": "IglooPile", "position": [-20, 0, 15], "components": [
        { "type": "MoneyStack", "moneyStacks": ["./S0", "./S1", "./S2", "./S3"] } ],
      "children": [ { "name": "S0" }, { "name": "S1", "position": [0.5, 0, 0] },
                    { "name": "S2", "position": [0, 0, 0.5] }, { "name": "S3", "position": [0.5, 0, 0.5] } ] },
    { "name": "Wallet", "components": [ { "type": "MoneyManager", "moneyPrefabs": "@MoneyPiece" } ] },
    { "name": "Tutorial", "components": [ { "type": "TutorialManager" } ] },
    { "name": "Director", "components": [ { "type": "SpawnManager", )" +
         directorExtra + R"(
        "NpcPrefabs": "@Npc", "spawnPoint": "/Spawn",
        "skiTransform": ["/Ski1", "/Ski2", "/Ski3"], "Iglo1Transform": ["/IglooTarget"] } ] }
  ]
})";
}

class ShopsTest : public ::testing::Test {
 protected:
  void SetUp() override { Load(); }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
  }

  void Load(float teleferikTime = 1.0f, const std::string& directorExtra = "") {
    dataDir = MakeTempDataDir("fp-shops");
    Random::Seed(11);
    SceneLoadResult r = LoadSceneText(ShopsJson(teleferikTime, directorExtra), "fixture", scene);
    ASSERT_TRUE(r.ok) << r.error;
    scene.Awake();
    Steps(1);
    player = scene.Find("/Player")->GetComponent<PlayerMovement>();
    stack = scene.Find("/KitStack")->GetComponent<SnowStack>();
    station = scene.Find("/Switch")->GetComponent<TeleferikStart>();
    boarding = scene.Find("/Board")->GetComponent<NpcTeleferik>();
    igloo = scene.Find("/Igloo")->GetComponent<NpcIglo>();
    director = scene.Find("/Director")->GetComponent<SpawnManager>();
    tutorial = scene.Find("/Tutorial")->GetComponent<TutorialManager>();
  }

  void Steps(int n) {
    for (int i = 0; i < n; ++i) scene.Frame(kShopStep);
  }
  // Steps until `done` holds, at most `limit` steps; false if it never did.
  template <typename F>
  bool StepUntil(F done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Steps(1);
    }
    return done();
  }
  void MovePlayer(Vec3 p) { player->transform().SetPosition(p); }
  NpcSki& Slot(const std::string& name) { return *scene.Find("/" + name)->GetComponent<NpcSki>(); }
  Transform& SlotT(const std::string& name) { return scene.Find("/" + name)->transform(); }
  MoneyStack& Pile(const std::string& name) {
    return *scene.Find("/" + name)->GetComponent<MoneyStack>();
  }
  Transform& StackTop() { return *stack->snowHandTransform; }

  // Stands at the stack until `kits` are carried, then walks away and lets the last kit settle.
  void FetchKits(int kits) {
    MovePlayer(kAtStack);
    ASSERT_TRUE(
        StepUntil([&] { return static_cast<int>(player->handListSnow.size()) >= kits; }, 200));
    MovePlayer(kAway);
    Steps(8);
  }
  // A customer made at `at` as a child of `slot` (or of nothing), like one the queue sent there.
  NpcNavMesh& Customer(Vec3 at, Transform* slot, bool served = false) {
    GameObject& npc = scene.Instantiate(*scene.FindTemplate("Npc"), at, Quat());
    auto* walker = npc.GetComponent<NpcNavMesh>();
    walker->isObject = served;
    if (slot) {
      npc.transform().SetParent(slot, true);
      walker->target = Ref<Transform>(slot, slot->gameObject().token());
    }
    return *walker;
  }

  std::string dataDir;
  Scene scene;
  PlayerMovement* player = nullptr;
  SnowStack* stack = nullptr;
  TeleferikStart* station = nullptr;
  NpcTeleferik* boarding = nullptr;
  NpcIglo* igloo = nullptr;
  SpawnManager* director = nullptr;
  TutorialManager* tutorial = nullptr;
};

}  // namespace fp::test
