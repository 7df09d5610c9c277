// The follow camera's smoothing and poses, camera zones and camera-facing panels.
#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "player/CameraMan.h"
#include "player/CanvasCameraRotater.h"
#include "player/PlayerFollow.h"

namespace fp::test {
namespace {

// A follow camera at `cameraPos` trailing /Target with the given on-foot pose.
std::string FollowJson(const std::string& cameraPos, const std::string& targetPos,
                       const std::string& offset, const std::string& angle,
                       const std::string& cameraRot = "[0, 0, 0]") {
  // The arguments are pasted in as raw JSON, so each must be a complete array such as "[0, 5,
  // -8]"; a malformed one breaks the whole scene text.
  return R"({ "objects": [
    { "name": "Target", "position": )" +
         targetPos + R"( },
    { "name": "FollowCamera", "tag": "MainCamera", "position": )" +
         cameraPos + R"(, "rotation": )" + cameraRot + R"(,
      "components": [ { "type": "Camera" },
        { "type": "PlayerFollow", "PlayerTransform": "/Target", "cameraOffset": )" +
         offset + R"(, "cameraAngle": )" + angle + R"( } ] }
  ] })";
}

// Unlike a fixture that runs a frame itself, this one stops after loading. The first Frame in a
// test is thus the camera's first step, and its length is the test's choice. `cam()` needs a
// successful load, since it goes through `follow`.
struct FollowScene : Harness {
  explicit FollowScene(const std::string& json) {
    if (!Load(json)) return;
    follow = scene.Find("/FollowCamera")->GetComponent<PlayerFollow>();
  }
  Transform& cam() { return follow->transform(); }
  PlayerFollow* follow = nullptr;
};

// Start and goal both lie along +z from the world origin, so halfway is the plain midpoint: from
// 10 towards 20 gives 15, then 17.5.
TEST(PlayerFollowTest, GoalOnTheSameRayIsApproachedHalfwayEachFrame) {
  FollowScene f(FollowJson("[0, 0, 10]", "[0, 0, 20]", "[0, 0, 0]", "[0, 0, 0]"));
  f.scene.Frame(kFrame);
  EXPECT_NEAR(f.cam().position().z, 15.0f, 1e-4f);
  f.scene.Frame(kFrame);
  EXPECT_NEAR(f.cam().position().z, 17.5f, 1e-4f);
  EXPECT_NEAR(f.cam().position().x, 0.0f, 1e-4f);
  EXPECT_NEAR(f.cam().position().y, 0.0f, 1e-4f);
}

TEST(PlayerFollowTest, PositionStepDoesNotDependOnFrameTime) {
  FollowScene f(FollowJson("[0, 0, 10]", "[0, 0, 20]", "[0, 0, 0]", "[0, 0, 0]"));
  // Six times the usual frame length, yet the same 15: the position closes half its gap per frame,
  // not per unit of time.
  f.scene.Frame(0.1f);
  EXPECT_NEAR(f.cam().position().z, 15.0f, 1e-4f);
}

TEST(PlayerFollowTest, OffsetIsAddedInWorldAxesWhateverTheTargetFaces) {
  FollowScene f(FollowJson("[0, 0, 0]", "[3, 0, 4]", "[0, 5, -8]", "[30, 0, 0]"));
  // The quarter turn makes the test tell: an offset that turned with the target would no longer
  // lie along world z.
  f.scene.Find("/Target")->transform().SetEulerAngles({0, 90, 0});
  // Enough frames for both kinds of smoothing to settle. The position halves its gap each time,
  // and the rotation, which closes about a twelfth per frame, is the slower of the two.
  Steps(f.scene, 200);
  Vec3 p = f.cam().position();
  // Target (3, 0, 4) plus offset (0, 5, -8) gives (3, 5, -4).
  EXPECT_NEAR(p.x, 3, 1e-3f);
  EXPECT_NEAR(p.y, 5, 1e-3f);
  EXPECT_NEAR(p.z, -4, 1e-3f);
  EXPECT_LT(Angle(f.cam().rotation(), Quat::Euler({30, 0, 0})), 0.1f);
}

TEST(PlayerFollowTest, ZeroFrameTimeMovesPositionButNotRotation) {
  FollowScene f(FollowJson("[0, 0, 10]", "[0, 0, 20]", "[0, 0, 0]", "[40, 20, 0]"));
  const Quat before = f.cam().rotation();
  // The rotation's fraction is scaled by frame time and so is zero here, while the position's half
  // step ignores time and still happens.
  f.scene.Frame(0);
  EXPECT_NEAR(f.cam().position().z, 15.0f, 1e-4f);
  EXPECT_LT(Angle(f.cam().rotation(), before), 1e-3f);
}

