// The route customers of the coffee road: made one per table by CusmtomerManager, they wait before
// every waypoint until half the road is painted (or the player touches them), slide along the road
// and the way from the shop, and stay at their place asking for a table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../support/Harness.h"
#include "../support/TempDataDir.h"
#include "app/Session.h"
#include "customers/CusmtomerManager.h"
#include "customers/NpcController.h"
#include "customers/NpcTable.h"
#include "platform/Log.h"
#include "platform/Paint.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"

namespace fp::test {
namespace {

// A binary-exact frame and speed: each walking frame covers exactly 0.5 units.
constexpr float kDt = 1.0f / 64;

// Start positions and tables are paired by index, while the two waypoint lists are shared by all
// the customers. The text is spliced into the manager's JSON object, so a replacement needs the
// same form: fields separated by commas, with none at either end.
constexpr const char* kManagerFields = R"(
        "customerPrefab": "@Route", "coffeRoad": "/Road",
        "coffeTransformSpawn": ["/Start0", "/Start1", "/Start2"],
        "coffeRoadTransform": ["/Road/Way0", "/Road/Way1"],
        "coffeTableRoadTransform": ["/Terrace/Way0", "/Terrace/Place"],
        "coffeTableTransform": ["/Table0", "/Table1", "/Table2"])";

// The same road and way with one table, so that one customer's log lines can be counted.
constexpr const char* kOneCustomer = R"(
        "customerPrefab": "@Route", "coffeRoad": "/Road",
        "coffeTransformSpawn": ["/Start0"], "coffeTableTransform": ["/Table0"],
        "coffeRoadTransform": ["/Road/Way0", "/Road/Way1"],
        "coffeTableRoadTransform": ["/Terrace/Way0", "/Terrace/Place"])";

// Three tables, three start positions east of a two-waypoint road, and two waypoints from the
// shop to the customers' place. Start0 is 1.75 from the road's first waypoint, so its last step
// there is a short one. The player stands far away until a test moves it.
std::string RouteSceneJson(const std::string& managerFields = kManagerFields) {
  // The bubble paths begin with "./", which makes them relative to the template, so each customer
  // made from it refers to its own two children. Order starts inactive and Waiting active, the
  // state a customer shows before it sets off.
  return R"({
  "templates": [
    { "name": "Route", "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [1, 2, 1], "center": [0, 1, 0] },
        { "type": "NpcController", "moveSpeed": 32, "orderPanel": "./Order",
          "orderPanel2": "./Waiting" } ],
      "children": [ { "name": "Order", "active": false }, { "name": "Waiting" } ] },
    { "name": "Bare" }
  ],
  "objects": [
    { "name": "Road", "components": [ { "type": "PaintCoverageCounter" } ], "children": [
      { "name": "Way0", "position": [8.25, 0, 0] },
      { "name": "Way1", "position": [6, 0, 0] } ] },
    { "name": "Terrace", "children": [
      { "name": "Way0", "position": [6, 0, 3] },
      { "name": "Place", "position": [4, 0, 3] } ] },
    { "name": "Start0", "position": [10, 0, 0] },
    { "name": "Start1", "position": [10, 0, 3] },
    { "name": "Start2", "position": [10, 0, 6] },
    { "name": "Table0" }, { "name": "Table1" }, { "name": "Table2" },
    { "name": "Player", "tag": "Player", "position": [40, 1, 40],
      "components": [ { "type": "CharacterMover", "radius": 0.4, "height": 1.8 } ] },
    { "name": "Walker", "tag": "Npc", "position": [-40, 1, 40],
      "components": [ { "type": "CharacterMover", "radius": 0.4, "height": 1.8 } ] },
    { "name": "Manager", "components": [ { "type": "CusmtomerManager", )" +
         managerFields + R"( } ] }
  ]
})";
}

