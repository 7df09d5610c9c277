// The character on foot: steering against the camera, speed, height, carrying animations and
// the control switch with its timed tasks.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "PlayerFixture.h"
#include "platform/Log.h"

namespace fp::test {
namespace {

// Turn rates here are the gain times the remaining angle in radians, read as degrees per second,
// which is why pi appears beside degree values.
constexpr float kPi = std::numbers::pi_v<float>;

// Exposes the behaviour's task starter so the mirror task can be started as the plough does.
struct TaskStarter : PlayerMovement {
  // Naming StartTask through the derived class is what satisfies protected access; the member
  // pointer can then be applied to a plain PlayerMovement that is not a TaskStarter. The task is
  // moved along, so the caller gives it up.
  static void Start(PlayerMovement& pm, Task task) {
    (pm.*(&TaskStarter::StartTask))(std::move(task));
  }
};

TEST_F(PlayerTest, StartShowsSkinAndPanelAndHidesUpgradeView) {
  Load(PlayerSceneJson());
  // Hidden beforehand so that the check below proves the first frame shows it. The fixture does
  // the same for the rest: the skin is loaded inactive, the upgrade camera and panel active.
  scene.Find("/MovePanel")->SetActive(false);
  scene.Frame(kFrame);
  EXPECT_TRUE(scene.Find("/Player/Skin")->activeSelf());
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_FALSE(scene.Find("/UpgradeCamera")->activeSelf());
  EXPECT_FALSE(scene.Find("/UpgradePanel")->activeSelf());
  EXPECT_FALSE(player->vehicleBool);
  EXPECT_EQ(player->_characterMover.get(), scene.Find("/Player")->GetComponent<CharacterMover>());
  EXPECT_EQ(PlayerMovement::Instance.get(), player);
}

// One stick position and the signed turn expected from a single frame, starting at yaw 0.
struct TurnCase {
  const char* name;
  float x, y;           // stick
  float firstFrameYaw;  // degrees turned in the first frame (sign: towards the stick)
};

TEST_F(PlayerTest, FirstFrameTurnIsRotationSpeedTimesRemainingAngle) {
  // With the default gain a target 90 degrees to the side is approached at 240 * pi/2 = 377
  // degrees per second; straight behind at twice that; straight ahead not at all.
  const TurnCase cases[] = {
      {"right", 1, 0, 240 * kPi / 2 * kFrame},
      {"left", -1, 0, -240 * kPi / 2 * kFrame},
      {"ahead", 0, 1, 0},
      {"rest", 0, 0, 0},
  };
  // Each row gets its own scene, since the turn depends on the yaw left by earlier frames.
  for (const TurnCase& c : cases) {
    Scene fresh;
    LoadOrFail(fresh, PlayerSceneJson());
    fresh.Awake();
    auto* pm = fresh.Find("/Player")->GetComponent<PlayerMovement>();
    fresh.Find("/MovePanel/Joystick")->GetComponent<VirtualJoystick>()->SetRaw(c.x, c.y);
    fresh.Frame(kFrame);
    float yaw = pm->transform().eulerAngles().y;
    // Maps the reading to a signed angle: the left case turns 6.28 degrees, which reads as 353.72
    // and becomes -6.28.
    if (yaw > 180) yaw -= 360;
    EXPECT_NEAR(yaw, c.firstFrameYaw, 1e-3f) << c.name;
    // Checks the table against a literal rate: 6.28 degrees in 1/60 s is 376.99 degrees per second
    // for the sideways rows and 0 for the others.
    EXPECT_NEAR(std::fabs(c.firstFrameYaw) / kFrame, c.x != 0 ? 376.99f : 0.0f, 0.05f) << c.name;
  }
}

TEST_F(PlayerTest, StickBehindTurnsFastAndWalksAnArc) {
  Load(PlayerSceneJson());
  stick->SetRaw(0, -1);
  scene.Frame(kFrame);
  // The target is exactly opposite, so either turning direction is equally short; only the size of
  // the turn is checked.
  float yaw = std::fabs(Yaw() > 180 ? Yaw() - 360 : Yaw());
  EXPECT_NEAR(yaw, 240 * kPi * kFrame, 1e-3f);  // about 754 degrees per second
  // Walks along its (turned) facing at full speed, not backwards.
  Vec3 f = body().forward();
  EXPECT_NEAR(body().position().x, f.x * 10 * kFrame, 1e-4f);
  EXPECT_NEAR(body().position().z, f.z * 10 * kFrame, 1e-4f);
  // After one frame the facing is only about 12.6 degrees off +z, so the step of 10/60 still leads
  // forward although the stick points back.
  EXPECT_GT(body().position().z, 0);
}

TEST_F(PlayerTest, TurnConvergesOnTheStickDirectionAndSlowsAsItCloses) {
  Load(PlayerSceneJson());
  stick->SetRaw(1, 0);
  scene.Frame(kFrame);
  float first = Yaw();
  scene.Frame(kFrame);
  float second = Yaw() - first;
  // The first frame turns 6.28 of 90 degrees; by the same rule the second turns about 5.85 of the
  // remaining 83.72.
  EXPECT_LT(second, first);  // the remaining angle shrank, so did the turn
  // Two seconds are enough for the shrinking steps to bring the facing within the tolerance, as
  // the turn approaches its target without a fixed end time.
  Steps(scene, 120);
  EXPECT_NEAR(body().forward().x, 1.0f, 1e-3f);
  // _moveDirection is a velocity in units per second, not a step per frame: full deflection gives
  // the default speed of 10.
  EXPECT_NEAR(player->_moveDirection.x, 10.0f, 0.01f);
}

TEST_F(PlayerTest, DiagonalDeflectionAboveOneMovesAtSpeed) {
  // Snapped axes read (1, 1): a deflection of length sqrt 2, capped to 1.
  Load(PlayerSceneJson("[0, 0, 0]", "\"Speed\": 6,"));
  // Snapping turns each raw 0.7 into a full 1, which the h and v checks below confirm.
  stick->snapX = stick->snapY = true;
  // With the facing already on target, the frame contains no turn and the whole step can be
  // compared with the speed.
  body().SetEulerAngles({0, 45, 0});  // already facing the diagonal
  stick->SetRaw(0.7f, 0.7f);
  scene.Frame(kFrame);
  EXPECT_FLOAT_EQ(player->h, 1.0f);
  EXPECT_FLOAT_EQ(player->v, 1.0f);
  // Without the cap the length would be 6 times sqrt 2, about 8.49.
  EXPECT_NEAR(player->_moveDirection.Length(), 6.0f, 1e-4f);
  Vec3 p = body().position();
  EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), 6.0f * kFrame, 1e-5f);
}

