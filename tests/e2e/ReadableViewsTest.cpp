// The resort as a new player sees it: the stick means the same in every view, the plough stays in
// sight while driving, and the tutorial's markers do not all flash up on the first frame.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/TempDataDir.h"
#include "ResortDriver.h"
#include "platform/Graphics.h"
#include "player/PlayerMovement.h"
#include "tutorial/TutorialManager.h"

namespace fp {
namespace {

// The compass direction a camera looks in, in degrees from north (+z), turning east.
float Heading(const Transform& t) {
  Vec3 f = t.forward();
  return std::atan2(f.x, f.z) / kDeg2Rad;
}

TEST(ReadableViews, DrivingKeepsTheWalkingHeadingTheStickUpDrivesNorthAndThePloughStaysInView) {
  TempDataDir data("fp-e2e-views");
  ResortDriver d(data.path);
  ASSERT_TRUE(d.opened);
  d.Wait(0.5f);
  auto* player = PlayerMovement::Instance.get();
  Transform& cam = d.Get("/MainCamera").transform();
  const float walking = Heading(cam);
  EXPECT_NEAR(walking, 0, 1);

  Vec3 plough = d.Get("/Plough").transform().position();
  ASSERT_TRUE(d.WalkTo(plough + Vec3{-6, 0, -4}, 1.0f));
  ASSERT_TRUE(d.WalkTo(plough, 0.8f));
  ASSERT_TRUE(d.Until([&] { return player->vehicleBool; }, 2));
  d.Wait(2);  // the camera has glided into its driving pose
  EXPECT_NEAR(Heading(cam), walking, 1) << "boarding does not turn the view";

  // Out of the garage: the stick pushed up drives up the screen, which is north.
  d.session.SetStick(0, -1);
  for (int i = 0; i < 60; ++i) d.Frame();
  d.session.SetStick(0, 1);
  for (int i = 0; i < 30; ++i) d.Frame();  // turned round
  const Vec3 from = player->transform().position();
  for (int i = 0; i < 30; ++i) d.Frame();
  const Vec3 moved = player->transform().position() - from;
  d.session.SetStick(0, 0);
  EXPECT_GT(moved.z, 2 * std::abs(moved.x)) << "north, not off at an angle";

  // Wherever it stands now, the plough is on screen, clear of its edges.
  Camera* main = Camera::main(d.scene());
  ASSERT_NE(main, nullptr);
  for (int i = 0; i < 30; ++i) d.Frame();
  float x, y;
  ASSERT_TRUE(player->vehicleGameObjects);
  ASSERT_TRUE(
      main->WorldToScreen(player->vehicleGameObjects->transform().position(), 1280, 720, x, y));
  EXPECT_GT(x, 200);
  EXPECT_LT(x, 1080);
  EXPECT_GT(y, 150);
  EXPECT_LT(y, 620);
}

TEST(ReadableViews, EveryScriptedViewFacesNorthLikeTheFollowCamera) {
  TempDataDir data("fp-e2e-views2");
  ResortDriver d(data.path);
  ASSERT_TRUE(d.opened);
  auto* tutorial = TutorialManager::Instance.get();
  ASSERT_NE(tutorial, nullptr);
  std::vector<Ref<GameObject>> views = tutorial->tutorialCameras;
  views.push_back(tutorial->coffe1Camera);
  views.push_back(tutorial->snow1Camera);
  for (const auto& v : views) {
    ASSERT_TRUE(v);
    SCOPED_TRACE(v->name());
    EXPECT_NEAR(Heading(v->transform()), 0, 0.5f);
  }
}

TEST(ReadableViews, TheFirstFrameShowsNoMarkerAndTheFirstStepStillComesAtItsTime) {
  TempDataDir data("fp-e2e-views3");
  ResortDriver d(data.path);
  ASSERT_TRUE(d.opened);
  auto* tutorial = TutorialManager::Instance.get();
  ASSERT_NE(tutorial, nullptr);
  d.Frame();
  auto anyShown = [&] {
    for (const auto& m : tutorial->okPrefab)
      if (m && m->activeInHierarchy()) return true;
    for (const auto& c : tutorial->tutorialCameras)
      if (c && c->activeInHierarchy()) return true;
    return tutorial->level2Outline->activeInHierarchy() ||
           tutorial->level3Trigger->activeInHierarchy() || tutorial->coffe1->activeInHierarchy();
  };
  EXPECT_FALSE(anyShown());
  d.Wait(0.15f);
  EXPECT_FALSE(anyShown());
  d.Wait(0.1f);
  EXPECT_TRUE(tutorial->okPrefab[0]->activeInHierarchy()) << "step 0 after 0.2 s, as ever";
  EXPECT_TRUE(tutorial->handObject->activeInHierarchy());
}

}  // namespace
}  // namespace fp
