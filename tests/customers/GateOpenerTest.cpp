// The plough's gate opener meeting road gates: a live gate disappears and has the spawn director
// open its business and send the first customers or cars; anything else is driven through.
#include <gtest/gtest.h>

#include <string>

#include "CustomersFixture.h"
#include "customers/RoadActiveFalse.h"
#include "platform/Log.h"
#include "snow/CubeSpawner.h"

namespace fp::test {
namespace {

// Gates stand 10 units apart along x at z = 0, far from the customers' walks; the plough waits
// at z = -10 until a test drives it into one of them.
constexpr const char* kGates = R"(
    { "name": "Plough", "position": [0, 0, -10], "components": [
      { "type": "Rigidbody" },
      { "type": "BoxCollider", "size": [2, 2, 3], "center": [0, 1, 0] },
      { "type": "CubeSpawner" } ] },
    { "name": "ShopGate", "tag": "NpcGate", "position": [0, 0, 0], "components": [
      { "type": "BoxCollider", "isTrigger": true, "size": [4, 2, 1], "center": [0, 1, 0] },
      { "type": "RoadActiveFalse", "gate": true, "coffe": true, "snow": true, "gateID": 0 } ] },
    { "name": "ParkingGate", "tag": "NpcGate", "position": [10, 0, 0], "components": [
      { "type": "BoxCollider", "isTrigger": true, "size": [4, 2, 1], "center": [0, 1, 0] },
      { "type": "RoadActiveFalse", "gate": true, "parking": true, "gateID": 3 } ] },
    { "name": "ClosedGate", "tag": "NpcGate", "position": [20, 0, 0], "components": [
      { "type": "BoxCollider", "isTrigger": true, "size": [4, 2, 1], "center": [0, 1, 0] },
      { "type": "RoadActiveFalse", "coffe": true, "snow": true, "parking": true, "gateID": 0 } ] },
    { "name": "UntaggedGate", "position": [30, 0, 0], "components": [
      { "type": "BoxCollider", "isTrigger": true, "size": [4, 2, 1], "center": [0, 1, 0] },
      { "type": "RoadActiveFalse", "gate": true, "coffe": true, "parking": true, "gateID": 0 } ] },
    { "name": "BareGate", "tag": "NpcGate", "position": [40, 0, 0], "components": [
      { "type": "BoxCollider", "isTrigger": true, "size": [4, 2, 1], "center": [0, 1, 0] } ] },
)";

class GateOpenerTest : public CustomersTest {
 protected:
  // Stands in for `CustomersTest::Load`, which can only add director settings and not objects. It
  // therefore has to set `director` itself.
  void LoadGates() {
    std::string text = CustomersSceneJson();
    const std::string at = "\"objects\": [";
    // Puts the gates directly after the opening bracket, before Ground. That is why `kGates` ends
    // with a comma.
    text.insert(text.find(at) + at.size(), kGates);
    ASSERT_TRUE(Harness::Load(text));
    director = scene.Find("/Director")->GetComponent<SpawnManager>();
    ASSERT_EQ(SpawnManager::Instance.get(), director);
    plough = &At("/Plough");
    Steps(scene, 3);
  }

  // Puts the plough on the gate at `x` and runs frames until `gate` has gone, at most three (so at
  // least one physics step). Returns the game time of the frame in which the gate went.
  float DriveInto(float x, const char* gate = nullptr) {
    // The plough is placed, not driven, so it touches no other gate on its way.
    plough->SetPosition({x, 0, 0});
    for (int i = 0; i < 3; ++i) {
      scene.Frame(kFrame);
      // Returning in the very frame the gate goes gives the timing checks an exact starting point.
      // If the gate stays, the loop runs out and the caller's own check on the gate reports it.
      if (gate && !scene.Find(gate)->activeSelf()) return scene.time();
    }
    return scene.time();
  }
  // The frames after the move let the contact end before the plough is put on another gate.
  void DriveAway() {
    plough->SetPosition({0, 0, -10});
    Steps(scene, 3);
  }

