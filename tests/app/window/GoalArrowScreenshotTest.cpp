// The goal line and its edge arrow as they reach the screen in the resort: a player at the step
// that sends them to the parking lot, north-east and out of view. With FP_ARTEFACT_DIR set, the
// frame is also written there as goal-line-and-arrow.png.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "../../support/TempDataDir.h"
#include "app/Session.h"
#include "platform/Graphics.h"
#include "platform/SceneView.h"
#include "platform/Storage.h"
#include "platform/Ui.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace fp {
namespace {

TEST(GoalArrowScreenshot, TheGoalLineAndTheArrowTowardsAnOffScreenMarkerAreDrawn) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  TempDataDir dir("fp-goal-shot");
  Storage::SetDataDirectory(dir.path);
  Prefs::Reload();
  Prefs::SetInt("LEVEL", 11);
  Session s;
  SessionOptions o;
  o.scenePath = std::string(FP_SOURCE_DIR) + "/assets/scenes/resort.json";
  o.dataDir = dir.path;
  o.logToFile = false;
  std::string err;
  ASSERT_TRUE(s.Open(o, &err)) << err;

  WindowDesc wd;
  wd.width = 1280;
  wd.height = 720;
  auto window = Window::Create(wd, err);
  ASSERT_TRUE(window) << err;
  auto renderer = Renderer::Create(err);
  ASSERT_TRUE(renderer) << err;
  const int w = window->Width(), h = window->Height();
  Screen::SetSize(w, h);

  // Step 11 shows its marker after 4 s and its camera view until 7 s; then the follow camera.
  s.Run(7.5f);
  // South-west of the plaza, the lot lies off the top right of the follow camera's view.
  s.scene().Find("/Player")->transform().SetPosition({-45, 2.75f, -25});
  SceneView view;
  FrameDesc frame;
  for (int i = 0; i < 30; ++i) {  // the view's blend back to the follow camera settles
    s.Step(1.0f / 60);
    view.Build(s.scene(), frame, w, h, 1.0f / 60);
  }
  renderer->Render(frame, w, h);
  std::vector<uint8_t> rgba;
  int pw = 0, ph = 0;
  ASSERT_TRUE(renderer->ReadPixels(rgba, pw, ph));
  ASSERT_EQ(pw, w);
  if (const char* out = std::getenv("FP_ARTEFACT_DIR")) {
    EXPECT_TRUE(SavePng(std::string(out) + "/goal-line-and-arrow.png", rgba, pw, ph));
  }
  auto at = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * pw + static_cast<std::size_t>(x)) * 4;
    return std::array<int, 3>{rgba[i], rgba[i + 1], rgba[i + 2]};
  };

  GameObject* goal = s.scene().Find("/UI/Goal");
  ASSERT_TRUE(goal && goal->activeInHierarchy());
  EXPECT_EQ(goal->GetComponent<UiText>()->text, "Visit the parking lot");
  // The line's light glyphs on its dark panel, at the top of the screen.
  int glyphs = 0;
  for (int y = 20; y < 58; ++y)
    for (int x = w / 2 - 200; x < w / 2 + 200; ++x) {
      auto p = at(x, y);
      if (p[0] > 200 && p[1] > 190 && p[2] > 130) ++glyphs;
    }
  EXPECT_GT(glyphs, 150) << "the goal's text is drawn";

  // The arrow stands against the top or right edge (the lot is north-east) and is orange there.
  GameObject* arrow = s.scene().Find("/UI/GoalArrow");
  ASSERT_TRUE(arrow && arrow->activeInHierarchy());
  const Vec3 a = arrow->transform().position();
  EXPECT_GT(a.x, w / 2.0f);
  EXPECT_LT(a.y, h / 2.0f);
  int orange = 0;
  for (int y = static_cast<int>(a.y) - 45; y < static_cast<int>(a.y) + 45; ++y)
    for (int x = static_cast<int>(a.x) - 45; x < static_cast<int>(a.x) + 45; ++x) {
      if (x < 0 || y < 0 || x >= pw || y >= ph) continue;
      auto p = at(x, y);
      if (p[0] > 200 && p[1] > 90 && p[1] < 180 && p[2] < 80) ++orange;
    }
  EXPECT_GT(orange, 300) << "the arrow's dots are drawn where it stands";
}

}  // namespace
}  // namespace fp
