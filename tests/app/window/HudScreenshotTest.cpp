// The resort's screen interface in windows of four sizes, as a new player first sees it (the
// balance, the snow bar, the goal line, the first hint and the on-screen stick held) and as a
// returning player at the serving step sees it (the longest goal line: "Clear the coffee road
// with the plough"). With FP_ARTEFACT_DIR set, each frame is written there as hud-WxH.png and
// hud-returning-WxH.png (docs/screenshots/ keeps copies).
#include <gtest/gtest.h>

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

struct Size {
  int w, h;
};

class HudScreenshot : public ::testing::TestWithParam<Size> {
 protected:
  void Shoot(int level, const std::string& name);
};

TEST_P(HudScreenshot, TheInterfaceIsDrawnInsideTheWindow) {
  Shoot(0, "hud");
}

TEST_P(HudScreenshot, AReturningPlayersLongestGoalLineIsDrawnInsideTheWindow) {
  Shoot(6, "hud-returning");
}

void HudScreenshot::Shoot(int level, const std::string& name) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  const Size size = GetParam();
  TempDataDir dir("fp-hud-shot");
  Storage::SetDataDirectory(dir.path);
  Prefs::Reload();
  Prefs::SetInt("LEVEL", level);
  Session s;
  SessionOptions o;
  o.scenePath = std::string(FP_SOURCE_DIR) + "/assets/scenes/resort.json";
  o.dataDir = dir.path;
  o.logToFile = false;
  std::string err;
  ASSERT_TRUE(s.Open(o, &err)) << err;

  WindowDesc wd;
  wd.width = size.w;
  wd.height = size.h;
  wd.hidden = true;
  wd.vsync = false;
  auto window = Window::Create(wd, err);
  ASSERT_TRUE(window) << err;
  auto renderer = Renderer::Create(err);
  ASSERT_TRUE(renderer) << err;
  const int w = window->Width(), h = window->Height();
  Screen::SetSize(w, h);
  Screen::SetPixelDensity(window->PixelDensity());

  // Two seconds in: the first step's line and hint are up, the stick is held low on the left.
  SceneView view;
  FrameDesc frame;
  for (int i = 0; i < 120; ++i) {
    s.Step(1.0f / 60);
    view.joystick = {true,          w * 0.2f,       h * 0.75f,
                     w * 0.2f + 20, h * 0.75f - 30, std::max(50.0f, std::min(w, h) * 0.1f)};
    view.Build(s.scene(), frame, w, h, 1.0f / 60);
  }
  renderer->Render(frame, w, h);
  std::vector<uint8_t> rgba;
  int pw = 0, ph = 0;
  ASSERT_TRUE(renderer->ReadPixels(rgba, pw, ph));
  ASSERT_EQ(pw, w);
  ASSERT_EQ(ph, h);
  if (const char* out = std::getenv("FP_ARTEFACT_DIR")) {
    EXPECT_TRUE(SavePng(
        std::string(out) + "/" + name + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png",
        rgba, pw, ph));
  }
  // Every screen text of the frame lies inside the window.
  for (const TextItem& t : frame.texts) {
    if (t.layer != UiLayer::Screen) continue;
    const float tw = renderer->MeasureText(t.text, t.size);
    const float left = t.align == TextAlign::Center ? t.x - tw / 2 : t.x;
    EXPECT_GE(left, 0) << t.text;
    EXPECT_LE(left + tw, static_cast<float>(w)) << t.text;
    EXPECT_GE(t.y, 0) << t.text;
    EXPECT_LE(t.y + t.size, static_cast<float>(h)) << t.text;
  }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, HudScreenshot,
                         ::testing::Values(Size{800, 600}, Size{1280, 720}, Size{1920, 1080},
                                           Size{480, 720}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
}  // namespace fp
