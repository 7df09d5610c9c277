// The sounds of a new player's first purchase in the real resort: footsteps from the walking
// animation on the way, a tick per coin paid into the coffee shop's zone rising to an octave,
// the opening fanfare, and every cue asked for has its sound in the shipped assets.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "../support/TempDataDir.h"
#include "ResortDriver.h"
#include "app/Session.h"
#include "platform/Assets.h"
#include "platform/Audio.h"

namespace fp {
namespace {

TEST(ResortSounds, WalkingToTheCoffeeShopAndBuyingItSoundsStepsCoinsAndTheFanfare) {
  TempDataDir data("fp-e2e-sounds");
  ResortDriver d(data.path);
  ASSERT_TRUE(d.opened);
  AudioCueLog cues;
  d.Wait(0.5f);
  d.WalkToTheCoffeeZone();
  EXPECT_GT(cues.Count("step_plaza") + cues.Count("step_snow"), 4u)
      << "the walk animation's steps reach the footstep sounds";
  EXPECT_EQ(cues.Count("zone_coin"), 0u);

  const Vec3 zone = d.Get("/Zones/CoffeeZone").transform().position();
  ASSERT_TRUE(d.WalkTo(zone, 0.5f));
  ASSERT_TRUE(d.Until([&] { return d.scene().Find("/Zones/CoffeeZone") == nullptr; }, 5));
  const std::vector<float> pitches = cues.Pitches("zone_coin");
  ASSERT_EQ(pitches.size(), 50u) << "the coffee shop costs fifty coins";
  EXPECT_FLOAT_EQ(pitches.back(), 2.0f);
  EXPECT_EQ(cues.Count("business_open"), 1u);

  std::set<std::string> asked;
  for (const CueRecord& r : cues.cues) asked.insert(r.cue);
  for (const std::string& cue : asked)
    EXPECT_TRUE(std::filesystem::exists(AssetsDirectory() + "/sounds/" + cue + ".wav")) << cue;
}

}  // namespace
}  // namespace fp