// One loaded fixture scene and the helpers the tests drive it with.
struct RouteWorld : Harness {
  // Customers are made in the first frame, not here. Between Load and that frame a test can still
  // change the manager's fields or the painted ratio and have the new customers start with them.
  void Load(const std::string& managerFields = kManagerFields) {
    ASSERT_TRUE(Harness::Load(RouteSceneJson(managerFields)));
    manager = scene.Find("/Manager")->GetComponent<CusmtomerManager>();
    counter = scene.Find("/Road")->GetComponent<PaintCoverageCounter>();
  }
  // Replaces the whole list with a single entry, so the counter's ratio is exactly the one given.
  // Until this is called the fixture's counter has no contributions, which customers treat as a
  // closed road.
  void SetRatio(float ratio) { counter->contributions = {{Color{1, 1, 1, 1}, ratio}}; }
  void Frames(int n) { Harness::Frames(n, kDt); }
  Vec3 At(const char* path) { return scene.Find(path)->transform().position(); }

  // The route customers in the order they were made (table 0 first).
  std::vector<NpcController*> Customers() { return scene.FindObjectsOfType<NpcController>(); }

  // Touches `npc` with the player (or another body) for one physics step, then takes it away.
  void Touch(NpcController& npc, const char* by = "/Player") {
    Transform& body = scene.Find(by)->transform();
    const Vec3 away = body.position();
    // Raised by one unit to the middle of the customer's trigger box, which is two units high and
    // stands on the ground.
    body.SetPosition(npc.transform().position() + Vec3{0, 1, 0});
    // A frame of 0.02 seconds is one full physics step. The usual kDt of 1/64, about 0.0156, is
    // shorter and could pass without a step, and the touch would go unnoticed.
    scene.Frame(0.02f);
    body.SetPosition(away);
  }

  CusmtomerManager* manager = nullptr;
  PaintCoverageCounter* counter = nullptr;
};

// Tests that loop over cases leave this inherited world unloaded and build a fresh RouteWorld for
// each case, so no customer, ratio or changed field carries over to the next.
class RouteCustomerTest : public ::testing::Test, public RouteWorld {};

TEST_F(RouteCustomerTest, CustomersWaitAtTheirStartsUntilHalfTheRoadIsPaintedThenGoTogether) {
  Load();
  SetRatio(0.4f);
  LogCapture log;
  Frames(30);
  const std::vector<NpcController*> npcs = Customers();
  ASSERT_EQ(npcs.size(), 3u);
  const char* starts[] = {"/Start0", "/Start1", "/Start2"};
  for (std::size_t i = 0; i < npcs.size(); ++i) {
    SCOPED_TRACE(i);
    const NpcController& n = *npcs[i];
    EXPECT_EQ(n.transform().parent(), nullptr);
    // An exact zero is meant: a waiting customer is not moved at all, not even by a rounding
    // error.
    EXPECT_EQ((n.transform().position() - At(starts[i])).Length(), 0.0f);
    EXPECT_FALSE(n.move);
    EXPECT_EQ(n.npcCategoryName, NpcController::CoffeShop);
    EXPECT_EQ(n.npcRoadCategoryName, NpcController::Road);
    EXPECT_TRUE(n.orderPanel2->activeSelf());
    EXPECT_FALSE(n.orderPanel->activeSelf());
    EXPECT_EQ(n.coffeRoad.get(), scene.Find("/Road"));
    ASSERT_EQ(n.coffeRoadTransform.size(), 2u);
    ASSERT_EQ(n.coffeTableRoadTransform.size(), 2u);
    EXPECT_EQ(n.coffeRoadTransform[1].get(), &scene.Find("/Road/Way1")->transform());
    EXPECT_EQ(n.coffeTableRoadTransform[1].get(), &scene.Find("/Terrace/Place")->transform());
  }
  EXPECT_TRUE(log.lines.empty());

  SetRatio(0.5f);
  // One frame has to do everything: notice the ratio, write the line, hide the waiting bubble,
  // turn and take the first step. The limit itself counts as open, since 0.5 is enough.
  Frames(1);
  EXPECT_EQ(log.Count("Deger Var Yol Açık"), 3u);
  for (std::size_t i = 0; i < npcs.size(); ++i) {
    SCOPED_TRACE(i);
    const NpcController& n = *npcs[i];
    EXPECT_TRUE(n.move);
    // The turn is a fixed angle and not aimed at the waypoint. Start1 at (10, 3) also faces
    // straight along -x, although Way0 at (8.25, 0) lies diagonally from it.
    EXPECT_LT((n.transform().forward() - Vec3{-1, 0, 0}).Length(), 1e-5f) << "turned to -90";
    EXPECT_NEAR((n.transform().position() - At(starts[i])).Length(), 0.5f, 1e-5f)
        << "walked on the frame the road opened";
    EXPECT_FALSE(n.orderPanel2->activeSelf());
  }
}

