// The plough's blade and its own state: the cleaning step over snow and over ground that is never
// snow, the load limit, the navigation areas it lays, the snow effects and the hand-over to the
// player on contact.
#include <gtest/gtest.h>

#include <string_view>

#include "PloughFixture.h"

namespace fp::test::plough {
namespace {

bool AnyLineStartsWith(const LogCapture& log, std::string_view prefix) {
  for (const LogLine& l : log.lines)
    if (l.text.starts_with(prefix)) return true;
  return false;
}

struct GroundCase {
  const char* name;
  const char* ploughPosition;
  bool logsLayer;        // the ray hits something
  const char* layerLog;  // the line it writes
  bool cleans;
};

TEST(PloughCleaning, CleansOnlyOverSnowGroundWithinReach) {
  const GroundCase cases[] = {
      {"snow ground", "[0, 3, 0]", true, "Layer Tespit: 0", true},
      {"never-snow ground", "[40, 3, 0]", true, "Layer Tespit: 7", false},
      {"snow 99.5 below", "[0, 99.5, 0]", true, "Layer Tespit: 0", true},
      {"snow 101 below", "[0, 101, 0]", false, "", false},
  };
  for (const GroundCase& c : cases) {
    SCOPED_TRACE(c.name);
    PloughYard yard(PloughYardJson(c.ploughPosition));
    yard.WarmUp();
    LogCapture log;
    yard.scene.Frame(kFrame);
    EXPECT_EQ(AnyLineStartsWith(log, "Layer Tespit: "), c.logsLayer);
    if (c.logsLayer) {
      EXPECT_TRUE(log.Contains(c.layerLog));
    }
    EXPECT_EQ(yard.snow->snowCount, c.cleans ? 1 : 0);
    EXPECT_EQ(yard.ActiveAreas(), c.cleans ? 1 : 0);
    EXPECT_EQ(yard.EffectsPlaying(), c.cleans);
    // One unit per frame, never more.
    Steps(yard.scene, 9);
    EXPECT_EQ(yard.snow->snowCount, c.cleans ? 10 : 0);
  }
}

TEST(PloughCleaning, AreaLiesUnderThePloughTurnedLikeIt) {
  PloughYard yard(PloughYardJson("[3, 3, -2]", "", "[0, 30, 0]"));
  yard.WarmUp();
  yard.scene.Frame(kFrame);
  ASSERT_EQ(yard.ActiveAreas(), 1);
  GameObject* area = nullptr;
  for (auto& a : yard.areas->circleAreas)
    if (a && a->activeSelf()) area = a.get();
  ASSERT_NE(area, nullptr);
  const Vec3 p = area->transform().position();
  EXPECT_NEAR(p.x, 3, 1e-3f);
  EXPECT_NEAR(p.y, 2.4f, 1e-3f);
  EXPECT_NEAR(p.z, -2, 1e-3f);
  EXPECT_NEAR(area->transform().eulerAngles().y, 30, 1e-2f);
  EXPECT_EQ(yard.cleaner->colliderControl, 0);
}

TEST(PloughCleaning, BladeSizeDecidesHowFarEachAreaGrows) {
  const struct {
    const char* radius;
    float scale;
  } cases[] = {{"1", 1.1f}, {"2", 1.2f}, {"3", 1.2f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius);
    PloughYard yard(PloughYardJson("[0, 3, 0]", std::string("\"radius\": ") + c.radius + ","));
    yard.WarmUp();
    // Keep the ring from coming round again: after one placement the load is full.
    yard.snow->snowCount = 99;
    Steps(yard.scene, 30);
    EXPECT_EQ(yard.snow->snowCount, 100);
    ASSERT_EQ(yard.ActiveAreas(), 1);
    for (auto& a : yard.areas->circleAreas)
      if (a && a->activeSelf()) {
        EXPECT_NEAR(a->transform().localScale().x, c.scale, 1e-4f);
      }
  }
}

TEST(PloughCleaning, FullLoadStopsCleaningUntilSnowIsUnloaded) {
  PloughYard yard(PloughYardJson());
  yard.WarmUp();
  yard.snow->snowCount = 99;
  yard.scene.Frame(kFrame);
  EXPECT_EQ(yard.snow->snowCount, 100);
  const int next = yard.areas->nextCircle;

  LogCapture log;
  Steps(yard.scene, 30);
  EXPECT_EQ(yard.snow->snowCount, 100);
  EXPECT_EQ(yard.areas->nextCircle, next);       // no area laid
  EXPECT_TRUE(log.Contains("Layer Tespit: 0"));  // the ground is still seen
  Steps(yard.scene, 40);
  EXPECT_FALSE(yard.EffectsPlaying());

  // Unloading in the garage makes room again.
  yard.snow->snowCount = 40;
  yard.scene.Frame(kFrame);
  EXPECT_EQ(yard.snow->snowCount, 41);
  EXPECT_TRUE(yard.EffectsPlaying());
}

TEST(PloughCleaning, SnowEffectsStopWithinASecondOfTheLastCleaningFrame) {
  PloughYard yard(PloughYardJson());
  yard.WarmUp();
  Steps(yard.scene, 30);
  EXPECT_TRUE(yard.spray->isPlaying());
  EXPECT_TRUE(yard.front->isPlaying());
  // Past the first second every frame's stop is followed by the next frame's play.
  Steps(yard.scene, 60);
  const long plays = yard.spray->plays();
  EXPECT_GT(plays, 1);

  // Onto the rock: no more cleaning.
  yard.plough->transform().SetPosition(Vec3{kRockX, 3, 0});
  Steps(yard.scene, 2);
  const int load = yard.snow->snowCount;
  const long playsOnRock = yard.spray->plays();
  Steps(yard.scene, 61);
  EXPECT_FALSE(yard.spray->isPlaying());
  EXPECT_FALSE(yard.front->isPlaying());
  EXPECT_EQ(yard.snow->snowCount, load);
  EXPECT_EQ(yard.spray->plays(), playsOnRock);
}

TEST(PloughCleaning, EffectsAreNotPlayedWithoutCleaning) {
  PloughYard yard(PloughYardJson("[40, 3, 0]"));
  yard.WarmUp();
  yard.cleaner->vehicleContoller->AnimatorControl(false);
  Steps(yard.scene, 30);
  EXPECT_EQ(yard.spray->plays(), 0);
  EXPECT_EQ(yard.front->plays(), 0);
}

TEST(PloughContact, PlayerIsHandedThePloughOthersAreIgnored) {
  PloughYard yard(PloughYardJson("[40, 3, 0]"));
  yard.WarmUp();
  LogCapture log;
  // A customer walking into the plough changes nothing.
  yard.scene.Find("/Walker")->transform().SetPosition(Vec3{kRockX, 3, 0});
  Steps(yard.scene, 3);
  EXPECT_FALSE(yard.player->vehicleBool);
  EXPECT_FALSE(AnyLineStartsWith(log, "Araba ile Temas Ettik: "));

  // The player touching it boards with the plough's own box collider.
  yard.scene.Find("/Walker")->transform().SetPosition(Vec3{10, 3, -10});
  yard.player->transform().SetPosition(Vec3{kRockX, 2.75f, 0});
  Steps(yard.scene, 3);
  EXPECT_TRUE(yard.player->vehicleBool);
  EXPECT_EQ(yard.player->vehicleGameObjects.get(), yard.plough);
  EXPECT_TRUE(log.Contains("Araba ile Temas Ettik: Plough"));
}

TEST(PloughSceneCheck, WarnsWhenTheBladeCannotSeeSnowGround) {
  const struct {
    const char* mask;
    bool warns;
  } cases[] = {{"129", false}, {"1", false}, {"128", true}, {"0", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    std::string json = PloughYardJson();
    json.replace(json.find("\"mask\": 129"), 11, std::string("\"mask\": ") + c.mask);
    Scene scene;
    SceneLoadResult r = LoadSceneText(json, "fixture", scene);
    ASSERT_TRUE(r.ok) << r.error;
    bool warned = false;
    for (const std::string& w : r.warnings)
      warned = warned || w.find("CleanerController.mask") != std::string::npos;
    EXPECT_EQ(warned, c.warns);
  }
}

}  // namespace
}  // namespace fp::test::plough
