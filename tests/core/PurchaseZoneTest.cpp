// Purchase zones: one coin per physics step while the player stands inside, flying coins, the
// purchase and its business action, saving on exit, restoring at start, and the scene checks.
#include <gtest/gtest.h>

#include <algorithm>

#include "EconomyFixture.h"
#include "core/ObjectControl.h"
#include "customers/SpawnManager.h"
#include "platform/Graphics.h"

namespace fp::test {
namespace {

const std::vector<Rec> kShops = {{1001, 50, 50}, {1002, 50, 50}, {1003, 50, 50}, {1004, 50, 50}};

class PurchaseZone : public ::testing::Test {
 protected:
  void Start(int money, int id, std::vector<Rec> shops = kShops) {
    launch = std::make_unique<Launch>(ZoneSceneJson(money, shops, id));
    launch->Frames(1);
  }
  Launch& l() { return *launch; }
  ObjectControl* zone() {
    GameObject* o = l().scene.Find("/Zone");
    return o ? o->GetComponent<ObjectControl>() : nullptr;
  }
  std::string priceLabel() { return l().scene.Find("/Zone/Price")->GetComponent<UiText>()->text; }
  GameObject& business() { return *l().scene.Find("/ZoneBusiness"); }
  SpawnManager& director() { return *l().scene.Find("/Director")->GetComponent<SpawnManager>(); }
  // Coins in flight (the coin template's copies carry a renderer).
  std::size_t coins() { return l().scene.FindObjectsOfType<MeshRenderer>().size(); }
  void Enter() { l().PlacePlayer(kZoneSpot); }
  void Leave() {
    l().PlacePlayer(kAway);
    l().PhysicsSteps(1);
  }

