// What survives a restart of the real resort: a part-paid zone resumes where it was left, a
// bought business stands again at start without sending for customers, the balance and the
// tutorial level come back.
#include <gtest/gtest.h>

#include "../support/TempDataDir.h"
#include "ResortDriver.h"
#include "core/MoneyManager.h"
#include "core/ObjectControl.h"
#include "customers/SpawnManager.h"
#include "tutorial/TutorialManager.h"

namespace fp {
namespace {

TEST(ReturningPlayer, PartPaidZoneResumesAndABoughtShopStandsAgainWithoutCustomers) {
  TempDataDir data("fp-e2e-return");
  const std::string dir = data.path;
  int leftToPay = 0;
  int balance = 0;
  {
    // First visit: pay part of the coffee shop, then walk away.
    ResortDriver d(dir);
    ASSERT_TRUE(d.opened);
    d.Wait(0.5f);
    d.WalkToTheCoffeeZone();
    ASSERT_EQ(TutorialManager::Instance->level, 4);
    Vec3 zone = d.Get("/Zones/CoffeeZone").transform().position();
    ASSERT_TRUE(d.WalkTo(zone, 2.0f));  // just inside the zone
    d.Wait(0.2f);
    ASSERT_TRUE(d.WalkTo(zone + Vec3{-8, 0, 0}, 0.8f));
    ASSERT_NE(d.scene().Find("/Zones/CoffeeZone"), nullptr) << "left before it was paid off";
    auto* control = d.Get("/Zones/CoffeeZone").GetComponent<ObjectControl>();
    leftToPay = control->sellPrice;
    balance = MoneyManager::Instance->MONEY;
    ASSERT_GT(leftToPay, 0);
    ASSERT_LT(leftToPay, 50);
    EXPECT_EQ(balance, 60 - (50 - leftToPay)) << "every coin paid left the wallet";
  }
  {
    // Second visit: the tutorial shows the zone again with what is still to pay; finish it.
    ResortDriver d(dir, true);
    ASSERT_TRUE(d.opened);
    d.Wait(0.5f);
    EXPECT_EQ(MoneyManager::Instance->MONEY, balance);
    EXPECT_EQ(TutorialManager::Instance->level, 4);
    ASSERT_TRUE(d.Get("/Zones/CoffeeZone").activeSelf()) << "step 4 is replayed";
    auto* control = d.Get("/Zones/CoffeeZone").GetComponent<ObjectControl>();
    EXPECT_EQ(control->sellPrice, leftToPay);
    ASSERT_TRUE(d.WalkTo(d.Get("/Zones/CoffeeZone").transform().position(), 0.5f));
    ASSERT_TRUE(d.Until([&] { return d.scene().Find("/Zones/CoffeeZone") == nullptr; }, 5));
    d.Wait(0.5f);
    EXPECT_EQ(TutorialManager::Instance->level, 5);
    balance = MoneyManager::Instance->MONEY;
    EXPECT_EQ(balance, 10);
  }
  {
    // Third visit: the shop stands, its zone is gone, and nobody is sent for until the plough
    // reopens the shop's road.
    ResortDriver d(dir, true);
    ASSERT_TRUE(d.opened);
    d.Wait(1.0f);
    EXPECT_TRUE(d.Get("/CoffeeShop").activeSelf());
    EXPECT_EQ(d.scene().Find("/Zones/CoffeeZone"), nullptr);
    EXPECT_EQ(MoneyManager::Instance->MONEY, balance);
    EXPECT_EQ(TutorialManager::Instance->level, 5);
    EXPECT_TRUE(d.Get("/Tutorial/Markers/Marker4").activeSelf()) << "the coffee machine is next";
    EXPECT_TRUE(SpawnManager::Instance->npcCoffe.empty());
  }
}

}  // namespace
}  // namespace fp
