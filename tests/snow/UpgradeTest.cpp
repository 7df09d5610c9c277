// The plough's upgrades: prices, levels kept in the preference store, the blade's effects.
#include "SnowFixture.h"
#include "platform/Storage.h"
#include "snow/CleanerController.h"
#include "snow/UpgradeManager.h"

namespace fp::test {
namespace {

// Each View starts the upgrade scene with a given amount of money and runs one frame, after which
// the stored levels have been applied. Tests then buy through a button press or by calling
// UpgradeSpeed and UpgradeScale directly, and compare the wallet, store, preferences, labels,
// buttons and blade. Levels live under SPEEDSAVE and SCALESAVE, so a level to be restored must be
// written after the data directory is made and before the View is built. A second View over the
// same directory acts as a restart.
struct View : Launch {
  explicit View(int money, const std::string& objects = UpgradeObjects())
      : Launch(UpgradeSceneJson(money, objects)) {
    Frames(1);
  }
  UpgradeManager& up() { return *scene.Find("/Upgrades")->GetComponent<UpgradeManager>(); }
  std::string text(const std::string& name) {
    return scene.Find("/View/" + name)->GetComponent<UiText>()->text;
  }
  UiButton& button(const std::string& name) {
    return *scene.Find("/View/" + name)->GetComponent<UiButton>();
  }
  bool blade(int i) { return scene.Find("/Blades/B" + std::to_string(i))->activeSelf(); }
  float radius() { return scene.Find("/Blade")->GetComponent<CleanerController>()->radius; }
  // Returns the pointer itself, so tests compare which template is selected and not what it
  // contains.
  GameObject* circleTemplate() {
    return scene.Find("/Areas")->GetComponent<NavMeshController>()->circlePrefab.get();
  }
};

TEST(Upgrade, FirstStartWritesLowestLevelsAndRestartShowsTheSame) {
  TempDataDir dir;
  // The directory outlives both passes while each View ends with its pass, so the second launch
  // starts from what the first one wrote.
  for (int launch = 0; launch < 2; ++launch) {
    View v(0);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("SPEEDSAVE"), 8.0f);
    // The value 0 alone might not show that anything was stored; the key's presence does.
    EXPECT_TRUE(Prefs::HasKey("SCALESAVE"));
    EXPECT_EQ(Prefs::GetInt("SCALESAVE"), 0);
    EXPECT_EQ(v.text("Speed"), "Speed: 8");
    EXPECT_EQ(v.text("SpeedPrice"), "100");
    EXPECT_EQ(v.text("Scale"), "Scale: 0");
    EXPECT_EQ(v.text("ScalePrice"), "400");
    EXPECT_TRUE(v.blade(0));
    EXPECT_FALSE(v.blade(1));
    EXPECT_FALSE(v.blade(2));
    EXPECT_FLOAT_EQ(v.radius(), 1.0f);
    EXPECT_EQ(v.circleTemplate(), v.scene.FindTemplate("Circle0")) << "start leaves the template";
  }
}

TEST(Upgrade, SpeedPurchasePaysPriceSavesWalletAndWaitsForEnoughCoins) {
  TempDataDir dir;
  View v(250);
  // Pressing the button also covers its link to the upgrade, which a direct call would skip. The
  // first level costs 100, leaving 150.
  EXPECT_TRUE(v.button("SpeedBuy").Press());
  EXPECT_EQ(v.wallet().MONEY, 150);
  // The purchase saves the wallet at once, without waiting for another event.
  EXPECT_EQ(v.store().Money, 150);
  EXPECT_FLOAT_EQ(v.up().speed, 9.0f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("SPEEDSAVE"), 9.0f);
  EXPECT_EQ(v.text("SpeedPrice"), "200");
  EXPECT_EQ(v.text("Speed"), "Speed: 9");

  v.up().UpgradeSpeed();  // 150 is below 200: nothing at all
  EXPECT_EQ(v.wallet().MONEY, 150);
  EXPECT_FLOAT_EQ(v.up().speed, 9.0f);
  EXPECT_EQ(v.text("SpeedPrice"), "200");
}

TEST(Upgrade, SpeedClimbsOneLevelPerPressToFullWithExactPrices) {
  TempDataDir dir;
  View v(600);
  struct Step {
    float level;
    const char* price;
    int money;
  };
  // Each row holds the state after one press, so the price is that of the next level. Starting at
  // level 8 with 600 coins, the presses cost 100, 200 and 300 and leave 500, 300 and 0.
  const Step steps[] = {{9, "200", 500}, {10, "300", 300}, {11, "Full", 0}};
  for (const Step& s : steps) {
    v.up().UpgradeSpeed();
    EXPECT_FLOAT_EQ(v.up().speed, s.level);
    EXPECT_EQ(v.text("SpeedPrice"), s.price);
    EXPECT_EQ(v.wallet().MONEY, s.money);
  }
  EXPECT_FALSE(v.button("SpeedBuy").interactable);
  // With coins in hand, only the full track can refuse the purchase. The direct call bypasses the
  // disabled button, so UpgradeSpeed has to check the limit itself.
  v.wallet().MONEY = 1000;
  v.up().UpgradeSpeed();
  EXPECT_EQ(v.wallet().MONEY, 1000);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("SPEEDSAVE"), 11.0f);
  EXPECT_EQ(v.text("Speed"), "Speed: 11");
}

