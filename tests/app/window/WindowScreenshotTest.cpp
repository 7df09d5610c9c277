// Opens a real window (under Xvfb in CI), renders a fixture scene through the scene view and
// checks what reached the framebuffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../support/TempDataDir.h"
#include "app/Session.h"
#include "platform/Graphics.h"
#include "platform/SceneFile.h"
#include "platform/SceneView.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace fp {
namespace {

// Checks rendering end to end by reading single pixels back from a real window. Both tests open a
// 640 by 360 window, let SceneView turn a scene into a FrameDesc, have the renderer draw it and
// copy the framebuffer into an RGBA array. World points go through WorldToScreen with the view's
// own camera, so it has to run after Build. The first test goes through a full Session and judges
// colours; the second loads a scene from text and judges brightness against a snow-white
// background.
struct Pixel {
  int r, g, b;
};

// Expects rows of w pixels with four bytes each and drops the alpha. There is no bounds check, so
// callers must keep x and y inside the image.
Pixel At(const std::vector<uint8_t>& rgba, int w, float x, float y) {
  // Both coordinates are truncated before the multiplication; a fractional y times w would
  // otherwise shift the column. With w = 640, the point (20, 340) gives (340 * 640 + 20) * 4 =
  // 870480.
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
    // The fifth frame is not swapped, so ReadPixels runs before another swap can replace what was
    // just drawn.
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
  // Green is compared with blue rather than with a fixed limit, so a neutral or bluish background
  // passes at any brightness. A pixel with green 200 and blue 50 fails, since 200 is not below 90.
  EXPECT_LT(hidden.g, hidden.b + 40) << "the inactive green box is not drawn";

  // The label's glyphs: some yellow pixels in its rectangle at the top of the screen.
  int yellow = 0;
  // At a height of 360 this scans rows 11 to 60. A height under 250 would make the first row
  // negative and index outside the array.
  for (int y = static_cast<int>(h * 0.1f) - 25; y < static_cast<int>(h * 0.1f) + 25; ++y)
    for (int x = w / 2 - 150; x < w / 2 + 150; ++x) {
      Pixel p = At(rgba, w, static_cast<float>(x), static_cast<float>(y));
      if (p.r > 180 && p.g > 180 && p.b < 100) ++yellow;
    }
  EXPECT_GT(yellow, 50) << "the label's text is drawn";
}

// The weights add up to 10, so the result stays within 0 to 255 and pure white gives 255.
int Luma(Pixel p) {
  return (p.r * 3 + p.g * 6 + p.b) / 10;
}

// Snow-white everywhere (the clear colour), the stick held with its knob pushed right, a white
// floating label.
const char* kSnowScene = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 8, -10], "rotation": [35, 0, 0],
   "components": [{"type": "Camera"}]},
  {"name": "Garage", "position": [3, 1, 2], "components": [
    {"type": "Canvas", "worldSpace": true, "size": [160, 40, 0]},
    {"type": "UiText", "text": "UPGRADE", "fontSize": 32}]}
]})";

TEST(WindowScreenshot, StickAndFloatingLabelsReadOverSnow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  Scene scene;
  auto loaded = LoadSceneText(kSnowScene, "snow", scene);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  scene.Awake();
  WindowDesc wd;
  wd.width = 640;
  wd.height = 360;
  std::string err;
  auto window = Window::Create(wd, err);
  ASSERT_TRUE(window) << err;
  auto renderer = Renderer::Create(err);
  ASSERT_TRUE(renderer) << err;

  SceneView view;
  const float cx = 150, cy = 250, r = 70;
  view.joystick = {true, cx, cy, cx + 200, cy, r};  // pushed past the rim: the knob sits on it
  FrameDesc frame;
  frame.clear = {0.93f, 0.95f, 0.99f, 1};
  scene.Frame(1.0f / 60);
  view.Build(scene, frame, window->Width(), window->Height(), 1.0f / 60);
  renderer->Render(frame, window->Width(), window->Height());
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer->ReadPixels(rgba, w, h));
  // Kept beside the test program for people to look at.
  std::error_code ec;
  auto dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  if (!ec) SavePng((dir / "stick_over_snow.png").string(), rgba, w, h);

  // This corner lies clear of the stick, whose ring and knob span about x 80 to 252 and y 180 to
  // 320. The dark limits below are relative to this value.
  const int snow = Luma(At(rgba, w, 20, 340));
  ASSERT_GT(snow, 200) << "the fixture's ground is snow-white";
  struct Probe {
    const char* what;
    float x, y;
    bool dark;
  };
  const float k = r * 0.45f;  // the knob's radius
  // The knob's centre is on the rim at x = 220 and its radius is 31.5. The last two points are
  // about 86 and 77 from the ring's centre, beyond its radius of 70, so they test the knob and not
  // the ring.
  const Probe probes[] = {
      {"the ring's white band (top)", cx, cy - r + 2.5f, false},
      {"just outside the ring (top)", cx, cy - r - 1, true},
      {"just inside the ring (left)", cx - r + 6, cy, true},
      {"inside the ring, off its edge", cx - r + 12, cy, false},
      {"the knob, off the ring under it", cx + r + k * 0.5f, cy, false},
      {"just outside the knob (below)", cx + r, cy + k + 1, true},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    int l = Luma(At(rgba, w, p.x, p.y));
    if (p.dark)
      EXPECT_LT(l, snow - 50) << "an edge that does not stand out from the snow";
    else
      EXPECT_GT(l, 235);
  }

  // The label's letters are white like the snow; its shadow is what makes them readable.
  float lx, ly;
  // This point repeats the Garage position in kSnowScene; the two must change together.
  ASSERT_TRUE(WorldToScreen(view.camera(), {3, 1, 2}, w, h, lx, ly));
  int dark = 0;
  for (int y = static_cast<int>(ly) - 20; y < static_cast<int>(ly) + 20; ++y)
    for (int x = static_cast<int>(lx) - 70; x < static_cast<int>(lx) + 70; ++x)
      dark += Luma(At(rgba, w, static_cast<float>(x), static_cast<float>(y))) < snow - 80;
  EXPECT_GT(dark, 150) << "the floating label barely stands out from the snow";
}

}  // namespace
}  // namespace fp