  Transform* plough = nullptr;
};

TEST_F(GateOpenerTest, LiveGateDisappearsOpensBusinessAndSendsCoffeeAtOnceAndSkiOverFourSeconds) {
  LoadGates();
  // Must exist before the drive, because the opening is logged during it.
  LogCapture log;
  const float opened = DriveInto(0, "/ShopGate");

  EXPECT_FALSE(scene.Find("/ShopGate")->activeSelf()) << "the opened gate is hidden";
  EXPECT_EQ(log.Count("GateControll"), 1u);
  EXPECT_TRUE(director->coffeController) << "GateControl got the gate's id 0";
  EXPECT_FALSE(director->carController);
  // An ASSERT, since the loop below indexes the first three entries.
  ASSERT_EQ(director->npcCoffe.size(), 3u) << "tables 0, 1 and 2 at once";
  for (int table = 0; table < 3; ++table)
    EXPECT_EQ(director->npcCoffe[static_cast<std::size_t>(table)]->GetComponent<NpcNavMesh>()->ID,
              table);
  EXPECT_EQ(director->npcSki.size(), 1u) << "the first ski customer comes with the gate";

  // Runs the scene up to `t` seconds after the opening and returns the count then. Time only moves
  // forward, so calls must come with rising `t`.
  auto skiAt = [&](float t) {
    while (scene.time() < opened + t) scene.Frame(kFrame);
    return director->npcSki.size();
  };
  // Each arrival is bracketed by 0.1 seconds on either side: one customer at the opening, the
  // second between 1.9 and 2.1, the third between 3.9 and 4.1.
  EXPECT_EQ(skiAt(1.9f), 1u);
  EXPECT_EQ(skiAt(2.1f), 2u);
  EXPECT_EQ(skiAt(3.9f), 2u);
  EXPECT_EQ(skiAt(4.1f), 3u);

  // Driving over the place again finds no gate.
  DriveAway();
  // No gate is named, so all three frames run. The same capture is still open, so a second opening
  // would raise the count to 2.
  DriveInto(0);
  EXPECT_EQ(log.Count("GateControll"), 1u);
}

TEST_F(GateOpenerTest, ParkingGateSendsTheFirstCarAfterTwoSecondsAndLeavesCarSpawningOn) {
  LoadGates();
  LogCapture log;
  const float opened = DriveInto(10, "/ParkingGate");
  EXPECT_FALSE(scene.Find("/ParkingGate")->activeSelf());
  EXPECT_EQ(log.Count("GateControll"), 1u);
  EXPECT_FALSE(director->coffeController || director->skiController || director->iglo1Controller)
      << "id 3 opens none of the walking customers' businesses";
  EXPECT_TRUE(director->npcCoffe.empty());
  EXPECT_TRUE(director->npcSki.empty());

  while (scene.time() < opened + 1.9f) scene.Frame(kFrame);
  EXPECT_TRUE(Cars().empty());
  // Spawning is still off during the wait and is found on once the first car is there, so the
  // switch belongs to the delayed part and not to the opening.
  EXPECT_FALSE(director->carController);
  while (Cars().empty() && scene.time() < opened + 3) scene.Frame(kFrame);
  ASSERT_EQ(Cars().size(), 1u);
  // The small allowance absorbs rounding in the summed frame times.
  EXPECT_GE(scene.time(), opened + 2.0f - 1e-4f);
  // The wait can only end on a frame, so the car may come up to two frames late.
  EXPECT_LT(scene.time(), opened + 2.0f + 2 * kFrame);
  EXPECT_TRUE(director->carController) << "car spawning stays on after the first car";
  // Way2 is the last entry of `parkingTransform`, so the queue is entered from the end of the
  // array.
  EXPECT_EQ(Cars()[0]->transform().parent(), &At("/Parking/Way2"))
      << "the car queues at the entry waypoint";
}

// Each object lacks one thing: ClosedGate has its `gate` flag off, UntaggedGate has no `NpcGate`
// tag, and BareGate has no RoadActiveFalse. All three are needed for a gate to open.
TEST_F(GateOpenerTest, CollidersThatAreNotLiveGatesAreDrivenThrough) {
  LoadGates();
  struct Case {
    const char* gate;
    float x;
  };
  // The x values must match the positions in `kGates`; with a wrong one the plough would touch
  // nothing and the checks would pass without testing anything.
  for (const Case& c :
       {Case{"/ClosedGate", 20}, Case{"/UntaggedGate", 30}, Case{"/BareGate", 40}}) {
    SCOPED_TRACE(c.gate);
    LogCapture log;
    DriveInto(c.x);
    ASSERT_TRUE(scene.Find(c.gate)->activeSelf()) << "the object stays";
    EXPECT_FALSE(log.Contains("GateControll"));
    EXPECT_TRUE(director->npcCoffe.empty());
    EXPECT_FALSE(director->coffeController);
    DriveAway();
  }
  // Ski customers and cars can come seconds after an opening, so an immediate check would miss
  // them. These 300 frames give a late arrival time to show.
  Steps(scene, 60 * 5);
  EXPECT_TRUE(director->npcSki.empty());
  EXPECT_TRUE(Cars().empty());
  EXPECT_FALSE(director->carController);
}

}  // namespace
}  // namespace fp::test
