// Small economy scenes for the core tests: the save store, the start-up object, the wallet with
// its label, a player who can be teleported into triggers, money piles and purchase zones, all
// loaded from JSON text into a fresh data directory and stepped at 60 frames per second.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/Harness.h"
#include "../support/TempDataDir.h"
#include "core/GameManager.h"
#include "core/MoneyManager.h"
#include "core/MoneyStack.h"
#include "core/Nrbf.h"
#include "core/SaveSystem.h"
#include "platform/Keyboard.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"
#include "platform/Storage.h"
#include "player/PlayerMovement.h"

namespace fp::test {

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The save file of the current data directory, decoded; fails the test when it is unreadable.
inline nrbf::SaveDatas ReadSave() {
  nrbf::SaveDatas d;
  std::string error;
  EXPECT_TRUE(SaveSystem::ReadFile(SaveSystem::FilePath(), d, &error)) << error;
  return d;
}

inline void WriteSave(const nrbf::SaveDatas& d) {
  WriteBytes(SaveSystem::FilePath(), nrbf::WriteSaveDatas(d));
}

struct Rec {
  int id;
  int defaultPrice;
  int price;
};

inline std::string RecordsJson(const std::vector<Rec>& recs) {
  std::string s = "[";
  for (std::size_t i = 0; i < recs.size(); ++i) {
    if (i) s += ", ";
    s += R"({ "Name": "R)" + std::to_string(recs[i].id) + R"(", "ID": )" +
         std::to_string(recs[i].id) + R"(, "defaultPrice": )" +
         std::to_string(recs[i].defaultPrice) + R"(, "price": )" + std::to_string(recs[i].price) +
         " }";
  }
  return s + "]";
}

inline std::string StoreAsset(int money, const std::vector<Rec>& shops,
                              const std::vector<Rec>& tables = {}) {
  return R"({ "name": "SaveSystem", "components": [ { "type": "SaveSystem", "Money": )" +
         std::to_string(money) + R"(, "shops": )" + RecordsJson(shops) + R"(, "tables": )" +
         RecordsJson(tables) + " } ] }";
}

// The start-up object alone.
inline std::string StartupSceneJson(const std::string& store) {
  return R"({ "assets": [ )" + store + R"( ], "objects": [
    { "name": "Game", "components": [ { "type": "GameManager", "SaveSystem": "$SaveSystem" } ] } ] })";
}

// Eight slot markers for a pile, two rows of four at local height 0.
inline std::string SlotChildren(int count = 8) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    if (i) s += ", ";
    float x = static_cast<float>(i % 4) * 0.5f - 0.75f;
    float z = i < 4 ? -0.3f : 0.3f;
    s += R"({ "name": "S)" + std::to_string(i) + R"(", "position": [)" + std::to_string(x) +
         ", 0, " + std::to_string(z) + "] }";
  }
  return s;
}

inline std::string SlotRefs(int count = 8) {
  std::string s = "[";
  for (int i = 0; i < count; ++i)
    s += std::string(i ? ", " : "") + "\"./S" + std::to_string(i) + "\"";
  return s + "]";
}

// A money pile at `position` with `slots` slot markers.
inline std::string PileJson(const std::string& name, const std::string& position, int slots = 8) {
  return R"({ "name": ")" + name + R"(", "position": )" + position + R"(,
      "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [2, 8, 2] },
                      { "type": "MoneyStack", "moneyStacks": )" +
         SlotRefs(slots) + R"(, "easeType": 0 } ],
      "children": [ )" +
         SlotChildren(slots) + " ] }";
}

// A purchase zone at `position` for shop `id`, with its label, overlay and business object.
inline std::string ZoneJson(const std::string& name, int id, const std::string& position) {
  return R"({ "name": ")" + name + R"(", "position": )" + position + R"(,
      "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [2, 8, 2] },
                      { "type": "ObjectControl", "ID": )" +
         std::to_string(id) + R"(, "moneyManager": "/Wallet", "playerMovement": "/Player",
                        "sellBarUI": "./Bar", "spawnObject": "/)" +
         name + R"(Business", "sellBar": "./Bar", "sellPriceText": "./Price" } ],
      "children": [ { "name": "Bar", "components": [ { "type": "Canvas" }, { "type": "UiImage" } ] },
                    { "name": "Price", "components": [ { "type": "Canvas" },
                                                       { "type": "UiText", "text": "?" } ] } ] },
    { "name": ")" +
         name + R"(Business" })";
}

