// The economy on its own: this program links the engine and the economy only, so everything the
// economy asks of the player and of the spawn director goes through its own interfaces, here
// implemented by small stand-ins.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/TempDataDir.h"
#include "core/BusinessEvents.h"
#include "core/GameManager.h"
#include "core/MoneyStack.h"
#include "core/ObjectControl.h"
#include "core/PlayerLink.h"
#include "core/SaveSystem.h"
#include "platform/Behaviour.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"

namespace fp::test {

// Stands in for the player's behaviour: records the coins it is asked to fly.
class StandInPlayer : public Behaviour, public PlayerLink {
 public:
  Ref<Transform> target;
  // Holds names rather than transforms, because the purchase test reads the list after the
  // destination object has left the scene.
  std::vector<std::string> coinsTo;  // object names of the coins' destinations
  Ref<Transform> MoneyTarget() const override { return target; }
  void MoneyMoveSell(Transform& to) override { coinsTo.push_back(to.gameObject().name()); }
};

// Stands in for the spawn director: records each bought business with the price its shop record
// held at that moment.
class StandInDirector : public Behaviour, public BusinessListener {
 public:
  struct Heard {
    int id;
    int savedPrice;
  };
  std::vector<Heard> heard;
  // Joins the events object of the scene this component lives in, so a director hears nothing
  // before its scene is awake and nothing from other scenes.
  void OnCreate() override { BusinessEvents::Of(scene()).Listen(ref<StandInDirector>()); }
  void OnBusinessBought(int id) override {
    // -1 remains when there is no manager, no save or no record with this id, which keeps "not
    // found" apart from 0, the price of a fully paid shop.
    int price = -1;
    // Instance is static, not tied to this scene. With several scenes loaded the price may come
    // from another one's save, so the two-scene test checks only how many purchases were heard.
    if (GameManager::Instance && GameManager::Instance->SaveSystem)
      for (const ShopDatas& s : GameManager::Instance->SaveSystem->shops)
        if (s.ID == id) price = s.price;
    heard.push_back({id, price});
  }
};

}  // namespace fp::test

using fp::test::StandInDirector;
using fp::test::StandInPlayer;

// The scene JSON creates this type by name and fills target by path: "./Hands" resolves to the
// child of the object that carries the component.
FP_REGISTER_TYPE(StandInPlayer) {
  t.Field("target", &StandInPlayer::target);
}
FP_REGISTER_TYPE(StandInDirector) {}

namespace fp::test {
namespace {

constexpr float kFrame = 1.0f / 60;
const Vec3 kZoneSpot{-10, 2.75f, 0};

// The store (shop 1002 priced 3), the start-up object, the wallet, the stand-in player behind a
// character mover, a purchase zone for 1002, a money pile, and the stand-in director.
std::string EconomyJson(bool withDirector = true) {
  // The fragment brings its own leading comma because it is appended after the last object.
  // Without a director nothing is added, and the list still ends correctly.
  std::string director = withDirector ? R"(,
    { "name": "Director", "components": [ { "type": "StandInDirector" } ] })"
                                      : "";
  // Money 10 covers the price of 3, so a purchase never stalls for lack of funds. The zone's ID
  // must match the shop's ID, and CharacterMover is listed before StandInPlayer so that resolving
  // "/Player" has to look past the first component.
  return R"({
  "assets": [ { "name": "SaveSystem", "components": [ { "type": "SaveSystem", "Money": 10,
      "shops": [ { "Name": "Coffee", "ID": 1002, "defaultPrice": 3, "price": 3 } ], "tables": [] } ] } ],
  "templates": [
    { "name": "MoneyPiece", "components": [ { "type": "MeshRenderer" } ] },
    { "name": "CoinIcon", "components": [ { "type": "Canvas" }, { "type": "UiImage" } ] } ],
  "objects": [
    { "name": "Game", "components": [ { "type": "GameManager", "SaveSystem": "$SaveSystem" } ] },
    { "name": "Overlay", "children": [ { "name": "MoneyLabel",
        "components": [ { "type": "Canvas" }, { "type": "UiText" } ] } ] },
    { "name": "Wallet", "components": [ { "type": "MoneyManager", "moneyText": "/Overlay/MoneyLabel",
        "moneyUiPrefabs": "@CoinIcon", "moneyPrefabs": "@MoneyPiece", "moneyCanvas": "/Overlay",
        "playerTransform": "/Player", "moneyTransform": "/Overlay/MoneyLabel" } ] },
    { "name": "Player", "tag": "Player", "position": [0, 2.75, -20],
      "components": [ { "type": "CharacterMover", "radius": 0.4, "height": 1.8 },
                      { "type": "StandInPlayer", "target": "./Hands" } ],
      "children": [ { "name": "Hands", "position": [0, 1, 0.5] } ] },
    { "name": "Zone", "position": [-10, 0, 0],
      "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [2, 8, 2] },
                      { "type": "ObjectControl", "ID": 1002, "moneyManager": "/Wallet",
                        "playerMovement": "/Player", "spawnObject": "/Cafe" } ] },
    { "name": "Cafe" },
    { "name": "Pile", "position": [10, 0, 0],
      "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [2, 8, 2] },
                      { "type": "MoneyStack" } ] })" +
         director + R"(
  ]
})";
}

