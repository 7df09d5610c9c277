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

// Loads small JSON scenes, steps them frame by frame and reads the outcome back from the scene:
// labels, a particle burst, a badge, a hint panel, or the warnings of a load. The JSON built here
// serves the first four tests. It adds shops, a burst, a machine and a badge to the economy scene,
// and the feedback components that find them by path. A test changes the wallet or an object, then
// runs frames, because the feedback reacts during a frame and not at the call. The guidance check
// and the hint tests bring their own scenes.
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
  // The anchor must match the economy scene's text exactly. The prefab goes in right after the
  // bracket and ends in a comma, so it relies on another template following it.
  const std::string anchor = R"("templates": [)";
  json.insert(json.find(anchor) + anchor.size(), R"(
    { "name": "Popup", "components": [ { "type": "Canvas", "worldSpace": true },
        { "type": "UiText", "text": "?", "color": [1, 0.8, 0.2, 1] } ] },)");
  return json;
}

// Labels showing a payment, by text.
std::vector<UiText*> Popups(Scene& scene) {
  std::vector<UiText*> out;
  // The leading plus sign is the whole test. It leaves out the prefab's own "?" text, and other
  // labels in the scene must not start with a plus.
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
  // This reference is used again after the next 30 frames, so the label has to outlive them.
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
  // The label found earlier has faded, so the scene is asked again instead of reusing the old
  // list.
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
  // Spends the entire balance, so the coins added below are the only income in this test.
  l.wallet().MoneyDecals(l.wallet().MONEY);
  l.Frames(2);
  EXPECT_TRUE(Popups(l.scene).empty()) << "spending";
  int shownCoins = 0;
  // Labels are told apart by address. The pointers are only compared later, so it doesn't matter
  // that a label may have gone by then.
  std::vector<const UiText*> seen;
  // Coins come in during the first 60 frames; the other 90 give the last label time to appear.
  for (int f = 0; f < 150; ++f) {
    if (f < 60) l.wallet().MoneyPlus(1);
    l.Frames(1);
    for (UiText* t : Popups(l.scene))
      if (std::find(seen.begin(), seen.end(), t) == seen.end()) {
        seen.push_back(t);
        // Each label is read once, when first seen, so its text must be final by then. Labels
        // "+30" and "+30", for example, give 30 + 30 = 60.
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
  // These frames run with ShopB already active, so a burst for it would show here, before ShopA
  // opens.
  l.Frames(5);
  EXPECT_EQ(burst.plays(), 0) << "ShopB stood from the start";

  l.scene.Find("/ShopA")->SetActive(true);
  l.Frames(1);
  EXPECT_EQ(burst.plays(), 1);
  EXPECT_TRUE(burst.isPlaying());
  // ShopA stands at (5, 0, 5) and the offset is (0, 2, 0), so the burst has to move to (5, 2, 5).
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
  // The tray fills twice and empties once to 2 and once to 0, so a badge that stayed on, or worked
  // only the first time, would fail.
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
  // Authoring mistakes are warnings only: the load itself still has to succeed.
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
  // The exact count also keeps other messages out: the popups' wallet and player are unset here
  // too, and neither may add a warning.
  EXPECT_EQ(r.warnings.size(), 5u);
}

}  // namespace
}  // namespace fp::test

namespace fp::test {
namespace {

// The first hint: a follow camera looking north at the player, the tutorial's cue and the hint
// panel on the overlay.
constexpr const char* kHintScene = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 12, -14], "rotation": [40, 0, 0],
   "components": [{"type": "Camera", "fieldOfView": 55}]},
  {"name": "Player", "position": [0, 2.75, 0]},
  {"name": "Cue", "active": false},
  {"name": "Hint", "active": false, "components": [
    {"type": "Canvas", "anchor": [0, 0, 0], "size": [390, 56, 0]}, {"type": "UiImage"},
    {"type": "UiText", "text": "Press and drag to walk"}]},
  {"name": "Feedback", "components": [
    {"type": "FirstMoveHint", "cue": "/Cue", "hint": "/Hint", "player": "/Player"}]}
]})";