struct DeflectionCase {
  float stick;
  bool walking;
};

TEST_F(PlayerTest, SpeedFollowsDeflectionAndWalkingStartsAboveOneTenth) {
  // 0.1 itself still counts as standing, so the threshold is exclusive; 0.11 is the nearest row
  // above it.
  const DeflectionCase cases[] = {{0.05f, false}, {0.1f, false}, {0.11f, true}, {0.5f, true}};
  for (const DeflectionCase& c : cases) {
    Scene fresh;
    LoadOrFail(fresh, PlayerSceneJson());
    fresh.Awake();
    auto* pm = fresh.Find("/Player")->GetComponent<PlayerMovement>();
    auto* a = fresh.Find("/Player")->GetComponent<Animator>();
    fresh.Find("/MovePanel/Joystick")->GetComponent<VirtualJoystick>()->SetRaw(0, c.stick);
    fresh.Frame(kFrame);
    // Movement has no such threshold: a deflection of 0.05 still moves 0.05 * 10 / 60 = 0.0083
    // units in the frame while "Move" stays off.
    EXPECT_NEAR(pm->transform().position().z, c.stick * 10 * kFrame, 1e-6f) << c.stick;
    EXPECT_EQ(a->GetBool("Move"), c.walking) << c.stick;
    EXPECT_EQ(fresh.Find("/Plough")->GetComponent<Animator>()->GetBool("Move"), c.walking)
        << c.stick;
  }
}