TEST(PlayerFollowTest, RotationEasesByFrameTimeAndClampsAtTheGoal) {
  FollowScene f(FollowJson("[0, 0, 0]", "[0, 0, 0]", "[0, 0, 0]", "[0, 90, 0]"));
  f.scene.Frame(kFrame);  // fraction 0.5 * 10 / 60 = 1/12
  float turned = Angle(Quat::Identity(), f.cam().rotation());
  // A twelfth of 90 degrees is 7.5; the bounds of 5 and 8 leave room around it but rule out both a
  // standstill and a jump.
  EXPECT_GT(turned, 5.0f);
  EXPECT_LT(turned, 90.0f / 12 + 0.5f);
  f.scene.Frame(1.0f);  // fraction 5, clamped to 1: the goal at once
  EXPECT_LT(Angle(f.cam().rotation(), Quat::Euler({0, 90, 0})), 1e-2f);
}

TEST(PlayerFollowTest, VehiclePoseTakesOverAndResetRestoresTheFootPose) {
  FollowScene f(FollowJson("[0, 0, 0]", "[1, 2, 3]", "[0, 6, -6]", "[45, 0, 0]"));
  // Settles on the foot pose at (1, 8, -3) first, so the glide to the vehicle pose starts from a
  // known place.
  Steps(f.scene, 200);
  f.follow->VehicleEnterCamera();
  // The new offset and angle are stored by the call itself, before any frame runs; only the
  // camera's movement towards them takes time. The target stays the same.
  EXPECT_EQ(f.follow->_offset, Vec3(12, 15, -5));
  EXPECT_EQ(f.follow->_angle, Vec3(50, -70, 0));
  EXPECT_EQ(f.follow->_target.get(), &f.scene.Find("/Target")->transform());
  f.scene.Frame(kFrame);
  // The goal is target (1, 2, 3) plus (12, 15, -5), which is (13, 17, -2). That is about 15 units
  // from the foot pose, so a single step still leaves a wide gap.
  EXPECT_GT(Distance(f.cam().position(), Vec3(13, 17, -2)), 1.0f);  // glides, does not cut
  Steps(f.scene, 200);
  EXPECT_LT(Distance(f.cam().position(), Vec3(13, 17, -2)), 1e-2f);
  EXPECT_LT(Angle(f.cam().rotation(), Quat::Euler({50, -70, 0})), 0.1f);

  f.follow->ResetCamera();
  Steps(f.scene, 200);
  // Back to the pose given in the scene: (1, 2, 3) plus (0, 6, -6) is (1, 8, -3).
  EXPECT_LT(Distance(f.cam().position(), Vec3(1, 8, -3)), 1e-2f);
  EXPECT_LT(Angle(f.cam().rotation(), Quat::Euler({45, 0, 0})), 0.1f);
}

TEST(PlayerFollowTest, ChangeTargetAndOffsetRedirectTheCamera) {
  FollowScene f(FollowJson("[0, 0, 0]", "[0, 0, 0]", "[0, 1, 0]", "[0, 0, 0]"));
  f.scene.Frame(kFrame);  // started: the foot pose is in place
  GameObject& other = f.scene.CreateObject("Other");
  other.transform().SetPosition({20, 0, 0});
  f.follow->ChangeTarget(Ref<Transform>(&other.transform(), other.token()));
  f.follow->ChangeOffset({0, 3, 0}, {10, 0, 0});
  Steps(f.scene, 200);
  // The new target at (20, 0, 0) plus the new offset (0, 3, 0); either change alone would end
  // elsewhere.
  EXPECT_LT(Distance(f.cam().position(), Vec3(20, 3, 0)), 1e-2f);
}

// Three views; zones for views 1 and 0; a player and a customer body that walk through them.
const char* kZonesJson = R"({ "objects": [
  { "name": "Views", "components": [ { "type": "CameraMan",
      "mainCamera": ["/Default", "/Shop", "/Lift"] } ] },
  { "name": "Default", "components": [ { "type": "Camera" } ] },
  { "name": "Shop", "components": [ { "type": "Camera" } ] },
  { "name": "Lift", "components": [ { "type": "Camera" } ] },
  { "name": "ShopZone", "position": [10, 0, 0], "components": [
      { "type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4] },
      { "type": "CameraTrig", "ID": 1 } ] },
  { "name": "DefaultZone", "position": [-10, 0, 0], "components": [
      { "type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4] },
      { "type": "CameraTrig", "ID": 0 } ] },
  { "name": "Player", "tag": "Player", "position": [0, 0, 0],
    "components": [ { "type": "CharacterMover" } ] },
  { "name": "Customer", "tag": "Npc", "position": [0, 0, 20],
    "components": [ { "type": "Rigidbody" }, { "type": "BoxCollider" } ] }
] })";

