// Parking places (cleared by the plough, a car's 50-second stay), the queue waypoints and the
// wall hider.
#include <gtest/gtest.h>

#include "ParkingFixture.h"
#include "snow/WallController.h"

namespace fp::test {
namespace {

// Drives a real lot scene through trigger contacts and checks what places, queue waypoints and the
// wall hider do to the objects inside them. Cars have no navigation agent, so each arrival is a
// teleport followed by one physics step, and a car's progress is read from two separate things:
// its target and its transform parent. Tests of a stay first clear the place and then, where the
// car must belong there, send it through the desk with ParkAt. Long stays pass by stepping scene
// frames, not by real waiting.
class ParkingPlaceTest : public ParkingTest {
 protected:
  // Sends a car from the head to place `i` through the desk and lets it arrive there.
  NpcCarNavMesh& ParkAt(int i) {
    // The desk picks the first cleared free place, so place i must already be cleared and every
    // earlier one taken or still under snow; otherwise the car is parented elsewhere and the loop
    // below runs to its limit.
    NpcCarNavMesh& car = CarAt("Parking1");
    PlayerToDesk();
    while (car.transform().parent() != &place[i]->transform()) {
      scene.Frame(kFrame60);
      // The limit is absolute scene time, not time since the call, so this helper only works early
      // in a test.
      if (scene.time() > 30) {
        ADD_FAILURE() << "the car was never sent";
        break;
      }
    }
    PlayerAway();
    // Being sent changes only target and parent; this move makes the contact that starts the stay.
    MoveCar(car, place[i]->transform().position());
    return car;
  }
};

TEST_F(ParkingPlaceTest, OnlyThePloughWithRoomForSnowClearsAPlace) {
  const Color red{1, 0, 0, 1}, green{0, 1, 0, 1};
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Same(Marking(i), red)) << "snowed in at start";

