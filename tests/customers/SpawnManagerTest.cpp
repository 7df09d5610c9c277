// The spawn director: what each spawn makes, the caps, the periodic spawners and gates.
#include <gtest/gtest.h>

#include "CustomersFixture.h"
#include "platform/Log.h"

namespace fp::test {
namespace {

class SpawnManagerTest : public CustomersTest {
 protected:
  // Gives null both for an empty ref and for an object without the walker behaviour, so callers
  // assert the result before they use it.
  NpcNavMesh* WalkerOf(const Ref<GameObject>& o) {
    return o ? o->GetComponent<NpcNavMesh>() : nullptr;
  }
  // A plain child that makes `parent` count as occupied.
  GameObject& Occupy(const char* parent) { return scene.CreateObject("Occupant", &At(parent)); }
};

TEST_F(SpawnManagerTest, StartHidesSnowObjectAndSetsSeasonLength) {
  // The scene asks for 12, so the 300 checked below can only have been set by the code at startup.
  Load("\"snowTime\": 12,");
  Steps(scene, 1);
  EXPECT_FALSE(scene.Find("/SnowProps")->activeSelf());
  EXPECT_FLOAT_EQ(director->snowTime, 300);
}

TEST_F(SpawnManagerTest, CoffeeShopPurchaseSendsThreeCustomersToTheirSeats) {
  Load();
  LogCapture log;
  for (int id : {0, 1, 2}) director->NpcSpawnCoffe(id);
  ASSERT_EQ(director->npcCoffe.size(), 3u);
  const char* seats[] = {"/Coffee/Seat0", "/Coffee/Seat1", "/Coffee/Seat2"};
  for (int id = 0; id < 3; ++id) {
    // The list keeps spawn order, so entry 0 is the customer sent to Seat0, and so on.
    NpcNavMesh* w = WalkerOf(director->npcCoffe[static_cast<std::size_t>(id)]);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ID, id);
    EXPECT_EQ(w->target.get(), &At(seats[id]));
    EXPECT_EQ(w->transform().parent(), nullptr) << "coffee customers are nobody's child";
    EXPECT_LT(Flat(w->transform().position(), At("/Spawn").position()), 1e-4f);
  }
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(log.lines[0].text, "CCC: Seat0");
  EXPECT_EQ(log.lines[1].text, "CCC: Seat1");
  EXPECT_EQ(log.lines[2].text, "CCC: Seat2");
}

TEST_F(SpawnManagerTest, FourthCoffeeCustomerWhileThreePendingDoesNothingAndLogsNothing) {
  Load();
  for (int id : {0, 1, 2}) director->NpcSpawnCoffe(id);
  // Counting scene objects as well as list entries would catch a customer that was created but
  // never listed.
  const std::size_t objects = scene.objectCount();
  LogCapture log;
  director->NpcSpawnCoffe(1);
  EXPECT_EQ(director->npcCoffe.size(), 3u);
  EXPECT_EQ(scene.objectCount(), objects);
  EXPECT_TRUE(log.lines.empty());
  // Serving one (the table removes it) makes room for exactly one more.
  director->npcCoffe.erase(director->npcCoffe.begin());
  // The erase above took the list from three to two. The first call fills it again and the second
  // is refused, so the cap follows the list and not the customers still in the scene.
  director->NpcSpawnCoffe(0);
  director->NpcSpawnCoffe(0);
  EXPECT_EQ(director->npcCoffe.size(), 3u);
}

TEST_F(SpawnManagerTest, CoffeeTableWithoutSeatSpawnsNobody) {
  Load();
  LogCapture log;
  // The ids lie just outside the seats 0 to 2 on either side, and both must be turned away before
  // anything is made or logged.
  director->NpcSpawnCoffe(3);
  director->NpcSpawnCoffe(-1);
  EXPECT_TRUE(director->npcCoffe.empty());
  EXPECT_TRUE(Walkers().empty());
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(SpawnManagerTest, SkiCustomersJoinQueueSlotTwoWhateverTheIdUpToThree) {
  Load();
  // Four calls with a cap of three, so the last one is refused. None of the ids is 2, which shows
  // that the slot does not come from the argument.
  for (int id : {7, 2, 0, 5}) director->NpcSpawnSki(id);
  ASSERT_EQ(director->npcSki.size(), 3u);
  Transform& slot = At("/Ski/Slot2");
  // Exactly three children means the refused fourth call left nothing behind in the queue.
  EXPECT_EQ(slot.childCount(), 3u);
  for (const auto& o : director->npcSki) {
    NpcNavMesh* w = WalkerOf(o);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ID, 2);
    EXPECT_EQ(w->target.get(), &slot);
    EXPECT_EQ(w->transform().parent(), &slot);
    EXPECT_LT(Flat(w->transform().position(), At("/Spawn").position()), 1e-4f)
        << "made a child, it keeps its world position";
  }
}

TEST_F(SpawnManagerTest, SpawnSnowTopsTheSkiQueueUpToThree) {
  struct Case {
    int pending;
    int atOnce, afterTwo, afterFour;
  };
  // From an empty queue one customer comes at once, one after two seconds and one after four. With
  // two waiting the first spawn already fills the queue, and with three nothing is added.
  for (const Case c : {Case{0, 1, 2, 3}, Case{2, 3, 3, 3}, Case{3, 3, 3, 3}}) {
    SCOPED_TRACE(c.pending);
    // A scene of its own for each case keeps customers and running spawn tasks of the previous
    // case out of the counts.
    Scene fresh;
    ASSERT_TRUE(LoadSceneText(CustomersSceneJson(), "fixture", fresh).ok);
    fresh.Awake();
    SpawnManager* d = fresh.Find("/Director")->GetComponent<SpawnManager>();
    for (int i = 0; i < c.pending; ++i) d->NpcSpawnSki(2);
    d->SpawnSnowa();
    EXPECT_EQ(static_cast<int>(d->npcSki.size()), c.atOnce);
    // 122 frames are 2.03 s, two frames more than the wait, so rounding in the summed frame times
    // cannot push the spawn past the check.
    Steps(fresh, 60 * 2 + 2);
    EXPECT_EQ(static_cast<int>(d->npcSki.size()), c.afterTwo);
    Steps(fresh, 60 * 2 + 2);
    EXPECT_EQ(static_cast<int>(d->npcSki.size()), c.afterFour);
    Steps(fresh, 60 * 3);
    EXPECT_EQ(static_cast<int>(d->npcSki.size()), c.afterFour) << "the task has ended";
  }
}

TEST_F(SpawnManagerTest, SpawnSnowWaitsTwoSecondsBetweenSpawns) {
  Load();
  director->SpawnSnowa();
  EXPECT_EQ(director->npcSki.size(), 1u);
  Steps(scene, 110);  // 1.83 s
  EXPECT_EQ(director->npcSki.size(), 1u);
  // Together with the 110 frames above this brackets the wait: no second customer at 1.83 s, one
  // by 2.03 s.
  Steps(scene, 12);  // 2.03 s
  EXPECT_EQ(director->npcSki.size(), 2u);
}

TEST_F(SpawnManagerTest, IglooSpawnerTriesEveryTenSeconds) {
  // 29 frames make 0.483 s and 30 make 0.5 s, so a timer of 0.49 runs out clearly on frame 30,
  // where 0.5 would hang on rounding.
  Load("\"iglo1Controller\": true, \"igloo1Time\": 0.49,");
  LogCapture log;
  int frames = 0;
  // The limit of 60 frames ends the loop if no customer ever comes, and the frame count below then
  // fails.
  while (director->npcIglo1.empty() && frames < 60) {
    scene.Frame(kFrame);
    ++frames;
  }
  EXPECT_EQ(frames, 30) << "first try once 0.5 s have passed";
  EXPECT_FLOAT_EQ(director->igloo1Time, 10);
  ASSERT_EQ(director->npcIglo1.size(), 1u);
  ASSERT_EQ(log.lines.size(), 1u);
  // The logged number is the igloo's child count before the spawn, here 0. It becomes 2 further
  // down, when the igloo is occupied.
  EXPECT_EQ(log.lines[0].text, "0");
  NpcNavMesh* w = WalkerOf(director->npcIglo1[0]);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->ID, 0);
  EXPECT_EQ(w->target.get(), &At("/Igloo"));
  EXPECT_EQ(w->transform().parent(), &At("/Igloo"));