TEST_F(PlayerTest, StickAtRestNeitherTurnsNorMovesAndClearsMove) {
  Load(PlayerSceneJson());
  // Both flags are switched on first, so finding them off shows that the update cleared them.
  anim->SetBool("Move", true);
  plough->SetBool("Move", true);
  Steps(scene, 10);
  EXPECT_EQ(body().position().x, 0);
  EXPECT_EQ(body().position().z, 0);
  EXPECT_NEAR(Yaw(), 0, 1e-6f);
  EXPECT_FALSE(anim->GetBool("Move"));
  EXPECT_FALSE(plough->GetBool("Move"));
}

TEST_F(PlayerTest, CameraLookingStraightDownSteersOnlyWithTheHorizontalAxis) {
  // At a pitch of 90 degrees the camera's forward vector points straight down and has no
  // horizontal part, so the vertical stick axis has no direction to steer along. The right vector
  // stays horizontal and still works.
  Load(PlayerSceneJson("[90, 0, 0]"));
  stick->SetRaw(0, 1);
  Steps(scene, 30);
  EXPECT_EQ(body().position().x, 0);
  EXPECT_EQ(body().position().z, 0);
  EXPECT_NEAR(Yaw(), 0, 1e-6f);

  stick->SetRaw(1, 0);
  // Three seconds, since the character has to turn a quarter circle before it runs along +x.
  Steps(scene, 180);
  EXPECT_NEAR(body().forward().x, 1, 1e-3f);  // along the camera's right vector
  EXPECT_GT(body().position().x, 1);
}

TEST_F(PlayerTest, HeightIsFixedAfterEveryEnabledFrame) {
  Load(PlayerSceneJson("[0, 0, 0]", "", "[0, 7, 0]"));
  stick->SetRaw(0.6f, 0.8f);
  for (int i = 0; i < 20; ++i) {
    scene.Frame(kFrame);
    // Compared exactly, because the height is assigned and not approached: the start at 7 must
    // already read 2.75 after the first frame.
    ASSERT_EQ(body().position().y, 2.75f) << "frame " << i;
  }
}

// Inputs are the two carrying flags and whether the stick is pushed; the rest are the parameter
// values after one frame. Because some parameters are set beforehand, an expected true can also
// mean that the frame left the value alone.
struct CarryCase {
  const char* name;
  bool glass, snow, moving;
  // expected afterwards
  bool stackIdle, stackWalk, stackIdle2, stackWalk2, move, ploughMove, trayShown;
};

// Empty hands clear all four stack values and let "Move" follow the stick. Cups drive "StackIdle"
// and "StackWalk", kits the pair ending in 2, and both leave "Move" untouched on character and
// plough. With both flags set the cups win: the last row expects the same as "cups idle".
TEST_F(PlayerTest, CarryingFlagsDriveTheAnimationParameters) {
  // Before each case: "Move" and "StackWalk2" on, the plough's "Move" on, the tray hidden.
  const CarryCase cases[] = {
      {"empty walking", false, false, true, false, false, false, false, true, true, false},
      {"empty idle", false, false, false, false, false, false, false, false, false, false},
      {"cups walking", true, false, true, true, true, false, true, true, true, true},
      {"cups idle", true, false, false, true, false, false, true, true, true, true},
      {"kits walking", false, true, true, false, false, true, true, true, true, false},
      {"kits idle", false, true, false, false, false, true, false, true, true, false},
      {"both idle", true, true, false, true, false, false, true, true, true, true},
  };
  for (const CarryCase& c : cases) {
    Scene fresh;
    LoadOrFail(fresh, PlayerSceneJson());
    fresh.Awake();
    auto* pm = fresh.Find("/Player")->GetComponent<PlayerMovement>();
    auto* a = fresh.Find("/Player")->GetComponent<Animator>();
    auto* pl = fresh.Find("/Plough")->GetComponent<Animator>();
    // Starting from true separates a cleared parameter from an ignored one: "Move" stays true in
    // "cups idle" but becomes false in "empty idle".
    a->SetBool("Move", true);
    a->SetBool("StackWalk2", true);
    pl->SetBool("Move", true);
    pm->handGlass = c.glass;
    pm->handSnow = c.snow;
    fresh.Find("/MovePanel/Joystick")->GetComponent<VirtualJoystick>()->SetRaw(0, c.moving ? 1 : 0);
    fresh.Frame(kFrame);
    EXPECT_EQ(a->GetBool("StackIdle"), c.stackIdle) << c.name;
    EXPECT_EQ(a->GetBool("StackWalk"), c.stackWalk) << c.name;
    EXPECT_EQ(a->GetBool("StackIdle2"), c.stackIdle2) << c.name;
    EXPECT_EQ(a->GetBool("StackWalk2"), c.stackWalk2) << c.name;
    EXPECT_EQ(a->GetBool("Move"), c.move) << c.name;
    EXPECT_EQ(pl->GetBool("Move"), c.ploughMove) << c.name;
    EXPECT_EQ(fresh.Find("/Player/Tray")->activeSelf(), c.trayShown) << c.name;
  }
}