  struct Case {
    const char* what;
    bool vehicle;
    int snow;
    bool clears;
  };
  // The clearing case must come last, because a cleared place stays cleared. 99 and 100 sit on
  // either side of the load limit.
  const Case cases[] = {
      {"on foot", false, 0, false},
      {"full plough", true, 100, false},
      {"plough with room", true, 99, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player->vehicleBool = c.vehicle;
    load->snowCount = c.snow;
    PlayerTo(place[0]->transform().position());
    EXPECT_EQ(place[0]->clearBool, c.clears);
    EXPECT_TRUE(Same(Marking(0), c.clears ? green : red));
    PlayerAway();
  }
  player->vehicleBool = false;
  PlayerTo(place[0]->transform().position());
  EXPECT_TRUE(place[0]->clearBool) << "a cleared place stays cleared";
  EXPECT_FALSE(place[1]->clearBool);
}

TEST_F(ParkingPlaceTest, ParkedCarLeavesFiftySecondsAfterArrivingAndFreesThePlace) {
  Clear(0);
  NpcCarNavMesh& car = ParkAt(0);
  EXPECT_TRUE(place[0]->isBool);
  // 49.8 s and then 0.3 s more bracket the 50-second stay, counted from the contact at the end of
  // ParkAt.
  Seconds(49.8f);
  EXPECT_EQ(car.target.get(), &At("/Place0"));
  EXPECT_TRUE(place[0]->isBool) << "taken all through the stay";
  Seconds(0.3f);
  EXPECT_EQ(car.target.get(), &At("/Exit"));
  EXPECT_FALSE(place[0]->isBool);
  EXPECT_EQ(car.transform().parent(), &At("/Place0")) << "it keeps its place until it is gone";
}

TEST_F(ParkingPlaceTest, ACarInAPlaceThatIsNotItsOwnStartsNothingThere) {
  Clear(0);
  NpcCarNavMesh& car = CarAt("Parking1");
  // Set by hand so that a stay wrongly started by this car would show up as the flag being dropped
  // within the 55 seconds.
  place[0]->isBool = true;
  MoveCar(car, place[0]->transform().position());
  Seconds(55);
  EXPECT_EQ(car.target.get(), &At("/Parking1"));
  EXPECT_TRUE(place[0]->isBool);
}

// A parked car that slips out of the place's volume and back, or a leaving car that crosses it,
// must not free the place again later, under the next car parked there.
TEST_F(ParkingPlaceTest, ReenteringThePlaceStartsNoSecondStay) {
  Clear(0);
  NpcCarNavMesh& car = ParkAt(0);
  Seconds(10);
  MoveCar(car, {0, 0, 20});
  MoveCar(car, place[0]->transform().position());
  // 10 s plus 40.2 s passes 50 s since the first arrival, so stepping out and back must not have
  // restarted the stay.
  Seconds(40.2f);
  ASSERT_EQ(car.target.get(), &At("/Exit"));
  ASSERT_FALSE(place[0]->isBool);

  // The leaving car crosses the place again; then the next car is sent here.
  MoveCar(car, {0, 0, 20});
  MoveCar(car, place[0]->transform().position());
  place[0]->isBool = true;
  // Long enough to expose both possible extra stays: one begun by the re-entry at 10 s would end
  // about 10 s into this wait, one begun by the last crossing about 50 s into it.
  Seconds(55);
  EXPECT_TRUE(place[0]->isBool) << "no earlier stay frees the place under the next car";
  EXPECT_EQ(car.target.get(), &At("/Exit"));
}

TEST_F(ParkingPlaceTest, CarsMoveUpTheQueueOneWaypointAtATimeAndWaitAtTheHead) {
  NpcCarNavMesh& car = CarAt("Parking3");
  NpcCarNavMesh& blocker = CarAt("Parking2");
  // The blocker stays a child of Parking2, which is what makes the waypoint count as taken;
  // standing in it would send the blocker on to the empty Parking1.
  MoveCar(blocker, {0, 0, -30});  // holds Parking2 without standing in it
  MoveCar(car, At("/Parking3").position());
  PhysicsSteps(5);
  EXPECT_EQ(car.transform().parent(), &At("/Parking3")) << "Parking2 holds a car";
  scene.Destroy(blocker.gameObject());
  // The car has not left Parking3, so it must be moved on while it stands there, without a fresh
  // entry.
  PhysicsSteps(2);
  EXPECT_EQ(car.target.get(), &At("/Parking2"));
  // The new parent is set while the body is still at Parking3, so the next waypoint is held before
  // the car gets there.
  EXPECT_EQ(car.transform().parent(), &At("/Parking2"));

  MoveCar(car, At("/Parking2").position());
  EXPECT_EQ(car.target.get(), &At("/Parking1"));
  EXPECT_EQ(car.transform().parent(), &At("/Parking1"));
  MoveCar(car, At("/Parking1").position());
  PhysicsSteps(5);
  EXPECT_EQ(car.target.get(), &At("/Parking1")) << "the head keeps its car";
  EXPECT_EQ(car.transform().parent(), &At("/Parking1"));
}

TEST_F(ParkingPlaceTest, ACarMarkedAsObjectIsNeverMovedAlong) {
  NpcCarNavMesh& car = CarAt("Parking2");
  // Parking1 is empty, so this flag alone keeps the car from moving up.
  car.isObject = true;
  MoveCar(car, At("/Parking2").position());
  PhysicsSteps(5);
  EXPECT_EQ(car.transform().parent(), &At("/Parking2"));
  EXPECT_EQ(car.target.get(), &At("/Parking2"));
}

TEST_F(ParkingPlaceTest, WaypointsWithOtherNamesDoNotMoveCars) {
  // Renamed before CarAt, which finds the waypoint by its path.
  At("/Parking2").gameObject().SetName("Parking2b");
  NpcCarNavMesh& car = CarAt("Parking2b");
  MoveCar(car, At("/Parking2b").position());
  PhysicsSteps(5);
  EXPECT_EQ(car.transform().parent(), &At("/Parking2b"));
}

TEST_F(ParkingPlaceTest, WallHiderHidesWallsInsideAndShowsThemWhenTheyLeave) {
  GameObject& hider = scene.CreateObject("Hider");
  hider.transform().SetPosition({-30, 0, -30});
  // The walls carry colliders but no body, so the hider brings the Rigidbody that trigger contacts
  // need.
  hider.AddComponent<Rigidbody>();
  hider.AddComponent<BoxCollider>()->isTrigger = true;
  hider.AddComponent<WallController>();
  auto wall = [&](const char* name, const char* tag) -> GameObject& {
    GameObject& w = scene.CreateObject(name);
    w.SetTag(tag);
    w.transform().SetPosition({-30, 0, -40});
    w.AddComponent<BoxCollider>();
    w.AddComponent<MeshRenderer>();
    return w;
  };
  GameObject& duvar = wall("Wall", "Duvar");
  // Stands in the same spot as the others, so only its tag can keep it visible.
  GameObject& fence = wall("Fence", "Untagged");
  // A wall may be a model too (a building's wall): it hides the same way.
  GameObject& built = wall("Built", "Duvar");
  built.AddComponent<ModelRenderer>()->model = "house_wall";
  PhysicsSteps(2);
  hider.transform().SetPosition({-30, 0, -40});
  PhysicsSteps(2);
  EXPECT_FALSE(duvar.GetComponent<MeshRenderer>()->enabled());
  EXPECT_FALSE(built.GetComponent<ModelRenderer>()->enabled());
  EXPECT_TRUE(fence.GetComponent<MeshRenderer>()->enabled());
  hider.transform().SetPosition({-30, 0, -30});
  PhysicsSteps(2);
  EXPECT_TRUE(duvar.GetComponent<MeshRenderer>()->enabled());
  EXPECT_TRUE(built.GetComponent<ModelRenderer>()->enabled());
}

}  // namespace
}  // namespace fp::test