// Loads a scene, wakes it and runs one frame, so a test starts with references resolved and
// listeners joined.
struct Launch {
  explicit Launch(const std::string& json) {
    SceneLoadResult r = LoadSceneText(json, "economy.json", scene);
    EXPECT_TRUE(r.ok) << r.error;
    // A failed load is only recorded, since a fatal assertion can't return from a constructor; the
    // check keeps a half-loaded scene from being woken.
    if (r.ok) scene.Awake();
    scene.Frame(kFrame);
  }
  // Counts physics steps instead of frames, because a frame need not contain exactly one step. The
  // target is relative to the present count, so successive calls add up.
  void PhysicsSteps(long n) {
    long target = scene.physicsStepCount() + n;
    while (scene.physicsStepCount() < target) scene.Frame(kFrame);
  }
  StandInPlayer& player() { return *scene.Find("/Player")->GetComponent<StandInPlayer>(); }
  // Dereferences without a check, so it must not be called on a launch made with
  // EconomyJson(false).
  StandInDirector& director() { return *scene.Find("/Director")->GetComponent<StandInDirector>(); }
  void Place(Vec3 p) { scene.Find("/Player")->transform().SetPosition(p); }

  // Declared before the scene, so it is built first and destroyed last, spanning both loading and
  // teardown.
  LogCapture log;
  Scene scene;
};

TEST(EconomyAlone, ZoneFliesCoinsFromThePlayerAndTellsTheDirectorAfterSaving) {
  TempDataDir dir;
  Launch l(EconomyJson());
  // Valid only until the purchase removes the zone; later checks look the object up by path again.
  ObjectControl* zone = l.scene.Find("/Zone")->GetComponent<ObjectControl>();
  ASSERT_TRUE(zone->playerMovement) << "the reference reaches past the mover to the player link";
  // PlayerLink is the second base, so the cast yields the address of that part of the object,
  // which is what the reference holds.
  EXPECT_EQ(zone->playerMovement.get(), static_cast<PlayerLink*>(&l.player()));

  l.Place(kZoneSpot);
  l.PhysicsSteps(3);
  EXPECT_EQ(l.scene.Find("/Zone"), nullptr) << "bought on the third coin";
  EXPECT_TRUE(l.scene.Find("/Cafe")->activeSelf());
  // Three units are paid in three steps, yet they fall inside one 0.15 s interval, so a single
  // coin is recorded.
  EXPECT_EQ(l.player().coinsTo, std::vector<std::string>{"Zone"}) << "one coin per 0.15 s";
  ASSERT_EQ(l.director().heard.size(), 1u);
  EXPECT_EQ(l.director().heard[0].id, 1002);
  // A price of 3 here would mean the director was told before the record changed.
  EXPECT_EQ(l.director().heard[0].savedPrice, 0) << "the purchase is saved before it is told";
  // The player still stands on the spot, so a repeated notice would show up here.
  l.PhysicsSteps(5);
  EXPECT_EQ(l.director().heard.size(), 1u) << "told once";
}

