// The wallet: its balance and label, the hand-over to the save file, paper money dropped into a
// pile (slot choice and timing), and the coin icon.
#include <gtest/gtest.h>

#include <limits>

#include "EconomyFixture.h"
#include "platform/Graphics.h"
#include "platform/Ui.h"

namespace fp::test {
namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TEST(Wallet, SavedBalanceIsOnTheLabelBeforeTheFirstFrameIsDrawn) {
  TempDataDir dir;
  WriteSave({120, {}, {}, {}, {}});
  Launch launch(PileSceneJson(0));
  EXPECT_EQ(launch.label(), "authored");  // on-start has not run yet
  launch.Frames(1);
  EXPECT_EQ(launch.wallet().MONEY, 120);
  EXPECT_EQ(launch.label(), "120");
}

struct BalanceCase {
  const char* name;
  int start;
  bool plus;  // MoneyPlus, else MoneyDecals
  int count;
  int expected;
};

TEST(Wallet, BalanceOperationsKeepTheLabelInStepAndNeverWrapOrGoNegative) {
  const BalanceCase cases[] = {
      {"spend more than the balance: no change", 3, false, 5, 3},
      {"spend the whole balance", 5, false, 5, 0},
      {"spend from nothing", 0, false, 1, 0},
      {"spend one coin", 200, false, 1, 199},
      {"earn", 0, true, 10, 10},
      {"earning saturates at the largest balance", kMax - 3, true, 15, kMax},
      {"a huge earning on a huge balance", kMax, true, kMax, kMax},
      {"a negative earning saturates at the smallest balance", kMin + 2, true, -10, kMin},
      {"a negative spending cannot wrap past the largest balance", 1, false, kMin, kMax},
  };
  TempDataDir dir;
  Launch launch(PileSceneJson(0));
  launch.Frames(1);
  MoneyManager& w = launch.wallet();
  for (const BalanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    w.MONEY = c.start;
    if (c.plus)
      w.MoneyPlus(c.count);
    else
      w.MoneyDecals(c.count);
    EXPECT_EQ(w.MONEY, c.expected);
    if (c.expected != c.start) {
      EXPECT_EQ(launch.label(), std::to_string(c.expected));
    }
  }
}

TEST(Wallet, OnlyMoneySaveReachesTheFileAndARestartShowsIt) {
  TempDataDir dir;
  const std::string json = PileSceneJson(0);
  {
    Launch launch(json);
    launch.Frames(1);
    launch.wallet().MoneyPlus(10);
    EXPECT_EQ(ReadSave().Money, 0);
    EXPECT_EQ(launch.store().Money, 0);
    launch.log.lines.clear();
    launch.wallet().MoneySave();
    EXPECT_EQ(launch.log.Count("--Save Data--"), 1u);
    EXPECT_EQ(ReadSave(), (nrbf::SaveDatas{10, {1001}, {50}, {}, {}}));
    // Clearing the store leaves the running balance alone; the next MoneySave writes it back.
    launch.store().ClearData();
    EXPECT_EQ(launch.wallet().MONEY, 10);
    EXPECT_EQ(ReadSave().Money, 0);
    launch.wallet().MoneySave();
    EXPECT_EQ(ReadSave().Money, 10);
  }
  Launch restart(json);
  restart.Frames(1);
  EXPECT_EQ(restart.wallet().MONEY, 10);
  EXPECT_EQ(restart.label(), "10");
}

// Where the pieces of one payment land, frame by frame.
struct Landing {
  float time;  // seconds after the payment when the piece joined the pile's list
  Vec3 at;     // where it was put
};

std::vector<Landing> WatchLandings(Launch& l, ::fp::MoneyStack& pile, std::size_t expected) {
  std::vector<Landing> out;
  const float t0 = l.scene.time();
  std::size_t seen = pile.moneyStackObject.size();
  for (int f = 0; f < 120 && seen < expected; ++f) {
    l.Frames(1);
    while (seen < pile.moneyStackObject.size()) {
      // The piece starts its tweens in the frame it lands, so it is seen one frame into them.
      out.push_back({l.scene.time() - t0, pile.moneyStackObject[seen]->transform().position()});
      ++seen;
    }
  }
  return out;
}

TEST(Wallet, PaymentOfFifteenOnAnEmptyPileFillsSlotsZeroToTwoAFifthOfASecondApart) {
  TempDataDir dir;
  Launch launch(PileSceneJson(0));
  launch.Frames(1);
  GameObject& pileObj = *launch.scene.Find(kPilePath);
  ::fp::MoneyStack& pile = launch.pile(kPilePath);
  std::vector<Vec3> slots;
  for (auto& s : pile.moneyStacks) slots.push_back(s->transform().position());

  const std::size_t objects = launch.scene.objectCount();
  launch.log.lines.clear();
  launch.wallet().MoneyStack(15, pileObj, launch.player());
  EXPECT_EQ(launch.log.Texts(), std::vector<std::string>{"0"});
  EXPECT_EQ(launch.scene.objectCount(), objects + 3);  // made at once, at the template's place
  EXPECT_TRUE(pile.moneyStackObject.empty());

  std::vector<Landing> landed = WatchLandings(launch, pile, 3);
  ASSERT_EQ(landed.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(landed[k].time, 0.2f * static_cast<float>(k), kFrame + 1e-4f);
    EXPECT_NEAR(landed[k].at.x, slots[k].x, 1e-4f);
    EXPECT_NEAR(landed[k].at.z, slots[k].z, 1e-4f);
    EXPECT_GE(landed[k].at.y, slots[k].y - 1e-4f);
    EXPECT_NEAR(pile.moneyStacks[k]->transform().position().y, slots[k].y + 0.2f, 1e-4f);
  }
  for (int k = 3; k < 8; ++k) EXPECT_EQ(pile.moneyStacks[k]->transform().position().y, slots[k].y);

  // Each piece bobs up half a unit and grows, then settles on its slot at full size.
  Transform& first = pile.moneyStackObject[0]->transform();
  launch.Frames(100);
  EXPECT_NEAR(first.position().y, slots[0].y, 1e-3f);
  EXPECT_NEAR(first.localScale().x, 250, 1e-2f);
  EXPECT_NEAR(first.localScale().y, 250, 1e-2f);
  EXPECT_NEAR(first.localScale().z, 100, 1e-2f);
}

TEST(Wallet, PieceRisesHalfAUnitAndGrowsBeforeSettling) {
  TempDataDir dir;
  Launch launch(PileSceneJson(0));
  launch.Frames(1);
  ::fp::MoneyStack& pile = launch.pile(kPilePath);
  const Vec3 slot = pile.moneyStacks[0]->transform().position();
  launch.wallet().MoneyStack(5, *launch.scene.Find(kPilePath), launch.player());
  launch.Frames(1);  // lands (a wait of 0 ends in the next frame)
  ASSERT_EQ(pile.moneyStackObject.size(), 1u);
  Transform& piece = pile.moneyStackObject[0]->transform();
  launch.Frames(29);  // with the landing frame, 0.5 s of tweens
  EXPECT_NEAR(piece.position().y, slot.y + 0.5f, 1e-2f);
  EXPECT_NEAR(piece.localScale().x, 350, 1.0f);
  EXPECT_NEAR(piece.localScale().z, 125, 1.0f);
}

TEST(Wallet, PaymentOnAPileOfSevenFillsTheLastSlotThenWrapsWithALowerRise) {
  TempDataDir dir;
  Launch launch(PileSceneJson(0));
  launch.Frames(1);
  ::fp::MoneyStack& pile = launch.pile(kPilePath);
  std::vector<float> base;
  for (auto& s : pile.moneyStacks) base.push_back(s->transform().position().y);
  FillPile(launch, kPilePath, 7);
  ASSERT_EQ(pile.moneyStackObject.size(), 7u);
  for (int k = 0; k < 7; ++k)
    EXPECT_NEAR(pile.moneyStacks[k]->transform().position().y, base[k] + 0.2f, 1e-4f);

  launch.log.lines.clear();
  launch.wallet().MoneyStack(15, *launch.scene.Find(kPilePath), launch.player());
  EXPECT_EQ(launch.log.Texts(), std::vector<std::string>{"7"});
  std::vector<Landing> landed = WatchLandings(launch, pile, 10);
  ASSERT_EQ(landed.size(), 3u);
  // Slot 7 first, at its base height; then slots 0 and 1 on top of the pieces already there.
  // (Each piece is seen one frame into its bob, at most 0.04 above where it was put.)
  EXPECT_NEAR(landed[0].at.y, base[7] + 0.02f, 0.02f);
  EXPECT_NEAR(landed[1].at.y, base[0] + 0.22f, 0.02f);
  EXPECT_NEAR(landed[2].at.y, base[1] + 0.22f, 0.02f);
  EXPECT_NEAR(pile.moneyStacks[7]->transform().position().y, base[7] + 0.2f, 1e-4f);
  EXPECT_NEAR(pile.moneyStacks[0]->transform().position().y, base[0] + 0.3f, 1e-4f);
  EXPECT_NEAR(pile.moneyStacks[1]->transform().position().y, base[1] + 0.3f, 1e-4f);
  EXPECT_NEAR(pile.moneyStacks[2]->transform().position().y, base[2] + 0.2f, 1e-4f);
}

struct CountCase {
  int count;
  std::size_t pieces;
};

TEST(Wallet, PaymentDropsOnePiecePerFiveCoinsAndNothingBelowFive) {
  const CountCase cases[] = {{0, 0}, {4, 0}, {5, 1}, {14, 2}, {15, 3}, {-15, 0}};
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.count);
    TempDataDir dir;
    Launch launch(PileSceneJson(0));
    launch.Frames(1);
    const std::size_t objects = launch.scene.objectCount();
    launch.log.lines.clear();
    launch.wallet().MoneyStack(c.count, *launch.scene.Find(kPilePath), launch.player());
    EXPECT_EQ(launch.log.Texts(), std::vector<std::string>{"0"});  // the slot, logged always
    EXPECT_EQ(launch.scene.objectCount(), objects + c.pieces);
    launch.Frames(60);
    EXPECT_EQ(launch.pile(kPilePath).moneyStackObject.size(), c.pieces);
  }
}