TEST_F(PlayerTest, SteadyCarryingRewritesOnlyTheWalkParameter) {
  Load(PlayerSceneJson());
  player->handGlass = true;
  // This frame takes in the change of state with its one-off writes, so the count afterwards
  // covers the steady state alone.
  scene.Frame(kFrame);
  long before = anim->writes();
  Steps(scene, 10);
  // The stick is at rest, so the walk value written is the same each time; writes() is expected to
  // count the calls, not the changes.
  EXPECT_EQ(anim->writes() - before, 10);  // "StackWalk" once a frame, "StackIdle" not again

  player->handGlass = false;
  scene.Frame(kFrame);
  before = anim->writes();
  Steps(scene, 10);
  EXPECT_EQ(anim->writes() - before, 10);  // "Move" once a frame, cleared stack values not again
}

TEST_F(PlayerTest, LastCupHandedOverHidesTrayAndClearsAllStackParameters) {
  Load(PlayerSceneJson());
  GameObject& cup = scene.CreateObject("Cup");
  player->handList.push_back(cup.ref());
  player->handGlass = true;
  stick->SetRaw(0, 1);
  Steps(scene, 5);
  // Set after the carrying frames, so the values are still on when the hands become empty and that
  // transition has to clear them.
  anim->SetBool("StackIdle2", true);  // left over from an earlier ski kit
  anim->SetBool("StackWalk2", true);
  ASSERT_TRUE(tray->activeSelf());
  ASSERT_TRUE(anim->GetBool("StackWalk"));

  // The customer takes the top cup and clears the flag.
  player->handList.pop_back();
  player->handGlass = false;
  scene.Frame(kFrame);
  EXPECT_FALSE(tray->activeSelf());
  for (const char* p : {"StackWalk", "StackWalk2", "StackIdle", "StackIdle2"})
    EXPECT_FALSE(anim->GetBool(p)) << p;
  // The stick is still pushed forward, so the very frame that ends the carrying must also start
  // the plain walk.
  EXPECT_TRUE(anim->GetBool("Move"));
}

TEST_F(PlayerTest, DisabledControlLeavesEverythingAsItIs) {
  Load(PlayerSceneJson("[0, 0, 0]", "", "[1, 7, 2]"));
  scene.Frame(kFrame);  // start; the height is fixed by this enabled frame
  // Moved back up to 7, so a height correction made while control is off would show.
  body().SetPosition({1, 7, 2});
  anim->SetBool("Move", true);
  player->handGlass = true;  // would show the tray and set the stack values
  player->DisableControl();
  stick->SetRaw(1, 1);
  long writes = anim->writes();
  Steps(scene, 30);
  EXPECT_EQ(body().position(), Vec3(1, 7, 2));
  EXPECT_NEAR(Yaw(), 0, 1e-6f);
  // Both axes keep the zeros read in the earlier frame at rest; the new deflection of (1, 1) must
  // not be read while control is off.
  EXPECT_EQ(player->h, 0);
  EXPECT_EQ(player->v, 0);
  EXPECT_EQ(anim->writes(), writes);
  EXPECT_FALSE(tray->activeSelf());

  // The carrying flag set during the pause is still there, so the first enabled frame catches up
  // on the tray as well as the height.
  player->EnableControl();
  scene.Frame(kFrame);
  EXPECT_EQ(body().position().y, 2.75f);
  EXPECT_TRUE(tray->activeSelf());
}