  // Customer pending: tries every 10 s, silently.
  Steps(scene, 60 * 25);
  EXPECT_EQ(director->npcIglo1.size(), 1u);
  EXPECT_EQ(log.lines.size(), 1u);

  // The igloo lets the customer go but something still sits inside: each try logs the count.
  director->npcIglo1.clear();
  Occupy("/Igloo");  // two children now: the old customer and this one
  // The 25 s above used up two full waits and half of a third, so the next tries fall about 5 s
  // and 15 s from here. A window of 20.5 s holds both and ends before the one at 25 s.
  const float t0 = scene.time();
  while (scene.time() - t0 < 20.5f) scene.Frame(kFrame);
  EXPECT_TRUE(director->npcIglo1.empty());
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(log.lines[1].text, "2");
  EXPECT_EQ(log.lines[2].text, "2");
}

TEST_F(SpawnManagerTest, IglooSpawnerIdleWhileFlagOff) {
  Load("\"igloo1Time\": 0.1,");
  Steps(scene, 60 * 11);
  EXPECT_TRUE(director->npcIglo1.empty());
  // An unchanged 0.1 after 11 s shows that the timer itself stands still while the flag is off,
  // not just that spawning is held back.
  EXPECT_FLOAT_EQ(director->igloo1Time, 0.1f);
}

