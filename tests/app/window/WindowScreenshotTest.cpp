// Opens a real window (under Xvfb in CI), renders a fixture scene through the scene view and
// checks what reached the framebuffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../../support/TempDataDir.h"
#include "app/Session.h"
#include "platform/Graphics.h"
#include "platform/SceneView.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace fp {
namespace {

struct Pixel {
  int r, g, b;
};

Pixel At(const std::vector<uint8_t>& rgba, int w, float x, float y) {
  std::size_t i = (static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

TEST(WindowScreenshot, DrawsVisibleObjectsAndLabelsAndSkipsHiddenOnes) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  TempDataDir dir("fp-shot-test");
  Session s;
  SessionOptions o;
  o.scenePath = std::string(FP_SOURCE_DIR) + "/tests/fixtures/screenshot.json";
  o.dataDir = dir.path;
  o.logToFile = false;
  std::string err;
  ASSERT_TRUE(s.Open(o, &err)) << err;

  WindowDesc wd;
  wd.width = 640;
  wd.height = 360;
  auto window = Window::Create(wd, err);
  ASSERT_TRUE(window) << err;
  auto renderer = Renderer::Create(err);
  ASSERT_TRUE(renderer) << err;

  SceneView view;
  FrameDesc frame;
  for (int i = 0; i < 5; ++i) {
    s.Step(1.0f / 60);
    view.Build(s.scene(), frame, window->Width(), window->Height(), 1.0f / 60);
    renderer->Render(frame, window->Width(), window->Height());
    if (i < 4) window->Swap();
  }
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer->ReadPixels(rgba, w, h));
  ASSERT_GT(w, 0);

  float px, py;
  ASSERT_TRUE(WorldToScreen(view.camera(), {-2, 1, 0}, w, h, px, py));
  Pixel player = At(rgba, w, px, py);
  EXPECT_GT(player.r, 120) << "the player's red box is drawn where it projects";
  EXPECT_LT(player.g, 60);
  EXPECT_LT(player.b, 60);

  ASSERT_TRUE(WorldToScreen(view.camera(), {2, 1, 0}, w, h, px, py));
  Pixel hidden = At(rgba, w, px, py);
  EXPECT_LT(hidden.g, hidden.b + 40) << "the inactive green box is not drawn";

  // The label's glyphs: some yellow pixels in its rectangle at the top of the screen.
  int yellow = 0;
  for (int y = static_cast<int>(h * 0.1f) - 25; y < static_cast<int>(h * 0.1f) + 25; ++y)
    for (int x = w / 2 - 150; x < w / 2 + 150; ++x) {
      Pixel p = At(rgba, w, static_cast<float>(x), static_cast<float>(y));
      if (p.r > 180 && p.g > 180 && p.b < 100) ++yellow;
    }
  EXPECT_GT(yellow, 50) << "the label's text is drawn";
}

}  // namespace
}  // namespace fp