TEST(Wallet, LargePaymentsKeepWrappingInsideTheSlots) {
  // Slot numbers of 16 and more would reach past the eight slots; they wrap round again.
  TempDataDir dir;
  Launch launch(PileSceneJson(0));
  launch.Frames(1);
  ::fp::MoneyStack& pile = launch.pile(kPilePath);
  launch.wallet().MoneyStack(100, *launch.scene.Find(kPilePath), launch.player());
  launch.Frames(300);
  EXPECT_EQ(pile.moneyStackObject.size(), 20u);
  // Slot 0 took pieces 0 (0.2), 8 (0.1) and 16 (0.1).
  Vec3 s0 = pile.moneyStacks[0]->transform().localPosition();
  EXPECT_NEAR(s0.y, 0.4f, 1e-4f);
}

TEST(Wallet, PileWithTooFewSlotsStillTakesEveryPiece) {
  TempDataDir dir;
  Launch launch(PileSceneJson(0, 3));
  EXPECT_EQ(launch.warnings.size(), 1u);
  launch.Frames(1);
  launch.wallet().MoneyStack(25, *launch.scene.Find(kPilePath), launch.player());
  launch.Frames(120);
  EXPECT_EQ(launch.pile(kPilePath).moneyStackObject.size(), 5u);
}

