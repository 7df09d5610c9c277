// The plough's sounds: the blade scrapes while it clears snow and stops the frame it does not,
// the load-full warning sounds once as the load reaches its limit, every coin of a sale in the
// garage ticks, and an upgrade bought chimes (one not paid for does not).
#include <gtest/gtest.h>

#include <vector>

#include "PloughFixture.h"
#include "SnowFixture.h"
#include "platform/Audio.h"
#include "platform/Ui.h"

namespace fp::test {
namespace {

// A frame as the window runs it: the scene, then the end of the frame for the held loops.
void SoundFrames(Scene& scene, int frames) {
  for (int i = 0; i < frames; ++i) {
    scene.Frame(plough::kFrame);
    Audio::EndFrame();
  }
}

TEST(PloughCues, BladeScrapesOnlyWhileClearingAndTheFullLoadWarnsOnce) {
  struct Case {
    const char* where;
    const char* position;
    int load;            // units before the test frames
    bool scrapingAtEnd;  // still clearing after 30 frames
    std::size_t scrapes, warnings;
  };
  const std::vector<Case> cases = {
      {"snow, room for four units", "[0, 3, 0]", 96, false, 1, 1},
      {"snow, empty load", "[0, 3, 0]", 0, true, 1, 0},
      {"rock that is never snow", "[40, 3, 0]", 0, false, 0, 0},
      {"snow, load already full", "[0, 3, 0]", 100, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    plough::PloughYard yard(plough::PloughYardJson(c.position));
    yard.WarmUp();
    yard.snow->snowCount = c.load;
    AudioCueLog cues;
    SoundFrames(yard.scene, 30);
    EXPECT_EQ(cues.Count("plough_blade"), c.scrapes);
    EXPECT_EQ(Audio::IsLooping("plough_blade"), c.scrapingAtEnd);
    EXPECT_EQ(cues.Count("load_full"), c.warnings);
  }
}

TEST(PloughCues, BladeStopsTheFirstFrameTheLoadIsFull) {
  plough::PloughYard yard(plough::PloughYardJson());
  yard.WarmUp();
  yard.snow->snowCount = 98;
  AudioCueLog cues;
  SoundFrames(yard.scene, 2);  // 99, 100
  EXPECT_EQ(yard.snow->snowCount, 100);
  EXPECT_TRUE(Audio::IsLooping("plough_blade"));
  ASSERT_EQ(cues.cues.back().cue, "load_full");
  SoundFrames(yard.scene, 1);
  EXPECT_FALSE(Audio::IsLooping("plough_blade"));
  EXPECT_EQ(cues.cues.back().kind, CueRecord::Kind::LoopStop);
}

TEST(PloughCues, EveryCoinOfASaleInTheGarageTicks) {
  TempDataDir dir;
  Launch l(EconomySceneJson(StoreAsset(5, {}), SnowLoadObjects()));
  l.Frames(1);
  SnowSell& load = *l.scene.Find("/Load")->GetComponent<SnowSell>();
  AudioCueLog cues;
  for (int i = 0; i < 100; ++i) load.SnowPlus(1);
  EXPECT_EQ(cues.Count("load_full"), 1u);
  l.scene.Find("/Plough")->transform().SetPosition(kGarage);
  l.PhysicsSteps(70);
  EXPECT_EQ(load.snowCount, 0);
  EXPECT_EQ(l.wallet().MONEY, 55);
  EXPECT_EQ(cues.Count("sell_coin"), 50u) << "one tick per coin";
}

TEST(PloughCues, OnlyAnUpgradePaidForChimes) {
  TempDataDir dir;
  Launch l(UpgradeSceneJson(500, UpgradeObjects()));
  l.Frames(1);
  AudioCueLog cues;
  auto press = [&](const char* button) {
    return l.scene.Find(std::string("/View/") + button)->GetComponent<UiButton>()->Press();
  };
  press("SpeedBuy");  // 100 of 500
  EXPECT_EQ(cues.Count("upgrade"), 1u);
  press("ScaleBuy");  // 400 of the 400 left
  EXPECT_EQ(cues.Count("upgrade"), 2u);
  press("SpeedBuy");  // 200 with nothing left
  press("ScaleBuy");
  EXPECT_EQ(l.wallet().MONEY, 0);
  EXPECT_EQ(cues.Count("upgrade"), 2u);
}

}  // namespace
}  // namespace fp::test