TEST_F(RouteCustomerTest, OpenRoadCostsOneStillFramePerWaypointThenTheCustomerAsksEveryFrame) {
  Load(kOneCustomer);
  SetRatio(1.0f);
  LogCapture log;
  // This frame makes the customer and already takes its first half unit, so 1.25 of the 1.75 units
  // to Way0 remain: two full steps and one of 0.25.
  Frames(1);
  NpcController& n = *Customers().at(0);
  const char* ways[] = {"/Road/Way0", "/Road/Way1", "/Terrace/Way0", "/Terrace/Place"};

  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(ways[k]);
    const Vec3 way = At(ways[k]);
    // Both counters are noted before the leg, to show that reaching the position leaves them alone
    // and that the following still frame raises exactly one of them by one.
    const int road = n.coffeStepRoadID, table = n.coffeStepTableRoadID;
    int frames = 0;
    // Compares for exact equality, which works because the last step is cut to the distance left.
    // From Way0 to Way1 it is 2.25 units: four steps of 0.5 and one of 0.25. The limit of 100
    // frames ends the loop if a customer never lands.
    while (!(n.transform().position() == way) && frames < 100) {
      Frames(1);
      ++frames;
    }
    ASSERT_TRUE(n.transform().position() == way) << "lands exactly on the waypoint";
    EXPECT_TRUE(n.move) << "arrival counts on the next query";
    EXPECT_EQ(n.coffeStepRoadID, road);
    EXPECT_EQ(n.coffeStepTableRoadID, table);

    Frames(1);  // the still frame: it notices it has arrived
    EXPECT_TRUE(n.transform().position() == way);
    EXPECT_FALSE(n.move);
    EXPECT_EQ(n.coffeStepRoadID + n.coffeStepTableRoadID, road + table + 1);
    EXPECT_EQ(n.stepRoadID, 1 + n.coffeStepRoadID);
    // The phase changes when a list is used up, not at each waypoint: Way1 is the last on the road
    // and leads to Shop, and Place is the last from the shop and leads to Table.
    const NpcController::NpcRoadCategory phase[] = {NpcController::Road, NpcController::Shop,
                                                    NpcController::Shop, NpcController::Table};
    EXPECT_EQ(n.npcRoadCategoryName, phase[k]);
  }
  EXPECT_EQ(log.Count("Deger Var Yol Açık"), 4u) << "once at the start, once per waypoint left";
  EXPECT_TRUE(n.orderPanel->activeSelf()) << "at its place it shows its order bubble";
  // The still frame at the last waypoint shows the bubble but does not ask yet; the asking starts
  // one frame later.
  EXPECT_EQ(log.Count("Masama Geçebilirmiyim"), 0u);

  // The customer is set going once more here, which writes the fifth line, and it asks in the same
  // frame. Nothing clears move after that, so the nine frames below add nine questions and no
  // further road line.
  Frames(1);
  EXPECT_EQ(log.Count("Deger Var Yol Açık"), 5u);
  Frames(9);
  EXPECT_EQ(log.Count("Masama Geçebilirmiyim"), 10u) << "one line every frame at its place";
  EXPECT_EQ(log.Count("Deger Var Yol Açık"), 5u);
  EXPECT_TRUE(n.transform().position() == At("/Terrace/Place"));
  EXPECT_EQ(n.npcRoadCategoryName, NpcController::Table);
}

