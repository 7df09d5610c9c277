// The sounds of the economy: a tick for every coin paid into a purchase zone, rising as the price
// runs down to an octave up at the last coin, a fanfare when the business opens, a customer paying,
// and a pile collected.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "EconomyFixture.h"
#include "core/ObjectControl.h"
#include "platform/Audio.h"

namespace fp::test {
namespace {

TEST(EconomyCues, EveryCoinPaidIntoAZoneTicksHigherAndOnlyAPurchaseOpensTheBusiness) {
  struct Case {
    int money;
    int ticks;
    bool opens;
  };
  // The zone asks 50; a wallet of 20 pays 20 coins and stops.
  for (const Case& c : std::vector<Case>{{200, 50, true}, {20, 20, false}, {0, 0, false}}) {
    SCOPED_TRACE(c.money);
    TempDataDir dir;
    Launch l(ZoneSceneJson(c.money, {{1004, 50, 50}}, 1004));
    l.Frames(1);
    AudioCueLog cues;
    l.PlacePlayer(kZoneSpot);
    l.PhysicsSteps(60);

    const std::vector<float> pitches = cues.Pitches("zone_coin");
    ASSERT_EQ(pitches.size(), static_cast<std::size_t>(c.ticks));
    for (std::size_t i = 1; i < pitches.size(); ++i) EXPECT_GT(pitches[i], pitches[i - 1]) << i;
    for (float p : pitches) {
      EXPECT_GT(p, 1.0f);
      EXPECT_LE(p, 2.0f);
    }
    if (c.opens) {
      EXPECT_FLOAT_EQ(pitches.back(), 2.0f) << "the last coin an octave up";
    }
    EXPECT_EQ(cues.Count("business_open"), c.opens ? 1u : 0u);
    if (c.opens) {
      EXPECT_EQ(cues.cues.back().cue, "business_open") << "after the last coin";
    }
  }
}

TEST(EconomyCues, PaymentIntoAPileAndItsCollectionEachSoundOnce) {
  TempDataDir dir;
  Launch l(PileSceneJson(40));
  l.Frames(1);
  AudioCueLog cues;
  GameObject& pile = *l.scene.Find(kPilePath);
  l.wallet().MoneyStack(15, pile, pile.transform());
  l.wallet().MoneyStack(3, pile, pile.transform());  // too little for a piece: no payment
  l.Frames(120);
  EXPECT_EQ(cues.Count("customer_pay"), 1u);
  EXPECT_EQ(cues.Count("pile_collect"), 0u);

  l.PlacePlayer(kPileSpot);
  l.PhysicsSteps(1);
  EXPECT_EQ(cues.Count("pile_collect"), 1u);
  // Walking into the emptied pile again collects nothing and is silent.
  l.PlacePlayer(kAway);
  l.PhysicsSteps(1);
  l.PlacePlayer(kPileSpot);
  l.PhysicsSteps(1);
  EXPECT_EQ(l.wallet().MONEY, 55);
  EXPECT_EQ(cues.Count("pile_collect"), 1u);
}

}  // namespace
}  // namespace fp::test
