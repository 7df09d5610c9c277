// Walking customers and cars: random looks, following a target, sitting, exits.
#include <gtest/gtest.h>

#include <array>

#include "CustomersFixture.h"
#include "platform/Tween.h"

namespace fp::test {
namespace {

class WalkingCustomerTest : public CustomersTest {
 protected:
  // The template is dereferenced unchecked, so Load() must come first. The scene owns the copy,
  // and the returned reference is valid just as long as the copy stays in the scene.
  NpcNavMesh& MakeWalker(Vec3 at) {
    GameObject& o = scene.Instantiate(*scene.FindTemplate("Npc"), at, Quat());
    return *o.GetComponent<NpcNavMesh>();
  }
  NpcCarNavMesh& MakeCar(Vec3 at) {
    GameObject& o = scene.Instantiate(*scene.FindTemplate("Car"), at, Quat());
    return *o.GetComponent<NpcCarNavMesh>();
  }
  // Builds the kind of ref that a walker's or car's target holds, from the transform and the token
  // of the object it belongs to.
  static Ref<Transform> RefOf(Transform& t) { return Ref<Transform>(&t, t.gameObject().token()); }
};

// Counts, over many enables, how often each of the four looks is the one shown.
template <typename Npc>
std::array<int, 4> CountLooks(Npc& npc, int enables) {
  std::array<int, 4> seen{};
  for (int i = 0; i < enables; ++i) {
    // Looks are picked on enabling, so switching the object off and on forces a new pick.
    npc.gameObject().SetActive(false);
    npc.gameObject().SetActive(true);
    int shown = 0;
    for (int k = 0; k < 4; ++k)
      if (npc.skin[static_cast<std::size_t>(k)]->activeSelf()) {
        ++seen[static_cast<std::size_t>(k)];
        ++shown;
      }
    // One look per enable also means that the four counts add up to the number of enables.
    EXPECT_EQ(shown, 1) << "enable " << i;
  }
  return seen;
}

TEST_F(WalkingCustomerTest, EveryEnablePicksExactlyOneLookWithEqualChance) {
  Load();
  NpcNavMesh& walker = MakeWalker({0, 0, 0});
  NpcCarNavMesh& car = MakeCar({5, 0, 0});
  EXPECT_EQ(Shown(walker.skin), 1);  // a fresh copy already shows one look
  EXPECT_EQ(Shown(car.skin), 1);
  // 800 picks of 4: each look about 200 times; 140..260 is far outside chance.
  for (const auto& seen : {CountLooks(walker, 800), CountLooks(car, 800)})
    for (int n : seen) {
      // The standard deviation is the root of 800 x 1/4 x 3/4, about 12, so the limits lie nearly
      // five deviations from 200.
      EXPECT_GT(n, 140);
      EXPECT_LT(n, 260);
    }
}

TEST_F(WalkingCustomerTest, SwitchingTheBehaviourBackOnPicksAgain) {
  Load();
  NpcNavMesh& walker = MakeWalker({0, 0, 0});
  // With all looks switched on first, finding one shown proves that the pick also hides the
  // others.
  for (auto& s : walker.skin) s->SetActive(true);
  // This toggles the behaviour alone while its object stays active, unlike the switching in
  // CountLooks.
  walker.SetEnabled(false);
  walker.SetEnabled(true);
  EXPECT_EQ(Shown(walker.skin), 1);
}

TEST_F(WalkingCustomerTest, CustomerFollowsAMovingTargetAndMoveTracksThePath) {
  Load();
  NpcNavMesh& walker = MakeWalker({-10, 0, -10});
  GameObject& goal = scene.CreateObject("Goal");
  goal.transform().SetPosition({0, 0, 0});
  walker.target = RefOf(goal.transform());
  Steps(scene, 2);
  ASSERT_TRUE(walker.nMesh) << "the agent is taken at start";
  EXPECT_TRUE(walker._animator->GetBool("Move"));
  // The goal walks away along x at 1 unit/s; the customer (speed 4) catches up and stays near.
  for (int i = 0; i < 60 * 12; ++i) {
    // The goal reaches x = 8 at frame 480, after 8 s, and rests there for the remaining 4 s of the
    // loop.
    goal.transform().SetPosition({std::min(8.0f, i / 60.0f), 0, 0});
    scene.Frame(kFrame);
  }
  EXPECT_LT(Flat(walker.transform().position(), goal.transform().position()), 0.8f);
  // The destination must be the goal's last place. An agent given its target just once would still
  // hold x = 0.
  EXPECT_NEAR(walker.nMesh->destination().x, 8.0f, 0.01f);
  // Two more seconds let the customer arrive and drop its path, which is what turns Move off.
  Steps(scene, 120);
  EXPECT_FALSE(walker.nMesh->hasPath());
  EXPECT_FALSE(walker._animator->GetBool("Move"));
}

TEST_F(WalkingCustomerTest, CustomerWithoutTargetStandsStill) {
  Load();
  NpcNavMesh& walker = MakeWalker({3, 0, 3});
  Steps(scene, 60);
  EXPECT_LT(Flat(walker.transform().position(), {3, 0, 3}), 0.01f);
  EXPECT_FALSE(walker._animator->GetBool("Move"));
}

TEST_F(WalkingCustomerTest, CustomerSitsOnChairFacingTheSeat) {
  Load();
  NpcNavMesh& walker = MakeWalker({4, 0, 10});
  Transform& seat = At("/Coffee/Seat0");
  walker.target = RefOf(seat);
  // Stops on the frame the customer sits, or after 5 s, so that the slide is timed from its
  // beginning.
  for (int i = 0; i < 60 * 5 && !walker.sitBool; ++i) scene.Frame(kFrame);
  ASSERT_TRUE(walker.sitBool);
  EXPECT_TRUE(walker._animator->GetBool("Sit"));
  Steps(scene, 30);  // the 0.3 s slide onto the seat
  EXPECT_LT(Flat(walker.transform().position(), seat.position()), 0.05f);
  // Comparing x and z of the forward vectors checks the heading without the jump that angles have
  // at 360 degrees.
  const Vec3 f = walker.transform().forward(), want = seat.forward();
  EXPECT_NEAR(f.x, want.x, 0.02f);
  EXPECT_NEAR(f.z, want.z, 0.02f);
  EXPECT_FALSE(walker._animator->GetBool("Move"));
}

TEST_F(WalkingCustomerTest, SeatedCustomerWithAPathKeepsMoveFalse) {
  Load();
  NpcNavMesh& walker = MakeWalker({0, 0, 0});
  // Set by hand, away from any chair, so that the flag's effect on Move is seen apart from the
  // sitting itself.
  walker.sitBool = true;
  walker.target = RefOf(At("/Exit"));
  Steps(scene, 5);
  // Without a path Move would be false anyway and the next check would prove nothing.
  ASSERT_TRUE(walker.nMesh && walker.nMesh->hasPath());
  EXPECT_FALSE(walker._animator->GetBool("Move"));
  walker.sitBool = false;
  // One frame is enough, because the path still stands and the sit flag was all that held Move
  // back.
  Steps(scene, 1);
  EXPECT_TRUE(walker._animator->GetBool("Move"));
}

TEST_F(WalkingCustomerTest, CustomerAndCarAreRemovedAtTheExit) {
  Load();
  NpcNavMesh& walker = MakeWalker({-20, 0, 18});
  NpcCarNavMesh& car = MakeCar({-20, 0, 22});
  walker.target = RefOf(At("/Exit"));
  car.target = RefOf(At("/Exit"));
  // The refs turn false once their objects are removed. The plain references walker and car must
  // not be touched after that, so the loop and the checks use the refs.
  Ref<GameObject> w = walker.gameObject().ref(), c = car.gameObject().ref();
  for (int i = 0; i < 60 * 5 && (w || c); ++i) scene.Frame(kFrame);
  EXPECT_FALSE(w);
  EXPECT_FALSE(c);
}

TEST_F(WalkingCustomerTest, CustomerEnteringExitIsRemovedWhateverItsTarget) {
  Load();
  NpcNavMesh& walker = MakeWalker({0, 0, 0});
  walker.target = RefOf(At("/Coffee/Seat0"));
  // Two frames put the customer on its way to the seat before it is moved.
  Steps(scene, 2);
  Ref<GameObject> w = walker.gameObject().ref();
  walker.transform().SetPosition(At("/Exit").position());  // carried into the exit
  scene.Frame(kFrame);
  EXPECT_FALSE(w);
}

TEST_F(WalkingCustomerTest, CarFollowsAMovingTargetAndNeverSits) {
  Load();
  NpcCarNavMesh& car = MakeCar({10, 0, 4});
  GameObject& goal = scene.CreateObject("Goal");
  car.target = RefOf(goal.transform());
  // The goal moves every frame from beside the car across the seat at (10, 10) and on.
  std::size_t tweens = 0;
  for (int i = 0; i < 60 * 8; ++i) {
    // The goal moves 2 units a second from z = 4, crosses the seat at z = 10 on frame 180 and
    // stops at 16 on frame 360, which leaves the car 2 s to close up.
    goal.transform().SetPosition({10, 0, std::min(16.0f, 4.0f + i / 30.0f)});
    scene.Frame(kFrame);
    // Keeps the highest count over the whole drive, since a slide of 0.3 s would be over long
    // before the end.
    tweens = std::max(tweens, scene.tweens().running());
  }
  ASSERT_TRUE(car.nMesh);
  EXPECT_LT(Flat(car.transform().position(), goal.transform().position()), 1.0f);
  EXPECT_TRUE(car.gameObject().ref());
  EXPECT_EQ(tweens, 0u) << "no slide onto a seat";
}

}  // namespace
}  // namespace fp::test
