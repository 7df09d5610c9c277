// The plough's track as a player sees it: the game run from its command line in a window with a
// timeline that walks to the plough, boards it and drives it across the snowy valley, and a
// screenshot at the end. The cleared track must show in its own colour through the white snow.
// The PNG stays in the build directory (or FP_ARTEFACT_DIR) as plough-track.png.
//
// Where the track lies on screen comes from the same run played again headless (the game is
// deterministic at a fixed frame time and seed): its camera, the valley's mask and the plough's
// path.
#include <gtest/gtest.h>

// The PNG reader, for this test alone.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../support/TempDataDir.h"
#include "app/Commands.h"
#include "app/Session.h"
#include "platform/Graphics.h"
#include "platform/Paint.h"
#include "platform/Physics.h"
#include "platform/SceneView.h"
#include "player/PlayerMovement.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

// From the start on foot north to the garage, into the plough, then east along the garage's
// front and back south-west across the valley.
constexpr const char* kTimeline = R"({"events": [
  {"t": 0.0, "joystick": [0, 0]},
  {"t": 0.5, "joystick": [0.213, 0.977]},
  {"t": 6.1, "joystick": [0.83, 0.55]},
  {"t": 7.3, "joystick": [0.342, -0.94]},
  {"t": 10.3, "joystick": [-0.6, -0.3]},
  {"t": 13.0, "joystick": [0, 0]}
]})";
constexpr int kFrames = 840;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

Rgb Median(std::vector<Rgb> v) {
  auto mid = [&](int Rgb::*c) {
    std::vector<int> x;
    for (const Rgb& p : v) x.push_back(p.*c);
    std::nth_element(x.begin(), x.begin() + static_cast<long>(x.size() / 2), x.end());
    return x[x.size() / 2];
  };
  return {mid(&Rgb::r), mid(&Rgb::g), mid(&Rgb::b)};
}

fs::path ArtefactDir() {
  if (const char* d = std::getenv("FP_ARTEFACT_DIR")) return d;
  return fs::read_symlink("/proc/self/exe").parent_path();  // the build directory
}