// The zones after one frame, which is when the alternative views get hidden.
struct ZoneScene : Harness {
  ZoneScene() {
    if (!Load(kZonesJson)) return;
    scene.Frame(kFrame);
  }
  // Reads the object's own active switch, which is what changes when a view is shown or hidden.
  bool shown(const char* view) { return scene.Find(view)->activeSelf(); }
  // As with a walking body, the trigger needs some steps after the jump to report the entry or
  // exit.
  void Put(const char* who, Vec3 p) {
    scene.Find(who)->transform().SetPosition(p);
    Steps(scene, 3);
  }
};

TEST(CameraManTest, StartHidesEveryAlternativeViewAndKeepsTheDefault) {
  ZoneScene z;
  EXPECT_TRUE(z.shown("/Default"));
  EXPECT_FALSE(z.shown("/Shop"));
  EXPECT_FALSE(z.shown("/Lift"));
}

TEST(CameraManTest, PlayerInsideAZoneShowsItsViewUntilLeaving) {
  ZoneScene z;
  // The zone's ID is an index into the mainCamera list, so ID 1 brings up /Shop. Leaving switches
  // off that same entry, and the default view is found shown afterwards.
  z.Put("/Player", {10, 0, 0});
  EXPECT_TRUE(z.shown("/Shop"));
  EXPECT_FALSE(z.shown("/Lift"));
  z.Put("/Player", {0, 0, 0});
  EXPECT_FALSE(z.shown("/Shop"));
  EXPECT_TRUE(z.shown("/Default"));
}

TEST(CameraManTest, ZonesIgnoreObjectsNotTaggedPlayer) {
  ZoneScene z;
  z.Put("/Customer", {10, 0, 0});
  EXPECT_FALSE(z.shown("/Shop"));
  z.Put("/Customer", {-10, 0, 0});
  // Leaving the default view's zone is the telling move: had the customer counted, /Default would
  // now be hidden.
  z.Put("/Customer", {0, 0, 20});
  EXPECT_TRUE(z.shown("/Default"));
}

// A zone hides its own view on exit, whichever view that is. With ID 0 that is the default one,
// and nothing brings it back, since the middle of the scene lies in neither zone.
TEST(CameraManTest, LeavingTheDefaultViewsZoneHidesTheDefaultView) {
  ZoneScene z;
  z.Put("/Player", {-10, 0, 0});
  EXPECT_TRUE(z.shown("/Default"));
  z.Put("/Player", {0, 0, 0});
  EXPECT_FALSE(z.shown("/Default"));
}

TEST(CameraManTest, SelectOutsideTheListChangesNothing) {
  ZoneScene z;
  CameraMan& man = *CameraMan::Instance;
  // The list holds three views, so 0 to 2 are valid; 3 is the first index past the end and -1 the
  // first below it.
  man.CameraSelect(3, true);
  man.CameraSelect(-1, false);
  EXPECT_TRUE(z.shown("/Default"));
  EXPECT_FALSE(z.shown("/Shop"));
  EXPECT_FALSE(z.shown("/Lift"));
  // A valid index still works after the ignored ones. No zone uses view 2, so only a direct call
  // reaches it.
  man.CameraSelect(2, true);
  EXPECT_TRUE(z.shown("/Lift"));
}

// The parent stand is turned by 90 degrees, so the panel must take the camera's rotation in world
// space; setting it as a local rotation would add the stand's turn.
TEST(CanvasCameraRotaterTest, PanelFacesTheWayTheMainCameraFaces) {
  Scene scene;
  LoadOrFail(scene, R"({ "objects": [
    { "name": "Cam", "tag": "MainCamera", "rotation": [35, -60, 0],
      "components": [ { "type": "Camera" } ] },
    { "name": "Stand", "rotation": [0, 90, 0], "children": [
      { "name": "Price", "components": [ { "type": "CanvasCameraRotater" } ] } ] }
  ] })");
  scene.Awake();
  scene.Frame(kFrame);
  Transform& panel = scene.Find("/Stand/Price")->transform();
  EXPECT_LT(Angle(panel.rotation(), Quat::Euler({35, -60, 0})), 1e-2f);
  // Turning the camera after the first frame shows that the panel keeps following it and does not
  // just copy the rotation once at the start.
  scene.Find("/Cam")->transform().SetEulerAngles({10, 20, 0});
  scene.Frame(kFrame);
  EXPECT_LT(Angle(panel.rotation(), Quat::Euler({10, 20, 0})), 1e-2f);
}

}  // namespace
}  // namespace fp::test
