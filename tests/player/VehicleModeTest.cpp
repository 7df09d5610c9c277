// Vehicle mode: boarding the plough, driving it, the upgrade view, parking it in the garage and
// the footprint switch on the customers' road.
#include <gtest/gtest.h>

#include <cmath>

#include "VehicleFixture.h"

namespace fp::test {
namespace {

// Compares each component separately, without wrapping angles: Euler values of 359.99 and 0 count
// as far apart. Failures are reported at these lines and not at the caller's.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Maps a yaw to the range above -180 up to 180, so 270 becomes -90.
float SignedYaw(const Transform& t) {
  float y = t.eulerAngles().y;
  return y > 180 ? y - 360 : y;
}

TEST_F(VehicleTest, WalkingIntoThePloughBoardsItAndSwitchesTheCamera) {
  LogCapture log;
  // Copied before contact, as the plough's own transform hangs under the character afterwards.
  const Vec3 ploughAt = plough->transform().position();
  stick->SetRaw(0, 1);
  ASSERT_TRUE(RunUntil([&] { return player->vehicleBool; }));
  // Boarding is over; a stick still held would drive the plough off as soon as control returns.
  stick->SetRaw(0, 0);

  EXPECT_TRUE(log.Contains("Araba ile Temas Ettik: Plough"));
  // The character jumps onto the plough's pose and carries it.
  ExpectNear(body().position(), ploughAt);
  // The plough is loaded with a yaw of 90, and the character takes over that facing together with
  // the position.
  EXPECT_NEAR(SignedYaw(body()), 90, 1e-2f);
  EXPECT_EQ(plough->transform().parent(), &body());
  EXPECT_EQ(player->vehicleGameObjects.get(), plough);
  ExpectNear(plough->transform().position(), ploughAt);
  EXPECT_FALSE(scene.Find("/Player/Skin")->activeSelf());
  // The camera takes its driving pose at once, still following the character.
  ExpectNear(follow->_offset, follow->vehicleOffset);
  ExpectNear(follow->_angle, follow->vehicleAngle);
  EXPECT_EQ(follow->_target.get(), &body());

  // Control is off for 0.1 s, then the joystick works again.
  EXPECT_FALSE(player->mIsControlEnabled);
  // 3 frames are 0.05 s, inside the pause; 5 more make 0.13 s, just past it.
  Steps(scene, 3);
  EXPECT_FALSE(player->mIsControlEnabled);
  Steps(scene, 5);
  EXPECT_TRUE(player->mIsControlEnabled);
}

TEST_F(VehicleTest, DrivingCarriesThePloughAndDrivesItsMoveAnimation) {
  Board();
  // Boarding leaves the character facing +x. Without this turn the drive towards +z would start
  // with an arc and fall short of the expected distance.
  FaceForward();
  auto* ploughAnim = plough->GetComponent<Animator>();
  const Vec3 offset = plough->transform().position() - body().position();
  const float startZ = body().position().z;

  stick->SetRaw(0, 1);
  Steps(scene, 30);  // half a second at full deflection
  // 30 frames at 10 units per second give 5 units.
  EXPECT_NEAR(body().position().z - startZ, 5.0f, 0.2f);
  ExpectNear(plough->transform().position() - body().position(), offset);
  EXPECT_TRUE(ploughAnim->GetBool("Move"));
  EXPECT_FLOAT_EQ(body().position().y, 2.75f);

  stick->SetRaw(0, 0);
  scene.Frame(kFrame);
  EXPECT_FALSE(ploughAnim->GetBool("Move"));
}

TEST_F(VehicleTest, TouchingAnotherPloughWhileDrivingChangesNothing) {
  Board();
  // Created after boarding, so the message logged there does not count against the empty log
  // expected below.
  LogCapture log;
  GameObject* spare = scene.Find("/SparePlough");
  const Vec3 at = body().position();
  // Called directly because the spare plough stands far off at (40, 40); only the reaction to a
  // second vehicle matters here.
  player->VehicleEnter(*spare->GetComponent<BoxCollider>());
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(player->vehicleGameObjects.get(), plough);
  EXPECT_EQ(spare->transform().parent(), nullptr);
  ExpectNear(body().position(), at);
  EXPECT_TRUE(player->mIsControlEnabled);
}

TEST_F(VehicleTest, LeavingOnFootDoesNothing) {
  LogCapture log;
  const Vec3 at = body().position();
  GameObject* g = scene.Find("/Garage");
  // Valid arguments are passed on purpose, so being on foot is the only reason left for nothing to
  // happen.
  player->VehicleExit(PloughBox(), scene.Find("/Garage/Exit")->transform(), *g);
  EXPECT_TRUE(log.lines.empty());
  ExpectNear(body().position(), at);
  EXPECT_TRUE(player->mIsControlEnabled);
  EXPECT_EQ(plough->transform().parent(), nullptr);
}

TEST_F(VehicleTest, FirstEnterOnlyArmsTheGarageThenThePloughIsParkedThere) {
  Board();
  FaceForward();
  LogCapture log;
  // Drive into the unarmed garage: it only arms itself.
  stick->SetRaw(0, 1);
  ASSERT_TRUE(RunUntil([&] { return garage->startControlBool; }));
  EXPECT_TRUE(log.Contains("StartGirdi"));
  // 20 frames at full speed cover about 3.3 units, still within the 6 unit deep garage. Staying
  // inside must not count as a second entry.
  Steps(scene, 20);
  EXPECT_FALSE(log.Contains("IkinciGirdi"));
  EXPECT_TRUE(player->vehicleBool);

  // Out the far side and back in: now it parks the plough.
  ASSERT_TRUE(RunUntil([&] { return body().position().z > 40; }));
  // Turned by hand to face the way back, so the stick drives straight in instead of through a wide
  // arc.
  body().SetRotation(Quat::Euler(Vec3{0, 180, 0}));
  stick->SetRaw(0, -1);
  ASSERT_TRUE(RunUntil([&] { return !player->vehicleBool; }));
  stick->SetRaw(0, 0);

  EXPECT_TRUE(log.Contains("IkinciGirdi"));
  EXPECT_EQ(log.lines.back().text, "Araba ile Temas Ettik: Plough");
  EXPECT_EQ(plough->transform().parent(), nullptr);
  ExpectNear(plough->transform().position(), scene.Find("/Garage")->transform().position());
  // The parked yaw of 270 is neither the garage's own 0 nor the 180 it was driven in with, so
  // parking sets it explicitly.
  ExpectNear(plough->transform().eulerAngles(), Vec3{0, 270, 0}, 1e-2f);
  ExpectNear(body().position(), scene.Find("/Garage/Exit")->transform().position());
  EXPECT_TRUE(scene.Find("/Player/Skin")->activeSelf());
  EXPECT_FALSE(player->vehicleGameObjects);
  // Back to the walking pose of the camera.
  ExpectNear(follow->_offset, follow->cameraOffset);
  ExpectNear(follow->_angle, follow->cameraAngle);
  EXPECT_EQ(follow->_target.get(), &body());

  EXPECT_FALSE(player->mIsControlEnabled);
  Steps(scene, 8);
  EXPECT_TRUE(player->mIsControlEnabled);
  // The parked plough stays where it is when the character walks away.
  stick->SetRaw(1, 0);
  // The character is now at the exit point and walks off; a plough that was still its child would
  // move along.
  Steps(scene, 30);
  ExpectNear(plough->transform().position(), scene.Find("/Garage")->transform().position());
}

TEST_F(VehicleTest, ArmedGarageIgnoresEverythingButTheVehicleTag) {
  // Walking in on foot arms the garage; walking in again on foot parks nothing.
  LogCapture log;
  body().SetPosition(Vec3{0, 2.75f, 30});
  // After each jump a few frames run so that entering or leaving the trigger is noticed before the
  // next jump.
  Steps(scene, 3);
  EXPECT_TRUE(garage->startControlBool);
  body().SetPosition(Vec3{0, 2.75f, 50});
  Steps(scene, 3);
  body().SetPosition(Vec3{0, 2.75f, 30});
  Steps(scene, 3);
  // One line for two entries: the first arms the garage, the second finds it armed but brings no
  // vehicle.
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.Contains("StartGirdi"));
}

TEST_F(VehicleTest, ExitThroughAnotherVehicleColliderStillLeavesTheCarriedPloughBehind) {
  Board();
  GameObject* spare = scene.Find("/SparePlough");
  GameObject& g = *scene.Find("/Garage");
  // The collider passed in belongs to the spare plough, yet the one put down at the garage must be
  // the plough being carried, not the collider's owner.
  player->VehicleExit(*spare->GetComponent<BoxCollider>(), scene.Find("/Garage/Exit")->transform(),
                      g);
  EXPECT_FALSE(player->vehicleBool);
  EXPECT_EQ(plough->transform().parent(), nullptr);
  ExpectNear(plough->transform().position(), g.transform().position());
  ExpectNear(body().position(), scene.Find("/Garage/Exit")->transform().position());
}

TEST_F(VehicleTest, UpgradeAreaOpensTheViewAndTakesControlAwayUntilClosed) {
  Board();
  // Face the upgrade area (-x) and drive in.
  body().SetRotation(Quat::Euler(Vec3{0, -90, 0}));
  auto* upgradeCamera = scene.Find("/UpgradeCamera");
  auto* upgradePanel = scene.Find("/UpgradePanel");
  auto* panel = scene.Find("/MovePanel");
  stick->SetRaw(-1, 0);
  // The area's near side is at x = -18, so the drive takes some seconds at most; the moment the
  // view opens is time zero for the checks below.
  ASSERT_TRUE(RunUntil([&] { return upgradeCamera->activeSelf(); }));
  EXPECT_TRUE(upgradePanel->activeSelf());

  // The plough keeps moving for 0.1 s, then stops responding.
  const float x0 = body().position().x;
  // After 3 frames (0.05 s) control is still on, after 8 (0.13 s) it is off, and after 18 (0.3 s)
  // the panel is gone too. These are the two steps StopDelay2 makes with a delay of 0.1.
  Steps(scene, 3);
  EXPECT_TRUE(player->mIsControlEnabled);
  EXPECT_LT(body().position().x, x0);
  EXPECT_TRUE(panel->activeSelf());
  Steps(scene, 5);
  EXPECT_FALSE(player->mIsControlEnabled);
  const float x1 = body().position().x;
  Steps(scene, 10);
  EXPECT_FLOAT_EQ(body().position().x, x1);
  EXPECT_FALSE(panel->activeSelf());  // gone 0.2 s after entering

  // Closing the view: control after 0.1 s, the panel after 0.2 s.
  stick->SetRaw(0, 0);
  player->VehicleUpgradeExit();
  EXPECT_FALSE(upgradeCamera->activeSelf());
  EXPECT_FALSE(upgradePanel->activeSelf());
  EXPECT_FALSE(player->mIsControlEnabled);
  Steps(scene, 8);
  EXPECT_TRUE(player->mIsControlEnabled);
  EXPECT_FALSE(panel->activeSelf());
  // 16 frames (0.27 s) after closing, past the second step; at 8 frames (0.13 s) only control was
  // back.
  Steps(scene, 8);
  EXPECT_TRUE(panel->activeSelf());
}

TEST_F(VehicleTest, UpgradeAreaOnFootDoesNothing) {
  body().SetPosition(Vec3{-20, 2.75f, 4});
  Steps(scene, 30);
  EXPECT_FALSE(scene.Find("/UpgradeCamera")->activeSelf());
  EXPECT_FALSE(scene.Find("/UpgradePanel")->activeSelf());
  EXPECT_TRUE(player->mIsControlEnabled);
  EXPECT_TRUE(scene.Find("/MovePanel")->activeSelf());
  // Closing a view that was never opened must not start the pause that closing it from the plough
  // brings.
  player->VehicleUpgradeExit();
  EXPECT_TRUE(player->mIsControlEnabled);
}

// The flag follows the character's contact with the road: on while inside the trigger, off again
// after leaving it.
TEST_F(VehicleTest, CustomersRoadSwitchesTheFootprints) {
  ASSERT_TRUE(Footprint::Instance);
  body().SetPosition(Vec3{20, 2.75f, 0});
  Steps(scene, 3);
  EXPECT_TRUE(Footprint::Instance->footprintControl);
  body().SetPosition(Vec3{0, 2.75f, 0});
  Steps(scene, 3);
  EXPECT_FALSE(Footprint::Instance->footprintControl);
}

TEST(GarageSceneCheck, WarnsAboutAGarageThatCannotPark) {
  std::string json = VehicleYardJson();
  // 25 is the length of the replaced key and value, and must be changed along with that text in
  // the yard. If the text is not found, replace throws instead of quietly testing the unchanged
  // scene.
  json.replace(json.find("\"exitTransform\": \"./Exit\""), 25, "\"exitTransform\": null");
  Scene scene;
  SceneLoadResult r = LoadSceneText(json, "fixture", scene);
  // An empty exit is only a warning: the scene still loads, and the message names object,
  // component and field.
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_NE(r.warnings[0].find("/Garage: GarageController.exitTransform"), std::string::npos);

  // The unedited yard gives no warning, even though SparePlough leaves out its particle fields, so
  // the one above comes from the edit alone.
  Scene good;
  SceneLoadResult ok = LoadSceneText(VehicleYardJson(), "fixture", good);
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_TRUE(ok.warnings.empty());
}

}  // namespace
}  // namespace fp::test
