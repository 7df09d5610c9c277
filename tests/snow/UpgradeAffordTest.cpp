// How the upgrade view tells a player who cannot pay: red prices and a notice on a press.
#include <string>

#include "SnowFixture.h"
#include "platform/Storage.h"
#include "snow/UpgradeManager.h"

namespace fp::test {
namespace {

// The upgrade view with a notice line bound to the upgrades.
std::string ObjectsWithNotice() {
  std::string objects = UpgradeObjects();
  const std::string anchor = R"("upgradeScalePrefabs")";
  objects.insert(objects.find(anchor), R"("noticeText": "/Notice", "noticeTime": 1, )");
  return objects + R"(,
    { "name": "Notice", "components": [ { "type": "Canvas" }, { "type": "UiText" } ] })";
}

struct AffordView : Launch {
  explicit AffordView(int money) : Launch(UpgradeSceneJson(money, ObjectsWithNotice())) {
    Frames(1);
  }
  UpgradeManager& up() { return *scene.Find("/Upgrades")->GetComponent<UpgradeManager>(); }
  UiText& label(const std::string& path) { return *scene.Find(path)->GetComponent<UiText>(); }
  bool red(const std::string& name) {
    const Color c = label("/View/" + name).color;
    const Color s = up().shortColor;
    return c.r == s.r && c.g == s.g && c.b == s.b;
  }
  std::string notice() { return label("/Notice").text; }
};

TEST(UpgradeAfford, PricesTurnRedExactlyWhileTheWalletHoldsLessThanThem) {
  // Speed costs 100, 200, 300; the blade 400, 800.
  TempDataDir dir;
  AffordView v(150);
  EXPECT_FALSE(v.red("SpeedPrice")) << "150 pays 100";
  EXPECT_TRUE(v.red("ScalePrice")) << "150 does not pay 400";

  v.up().UpgradeSpeed();  // 50 left; the next speed price is 200
  v.Frames(1);
  EXPECT_TRUE(v.red("SpeedPrice"));

  v.wallet().MoneyPlus(350);  // exactly 400
  v.Frames(1);
  EXPECT_FALSE(v.red("SpeedPrice"));
  EXPECT_FALSE(v.red("ScalePrice")) << "exactly the price pays it";
  // The buttons keep the states of their track: both still usable.
  EXPECT_TRUE(v.scene.Find("/View/SpeedBuy")->GetComponent<UiButton>()->interactable);
  EXPECT_TRUE(v.scene.Find("/View/ScaleBuy")->GetComponent<UiButton>()->interactable);
}

TEST(UpgradeAfford, APressWithoutEnoughCoinsChangesNothingButSaysWhy) {
  TempDataDir dir;
  AffordView v(50);
  ASSERT_TRUE(v.scene.Find("/View/ScaleBuy")->GetComponent<UiButton>()->Press());
  EXPECT_EQ(v.notice(), "Not enough coins");
  EXPECT_EQ(v.wallet().MONEY, 50);
  EXPECT_EQ(v.up().scale, 0);
  EXPECT_EQ(Prefs::GetInt("SCALESAVE"), 0);
  EXPECT_EQ(v.label("/View/ScalePrice").text, "400");
  EXPECT_EQ(v.label("/View/Scale").text, "Scale: 0");

  v.Frames(70);  // past the notice's second
  EXPECT_EQ(v.notice(), "");

  // A purchase that goes through says nothing; a full track's press is not a shortage either.
  v.wallet().MoneyPlus(1000);
  v.up().UpgradeSpeed();
  v.up().UpgradeSpeed();
  v.up().UpgradeSpeed();
  EXPECT_EQ(v.label("/View/SpeedPrice").text, "Full");
  v.up().UpgradeSpeed();
  EXPECT_EQ(v.notice(), "");
  v.Frames(1);
  EXPECT_FALSE(v.red("SpeedPrice")) << "'Full' is no price";
}

}  // namespace
}  // namespace fp::test