TEST(PloughTrackScreenshot, TheClearedTrackShowsThroughTheWhiteSnow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  TempDataDir data("fp-track-shot");
  const std::string timeline = data.path + "/drive.json";
  std::ofstream(timeline) << kTimeline;
  const std::string png = (ArtefactDir() / "plough-track.png").string();
  fs::remove(png);

  // The scripted drive in a window, as a person would start it from the command line.
  {
    std::vector<std::string> args = {
        "frostpeak", "--data-dir", data.path + "/window",   "--screenshot",
        png,         "--frames",   std::to_string(kFrames), "--input",
        timeline};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    const int rc = RunMain(static_cast<int>(argv.size()), argv.data());
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(rc, 0) << out;
  }
  int w = 0, h = 0, n = 0;
  stbi_uc* rgba = stbi_load(png.c_str(), &w, &h, &n, 4);
  ASSERT_TRUE(rgba) << "no screenshot at " << png;
  std::vector<std::uint8_t> pixels(rgba, rgba + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(rgba);
  auto at = [&](float x, float y) {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) *
        4;
    return Rgb{pixels[i], pixels[i + 1], pixels[i + 2]};
  };

  // The same run headless, built into frames the same way (the view's particles draw on the same
  // random numbers as the game).
  Session s;
  SessionOptions o;
  o.scenePath = std::string(FP_SOURCE_DIR) + "/assets/scenes/resort.json";
  o.dataDir = data.path + "/replay";
  o.logToFile = false;
  std::string err;
  ASSERT_TRUE(s.Open(o, &err)) << err;
  std::vector<InputEvent> events;
  ASSERT_TRUE(LoadInputTimeline(timeline, events, &err)) << err;
  s.SetTimeline(events);
  Screen::SetSize(w, h);
  SceneView view;
  FrameDesc frame;
  std::vector<Vec3> path;  // the blade's path while the plough is driven
  GameObject* blade = s.scene().Find("/Plough/Blade0");  // the plough is carried once boarded
  ASSERT_TRUE(blade);
  for (int i = 0; i < kFrames; ++i) {
    s.Step(1.0f / 60);
    view.Build(s.scene(), frame, w, h, 1.0f / 60);
    if (PlayerMovement::Instance && PlayerMovement::Instance->vehicleBool)
      path.push_back(blade->transform().position());
  }
  ASSERT_GT(path.size(), 300u) << "the timeline boards the plough and drives it";
  GameObject* valley = s.scene().Find("/Ground/Valley");
  ASSERT_TRUE(valley);
  PaintSurface* snow = valley->GetComponent<PaintSurface>();
  ASSERT_TRUE(snow && snow->texels());
  const CameraDesc& cam = view.camera();

  // Discs of cleared ground the plough lays as it loads (a look of their own, in the track's
  // colour) are left out, so that what is compared is the mask's drawing alone.
  std::vector<Vec3> discs;
  for (MeshRenderer* m : s.scene().FindObjectsOfType<MeshRenderer>())
    if (m->isActiveAndEnabled() && m->gameObject().name() == "Disc")
      discs.push_back(m->transform().position());
  auto nearDisc = [&](Vec3 p) {
    for (Vec3 d : discs)
      if (std::hypot(p.x - d.x, p.z - d.z) < 2.5f) return true;
    return false;
  };
  // Whether the valley's mask is painted around a ground point, all of it or none of it.
  auto painted = [&](Vec3 p, float within, bool want) {
    for (float dx = -within; dx <= within; dx += 0.25f)
      for (float dz = -within; dz <= within; dz += 0.25f) {
        float u, v;
        if (!snow->ToTexture({p.x + dx, 0, p.z + dz}, u, v)) return false;
        const int x = std::clamp(static_cast<int>(u * snow->width()), 0, snow->width() - 1);
        const int y = std::clamp(static_cast<int>(v * snow->height()), 0, snow->height() - 1);
        if ((snow->At(x, y) != 0) != want) return false;
      }
    return true;
  };
  // The pixel showing a ground point of the valley, if nothing stands in front of it.
  auto seen = [&](Vec3 p, Rgb& out) {
    float x, y;
    if (!WorldToScreen(cam, p, w, h, x, y) || x < 0 || y < 0 || x >= w || y >= h) return false;
    const Vec3 to = p - cam.position;
    RaycastHit hit;
    if (Physics::Raycast(s.scene(), cam.position, to.Normalized(), hit, to.Length() + 0.5f) &&
        hit.gameObject() != valley)
      return false;
    out = at(x, y);
    return true;
  };

  std::vector<Rgb> track, beside;
  for (std::size_t i = 0; i + 1 < path.size(); i += 3) {
    const Vec3 p{path[i].x, 0, path[i].z};
    Vec3 side{path[i + 1].z - path[i].z, 0, path[i].x - path[i + 1].x};
    if (side.Length() < 1e-3f) continue;  // standing still
    side = side.Normalized();
    Rgb c;
    if (!nearDisc(p) && painted(p, 0.5f, true) && seen(p, c)) track.push_back(c);
    for (float off : {-3.0f, 3.0f}) {
      const Vec3 q = p + side * off;
      if (painted(q, 0.75f, false) && seen(q, c)) beside.push_back(c);
    }
  }
  ASSERT_GT(track.size(), 20u) << "the track is in view";
  ASSERT_GT(beside.size(), 20u) << "so is the snow beside it";
  const Rgb t = Median(track), b = Median(beside);
  SCOPED_TRACE(testing::Message() << "track " << t.r << "," << t.g << "," << t.b << "  snow " << b.r
                                  << "," << b.g << "," << b.b << "  (" << png << ")");
  EXPECT_GE(std::min({b.r, b.g, b.b}), 215) << "white snow beside the track";
  EXPECT_GE(std::abs(t.r - b.r) + std::abs(t.g - b.g) + std::abs(t.b - b.b), 12)
      << "the track's colour differs from the snow's";
  EXPECT_LT(t.r, b.r) << "the cleared ground is the road's grey-blue, darker in red than snow";
}

}  // namespace
}  // namespace fp