TEST(EconomyAlone, APurchaseIsHeardOnlyInItsOwnScene) {
  TempDataDir dir;
  Launch first(EconomyJson());
  Launch second(EconomyJson());
  second.Place(kZoneSpot);
  second.PhysicsSteps(3);
  EXPECT_EQ(second.director().heard.size(), 1u);
  EXPECT_TRUE(first.director().heard.empty());

  // A scene without a director buys as before and tells nobody.
  Launch alone(EconomyJson(false));
  alone.Place(kZoneSpot);
  alone.PhysicsSteps(3);
  EXPECT_EQ(alone.scene.Find("/Zone"), nullptr);
  EXPECT_EQ(BusinessEvents::Of(alone.scene).listenerCount(), 0u);
  EXPECT_EQ(first.director().heard.size(), 0u);
  EXPECT_EQ(second.director().heard.size(), 1u);
}

TEST(EconomyAlone, MoneyPileFliesCollectedMoneyToThePlayersTarget) {
  TempDataDir dir;
  Launch l(EconomyJson());
  MoneyStack* pile = l.scene.Find("/Pile")->GetComponent<MoneyStack>();
  // The pile's JSON names no player. The expected transform is the one MoneyTarget returns, not
  // the Player object's own.
  EXPECT_EQ(pile->player.get(), &l.scene.Find("/Player/Hands")->transform());
}

TEST(BusinessEventsListeners, JoinOnceAndLeaveWithTheirObject) {
  Scene scene;
  GameObject& a = scene.CreateObject("A");
  GameObject& b = scene.CreateObject("B");
  auto* da = a.AddComponent<StandInDirector>();
  auto* db = b.AddComponent<StandInDirector>();
  scene.Awake();
  BusinessEvents& events = BusinessEvents::Of(scene);
  events.Listen(da->ref<StandInDirector>());  // already joined in its OnCreate
  EXPECT_EQ(events.listenerCount(), 2u);
  events.BusinessBought(7);
  EXPECT_EQ(da->heard.size(), 1u);
  EXPECT_EQ(db->heard.size(), 1u);
  scene.Destroy(a);
  // The count is read only after a frame has followed Destroy; da must not be used from here on.
  scene.Frame(kFrame);
  EXPECT_EQ(events.listenerCount(), 1u);
  events.BusinessBought(8);
  // Ids 7 and 8 give two entries; the fatal check guards the index below.
  ASSERT_EQ(db->heard.size(), 2u);
  EXPECT_EQ(db->heard[1].id, 8);
}

TEST(IsPlayer, OnlyTheTagPlayerCounts) {
  Scene scene;
  struct Case {
    const char* tag;
    bool player;
  };
  // The near misses show that the match is exact: case matters and a trailing space is not
  // trimmed.
  for (const Case& c : {Case{"Player", true}, Case{"player", false}, Case{"Untagged", false},
                        Case{"Npc", false}, Case{"Player ", false}}) {
    GameObject& o = scene.CreateObject(c.tag);
    o.SetTag(c.tag);
    auto* box = o.AddComponent<BoxCollider>();
    EXPECT_EQ(IsPlayer(o), c.player) << c.tag;
    // The cast selects the collider overload, which must agree with the answer for the object that
    // owns the collider.
    EXPECT_EQ(IsPlayer(static_cast<const Collider&>(*box)), c.player) << c.tag;
  }
}

}  // namespace
}  // namespace fp::test