TEST_F(RouteCustomerTest, TouchedCustomerWalksToItsNextWaypointOnlyWhileTheRoadIsClosed) {
  Load();
  SetRatio(0.4f);
  LogCapture log;
  Frames(1);
  NpcController& n = *Customers().at(0);
  // Shown by hand, because a customer this early on its route has its order bubble hidden and the
  // touch would have nothing visible to hide.
  n.orderPanel->SetActive(true);

  Touch(n, "/Walker");
  EXPECT_FALSE(n.move) << "only the player sets it going";
  EXPECT_TRUE(n.orderPanel->activeSelf());
  Touch(n);
  EXPECT_TRUE(n.move);
  EXPECT_FALSE(n.orderPanel->activeSelf()) << "a touch hides the order bubble";
  // The 1.75 units take at most four steps and the arrival one more frame, so 20 frames leave
  // plenty of time to set off again if the customer wrongly did so.
  Frames(20);
  EXPECT_TRUE(n.transform().position() == At("/Road/Way0"));
  EXPECT_FALSE(n.move);
  EXPECT_EQ(n.coffeStepRoadID, 1);
  EXPECT_FALSE(n.orderPanel2->activeSelf());
  Frames(60);
  EXPECT_TRUE(n.transform().position() == At("/Road/Way0")) << "stops there";

  Touch(n);
  Frames(20);
  EXPECT_TRUE(n.transform().position() == At("/Road/Way1"));
  // Way1 is the last road waypoint, so a customer moved by touches goes through the same phases as
  // one on an open road.
  EXPECT_EQ(n.npcRoadCategoryName, NpcController::Shop);
  EXPECT_EQ(log.Count("Deger Var Yol Açık"), 0u);
  for (NpcController* other : {Customers()[1], Customers()[2]})
    EXPECT_FALSE(other->move) << "the others still wait";
}

