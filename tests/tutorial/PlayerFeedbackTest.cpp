// Signs that something happened: "+15" over a paid pile, the opening burst, the tray's MAX.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../core/EconomyFixture.h"
#include "customers/CoffeStack.h"
#include "platform/Graphics.h"
#include "platform/Ui.h"
#include "tutorial/PlayerFeedback.h"

namespace fp::test {
namespace {

std::string FeedbackSceneJson() {
  std::string json = EconomySceneJson(StoreAsset(0, {}), PileJson("Pile", "[10, 0, 0]") + R"(,
    { "name": "ShopA", "active": false, "position": [5, 0, 5] },
    { "name": "ShopB", "position": [-5, 0, 5] },
    { "name": "Burst", "components": [ { "type": "ParticleSystem", "kind": 2 } ] },
    { "name": "Machine", "components": [ { "type": "CoffeStack" } ] },
    { "name": "Badge", "active": false },
    { "name": "Feedback", "components": [
      { "type": "MoneyPopups", "piles": ["/Pile"], "popupPrefab": "@Popup", "wallet": "/Wallet",
        "player": "/Player" },
      { "type": "OpeningBurst", "businesses": ["/ShopA", "/ShopB"], "burst": "/Burst",
        "offset": [0, 2, 0] },
      { "type": "TrayFullBadge", "coffeStack": "/Machine", "badge": "/Badge" } ] })");
  const std::string anchor = R"("templates": [)";
  json.insert(json.find(anchor) + anchor.size(), R"(
    { "name": "Popup", "components": [ { "type": "Canvas", "worldSpace": true },
        { "type": "UiText", "text": "?", "color": [1, 0.8, 0.2, 1] } ] },)");
  return json;
}

// Labels showing a payment, by text.
std::vector<UiText*> Popups(Scene& scene) {
  std::vector<UiText*> out;
  for (UiText* t : scene.FindObjectsOfType<UiText>())
    if (!t->text.empty() && t->text[0] == '+') out.push_back(t);
  return out;
}

TEST(PlayerFeedback, APaymentRisesAsOneFadingLabelOverItsPileAndCollectingItOverThePlayer) {
  TempDataDir dir;
  Launch l(FeedbackSceneJson());
  l.Frames(1);
  GameObject& pile = *l.scene.Find("/Pile");
  l.wallet().MoneyStack(15, pile, pile.transform());
  l.Frames(15);  // the pieces are still landing
  EXPECT_TRUE(Popups(l.scene).empty()) << "the payment's pieces are counted together first";
  l.Frames(30);
  std::vector<UiText*> shown = Popups(l.scene);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->text, "+15");
  Transform& t = shown[0]->transform();
  EXPECT_NEAR(t.position().x, 10, 1e-3);
  const float y0 = t.position().y;
  const float a0 = shown[0]->color.a;
  l.Frames(30);
  EXPECT_GT(t.position().y, y0) << "rising";
  EXPECT_LT(shown[0]->color.a, a0) << "fading";
  l.Frames(60);
  EXPECT_TRUE(Popups(l.scene).empty()) << "gone once it has faded";

  // Walking into the pile collects it: the pile empties, the coins rise over the player.
  l.PlacePlayer(kPileSpot);
  l.Frames(40);
  ASSERT_TRUE(l.pile("/Pile").moneyStackObject.empty());
  shown = Popups(l.scene);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->text, "+15");
  EXPECT_NEAR(shown[0]->transform().position().x, kPileSpot.x, 0.5f);
}

// Coins that come in one at a time (snow sold at the garage, a coin each physics step) rise
// together, half a second's worth per label, and every coin is shown; spending shows nothing.
TEST(PlayerFeedback, CoinsCollectedOverTimeRiseInLabelsThatAddUpToThem) {
  TempDataDir dir;
  Launch l(FeedbackSceneJson());
  l.Frames(2);
  l.wallet().MoneyDecals(l.wallet().MONEY);
  l.Frames(2);
  EXPECT_TRUE(Popups(l.scene).empty()) << "spending";
  int shownCoins = 0;
  std::vector<const UiText*> seen;
  for (int f = 0; f < 150; ++f) {
    if (f < 60) l.wallet().MoneyPlus(1);
    l.Frames(1);
    for (UiText* t : Popups(l.scene))
      if (std::find(seen.begin(), seen.end(), t) == seen.end()) {
        seen.push_back(t);
        shownCoins += std::stoi(t->text.substr(1));
      }
  }
  EXPECT_EQ(shownCoins, 60);
  EXPECT_GE(seen.size(), 2u) << "a second of selling is more than one label";
}

TEST(PlayerFeedback, ABusinessOpeningDuringPlayBurstsOnceAndOneOpenFromTheStartDoesNot) {
  TempDataDir dir;
  Launch l(FeedbackSceneJson());
  ParticleSystem& burst = *l.scene.Find("/Burst")->GetComponent<ParticleSystem>();
  l.Frames(5);
  EXPECT_EQ(burst.plays(), 0) << "ShopB stood from the start";

  l.scene.Find("/ShopA")->SetActive(true);
  l.Frames(1);
  EXPECT_EQ(burst.plays(), 1);
  EXPECT_TRUE(burst.isPlaying());
  EXPECT_NEAR(burst.transform().position().x, 5, 1e-4);
  EXPECT_NEAR(burst.transform().position().y, 2, 1e-4);
  l.Frames(40);
  EXPECT_FALSE(burst.isPlaying()) << "a short burst";
  l.Frames(10);
  EXPECT_EQ(burst.plays(), 1) << "staying open bursts no more";
}

TEST(PlayerFeedback, MaxShowsExactlyWhileTheTrayIsFull) {
  TempDataDir dir;
  Launch l(FeedbackSceneJson());
  CoffeStack& machine = *l.scene.Find("/Machine")->GetComponent<CoffeStack>();
  for (int cups : {0, 2, 3, 2, 3, 0}) {
    machine.level = cups;
    l.Frames(1);
    EXPECT_EQ(l.scene.Find("/Badge")->activeSelf(), cups == 3) << cups << " cups";
  }
}

}  // namespace
}  // namespace fp::test

namespace fp::test {
namespace {

TEST(GuidanceChecks, MisauthoredGuidanceIsReportedWhenTheSceneLoads) {
  Scene scene;
  SceneLoadResult r = LoadSceneText(R"({
  "templates": [ { "name": "Bare" } ],
  "objects": [
    { "name": "NotAPile" },
    { "name": "Arrow" },
    { "name": "Guidance", "components": [
      { "type": "TutorialGoals", "arrow": "/Arrow" },
      { "type": "MoneyPopups", "piles": ["/NotAPile"], "popupPrefab": "@Bare" } ] }
  ]
})",
                                    "fixture", scene);
  ASSERT_TRUE(r.ok) << r.error;
  auto has = [&](const std::string& part) {
    for (const auto& w : r.warnings)
      if (w.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("TutorialGoals.tutorial is not set"));
  EXPECT_TRUE(has("TutorialGoals.goalText is not set"));
  EXPECT_TRUE(has("TutorialGoals.arrow has no children"));
  EXPECT_TRUE(has("/NotAPile is not a money pile"));
  EXPECT_TRUE(has("MoneyPopups.popupPrefab needs a UiText"));
  EXPECT_EQ(r.warnings.size(), 5u);
}

}  // namespace
}  // namespace fp::test