TEST_F(PlayerTest, ExternalMovementAppliesOncePerLateUpdateEvenWithoutControl) {
  Load(PlayerSceneJson());
  scene.Frame(kFrame);
  player->DisableControl();
  player->ExternalMovement({0.5f, 0, 0});
  Steps(scene, 4);
  // One call lasts until it is replaced: 4 frames of 0.5 units give 2.0. Scaled by the frame time
  // it would be only about 0.033.
  EXPECT_NEAR(body().position().x, 2.0f, 1e-5f);  // not scaled by the frame time

  // This also replaces the earlier vector; had 0.5 stayed in force, the position would reach 4.0.
  // The squared length here is 1e-12.
  player->ExternalMovement({1e-6f, 0, 0});  // squared length below 1e-10: nothing moves
  Steps(scene, 4);
  EXPECT_NEAR(body().position().x, 2.0f, 1e-5f);
}

TEST_F(PlayerTest, StopControlClearsWalkingAndReturnsControlThenPanel) {
  Load(PlayerSceneJson());
  player->handGlass = true;
  stick->SetRaw(0, 1);
  Steps(scene, 3);
  // Carrying frames do not write these values, so they are switched on by hand to give StopControl
  // something to clear.
  plough->SetBool("Move", true);
  anim->SetBool("StackWalk2", true);
  anim->SetBool("Move", true);
  ASSERT_TRUE(tray->activeSelf());
  // Hidden here because StopControl only brings the panel back; otherwise its return could not be
  // timed.
  panel->SetActive(false);

  const float called = scene.time();
  player->StopControl(0.5f);
  // The checks up to the tray run without a frame in between, so StopControl has to do this part
  // at once and only the returns are timed.
  EXPECT_FALSE(player->mIsControlEnabled);
  EXPECT_FALSE(anim->GetBool("StackWalk"));
  EXPECT_FALSE(anim->GetBool("StackWalk2"));
  EXPECT_FALSE(anim->GetBool("Move"));
  EXPECT_FALSE(plough->GetBool("Move"));
  EXPECT_TRUE(anim->GetBool("StackIdle"));  // the idle value is left alone
  EXPECT_FALSE(tray->activeSelf());

  // -1 means not seen yet, so only the first frame on which each state holds is recorded.
  float controlBack = -1, panelBack = -1;
  for (int i = 0; i < 90; ++i) {
    scene.Frame(kFrame);
    if (controlBack < 0 && player->mIsControlEnabled) controlBack = scene.time() - called;
    if (panelBack < 0 && panel->activeSelf()) panelBack = scene.time() - called;
  }
  // Polling happens once a frame, so a return may be seen up to one frame late but not early. The
  // panel waits for a second delay after control: 0.5 s, then 1.0 s.
  EXPECT_NEAR(controlBack, 0.5f, kFrame + 1e-4f);
  EXPECT_GE(controlBack, 0.5f - 1e-4f);
  EXPECT_NEAR(panelBack, 1.0f, kFrame + 1e-4f);
  EXPECT_GE(panelBack, 1.0f - 1e-4f);
}

TEST_F(PlayerTest, StopDelayTwoTakesControlThenHidesThePanel) {
  Load(PlayerSceneJson());
  // Gets the start over with, which shows the panel, before the clock is read.
  scene.Frame(kFrame);
  const float called = scene.time();
  TaskStarter::Start(*player, player->StopDelay2(0.1f));
  float controlGone = -1, panelGone = -1;
  for (int i = 0; i < 30; ++i) {
    scene.Frame(kFrame);
    if (controlGone < 0 && !player->mIsControlEnabled) controlGone = scene.time() - called;
    if (panelGone < 0 && !panel->activeSelf()) panelGone = scene.time() - called;
  }
  EXPECT_NEAR(controlGone, 0.1f, kFrame + 1e-4f);
  EXPECT_NEAR(panelGone, 0.2f, kFrame + 1e-4f);
}

