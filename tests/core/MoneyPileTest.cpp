// Money piles: the player walking in collects every piece at once, the balance is saved, the
// slots are levelled, and the pieces burst up and fly into the player.
#include <gtest/gtest.h>

#include "EconomyFixture.h"

namespace fp::test {
namespace {

class MoneyPile : public ::testing::Test {
 protected:
  void SetUp() override {
    launch = std::make_unique<Launch>(PileSceneJson(40));
    launch->Frames(1);
  }
  Launch& l() { return *launch; }
  ::fp::MoneyStack& pile() { return l().pile(kPilePath); }
  // Walks the player into the pile and runs frames up to the one whose physics step saw it enter.
  void Enter() {
    l().PlacePlayer(kPileSpot);
    l().PhysicsSteps(1);
  }
  void Leave() {
    l().PlacePlayer(kAway);
    l().PhysicsSteps(1);
  }

  TempDataDir dir;
  std::unique_ptr<Launch> launch;
};

TEST_F(MoneyPile, CollectingThreePiecesCreditsSavesLevelsAndFliesThemToThePlayer) {
  FillPile(l(), kPilePath, 3);
  std::vector<Ref<GameObject>> pieces = pile().moneyStackObject;
  ASSERT_EQ(pieces.size(), 3u);
  std::vector<Vec3> start;
  for (auto& p : pieces) start.push_back(p->transform().position());
  std::vector<Vec3> slotsBefore;
  for (auto& s : pile().moneyStacks) slotsBefore.push_back(s->transform().localPosition());
  l().log.lines.clear();

  Enter();
  EXPECT_EQ(l().wallet().MONEY, 55);
  EXPECT_EQ(l().label(), "55");
  EXPECT_EQ(ReadSave().Money, 55);
  EXPECT_TRUE(pile().moneyStackObject.empty());

  // Two lines per slot, in slot order, then the save.
  std::vector<std::string> expected;
  for (const Vec3& p : slotsBefore) {
    expected.push_back("1. " + ToString(p));
    expected.push_back("2. " + ToString(Vec3{p.x, 0, p.z}));
  }
  expected.push_back("--Save Data--");
  EXPECT_EQ(l().log.Texts(), expected);
  for (auto& s : pile().moneyStacks) EXPECT_EQ(s->transform().localPosition().y, 0.0f);

  // The burst starts 0.05 s apart: after one frame only the first piece has moved.
  EXPECT_NE(pieces[0]->transform().position(), start[0]);
  EXPECT_EQ(pieces[2]->transform().position(), start[2]);
  // 0.5 s up (five to seven units), then 0.2 s into the player's coin point.
  l().Frames(29);
  EXPECT_GE(pieces[0]->transform().position().y, start[0].y + 5 - 1e-3f);
  EXPECT_LE(pieces[0]->transform().position().y, start[0].y + 7 + 1e-3f);
  Transform& coinPoint = l().scene.Find("/Player/CoinPoint")->transform();
  l().Frames(6);
  ASSERT_TRUE(pieces[0]);
  EXPECT_EQ(pieces[0]->transform().parent(), &coinPoint);
  l().Frames(8);  // 0.72 s after the start
  EXPECT_FALSE(pieces[0]);
  EXPECT_TRUE(pieces[2]);  // started 0.1 s later
  l().Frames(6);
  for (auto& p : pieces) EXPECT_FALSE(p);
}

TEST_F(MoneyPile, TwentyFivePiecesAreAllCreditedButOnlyTheOldestTwentyFly) {
  FillPile(l(), kPilePath, 25);
  std::vector<Ref<GameObject>> pieces = pile().moneyStackObject;
  ASSERT_EQ(pieces.size(), 25u);
  Enter();
  EXPECT_EQ(l().wallet().MONEY, 40 + 125);
  EXPECT_EQ(ReadSave().Money, 165);
  for (std::size_t j = 0; j < 25; ++j) EXPECT_EQ(static_cast<bool>(pieces[j]), j < 20) << j;
  // The last of the twenty starts after 0.95 s and lands 0.7 s later.
  l().Frames(96);
  EXPECT_TRUE(pieces[19]);
  l().Frames(6);
  for (auto& p : pieces) EXPECT_FALSE(p);
}

TEST_F(MoneyPile, EmptyPileAndReentryCreditNothingButSaveEachTime) {
  l().log.lines.clear();
  Enter();
  EXPECT_EQ(l().wallet().MONEY, 40);
  EXPECT_EQ(l().log.Count("--Save Data--"), 1u);
  EXPECT_EQ(l().log.lines.size(), 17u);  // eight slots, two lines each, and the save
  Leave();
  Enter();
  EXPECT_EQ(l().log.Count("--Save Data--"), 2u);
  EXPECT_EQ(l().wallet().MONEY, 40);
}

TEST_F(MoneyPile, PaymentWhileThePlayerStandsInThePileWaitsForTheNextEntry) {
  Enter();
  l().wallet().MoneyStack(15, *l().scene.Find(kPilePath), l().player());
  l().Frames(120);
  EXPECT_EQ(pile().moneyStackObject.size(), 3u);
  EXPECT_EQ(l().wallet().MONEY, 40);
  Leave();
  Enter();
  EXPECT_EQ(l().wallet().MONEY, 55);
}

TEST_F(MoneyPile, PiecesStillFallingDuringACollectionStartANewStackOnLevelledSlots) {
  l().wallet().MoneyStack(15, *l().scene.Find(kPilePath), l().player());
  l().Frames(2);  // the first piece has landed, two are waiting
  ASSERT_EQ(pile().moneyStackObject.size(), 1u);
  Enter();
  EXPECT_EQ(l().wallet().MONEY, 45);
  l().Frames(40);
  ASSERT_EQ(pile().moneyStackObject.size(), 2u);
  // They went to slots 1 and 2 (chosen at payment time), raised from the levelled height.
  EXPECT_NEAR(pile().moneyStacks[1]->transform().localPosition().y, 0.2f, 1e-4f);
  EXPECT_NEAR(pile().moneyStacks[2]->transform().localPosition().y, 0.2f, 1e-4f);
  EXPECT_EQ(pile().moneyStacks[0]->transform().localPosition().y, 0.0f);
}

TEST_F(MoneyPile, CollidersWithAnotherTagAreIgnored) {
  FillPile(l(), kPilePath, 3);
  l().player().gameObject().SetTag("Npc");
  l().log.lines.clear();
  Enter();
  EXPECT_EQ(pile().moneyStackObject.size(), 3u);
  EXPECT_EQ(l().wallet().MONEY, 40);
  EXPECT_TRUE(l().log.lines.empty());
}

TEST_F(MoneyPile, PlayerIsTakenFromThePlayerBehaviourAtStart) {
  EXPECT_EQ(pile().player.get(), &l().scene.Find("/Player/CoinPoint")->transform());
}

TEST(MoneyPileAtLaunch, PlayerStandingInAPileOnALongFirstFrameKeepsTheSavedBalance) {
  TempDataDir dir;
  {
    Launch first(PileSceneJson(70));
    first.Frames(1);
    first.wallet().MoneySave();
  }
  ASSERT_EQ(ReadSave().Money, 70);
  Launch l(PileSceneJson(0));
  l.PlacePlayer(kPileSpot);
  l.Frames(1, 0.1f);  // the pile's first trigger hook comes in this frame's physics steps
  EXPECT_EQ(l.wallet().MONEY, 70);
  EXPECT_EQ(ReadSave().Money, 70) << "the wallet has its balance before the pile saves it";
}

}  // namespace
}  // namespace fp::test