TEST_F(RouteCustomerTest, CustomersThatWaitForTheTouchAlone) {
  struct Case {
    const char* name;
    std::function<void(RouteWorld&)> setUp;                      // before the first frame
    std::function<void(RouteWorld&, NpcController&)> afterMade;  // once the customers exist
  };
  auto none = [](RouteWorld&, NpcController&) {};
  const Case cases[] = {
      {"SnowKits on a painted road", [](RouteWorld&) {},
       [](RouteWorld& t, NpcController&) {
         // The kind has to change before the ratio does. In the first frame these are still
         // CoffeShop customers, and a painted road would have sent them off before they could be
         // switched.
         for (NpcController* each : t.Customers()) each->NpcCategorySelect(1);
         t.SetRatio(1);
       }},
      {"unset coffeRoad", [](RouteWorld& t) { t.SetRatio(1), t.manager->coffeRoad = {}; }, none},
      {"coffeRoad without a counter",
       [](RouteWorld& t) {
         t.SetRatio(1);
         t.manager->coffeRoad = t.scene.Find("/Terrace")->ref();
       },
       none},
      {"counter without contributions", [](RouteWorld&) {}, none},
      {"just under half painted", [](RouteWorld& t) { t.SetRatio(0.49f); }, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RouteWorld t;
    t.Load();
    // Has to run before the first frame, because customers take their coffeRoad from the manager
    // when they are made. Changing the manager's field later would not reach them.
    c.setUp(t);
    LogCapture log;
    t.Frames(1);
    NpcController& n = *t.Customers().at(0);
    c.afterMade(t, n);
    t.Frames(30);
    EXPECT_TRUE(n.transform().position() == t.At("/Start0"));
    EXPECT_FALSE(n.move);
    EXPECT_TRUE(n.orderPanel2->activeSelf());
    t.Touch(n);
    t.Frames(20);
    EXPECT_TRUE(n.transform().position() == t.At("/Road/Way0")) << "the touch sets it going";
    // A second wait after the arrival: on an open road the customer would have left for Way1 by
    // now, so standing still shows that the touch is good for one waypoint.
    t.Frames(20);
    EXPECT_TRUE(n.transform().position() == t.At("/Road/Way0")) << "and only to the next one";
    EXPECT_EQ(log.Count("Deger Var Yol Açık"), 0u);
  }
}

TEST_F(RouteCustomerTest, CategorySelectTakesZeroAndOneAndKeepsTheKindOtherwise) {
  Load();
  Frames(1);
  NpcController& n = *Customers().at(0);
  struct Case {
    int id;
    NpcController::NpcCategory before, after;
  };
  // The road has no contributions during these cases, so the route step inside the call cannot set
  // the customer going. The last case leaves the kind at CoffeShop, which the check after the loop
  // relies on.
  for (const Case c : {Case{1, NpcController::CoffeShop, NpcController::SnowKits},
                       Case{0, NpcController::SnowKits, NpcController::CoffeShop},
                       Case{7, NpcController::SnowKits, NpcController::SnowKits},
                       Case{-1, NpcController::CoffeShop, NpcController::CoffeShop}}) {
    SCOPED_TRACE(c.id);
    n.npcCategoryName = c.before;
    n.NpcCategorySelect(c.id);
    EXPECT_EQ(n.npcCategoryName, c.after);
  }
  // The selection runs a route step with the kind it leaves: a painted road sets a CoffeShop
  // customer going at once, outside the frame.
  SetRatio(1);
  LogCapture log;
  // 5 is outside the accepted ids, so the kind stays CoffeShop and the route step finds the road
  // open. No frame is run between the call and the checks.
  n.NpcCategorySelect(5);
  EXPECT_TRUE(n.move);
  EXPECT_EQ(log.Count("Deger Var Yol Açık"), 1u);
}

TEST_F(RouteCustomerTest, MissingRoutePiecesLeaveTheCustomerWhereItIs) {
  struct Case {
    const char* name;
    const char* roadWays;
    const char* tableWays;
    const char* staysAt;
    NpcController::NpcRoadCategory phase;
  };
  // The phase tells the last two cases apart, although both end at Way0. With a one-entry road
  // list the road is finished and the phase moves on to Shop; with a null second entry the road is
  // not finished, so it stays Road.
  for (const Case c :
       {Case{"no road waypoints", "[]", R"(["/Terrace/Way0"])", "/Start0", NpcController::Road},
        Case{"no shop waypoints", R"(["/Road/Way0"])", "[]", "/Road/Way0", NpcController::Shop},
        Case{"an unset waypoint", R"(["/Road/Way0", null])", "[]", "/Road/Way0",
             NpcController::Road}}) {
    SCOPED_TRACE(c.name);
    RouteWorld t;
    t.Load(std::string(R"("customerPrefab": "@Route", "coffeRoad": "/Road",
        "coffeTransformSpawn": ["/Start0"], "coffeTableTransform": ["/Table0"],
        "coffeRoadTransform": )") +
           c.roadWays + R"(, "coffeTableRoadTransform": )" + c.tableWays);
    t.SetRatio(1);
    LogCapture quiet;
    // 120 frames would carry a customer 60 units, far more than the whole route, so one that still
    // stands at the expected position has really stopped.
    t.Frames(120);
    NpcController& n = *t.Customers().at(0);
    EXPECT_TRUE(n.transform().position() == t.At(c.staysAt));
    EXPECT_EQ(n.npcRoadCategoryName, c.phase);
  }
}

TEST_F(RouteCustomerTest, ManagerMakesOneCustomerPerTableThatHasAStartPosition) {
  struct Case {
    const char* fields;
    std::size_t made;
  };
  // The first case has three tables but a single usable start, since the second entry is null and
  // the third is absent. The second has a spare start and one table. The third has no prefab to
  // copy.
  for (const Case c : {
           Case{R"("customerPrefab": "@Route", "coffeTransformSpawn": ["/Start0", null],
                   "coffeTableTransform": ["/Table0", "/Table1", "/Table2"])",
                1},
           Case{R"("customerPrefab": "@Route", "coffeTransformSpawn": ["/Start0", "/Start1"],
                   "coffeTableTransform": ["/Table0"])",
                1},
           Case{R"("coffeTransformSpawn": ["/Start0"], "coffeTableTransform": ["/Table0"])", 0},
       }) {
    SCOPED_TRACE(c.fields);
    RouteWorld t;
    t.Load(c.fields);
    // Counted before the first frame, while no customers exist. Each one then adds three objects:
    // itself, Order and Waiting.
    const std::size_t objects = t.scene.objectCount();
    t.Frames(1);
    EXPECT_EQ(t.Customers().size(), c.made);
    EXPECT_EQ(t.scene.objectCount(), objects + 3 * c.made) << "a customer and its two bubbles";
    // Called directly with an index past the end and a negative one; both have to be refused
    // without reading outside the list of starts.
    t.manager->CustomerSpawn(5, 0);
    t.manager->CustomerSpawn(-1, 0);
    EXPECT_EQ(t.Customers().size(), c.made) << "no start position, nobody";
  }
}