// Neither task cancels the other. Control goes off at once, off again at 0.3 s and on at 0.5 s;
// the panel goes off at 0.6 s and on at 1.0 s. The two sets of steps simply run in time order.
TEST_F(PlayerTest, OverlappingStopTasksLetTheLastStepWin) {
  Load(PlayerSceneJson());
  scene.Frame(kFrame);
  player->StopControl(0.5f);                              // control back at 0.5 s
  TaskStarter::Start(*player, player->StopDelay2(0.3f));  // control off at 0.3 s, panel at 0.6 s
  Steps(scene, 40);                                       // about 0.67 s
  EXPECT_TRUE(player->mIsControlEnabled);
  EXPECT_FALSE(panel->activeSelf());
  Steps(scene, 30);  // the panel returns at 1.0 s
  EXPECT_TRUE(panel->activeSelf());
}

TEST_F(PlayerTest, MoneyMoveSellFliesACoinForOneSecondThenRemovesIt) {
  Load(PlayerSceneJson());
  scene.Frame(kFrame);
  Transform& zone = scene.Find("/Zone")->transform();
  // The character stands still throughout, so this position also holds for the second coin.
  const Vec3 start = scene.Find("/Player/CoinPoint")->transform().position();
  const std::size_t objects = scene.objectCount();

  player->MoneyMoveSell(zone);
  Steps(scene, 9);  // 0.15 s later the next coin
  player->MoneyMoveSell(zone);
  EXPECT_EQ(scene.objectCount(), objects + 2);

  std::vector<Ref<GameObject>> coins;
  // Spawned coins are scene roots, while CoinPoint is a child of the player and so is not picked
  // up. The checks on coins[0] and coins[1] rely on roots being listed in creation order.
  for (Transform* r : scene.roots())
    if (r->gameObject().name().find("Coin") != std::string::npos)
      coins.push_back(r->gameObject().ref());
  ASSERT_EQ(coins.size(), 2u);
  EXPECT_EQ(coins[1]->transform().position(), start);  // placed at the coin point
  Vec3 mid = coins[0]->transform().position();
  EXPECT_GT(Distance(mid, start), 0.1f);
  EXPECT_GT(Distance(mid, zone.position()), 0.1f);

  // The first coin has now had 9 + 52 = 61 frames, just over a second, and the second only 52. The
  // Ref of a destroyed object tests false.
  Steps(scene, 52);  // the first coin's second is over
  EXPECT_FALSE(coins[0]);
  ASSERT_TRUE(coins[1]);
  // Brings the second coin to 62 frames.
  Steps(scene, 10);
  EXPECT_FALSE(coins[1]);
  EXPECT_EQ(scene.objectCount(), objects);
}

TEST_F(PlayerTest, MoneyMoveSellCoinEndsAtTheTarget) {
  Load(PlayerSceneJson());
  scene.Frame(kFrame);
  Transform& zone = scene.Find("/Zone")->transform();
  player->MoneyMoveSell(zone);
  Ref<GameObject> coin;
  for (Transform* r : scene.roots())
    if (r->gameObject().name().find("Coin") != std::string::npos) coin = r->gameObject().ref();
  ASSERT_TRUE(coin);
  Vec3 last{};
  // The bound of 70 frames ends the loop even if the coin never disappears.
  for (int i = 0; i < 70 && coin; ++i) {
    // Read before the frame, because the coin is removed during one; `last` ends up as its
    // position after the last frame it survived.
    last = coin->transform().position();
    scene.Frame(kFrame);
  }
  EXPECT_FALSE(coin);
  EXPECT_LT(Distance(last, zone.position()), 0.05f);
}

}  // namespace
}  // namespace fp::test