  TempDataDir dir;
  std::unique_ptr<Launch> launch;
};

TEST_F(PurchaseZone, ZonePricedFiftyIsPaidCoinByCoinFromTwoHundredAndBought) {
  Start(200, 1004);
  ASSERT_NE(zone(), nullptr);
  EXPECT_EQ(zone()->sellPrice, 50);
  EXPECT_EQ(priceLabel(), "50");
  EXPECT_FALSE(business().activeSelf());
  l().log.lines.clear();

  Enter();
  std::vector<std::string> labels;
  long steps = 0;
  while (zone() && !zone()->objectSell && steps < 100) {
    l().PhysicsSteps(1);
    ++steps;
    if (zone()) labels.push_back(priceLabel());
  }
  EXPECT_EQ(steps, 50);
  // The label reads 0 only inside the purchase frame, at whose end the zone is gone.
  std::vector<std::string> expected;
  for (int p = 49; p >= 1; --p) expected.push_back(std::to_string(p));
  EXPECT_EQ(labels, expected);
  EXPECT_EQ(l().log.Count("Girdi"), 50u);
  EXPECT_EQ(l().log.Count("Satın Aldık"), 1u);
  EXPECT_TRUE(business().activeSelf());
  EXPECT_EQ(zone(), nullptr);  // removed at the end of the purchase frame
  EXPECT_EQ(l().wallet().MONEY, 150);
  nrbf::SaveDatas saved = ReadSave();
  EXPECT_EQ(saved.Money, 150);
  EXPECT_EQ(saved.shopPrice[3], 0);
  EXPECT_EQ(saved.shopPrice[0], 50);
  // The player stays where the zone was: nothing more is taken.
  l().PhysicsSteps(10);
  EXPECT_EQ(l().wallet().MONEY, 150);
}

TEST_F(PurchaseZone, LeavingSavesTheRemainderAndARestartResumesFromIt) {
  Start(200, 1004);
  Enter();
  l().PhysicsSteps(20);
  EXPECT_EQ(zone()->sellPrice, 30);
  // Nothing reaches the file while paying.
  EXPECT_EQ(ReadSave().Money, 200);
  Leave();
  nrbf::SaveDatas saved = ReadSave();
  EXPECT_EQ(saved.shopPrice[3], 30);
  EXPECT_EQ(saved.Money, 180);

  // A new launch on the same data directory.
  launch.reset();
  Start(0, 1004);
  EXPECT_EQ(zone()->sellPrice, 30);
  EXPECT_EQ(priceLabel(), "30");
  EXPECT_EQ(l().wallet().MONEY, 180);
  EXPECT_FALSE(business().activeSelf());
  Enter();
  l().PhysicsSteps(1);
  EXPECT_EQ(zone()->sellPrice, 29);
  EXPECT_EQ(l().wallet().MONEY, 179);
}

TEST_F(PurchaseZone, BalanceOfFiveBuysFiveCoinsAndPaymentStops) {
  Start(5, 1004);
  Enter();
  l().PhysicsSteps(30);
  EXPECT_EQ(zone()->sellPrice, 45);
  EXPECT_EQ(priceLabel(), "45");
  EXPECT_EQ(l().wallet().MONEY, 0);
  EXPECT_EQ(l().log.Count("Girdi"), 5u);
  EXPECT_FALSE(zone()->objectSell);
}

TEST_F(PurchaseZone, ZeroBalanceTakesNothingAndLogsNothing) {
  Start(0, 1004);
  l().log.lines.clear();
  Enter();
  l().PhysicsSteps(5);
  EXPECT_EQ(zone()->sellPrice, 50);
  EXPECT_FALSE(l().log.Contains("Girdi"));
}

TEST_F(PurchaseZone, OtherTagsNeitherPayNorSaveOnExit) {
  Start(100, 1004);
  l().player().gameObject().SetTag("Npc");
  l().log.lines.clear();
  Enter();
  l().PhysicsSteps(5);
  l().PlacePlayer(kAway);
  l().PhysicsSteps(2);
  EXPECT_EQ(zone()->sellPrice, 50);
  EXPECT_EQ(l().wallet().MONEY, 100);
  EXPECT_TRUE(l().log.lines.empty());  // no payment, and no save on the exit
}

TEST_F(PurchaseZone, CoinsFlyEveryFifteenHundredthsOfPayingForOneSecondToTheZone) {
  Start(1000, 1004, {{1004, 500, 500}});
  Enter();
  const Vec3 coinPoint = l().scene.Find("/Player/CoinPoint")->transform().position();
  l().PhysicsSteps(1);  // the first paying step launches a coin at once
  std::vector<MeshRenderer*> flying = l().scene.FindObjectsOfType<MeshRenderer>();
  ASSERT_EQ(flying.size(), 1u);
  const Ref<GameObject> first = flying[0]->gameObject().ref();
  // It started at the player's coin point (seen one frame into its flight).
  EXPECT_LT((first->transform().position() - coinPoint).Length(), 0.5f);
  // With physics steps of 0.02 s a coin leaves every eighth step: steps 1, 9, 17, 25.
  l().PhysicsSteps(24);
  EXPECT_EQ(coins(), 4u);
  Leave();
  long framesLeft = 0;
  while (first && framesLeft < 120) {
    const Vec3 last = first->transform().position();
    l().Frames(1);
    ++framesLeft;
    if (!first) {
      EXPECT_LT((last - Vec3{-10, 0, 0}).Length(), 0.5f);
    }
  }
  EXPECT_FALSE(first);
  // The countdown keeps its value across the exit.
  EXPECT_GT(zone()->_time, 0.0f);
}

struct ActionCase {
  int id;
  bool coffee, ski, igloo;
  std::size_t coffeeCustomers, skiCustomers;
};

TEST_F(PurchaseZone, PurchaseRunsTheBusinessActionOfItsId) {
  const ActionCase cases[] = {
      {1001, false, true, false, 0, 1},  // the ski task's first spawn runs at once
      {1002, true, false, false, 3, 0},
      {1003, false, false, true, 0, 0},
      {1004, false, false, false, 0, 0},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.id);
    launch.reset();
    std::vector<Rec> shops = {{c.id, 2, 2}};
    Start(10, c.id, shops);
    l().log.lines.clear();
    Enter();
    l().PhysicsSteps(2);
    ASSERT_EQ(l().log.Count("Satın Aldık"), 1u);
    SpawnManager& d = director();
    EXPECT_EQ(d.coffeController, c.coffee);
    EXPECT_EQ(d.skiController, c.ski);
    EXPECT_EQ(d.iglo1Controller, c.igloo);
    EXPECT_EQ(d.npcCoffe.size(), c.coffeeCustomers);
    EXPECT_EQ(d.npcSki.size(), c.skiCustomers);
    if (c.id == 1002) {
      std::vector<std::string> texts = l().log.Texts();
      auto at = std::find(texts.begin(), texts.end(), "Satın Aldık");
      ASSERT_NE(at, texts.end());
      // Saved before the director is told, then seats 0, 1 and 2 in order.
      std::vector<std::string> tail(at + 1, texts.end());
      EXPECT_EQ(tail, (std::vector<std::string>{"--Save Data--", "CCC: Seat0", "CCC: Seat1",
                                                "CCC: Seat2"}));
    }
    if (c.id == 1001) {
      // The director's ski task keeps going on its own timer.
      l().Frames(125);
      EXPECT_EQ(d.npcSki.size(), 2u);
    }
  }
}

TEST_F(PurchaseZone, BoughtZoneShowsItsBusinessAtStartWithoutCallingTheDirector) {
  Start(100, 1002);
  Enter();
  l().PhysicsSteps(50);
  ASSERT_EQ(director().npcCoffe.size(), 3u);
  launch.reset();

  Start(0, 1002);
  EXPECT_TRUE(l().log.Contains("1002"));  // the zone's ID, logged at start
  EXPECT_TRUE(business().activeSelf());
  EXPECT_EQ(zone(), nullptr);
  EXPECT_FALSE(director().coffeController);
  EXPECT_TRUE(director().npcCoffe.empty());
  EXPECT_FALSE(l().log.Contains("CCC: Seat0"));
  EXPECT_EQ(l().wallet().MONEY, 50);
}

TEST_F(PurchaseZone, ZoneWithoutShopRecordWarnsAndTakesNoCoin) {
  Start(10, 4242);
  // (The director of the fixture draws warnings of its own.)
  std::vector<std::string> zoneWarnings;
  for (const std::string& w : l().warnings)
    if (w.find("ObjectControl") != std::string::npos) zoneWarnings.push_back(w);
  ASSERT_EQ(zoneWarnings.size(), 1u);
  EXPECT_EQ(zoneWarnings[0].rfind("/Zone: ", 0), 0u) << zoneWarnings[0];
  EXPECT_NE(zoneWarnings[0].find("4242"), std::string::npos);
  EXPECT_NE(zoneWarnings[0].find("takes no coin and its business stays locked"), std::string::npos)
      << "the warning says what the zone does: " << zoneWarnings[0];
  EXPECT_EQ(zoneWarnings[0].find("sell for one coin"), std::string::npos) << zoneWarnings[0];
  EXPECT_EQ(priceLabel(), "?");  // the authored label stays
}

struct NothingToSellCase {
  const char* name;
  int id;
  std::vector<Rec> shops;
};

TEST_F(PurchaseZone, ZoneWithNothingLeftToPayTakesNoCoinAndStaysLocked) {
  const std::vector<NothingToSellCase> cases = {
      {"no shop record", 4242, kShops},
      {"restored price below 0", 1004, {{1004, 50, -1}}},
      {"restored price far below 0", 1004, {{1004, 50, -700}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    launch.reset();
    std::filesystem::remove(SaveSystem::FilePath());
    Start(10, c.id, c.shops);
    const int price = zone()->sellPrice;
    l().log.lines.clear();
    Enter();
    l().PhysicsSteps(5);
    ASSERT_NE(zone(), nullptr) << "the zone stays";
    EXPECT_FALSE(zone()->objectSell);
    EXPECT_EQ(zone()->sellPrice, price);
    EXPECT_EQ(l().wallet().MONEY, 10);
    EXPECT_EQ(l().log.Count("Girdi"), 0u);
    EXPECT_EQ(l().log.Count("Satın Aldık"), 0u);
    EXPECT_FALSE(business().activeSelf());
    EXPECT_EQ(coins(), 0u) << "no coin flies";
  }
}

TEST_F(PurchaseZone, PlayerStandingInTheZoneAtLaunchPaysFromTheRestoredPrice) {
  // The first frame of a launch is often long; the zone restores its price before any step.
  launch = std::make_unique<Launch>(ZoneSceneJson(100, {{1004, 50, 30}}, 1004));
  l().PlacePlayer(kZoneSpot);
  l().Frames(1, 0.1f);  // five physics steps
  ASSERT_EQ(l().scene.physicsStepCount(), 5);
  ASSERT_NE(zone(), nullptr);
  EXPECT_FALSE(zone()->objectSell);
  EXPECT_EQ(zone()->sellPrice, 25);
  EXPECT_EQ(l().wallet().MONEY, 95);
  Leave();
  nrbf::SaveDatas saved = ReadSave();
  EXPECT_EQ(saved.shopPrice[0], 25);
  EXPECT_EQ(saved.Money, 95);
}

TEST(EconomySceneChecks, WarnAboutUnknownZoneIdsAndPilesWithoutEightSlots) {
  TempDataDir dir;
  Scene good;
  SceneLoadResult ok = LoadSceneText(
      EconomySceneJson(StoreAsset(0, {{1001, 5, 5}}), ZoneJson("Zone", 1001, "[-10, 0, 0]") + ", " +
                                                          PileJson("Pile", "[10, 0, 0]")),
      "fixture", good);
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_TRUE(ok.warnings.empty());

  Scene bad;
  SceneLoadResult r =
      LoadSceneText(EconomySceneJson(StoreAsset(0, {{1001, 5, 5}}),
                                     ZoneJson("Gate", 1009, "[-10, 0, 0]") +
                                         R"(, { "name": "Resort", "children": [ )" +
                                         PileJson("Pile", "[10, 0, 0]", 7) + " ] }"),
                    "fixture", bad);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.warnings.size(), 2u);
  EXPECT_NE(r.warnings[0].find("/Gate:"), std::string::npos) << r.warnings[0];
  EXPECT_NE(r.warnings[0].find("1009"), std::string::npos);
  EXPECT_NE(r.warnings[1].find("/Resort/Pile"), std::string::npos) << r.warnings[1];
}

}  // namespace
}  // namespace fp::test