// The start-up object, camera, wallet with its label and overlay, and the player standing at
// `kAway`; `objects` adds piles, zones and the like.
inline std::string EconomySceneJson(const std::string& store, const std::string& objects = "") {
  return R"({
  "assets": [ )" +
         store + R"( ],
  "templates": [
    { "name": "MoneyPiece", "scale": [0.01, 0.01, 0.01], "position": [0, -50, 0],
      "components": [ { "type": "MeshRenderer" } ] },
    { "name": "CoinIcon", "components": [ { "type": "Canvas" }, { "type": "UiImage" } ] },
    { "name": "Coin", "components": [ { "type": "MeshRenderer" } ] },
    { "name": "Npc" }
  ],
  "objects": [
    { "name": "Game", "components": [ { "type": "GameManager", "SaveSystem": "$SaveSystem" } ] },
    { "name": "MainCamera", "tag": "MainCamera", "position": [0, 10, -30], "rotation": [20, 0, 0],
      "components": [ { "type": "Camera" } ] },
    { "name": "Overlay", "children": [
      { "name": "MoneyLabel", "position": [1200, 40, 0],
        "components": [ { "type": "Canvas" }, { "type": "UiText", "text": "authored" } ] } ] },
    { "name": "Wallet", "components": [ { "type": "MoneyManager", "moneyText": "/Overlay/MoneyLabel",
        "moneyUiPrefabs": "@CoinIcon", "moneyPrefabs": "@MoneyPiece", "moneyCanvas": "/Overlay",
        "playerTransform": "/Player", "moneyTransform": "/Overlay/MoneyLabel", "easeType": 0 } ] },
    { "name": "Player", "tag": "Player", "position": [0, 2.75, -20],
      "components": [ { "type": "CharacterMover", "radius": 0.4, "height": 1.8 },
                      { "type": "PlayerMovement", "MoneyPrefab": "@Coin",
                        "moneyTransform": "./CoinPoint", "moneyTransforma": "./CoinPoint" } ],
      "children": [ { "name": "CoinPoint", "position": [0, 1, 0.5] } ] })" +
         (objects.empty() ? "" : ",\n    " + objects) + R"(
  ]
})";
}

inline const Vec3 kAway{0, 2.75f, -20};

// One launch of the game over the data directory the test has set: a scene loaded from `json`
// and woken up, with a captured log.
class Launch : public Harness {
 public:
  explicit Launch(const std::string& json) : Harness(CurrentDataDir{}) {
    loaded = Load(json);
    warnings = loadResult.warnings;
  }
  SaveSystem& store() { return *scene.FindAsset("SaveSystem")->GetComponent<SaveSystem>(); }
  MoneyManager& wallet() { return *scene.Find("/Wallet")->GetComponent<MoneyManager>(); }
  std::string label() { return scene.Find("/Overlay/MoneyLabel")->GetComponent<UiText>()->text; }
  Transform& player() { return scene.Find("/Player")->transform(); }
  void PlacePlayer(Vec3 p) { player().SetPosition(p); }
  ::fp::MoneyStack& pile(const std::string& path) {
    return *scene.Find(path)->GetComponent<::fp::MoneyStack>();
  }
  // Presses keys for one frame.
  void PressFor1Frame(const std::vector<Key>& keys) {
    for (Key k : keys) scene.input().keysPressed[static_cast<std::size_t>(k)] = true;
    scene.Frame(kFrame);
    scene.input().BeginFrame();
  }

  bool loaded = false;
  std::vector<std::string> warnings;
};

// Sets DebugKeys::enabled for one test and restores it.
class DebugKeysSetting {
 public:
  explicit DebugKeysSetting(bool on) : before_(DebugKeys::enabled) { DebugKeys::enabled = on; }
  ~DebugKeysSetting() { DebugKeys::enabled = before_; }

 private:
  bool before_;
};

}  // namespace fp::test

namespace fp::test {

inline const std::string kPilePath = "/Pile";
inline const Vec3 kPileSpot{10, 2.75f, 0};

inline std::string PileSceneJson(int money = 0, int slots = 8) {
  return EconomySceneJson(StoreAsset(money, {{1001, 50, 50}}),
                          PileJson("Pile", "[10, 0, 0]", slots));
}

// Lets `pieces` pieces land in the pile through customers' payments of 15 (and one of 5 or 10 for
// the rest), each payment settled before the next.
inline void FillPile(Launch& l, const std::string& pilePath, int pieces) {
  GameObject& pile = *l.scene.Find(pilePath);
  while (pieces > 0) {
    int now = pieces >= 3 ? 3 : pieces;
    l.wallet().MoneyStack(now * 5, pile, pile.transform());
    pieces -= now;
    l.Frames(30);
  }
  l.Frames(90);  // every landing tween has ended
}

}  // namespace fp::test

namespace fp::test {

// The spawn director with three coffee seats, the ski-shop queue and the igloo target.
inline std::string DirectorJson() {
  return R"({ "name": "Director", "components": [ { "type": "SpawnManager", "NpcPrefabs": "@Npc",
        "spawnPoint": "/Spawn", "coffeTransform": ["/Seat0", "/Seat1", "/Seat2"],
        "skiTransform": ["/Ski0", "/Ski1", "/Ski2"], "Iglo1Transform": ["/Igloo"],
        "igloo1Time": 100 } ] },
    { "name": "Spawn", "position": [0, 0, 30] },
    { "name": "Seat0" }, { "name": "Seat1" }, { "name": "Seat2" },
    { "name": "Ski0" }, { "name": "Ski1" }, { "name": "Ski2" }, { "name": "Igloo" })";
}

inline const Vec3 kZoneSpot{-10, 2.75f, 0};

// The economy with the director and one purchase zone "/Zone" for shop `id` at kZoneSpot.
inline std::string ZoneSceneJson(int money, const std::vector<Rec>& shops, int id) {
  return EconomySceneJson(StoreAsset(money, shops),
                          ZoneJson("Zone", id, "[-10, 0, 0]") + ",\n    " + DirectorJson());
}

}  // namespace fp::test
