// The plough's snow load: filling up to the limit, the gauge and notice, the heap's blend shapes,
// and the sale in the garage's unloading zone.
#include "SnowFixture.h"

namespace fp::test {
namespace {

// Matches the "colorOrange" authored in SnowLoadObjects; the two have to change together or the
// orange checks fail.
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kOrange{1, 0.5f, 0, 1};
constexpr Color kRed{1, 0, 0, 1};

// Each accessor looks its object up again by path and dereferences it unchecked, so renaming an
// object in SnowLoadObjects crashes these tests rather than failing an expectation.
struct LoadScene : Launch {
  explicit LoadScene(int money = 0)
      : Launch(EconomySceneJson(StoreAsset(money, {}), SnowLoadObjects())) {}
  SnowSell& load() { return *scene.Find("/Load")->GetComponent<SnowSell>(); }
  UiImage& gauge() { return *scene.Find("/Hud/Gauge")->GetComponent<UiImage>(); }
  GameObject& notice() { return *scene.Find("/Hud/Full"); }
  std::vector<float>& heap1() {
    return scene.Find("/Heap1")->GetComponent<MeshRenderer>()->blendShapes;
  }
  std::vector<float>& heap2() {
    return scene.Find("/Heap2")->GetComponent<MeshRenderer>()->blendShapes;
  }
  Transform& plough() { return scene.Find("/Plough")->transform(); }
  // Goes one unit per call, so a fill passes every threshold in turn and logs once per unit; the
  // log counts below rely on that.
  void Fill(int units) {
    for (int i = 0; i < units; ++i) load().SnowPlus(1);
  }
};

// Compares with a tolerance because a colour may be the end of a gradual change rather than an
// assigned constant.
void ExpectColor(Color a, Color b) {
  EXPECT_NEAR(a.r, b.r, 1e-3f);
  EXPECT_NEAR(a.g, b.g, 1e-3f);
  EXPECT_NEAR(a.b, b.b, 1e-3f);
  EXPECT_NEAR(a.a, b.a, 1e-3f);
}

// The scene authors a count of 42 and a limit of 7, so the 0 and 100 expected here can only come
// from start-up code.
TEST(SnowLoad, StartsEmptyWhateverWasAuthored) {
  TempDataDir dir;
  LoadScene s;
  s.Frames(1);
  EXPECT_EQ(s.load().snowCount, 0);
  EXPECT_EQ(s.load().maxSnowCount, 100);
  EXPECT_FLOAT_EQ(s.gauge().fillAmount(), 0.0f);
  EXPECT_FALSE(s.notice().activeSelf());
  ExpectColor(s.gauge().color, Color{0.2f, 0.3f, 0.4f, 1});  // colour kept as authored
  EXPECT_EQ(SnowSell::Instance.get(), &s.load());
}

TEST(SnowLoad, GaugeGreenUpToFiftyThenTurnsOrangeThenRedWithNotice) {
  TempDataDir dir;
  LoadScene s;
  s.Frames(1);
  s.Fill(50);
  EXPECT_EQ(s.load().snowCount, 50);
  EXPECT_FLOAT_EQ(s.gauge().fillAmount(), 0.5f);
  ExpectColor(s.gauge().color, kGreen);
  EXPECT_EQ(s.log.Count("Kar Miktarı Arttı"), 50u);

  s.Fill(1);  // the 51st unit starts a 1 s colour change
  // No frame has run since the 51st unit, so the change has not advanced and the gauge still shows
  // its starting green.
  ExpectColor(s.gauge().color, kGreen);
  // 70 frames at 60 per second are about 1.17 s, enough to finish the 1 s change.
  s.Frames(70);
  ExpectColor(s.gauge().color, kOrange);
  EXPECT_FALSE(s.notice().activeSelf());

  s.Fill(49);
  EXPECT_EQ(s.load().snowCount, 100);
  EXPECT_FLOAT_EQ(s.gauge().fillAmount(), 1.0f);
  EXPECT_TRUE(s.notice().activeSelf());
  s.Frames(70);
  ExpectColor(s.gauge().color, kRed);
}

TEST(SnowLoad, FullLoadLogsButTakesNothingMore) {
  TempDataDir dir;
  LoadScene s;
  s.Frames(1);
  s.Fill(100);
  // A copy, since heap2() returns a reference to the live weights and would otherwise be compared
  // with itself.
  const std::vector<float> heap = s.heap2();
  s.Fill(1);
  EXPECT_EQ(s.load().snowCount, 100);
  // The refused unit is logged too: 100 accepted plus 1 makes 101.
  EXPECT_EQ(s.log.Count("Kar Miktarı Arttı"), 101u);
  EXPECT_EQ(s.heap2(), heap);
}

TEST(SnowLoad, HeapWeightsFollowTheLoadFromAuthoredValues) {
  TempDataDir dir;
  LoadScene s;
  s.Frames(1);
  s.Fill(3);
  EXPECT_EQ(s.heap1(), (std::vector<float>{13}));
  // The first weight adds the load to its authored value, 20 + 3 = 23. The others end one above it
  // at 24, whatever they were authored as (-5 and 7).
  EXPECT_EQ(s.heap2(), (std::vector<float>{23, 24, 24}));
  s.load().SnowDecal(2);
  EXPECT_EQ(s.heap1(), (std::vector<float>{11}));
  // On the way down the trailing weights land one below the first instead: 23 - 2 = 21, then 20
  // and 20.
  EXPECT_EQ(s.heap2(), (std::vector<float>{21, 20, 20}));
}

TEST(SnowLoad, HeapMeshWithoutEnoughWeightsGetsThem) {
  TempDataDir dir;
  LoadScene s;
  s.Frames(1);
  // Done after the first frame, so it is SnowPlus itself that meets the short lists. A missing
  // first weight counts from 0, giving 1.
  s.heap1().clear();
  s.heap2() = {4};
  s.Fill(1);
  EXPECT_EQ(s.heap1(), (std::vector<float>{1}));
  EXPECT_EQ(s.heap2(), (std::vector<float>{5, 6, 6}));
}

// The heap may be a model: its ModelRenderer's blend shapes grow with the load as a primitive's do.
TEST(SnowLoad, HeapThatIsAModelGrowsLikeAPrimitive) {
  TempDataDir dir;
  std::string objects = SnowLoadObjects();
  const std::string mesh = R"({ "type": "MeshRenderer", "blendShapes": [20, -5, 7] })";
  // The search text must equal the fixture's literally; without this check a mismatch would make
  // replace throw instead of failing with a clear message.
  ASSERT_NE(objects.find(mesh), std::string::npos);
  objects.replace(
      objects.find(mesh), mesh.size(),
      R"({ "type": "ModelRenderer", "model": "plough_heap", "blendShapes": [20, -5, 7] })");
  Launch s(EconomySceneJson(StoreAsset(0, {}), objects));
  ASSERT_TRUE(s.loaded);
  s.Frames(1);
  auto& heap = *s.scene.Find("/Heap2")->GetComponent<ModelRenderer>();
  for (int i = 0; i < 3; ++i) s.scene.Find("/Load")->GetComponent<SnowSell>()->SnowPlus(1);
  EXPECT_EQ(heap.blendShapes, (std::vector<float>{23, 24, 24}));
  s.scene.Find("/Load")->GetComponent<SnowSell>()->SnowDecal(2);
  EXPECT_EQ(heap.blendShapes, (std::vector<float>{21, 20, 20}));
}

TEST(SnowLoad, UnloadingStepTakesTwoUnitsAndPaysOneCoinWithColoursAtOnce) {
  TempDataDir dir;
  LoadScene s(10);
  s.Frames(1);
  s.Fill(100);
  s.load().SnowDecal(2);
  EXPECT_EQ(s.load().snowCount, 98);
  EXPECT_FLOAT_EQ(s.gauge().fillAmount(), 0.98f);
  EXPECT_FALSE(s.notice().activeSelf());
  // No frame has run since the sale, so selling sets the colour directly, unlike filling, which
  // fades to it.
  ExpectColor(s.gauge().color, kOrange);
  EXPECT_EQ(s.wallet().MONEY, 11);
  // 24 more steps take 48 units, 98 - 48 = 50, which is the last count still shown green.
  for (int i = 0; i < 24; ++i) s.load().SnowDecal(2);
  EXPECT_EQ(s.load().snowCount, 50);
  ExpectColor(s.gauge().color, kGreen);
}

TEST(SnowLoad, LastSingleUnitIsNeverSoldNorPaid) {
  TempDataDir dir;
  LoadScene s;
  s.Frames(1);
  s.Fill(99);
  // 49 steps bring 99 down to 1 and pay 49 coins; the other 11 find fewer than two units and
  // change nothing.
  for (int i = 0; i < 60; ++i) s.load().SnowDecal(2);
  EXPECT_EQ(s.load().snowCount, 1);
  EXPECT_EQ(s.wallet().MONEY, 49);
}

TEST(SnowLoad, PloughInUnloadingZoneSellsTwoUnitsPerPhysicsStepAndSavesOnLeaving) {
  TempDataDir dir;
  LoadScene s(5);
  s.Frames(1);
  s.Fill(100);
  s.PhysicsSteps(3);
  EXPECT_EQ(s.load().snowCount, 100) << "nothing sold outside the zone";

  s.plough().SetPosition(kGarage);
  // Ten steps sell 20 units for 10 coins: 100 - 20 = 80 and 5 + 10 = 15.
  s.PhysicsSteps(10);
  EXPECT_EQ(s.load().snowCount, 80);
  EXPECT_EQ(s.wallet().MONEY, 15);
  EXPECT_EQ(s.store().Money, 5) << "coins stay in the wallet until the plough leaves";

  // 40 of these steps empty the load and bring the wallet to 15 + 40 = 55; the remaining 20 must
  // pay nothing.
  s.PhysicsSteps(60);
  EXPECT_EQ(s.load().snowCount, 0);
  EXPECT_EQ(s.wallet().MONEY, 55);

  s.plough().SetPosition(kParked);
  s.PhysicsSteps(2);
  EXPECT_EQ(s.store().Money, 55);
  EXPECT_EQ(ReadSave().Money, 55);
}

TEST(SnowLoad, PlayerOnFootSellsNothingButLeavingTheZoneSaves) {
  TempDataDir dir;
  LoadScene s(5);
  s.Frames(1);
  s.Fill(10);
  s.PlacePlayer(kGarage);
  s.PhysicsSteps(5);
  EXPECT_EQ(s.load().snowCount, 10);
  // Set directly so that wallet and store differ; the store can reach 77 only if leaving the zone
  // saves.
  s.wallet().MONEY = 77;  // earned elsewhere, not yet saved
  s.PlacePlayer(kAway);
  s.PhysicsSteps(2);
  EXPECT_EQ(s.store().Money, 77);
}

TEST(SnowLoad, RoadObstaclesSwitchOnOnceAndListEmpties) {
  std::string roads;
  for (int i = 0; i < 4; ++i)
    roads += R"(, { "name": "Road)" + std::to_string(i) +
             R"(", "components": [ { "type": "NavMeshObstacle", "enabled": false } ] })";
  TempDataDir dir;
  Launch s(EconomySceneJson(StoreAsset(0, {}), SnowLoadObjects() + roads));
  s.Frames(1);
  SnowSell& load = *s.scene.Find("/Load")->GetComponent<SnowSell>();
  for (int i = 0; i < 4; ++i)
    load.snowActiveRoadList.push_back(s.scene.Find("/Road" + std::to_string(i))->ref());
  load.SnowRoadActiveToEnable();
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(
        s.scene.Find("/Road" + std::to_string(i))->GetComponent<NavMeshObstacle>()->enabled());
  EXPECT_TRUE(load.snowActiveRoadList.empty());
  load.SnowRoadActiveToEnable();  // a second call has nothing to do
}

}  // namespace
}  // namespace fp::test
