// The goal line once the tutorial is over: what the resort still lacks, from the scene's state.
#include <gtest/gtest.h>

#include <string>

#include "../support/CountingAllocator.h"
#include "TutorialFixture.h"
#include "core/MoneyManager.h"
#include "core/ObjectControl.h"
#include "platform/Graphics.h"
#include "platform/Ui.h"
#include "snow/UpgradeManager.h"
#include "tutorial/TutorialGoals.h"

namespace fp::test {
namespace {

// Two businesses for sale (their zones, shops and road gates), the plough's upgrades, the
// parking queue's head and desk, a wallet, and the guidance reading them all. Without a save
// store the zones' prices are set by the tests.
std::string ResortObjects() {
  return R"({ "name": "Goal", "components": [ { "type": "Canvas" }, { "type": "UiText" } ] },
    { "name": "Wallet", "components": [ { "type": "MoneyManager" } ] },
    { "name": "SkiShop" }, { "name": "Igloo" },
    { "name": "SkiZone", "components": [
        { "type": "ObjectControl", "ID": 1001, "spawnObject": "/SkiShop" } ] },
    { "name": "IglooZone", "components": [
        { "type": "ObjectControl", "ID": 1003, "spawnObject": "/Igloo" } ] },
    { "name": "WestGate" }, { "name": "NorthGate" },
    { "name": "Upgrades", "components": [
        { "type": "UpgradeManager", "speedMoney": [100, 200, 300], "scaleMoney": [150, 300] } ] },
    { "name": "UpgradeArea" }, { "name": "Queue" }, { "name": "Desk" },
    { "name": "Guidance", "components": [ { "type": "TutorialGoals", "tutorial": "/Tutorial",
        "goalPanel": "/Goal", "goalText": "/Goal",
        "businesses": [ { "zone": "/SkiZone", "text": "Buy the ski-kit shop" },
                        { "zone": "/IglooZone", "text": "Buy the igloo" } ],
        "roads": [ { "gate": "/WestGate", "business": "/SkiShop", "text": "Clear the ski road" },
                   { "gate": "/NorthGate", "business": "/Igloo",
                     "text": "Clear the north road" } ],
        "upgrades": "/Upgrades", "upgradeArea": "/UpgradeArea",
        "upgradeText": "Upgrade the plough", "carQueue": "/Queue", "parkingDesk": "/Desk",
        "carsText": "Park the waiting cars", "doneText": "The resort is complete!" } ] })";
}

class ResortGoalsTest : public TutorialTest {
 protected:
  void SetUp() override {
    TutorialTest::SetUp();
    Prefs::SetInt("LEVEL", TutorialManager::kLastStep);  // the tutorial is over
    Load(ResortObjects());
    PastReset();
    SetPrices();
  }
  void SetPrices() {
    Obj("SkiZone").GetComponent<ObjectControl>()->sellPrice = 150;
    Obj("IglooZone").GetComponent<ObjectControl>()->sellPrice = 250;
  }
  TutorialGoals& goals() { return *Obj("Guidance").GetComponent<TutorialGoals>(); }
  std::string line() { return Obj("Goal").GetComponent<UiText>()->text; }
  // Past the guidance's next look at the scene.
  void NextLook() { RunUntil(scene->time() + goals().checkInterval + 0.05f); }
};

TEST_F(ResortGoalsTest, TheLineOffersWhatTheResortStillLacks) {
  struct Case {
    const char* what;
    int balance;
    int skiPrice;  // still to pay; 0: bought, its shop open
    bool iglooBought, westGate, northGate, carWaiting;
    int speed, blade;  // upgrade levels: 8..11, 0..2
    const char* text;
    const char* target;  // the arrow's object ("" none)
  };
  const Case cases[] = {
      {"a business the balance reaches", 200, 150, false, true, true, false, 8, 0,
       "Buy the ski-kit shop (150)", "SkiZone"},
      {"a business half paid for", 100, 90, false, true, true, false, 8, 0,
       "Buy the ski-kit shop (90)", "SkiZone"},
      {"roads of closed businesses wait; the upgrade the balance reaches", 100, 150, false, true,
       true, false, 8, 0, "Upgrade the plough (100)", "UpgradeArea"},
      {"the open shop's snowed-in road", 50, 0, false, true, true, false, 8, 0,
       "Clear the ski road", "WestGate"},
      {"a business the balance reaches comes before a road", 300, 0, false, true, true, false, 8, 0,
       "Buy the igloo (250)", "IglooZone"},
      {"cars at the desk", 50, 0, false, false, true, true, 8, 0, "Park the waiting cars", "Desk"},
      {"nothing in reach: the next business to save up for", 50, 0, false, false, true, false, 8, 0,
       "Buy the igloo (250)", "IglooZone"},
      {"everything open: the cheaper upgrade left to save up for", 20, 0, true, false, false, false,
       11, 0, "Upgrade the plough (150)", "UpgradeArea"},
      {"everything bought and open", 20, 0, true, false, false, false, 11, 2,
       "The resort is complete!", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();  // a returning player with this resort
    PastReset();
    SetPrices();
    MoneyManager::Instance->MONEY = c.balance;
    auto& ski = *Obj("SkiZone").GetComponent<ObjectControl>();
    ski.sellPrice = c.skiPrice;
    if (c.skiPrice == 0) {
      ski.objectSell = true;
      Obj("SkiShop").SetActive(true);
    }
    if (c.iglooBought) {
      scene->Destroy(Obj("IglooZone"));
      Obj("Igloo").SetActive(true);
    }
    Obj("WestGate").SetActive(c.westGate);
    Obj("NorthGate").SetActive(c.northGate);
    if (c.carWaiting) scene->CreateObject("Car", &Obj("Queue").transform());
    auto& upgrades = *Obj("Upgrades").GetComponent<UpgradeManager>();
    upgrades.speed = static_cast<float>(c.speed);
    upgrades.scale = c.blade;
    NextLook();
    EXPECT_EQ(line(), c.text);
    EXPECT_EQ(Shown("Goal"), true);
    GameObject* target = goals().CurrentTarget();
    EXPECT_EQ(target ? target->name() : "", c.target);
  }
}

TEST_F(ResortGoalsTest, TheLineFollowsTheResortAndItsUpdatesAllocateNothing) {
  MoneyManager::Instance->MONEY = 200;
  NextLook();
  EXPECT_EQ(line(), "Buy the ski-kit shop (150)");
  // Bought: the zone goes, the shop opens, its road is snowed in.
  scene->Destroy(Obj("SkiZone"));
  Obj("SkiShop").SetActive(true);
  MoneyManager::Instance->MONEY = 50;
  NextLook();
  EXPECT_EQ(line(), "Clear the ski road");
  Obj("WestGate").SetActive(false);
  NextLook();
  EXPECT_EQ(line(), "Buy the igloo (250)");

  // Steady frames, looks at the scene included, and a line that changes with the price.
  auto& igloo = *Obj("IglooZone").GetComponent<ObjectControl>();
  const long before = gAllocations.load();
  for (int i = 0; i < 300; ++i) {
    if (i % 40 == 0 && i < 250) igloo.sellPrice -= 10;  // paid in, ten coins at a time
    goals().Update();
  }
  EXPECT_EQ(gAllocations.load() - before, 0);
  EXPECT_EQ(line(), "Buy the igloo (180)");
}

}  // namespace
}  // namespace fp::test