TEST_F(RouteCustomerTest, SceneCheckNamesWhatKeepsRouteCustomersFromComing) {
  struct Case {
    const char* fields;
    const char* warning;  // a part of the one expected warning, or null for none
  };
  // Several cases leave out the waypoint lists and still expect a single warning: an absent list
  // is accepted, while a list with a null entry, as in the last case, is reported with its count.
  for (const Case c : {
           Case{kManagerFields, nullptr},
           Case{R"("customerPrefab": "@Route", "coffeRoad": "/Road",
                   "coffeTransformSpawn": ["/Start0", "/Start1"],
                   "coffeTableTransform": ["/Table0", "/Table1", "/Table2"])",
                "coffeTransformSpawn sets 2 of the 3"},
           Case{R"("coffeRoad": "/Road", "coffeTransformSpawn": ["/Start0"],
                   "coffeTableTransform": ["/Table0"])",
                "customerPrefab does not carry NpcController"},
           Case{R"("customerPrefab": "@Bare", "coffeRoad": "/Road",
                   "coffeTransformSpawn": ["/Start0"], "coffeTableTransform": ["/Table0"])",
                "customerPrefab does not carry NpcController"},
           Case{R"("customerPrefab": "@Route", "coffeRoad": "/Terrace",
                   "coffeTransformSpawn": ["/Start0"], "coffeTableTransform": ["/Table0"])",
                "coffeRoad /Terrace carries no PaintCoverageCounter"},
           Case{R"("customerPrefab": "@Route", "coffeTransformSpawn": ["/Start0"],
                   "coffeTableTransform": ["/Table0"])",
                "coffeRoad is not set"},
           Case{R"("customerPrefab": "@Route", "coffeRoad": "/Road",
                   "coffeTransformSpawn": ["/Start0"], "coffeTableTransform": ["/Table0"],
                   "coffeTableRoadTransform": ["/Terrace/Way0", null])",
                "coffeTableRoadTransform sets 1 of its 2 waypoints"},
       }) {
    SCOPED_TRACE(c.fields);
    Scene s;
    // The warnings come from loading alone, so no frame is run and no customer is made here.
    SceneLoadResult r = LoadSceneText(RouteSceneJson(c.fields), "fixture", s);
    ASSERT_TRUE(r.ok) << r.error;
    // The fixture's road is a bare counter whose ratio the tests set by hand; the paint kit's own
    // warning about it is not the manager's business here.
    std::erase_if(r.warnings, [](const std::string& w) { return w.rfind("/Road:", 0) == 0; });
    if (!c.warning) {
      EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
      continue;
    }
    // Exactly one warning, so a faulty field must not set off complaints about the others. The two
    // searches then check that it names the manager and the right field.
    ASSERT_EQ(r.warnings.size(), 1u) << r.warnings.front();
    EXPECT_NE(r.warnings[0].find("/Manager: CusmtomerManager."), std::string::npos)
        << r.warnings[0];
    EXPECT_NE(r.warnings[0].find(c.warning), std::string::npos) << r.warnings[0];
  }
}