class FirstHint : public ::testing::Test {
 protected:
  // Only loads the scene. Each test calls Awake itself, so it can arrange objects first.
  void SetUp() override { ASSERT_TRUE(LoadScene(scene, kHintScene)); }
  // The screen size is shared by all scenes, so a test that changes it must not leave it changed
  // for the next.
  void TearDown() override { Screen::SetSize(1280, 720); }
  GameObject& Obj(const char* path) { return *scene.Find(path); }
  LogCapture log;
  Scene scene;
};

TEST_F(FirstHint, ShowsFromTheCueUntilThePlayerFirstMovesEvenAfterTheCueGoes) {
  scene.Awake();
  Frames(scene, 5);
  EXPECT_FALSE(Obj("/Hint").activeSelf()) << "not before the tutorial asks for it";
  Obj("/Cue").SetActive(true);
  Frames(scene, 1);
  EXPECT_TRUE(Obj("/Hint").activeSelf());
  Obj("/Cue").SetActive(false);  // the tutorial's step moves on after two seconds
  Frames(scene, 120);
  EXPECT_TRUE(Obj("/Hint").activeSelf()) << "still waiting for the first move";
  // Only the height changes, from 2.75 to 2.5. The later move shifts x and z, and that one counts.
  Obj("/Player").transform().SetPosition({0, 2.5f, 0});  // settling on the ground
  Frames(scene, 1);
  EXPECT_TRUE(Obj("/Hint").activeSelf()) << "falling is no move";
  Obj("/Player").transform().SetPosition({0.5f, 2.5f, 0.2f});
  Frames(scene, 1);
  EXPECT_FALSE(Obj("/Hint").activeSelf());
  Obj("/Cue").SetActive(true);
  Frames(scene, 1);
  EXPECT_FALSE(Obj("/Hint").activeSelf()) << "once done, done";
}

TEST_F(FirstHint, StandsBesideThePlayerWhereTheScreenHasRoom) {
  struct Case {
    const char* what;
    int w, h;
    float playerX;
    enum { kRight, kLeft, kBelow } side;
  } cases[] = {
      {"a wide window: to the right", 1280, 720, 0, Case::kRight},
      {"the player near the right edge: to the left", 1280, 720, 9, Case::kLeft},
      {"a portrait window: below", 480, 720, 0, Case::kBelow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen::SetSize(c.w, c.h);
    // The fixture's own scene stays unused here, since each case needs a hint that has not been
    // placed yet.
    Scene fresh;  // the player stands where the case puts it from the start
    ASSERT_TRUE(LoadScene(fresh, kHintScene));
    auto obj = [&](const char* path) -> GameObject& { return *fresh.Find(path); };
    obj("/Player").transform().SetPosition({c.playerX, 2.75f, 0});
    fresh.Awake();
    obj("/Cue").SetActive(true);
    Frames(fresh, 1);
    const Camera& cam = *obj("/Camera").GetComponent<Camera>();
    ASSERT_TRUE(obj("/Hint").activeSelf());
    float px, py;
    // The panel is measured against a point at height 1 on the player's spot, not against the
    // object's origin at 2.75.
    ASSERT_TRUE(cam.WorldToScreen({c.playerX, 1, 0}, static_cast<float>(c.w),
                                  static_cast<float>(c.h), px, py));
    const float k = Screen::uiScale();
    const Vec3 at = obj("/Hint").transform().position() * k;  // the panel's centre in pixels
    // Half of the panel's authored 390 by 56, scaled to pixels. At scale 1 in the 480-wide window,
    // the player is at x 240 and a panel to the right would end past 240 + 20 + 390 = 650, so it
    // has to go below.
    const float halfW = 195 * k, halfH = 28 * k;
    switch (c.side) {
      case Case::kRight:
        EXPECT_GT(at.x - halfW, px + 20);
        EXPECT_NEAR(at.y, py, 1);
        break;
      case Case::kLeft:
        EXPECT_LT(at.x + halfW, px - 20);
        EXPECT_NEAR(at.y, py, 1);
        break;
      case Case::kBelow:
        EXPECT_NEAR(at.x, px, 1);
        // Screen y grows downwards, so the panel's top edge is its centre minus half its height.
        EXPECT_GT(at.y - halfH, py + 40);
        break;
    }
    // Whichever side was chosen, the panel must not run off the left, right or bottom edge.
    EXPECT_GE(at.x - halfW, 0);
    EXPECT_LE(at.x + halfW, c.w);
    EXPECT_LE(at.y + halfH, c.h);
  }
}

}  // namespace
}  // namespace fp::test