TEST(Upgrade, RestartRestoresStoredLevels) {
  struct Case {
    float speed;
    int scale;
    const char* speedPrice;
    bool speedButton;
    const char* scalePrice;
    bool scaleButton;
    int blade;
    float radius;
  };
  // Speed counts from 8, so a stored 10 is two levels up and shows the third price, 300, while 11
  // is full. The blade index equals the stored scale and the radius is one more: scale 1 shows
  // blade 1 with radius 2.
  const Case cases[] = {
      {10, 1, "300", true, "800", true, 1, 2},
      {11, 2, "Full", false, "Full", false, 2, 3},
      {9, 0, "200", true, "400", true, 0, 1},
  };
  for (const Case& k : cases) {
    // A fresh directory for each case keeps one row's stored levels out of the next.
    TempDataDir dir;
    Prefs::SetFloat("SPEEDSAVE", k.speed);
    Prefs::SetInt("SCALESAVE", k.scale);
    View v(0);
    EXPECT_EQ(v.text("SpeedPrice"), k.speedPrice);
    EXPECT_EQ(v.button("SpeedBuy").interactable, k.speedButton);
    // The cast matches the label's whole number; std::to_string on the float would give
    // "10.000000".
    EXPECT_EQ(v.text("Speed"), "Speed: " + std::to_string(static_cast<int>(k.speed)));
    EXPECT_EQ(v.text("ScalePrice"), k.scalePrice);
    EXPECT_EQ(v.button("ScaleBuy").interactable, k.scaleButton);
    EXPECT_EQ(v.text("Scale"), "Scale: " + std::to_string(k.scale));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v.blade(i), i == k.blade) << "blade " << i;
    EXPECT_FLOAT_EQ(v.radius(), k.radius);
  }
}

TEST(Upgrade, RestartAtSpeedTenBuysTheLastLevel) {
  TempDataDir dir;
  Prefs::SetFloat("SPEEDSAVE", 10);
  View v(300);
  EXPECT_TRUE(v.button("SpeedBuy").interactable);
  EXPECT_TRUE(v.button("SpeedBuy").Press());
  EXPECT_EQ(v.wallet().MONEY, 0);
  EXPECT_EQ(v.text("SpeedPrice"), "Full");
  EXPECT_FALSE(v.button("SpeedBuy").interactable);
}

TEST(Upgrade, BladePurchasesChangeModelRadiusTemplateAndPersist) {
  TempDataDir dir;
  {
    // 1200 is exactly the sum of both blade prices, 400 and 800, so the second purchase ends at
    // zero. The enclosing block destroys this scene before the restart below.
    View v(1200);
    v.up().UpgradeScale();
    EXPECT_EQ(v.up().scale, 1);
    EXPECT_EQ(Prefs::GetInt("SCALESAVE"), 1);
    EXPECT_EQ(v.wallet().MONEY, 800);
    EXPECT_EQ(v.store().Money, 800);
    EXPECT_EQ(v.text("ScalePrice"), "800");
    EXPECT_EQ(v.text("Scale"), "Scale: 1");
    EXPECT_TRUE(v.blade(1));
    EXPECT_FALSE(v.blade(0));
    EXPECT_FLOAT_EQ(v.radius(), 2.0f);
    EXPECT_EQ(v.circleTemplate(), v.scene.FindTemplate("Circle1"));
    EXPECT_TRUE(v.button("ScaleBuy").interactable);

    v.up().UpgradeScale();
    EXPECT_EQ(v.up().scale, 2);
    EXPECT_EQ(v.wallet().MONEY, 0);
    EXPECT_EQ(v.text("ScalePrice"), "Full");
    EXPECT_FALSE(v.button("ScaleBuy").interactable);
    EXPECT_TRUE(v.blade(2));
    EXPECT_FALSE(v.blade(1));
    EXPECT_FLOAT_EQ(v.radius(), 3.0f);
    EXPECT_EQ(v.circleTemplate(), v.scene.FindTemplate("Circle2"));

    v.wallet().MONEY = 5000;
    v.up().UpgradeScale();  // top level: nothing more
    EXPECT_EQ(v.wallet().MONEY, 5000);
  }
  View again(0);
  EXPECT_EQ(again.up().scale, 2);
  EXPECT_FLOAT_EQ(again.radius(), 3.0f);
  EXPECT_EQ(again.text("ScalePrice"), "Full");
}