TEST(Wallet, CoinIconFliesFromNearThePlayerToTheBalanceDisplayAndIsRemoved) {
  TempDataDir dir;
  Launch launch(PileSceneJson(0));
  launch.Frames(1);
  GameObject& overlay = *launch.scene.Find("/Overlay");
  const std::size_t icons = overlay.transform().childCount();
  Camera* cam = Camera::main(launch.scene);
  ASSERT_NE(cam, nullptr);
  float x = 0, y = 0;
  ASSERT_TRUE(cam->WorldToScreen(launch.player().position(), 1280, 720, x, y));

  launch.wallet().MoneyPlusUI();
  ASSERT_EQ(overlay.transform().childCount(), icons + 1);
  Transform& icon = *overlay.transform().GetChild(icons);
  EXPECT_NE(icon.gameObject().GetComponent<UiImage>(), nullptr);
  EXPECT_LE(std::abs(icon.position().x - x), 50.0f + 1e-3f);
  EXPECT_LE(std::abs(icon.position().y - y), 50.0f + 1e-3f);
  const Ref<GameObject> iconRef = icon.gameObject().ref();
  launch.Frames(59);
  EXPECT_TRUE(iconRef);
  launch.Frames(2);
  EXPECT_FALSE(iconRef);
}

}  // namespace
}  // namespace fp::test