TEST_F(SpawnManagerTest, ParkingSpawnerWaitsForEmptyDeskThenResetsTimer) {
  // A timer below zero is due from the first frame, so the occupied desk is the one thing holding
  // the car back.
  Load("\"carController\": true, \"parkingTime\": -1,");
  GameObject& waiting = Occupy("/ParkingDesk");
  Steps(scene, 60);
  EXPECT_TRUE(Cars().empty());
  // One second of frames takes the timer from -1 to about -2; the looser bound allows for
  // rounding.
  EXPECT_LT(director->parkingTime, -1.9f) << "the timer keeps falling while the desk is busy";
  scene.Destroy(waiting);
  Steps(scene, 2);  // destroyed at the end of the first, car made in the second
  auto cars = Cars();
  ASSERT_EQ(cars.size(), 1u);
  // The timer is set to 10 afresh. Adding 10 to the overdue -2 would give 8 and bring the next car
  // too early.
  EXPECT_FLOAT_EQ(director->parkingTime, 10);
  EXPECT_EQ(cars[0]->ID, 2);
  EXPECT_EQ(cars[0]->target.get(), &At("/Parking/Way2"));
  // The car hangs under the way point and not under the desk, so it does not block the desk for
  // the next one.
  EXPECT_EQ(cars[0]->transform().parent(), &At("/Parking/Way2"));
  // Next car ten seconds later (cars are not capped by the parking queue's children).
  Steps(scene, 60 * 10 + 2);
  EXPECT_EQ(Cars().size(), 2u);
}

TEST_F(SpawnManagerTest, GateControlSetsTheFlagOfItsGate) {
  struct Case {
    int id;
    bool coffe, ski, iglo;
  };
  // Ids 0, 1 and 2 each switch on one flag. The unknown ids 5 and -1 change none, yet the call is
  // still logged.
  for (const Case c :
       {Case{0, true, false, false}, Case{1, false, true, false}, Case{2, false, false, true},
        Case{5, false, false, false}, Case{-1, false, false, false}}) {
    SCOPED_TRACE(c.id);
    // A new director for each case starts with all flags off, so a flag found on was set by this
    // one call.
    SpawnManager d;
    LogCapture log;
    d.GateControl(c.id);
    EXPECT_TRUE(log.Contains("GateControll"));
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(d.coffeController, c.coffe);
    EXPECT_EQ(d.skiController, c.ski);
    EXPECT_EQ(d.iglo1Controller, c.iglo);
    EXPECT_FALSE(d.carController);
  }
}

TEST_F(SpawnManagerTest, SnowObjectControllEndsTheSeasonAtItsLength) {
  struct Case {
    float skiTime;
    bool hidden, skiOn, logged;
    float skiTimeAfter;
  };
  // At 100 nothing changes. At 200 the snow object is hidden while ski customers still come. At
  // 300 the season ends: the ski flag goes off, the message is logged and the time returns to 0.
  // 450 shows that a time past the end is treated like the end itself.
  for (const Case c : {Case{100, false, true, false, 100}, Case{200, true, true, false, 200},
                       Case{300, true, false, true, 0}, Case{450, true, false, true, 0}}) {
    SCOPED_TRACE(c.skiTime);
    SpawnManager d;
    Scene s;
    GameObject& snow = s.CreateObject("Snow");
    d.snowObject = snow.ref();
    d.skiController = true;
    d.skiTimeControl = c.skiTime;
    LogCapture log;
    d.SnowObjectControll();
    // The case's field says hidden, hence the negation of the active state.
    EXPECT_EQ(!snow.activeSelf(), c.hidden);
    EXPECT_EQ(d.skiController, c.skiOn);
    EXPECT_FLOAT_EQ(d.skiTimeControl, c.skiTimeAfter);
    EXPECT_EQ(log.Contains("Ski Süre bitti spawn olamaz artık yollar kapandı"), c.logged);
  }
}

}  // namespace
}  // namespace fp::test