TEST(Upgrade, BladePressWithTooFewCoinsChangesNothing) {
  TempDataDir dir;
  Prefs::SetInt("SCALESAVE", 1);
  // One coin short of the 800 that the step from level 1 to 2 costs.
  View v(799);
  v.up().UpgradeScale();
  EXPECT_EQ(v.up().scale, 1);
  EXPECT_EQ(v.wallet().MONEY, 799);
  EXPECT_TRUE(v.blade(1));
  EXPECT_FLOAT_EQ(v.radius(), 2.0f);
  EXPECT_EQ(v.text("ScalePrice"), "800");
  // Restoring level 1 brings back its blade and radius but leaves the circle template as authored.
  // Only a purchase changes the template.
  EXPECT_EQ(v.circleTemplate(), v.scene.FindTemplate("Circle0"));
  EXPECT_EQ(Prefs::GetInt("SCALESAVE"), 1);
}

TEST(Upgrade, LargestBladeGrowsEveryLaterAreaToOnePointTwo) {
  TempDataDir dir;
  Prefs::SetInt("SCALESAVE", 1);
  View v(800);
  // The purchase has to come before AddArea, because it is what selects the template for areas
  // added later.
  v.up().UpgradeScale();
  NavMeshController& areas = *v.scene.Find("/Areas")->GetComponent<NavMeshController>();
  areas.AddArea(v.scene.Find("/Blade")->transform(), Vec3{}, v.radius(), 0.0f);
  // Half a second of frames lets the new area grow to its final size before it is measured.
  v.Frames(30);
  EXPECT_NEAR(areas.circleAreas[0]->transform().localScale().x, 1.2f, 1e-4f);
}

TEST(Upgrade, LevelOutsideTheTablesLeavesLabelsAndButtonsInert) {
  TempDataDir dir;
  // Both values miss their tables: speed runs in whole levels from 8 to 11 and scale from 0 to 2.
  // The labels and the radius therefore keep their authored values.
  Prefs::SetFloat("SPEEDSAVE", 12.5f);
  Prefs::SetInt("SCALESAVE", 5);
  // 10000 coins cover every price, so a refusal can only come from the level.
  View v(10000);
  EXPECT_EQ(v.text("Speed"), "s?");
  EXPECT_EQ(v.text("SpeedPrice"), "sp?");
  EXPECT_EQ(v.text("Scale"), "b?");
  EXPECT_FLOAT_EQ(v.radius(), 9.0f);
  v.up().UpgradeSpeed();
  v.up().UpgradeScale();
  EXPECT_EQ(v.wallet().MONEY, 10000);
}

TEST(Upgrade, MissingOrNegativePriceBuysNothing) {
  TempDataDir dir;
  // A plain check for enough coins would accept -50 and leave 500 + 50 = 550, so the sign needs a
  // check of its own.
  View v(500, UpgradeObjects("[-50]", "[]"));
  v.up().UpgradeSpeed();  // a negative price would pay the player
  v.up().UpgradeScale();  // no price authored
  EXPECT_EQ(v.wallet().MONEY, 500);
  EXPECT_FLOAT_EQ(v.up().speed, 8.0f);
  EXPECT_EQ(v.up().scale, 0);
  // With no price authored the label is blank and not "Full", since level 0 is not the top of the
  // track.
  EXPECT_EQ(v.text("ScalePrice"), "");
}

}  // namespace
}  // namespace fp::test