// The resort as authored: the route customers come with the coffee shop, and once their trail is
// half cleared they walk to standing places of their own, outside every coffee table's zone.
TEST(ResortRouteCustomerTest, RouteCustomersComeWithTheCoffeeShopAndStandApartFromTheTables) {
  TempDataDir dir("fp-route");
  Session session;
  SessionOptions o;
  o.scenePath = std::string(FP_SOURCE_DIR) + "/assets/scenes/resort.json";
  o.dataDir = dir.path;
  o.logToFile = false;
  LogCapture log;
  std::string err;
  ASSERT_TRUE(session.Open(o, &err)) << err;
  Scene& scene = session.scene();
  session.Run(1);
  EXPECT_TRUE(scene.FindObjectsOfType<NpcController>().empty()) << "no coffee shop yet";

  // The customers come from the manager's first frame, which does not run until the shop is
  // active. That is why the list was empty before this line.
  scene.Find("/CoffeeShop")->SetActive(true);  // as buying it does
  session.Run(1);
  const std::vector<NpcController*> npcs = scene.FindObjectsOfType<NpcController>();
  ASSERT_EQ(npcs.size(), 3u);
  for (NpcController* n : npcs) {
    EXPECT_FALSE(n->move);
    EXPECT_TRUE(n->orderPanel2 && n->orderPanel2->activeSelf());
    EXPECT_EQ(n->coffeRoad.get(), scene.Find("/CoffeeRoute/CoffeeRoad"));
  }

  auto* road = scene.Find("/CoffeeRoute/CoffeeRoad")->GetComponent<PaintCoverageCounter>();
  ASSERT_TRUE(road);
  // Sets the cleared share directly, above the half that opens the road, so the test does not have
  // to clear the trail itself.
  road->contributions = {{Color{1, 1, 1, 1}, 0.6f}};
  session.Run(15);
  std::vector<Vec3> places;
  for (NpcController* n : npcs) {
    EXPECT_EQ(n->npcRoadCategoryName, NpcController::Table);
    EXPECT_TRUE(n->orderPanel && n->orderPanel->activeSelf());
    places.push_back(n->transform().position());
  }
  EXPECT_GT(log.Count("Masama Geçebilirmiyim"), 0u);
  // Compares each pair once by starting the inner index after the outer one; three customers give
  // three pairs.
  for (std::size_t i = 0; i < places.size(); ++i)
    for (std::size_t j = i + 1; j < places.size(); ++j)
      EXPECT_GT((places[i] - places[j]).Length(), 1.0f) << "each has a place of its own";

  int zones = 0;
  for (NpcTable* table : scene.FindObjectsOfType<NpcTable>()) {
    ++zones;
    Transform& zone = table->transform();
    // A route customer placed under a table's group would raise this count, so it guards the
    // hierarchy, while the loop below guards the positions.
    EXPECT_EQ(zone.parent()->childCount(), 2u) << "no route customer joined a table group";
    const auto* box = table->gameObject().GetComponent<BoxCollider>();
    ASSERT_TRUE(box);
    // Adds the box's local centre to the zone's position without applying rotation or scale, so
    // the comparison suits zones that are neither turned nor scaled. Height is left out: a
    // customer counts as inside when both x and z are within half the size.
    const Vec3 c = zone.position() + box->center;
    for (const Vec3 p : places) {
      const bool inside =
          std::abs(p.x - c.x) <= box->size.x / 2 && std::abs(p.z - c.z) <= box->size.z / 2;
      EXPECT_FALSE(inside) << "a route customer stands in " << zone.gameObject().path();
    }
  }
  // Without this count the loop would also pass if no table had been found.
  EXPECT_EQ(zones, 3);
}

}  // namespace
}  // namespace fp::test
