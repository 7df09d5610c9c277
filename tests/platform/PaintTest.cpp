// Paint-on-mesh: the coverage a stamp leaves on a surface of any shape and pose, brushes painting
// in the frame loop, the renderer's view of a mask, and the scene checks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Paint.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"

#include "PaintFixture.h"

namespace fp {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

// Lines of the log that contain `text`.
int Mentions(const LogCapture& log, const std::string& text) {
  int n = 0;
  for (const auto& l : log.lines) n += l.text.find(text) != std::string::npos;
  return n;
}

long Recount(const PaintSurface& s, int index) {
  long n = 0;
  for (long i = 0; i < s.texelCount(); ++i) n += s.texels()[i] == index;
  return n;
}

// ---- coverage arithmetic ----

struct StampSpec {
  Vec3 from, to;  // points of the object's own space (the top face is y = 0.5 for a box)
  float radius;   // world metres
  Color color;
};
// A dab at (x, z) of a box's top face, and a sweep across it.
StampSpec Dab(float x, float z, float radius, Color c = kRed) {
  return {{x, 0.5f, z}, {x, 0.5f, z}, radius, c};
}
StampSpec Sweep(float x0, float z0, float x1, float z1, float radius, Color c = kRed) {
  return {{x0, 0.5f, z0}, {x1, 0.5f, z1}, radius, c};
}

struct Pose {
  Vec3 rotation, scale;
  MeshKind kind = MeshKind::Box;
  float density = 10;
};

struct CoverageCase {
  const char* name;
  Pose pose;
  std::vector<StampSpec> stamps;
  std::vector<std::pair<Color, float>> expected;  // share of the surface per colour
};

TEST(PaintCoverage, StampsCoverTheAreaTheyPassOverOnAnySurface) {
  const float pi = kPi;
  const Pose square{{}, {10, 1, 10}};
  const float cos40 = std::cos(40 * kDeg2Rad);
  const std::vector<CoverageCase> cases = {
      {"disc inside", square, {Dab(0, 0, 1)}, {{kRed, pi / 100}}},
      {"disc across an edge", square, {Dab(0.5f, 0, 1)}, {{kRed, pi / 200}}},
      {"disc over a corner", square, {Dab(0.5f, 0.5f, 1)}, {{kRed, pi / 400}}},
      {"non-square surface", {{}, {20, 1, 5}}, {Dab(0.1f, 0.1f, 1)}, {{kRed, pi / 100}}},
      // Centred on the rotated face's long edge: half the disc lies on the surface.
      {"rotated and scaled, on its edge",
       {{0, 30, 0}, {10, 1, 4}},
       {Dab(0.2f, 0.5f, 1)},
       {{kRed, pi / 2 / 40}}},
      {"mirrored", {{}, {-10, 1, 10}}, {Dab(0.5f, 0, 1)}, {{kRed, pi / 200}}},
      // Seen from above the disc stretches over the slope: 1 / cos 40 as much face.
      {"tilted face", {{40, 0, 0}, {10, 1, 10}}, {Dab(0, 0, 1)}, {{kRed, pi / cos40 / 100}}},
      {"plane mesh",
       {{}, {2, 1, 1}, MeshKind::Plane, 5},
       {{{0, 0, 0}, {0, 0, 0}, 2, kRed}},
       {{kRed, 4 * pi / 200}}},
      // A sweep from off the surface: a 5 m by 2 m strip and the half disc at its end.
      {"sweep coming in over an edge",
       square,
       {Sweep(-0.8f, 0, 0, 0, 1)},
       {{kRed, (10 + pi / 2) / 100}}},
      {"the same spot three times",
       square,
       {Dab(0, 0, 1), Dab(0, 0, 1), Dab(0, 0, 1)},
       {{kRed, pi / 100}}},
      {"two colours, one over the other",
       square,
       {Dab(0, 0, 2), Dab(0, 0, 1, kBlue)},
       {{kRed, 3 * pi / 100}, {kBlue, pi / 100}}},
      {"a disc entirely off the surface", square, {Dab(0.8f, 0, 1)}, {{kRed, 0}}},
      {"a brush larger than the world", square, {Dab(0, 0, 1e20f)}, {{kRed, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    PaintSurface& s =
        MakeSurface(scene, {}, c.pose.rotation, c.pose.scale, c.pose.density, c.pose.kind);
    const Transform& t = s.transform();
    for (const auto& st : c.stamps)
      s.Stamp(t.TransformPoint(st.from), t.TransformPoint(st.to), st.radius,
              s.ColorIndex(st.color));
    float unpainted = 1;
    for (const auto& [color, share] : c.expected) {
      EXPECT_NEAR(s.Coverage(color), share, 0.0015f);
      unpainted -= s.Coverage(color);
    }
    EXPECT_NEAR(s.Coverage(s.baseColor), unpainted, 1e-5f);
  }
}

TEST(PaintCoverage, TheMaskFollowsTheFacesWorldSizeAndDensity) {
  struct Case {
    Vec3 scale;
    MeshKind kind;
    float density;
    int width, height;
  };
  for (const Case& c :
       {Case{{14, 0.1f, 6}, MeshKind::Box, 8, 112, 48},
        Case{{7, 0.1f, 30}, MeshKind::Box, 8, 56, 240}, Case{{1, 1, 2}, MeshKind::Plane, 4, 40, 80},
        Case{{0.1f, 1, 0.1f}, MeshKind::Box, 4, 1, 1}}) {
    Scene scene;
    PaintSurface& s = MakeSurface(scene, {}, {0, 25, 0}, c.scale, c.density, c.kind);
    ASSERT_TRUE(s.Prepare());
    EXPECT_EQ(s.width(), c.width);
    EXPECT_EQ(s.height(), c.height);
    EXPECT_EQ(s.CountOf(0), s.texelCount());
  }
}

// Texture space: u along the object's local x, v along local z, (0, 0) at the (-x, -z) corner.
TEST(PaintCoverage, TexelsLieWhereTheFaceIsInTheWorld) {
  Scene scene;
  PaintSurface& s = MakeSurface(scene, {}, {0, 90, 0}, {8, 1, 4}, 2);
  s.transform().SetPosition({100, 3, -50});
  const Transform& t = s.transform();
  float u = 0, v = 0;
  ASSERT_TRUE(s.ToTexture(t.TransformPoint({-0.5f, 0.5f, -0.5f}), u, v));
  EXPECT_NEAR(u, 0, 1e-4f);
  EXPECT_NEAR(v, 0, 1e-4f);
  ASSERT_TRUE(s.ToTexture(t.TransformPoint({0.25f, 0.5f, 0.5f}), u, v));
  EXPECT_NEAR(u, 0.75f, 1e-4f);
  EXPECT_NEAR(v, 1, 1e-4f);
  // A small stamp on the centre of texel (12, 6) of the 16 by 8 mask.
  s.Stamp(t.TransformPoint({12.5f / 16 - 0.5f, 0.5f, 6.5f / 8 - 0.5f}), 0.1f, s.ColorIndex(kRed));
  EXPECT_EQ(s.CountOf(1), 1);
  EXPECT_EQ(s.At(12, 6), 1);
  float h = 0;
  ASSERT_TRUE(s.HeightAbove({100, 5, -50}, h));
  EXPECT_NEAR(h, 1.5f, 1e-4f);  // the top face is at 3 + 0.5
}

TEST(PaintCoverage, IncrementalCountsAndCounterRatiosEqualAFullRecount) {
  Scene scene;
  PaintSurface& s = MakeSurface(scene, {}, {10, 35, 0}, {12, 0.5f, 7}, 9);
  auto* counter = s.gameObject().AddComponent<PaintCoverageCounter>();
  counter->contributions = {{kBlue, 0}, {kRed, 0}, {s.baseColor, 0}};
  const Color colors[] = {kRed, kBlue, {0, 1, 0, 1}};
  unsigned seed = 12345;
  auto next = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 60; ++i) {
    Vec3 a{next(-8, 8), 0, next(-6, 6)}, b{a.x + next(-3, 3), 0, a.z + next(-3, 3)};
    s.Stamp(a, b, next(0.2f, 1.5f), s.ColorIndex(colors[i % 3]));
    long total = 0;
    for (int k = 0; k <= 3; ++k) {
      ASSERT_EQ(s.CountOf(k), Recount(s, k)) << "colour " << k << " after stamp " << i;
      total += s.CountOf(k);
    }
    ASSERT_EQ(total, s.texelCount());
    const double n = static_cast<double>(s.texelCount());
    EXPECT_FLOAT_EQ(counter->contributions[0].ratio, static_cast<float>(Recount(s, 2) / n));
    EXPECT_FLOAT_EQ(counter->contributions[1].ratio, static_cast<float>(Recount(s, 1) / n));
    EXPECT_FLOAT_EQ(counter->contributions[2].ratio, static_cast<float>(Recount(s, 0) / n));
  }
}

TEST(PaintCoverage, NonsenseStampsPaintNothing) {
  Scene scene;
  PaintSurface& s = MakeSurface(scene, {}, {}, {10, 1, 10}, 10);
  const int red = s.ColorIndex(kRed);
  struct Case {
    Vec3 at;
    float radius;
    int index;
  };
  for (const Case& c : {Case{{NAN, 0, 0}, 1, red}, Case{{0, 0, INFINITY}, 1, red},
                        Case{{0, 0, 0}, NAN, red}, Case{{0, 0, 0}, -1, red},
                        Case{{0, 0, 0}, 0, red}, Case{{0, 0, 0}, 1, -1}, Case{{0, 0, 0}, 1, 256}}) {
    EXPECT_EQ(s.Stamp(c.at, c.radius, c.index), 0);
    EXPECT_EQ(s.CountOf(0), s.texelCount());
  }
}

// ---- what the renderer reads ----

TEST(PaintMask, TheDirtyRectangleHoldsWhatChangedSinceTheLastUpload) {
  Scene scene;
  PaintSurface& s = MakeSurface(scene, {}, {}, {10, 1, 10}, 10);
  ASSERT_TRUE(s.Prepare());
  EXPECT_EQ(s.TakeDirtyRect(), (PaintRect{0, 0, 100, 100}));  // the first upload is all of it
  EXPECT_TRUE(s.dirtyRect().empty());

  // A 1 m disc at world (2, 3): texel centres 2 +- 1 m from column 70, rows 80 +- 10.
  const int red = s.ColorIndex(kRed);
  long changed = s.Stamp({2, 0.5f, 3}, 1, red);
  EXPECT_EQ(changed, s.CountOf(red));
  EXPECT_EQ(s.dirtyRect(), (PaintRect{60, 70, 20, 20}));
  std::uint64_t revision = s.revision();
  EXPECT_EQ(s.Stamp({2, 0.5f, 3}, 1, red), 0);  // nothing new: no change, no new revision
  EXPECT_EQ(s.revision(), revision);

  // A second stamp grows the rectangle to hold both.
  s.Stamp({-4, 0.5f, -4}, 0.5f, red);
  EXPECT_EQ(s.TakeDirtyRect(), (PaintRect{5, 5, 75, 85}));
  EXPECT_TRUE(s.TakeDirtyRect().empty());
  EXPECT_EQ(s.Stamp({-4, 0.5f, -4}, 0.5f, red), 0);
  EXPECT_TRUE(s.dirtyRect().empty());

  EXPECT_EQ(s.ColorOf(0), s.baseColor);
  EXPECT_EQ(s.ColorOf(red), kRed);
  EXPECT_EQ(s.At(70, 80), red);
  EXPECT_EQ(s.At(10, 80), 0);
  ASSERT_EQ(PaintSurfaces(scene).size(), 1u);
  EXPECT_EQ(PaintSurfaces(scene)[0], &s);
}

TEST(PaintMask, ADensityBeyondTheCapMakesACoarserMaskAndABadOneNone) {
  {
    Scene scene;
    LogCapture log;
    PaintSurface& s = MakeSurface(scene, {}, {}, {200, 1, 100}, 1000);
    ASSERT_TRUE(s.Prepare());
    EXPECT_LE(s.texelCount(), PaintSurface::kMaxTexels);
    EXPECT_GT(s.texelCount(), PaintSurface::kMaxTexels * 9 / 10);
    EXPECT_NEAR(static_cast<float>(s.width()) / static_cast<float>(s.height()), 2.0f, 0.01f);
    EXPECT_EQ(Mentions(log, "/Surface: density 1000.000000 would need 20000000000 texels"), 1);
    // Painting still covers the right share.
    s.Stamp({0, 0.5f, 0}, 10, s.ColorIndex(kRed));
    EXPECT_NEAR(s.Coverage(kRed), kPi * 100 / 20000, 0.0005f);
  }
  for (float bad : {0.0f, -3.0f, NAN}) {
    Scene scene;
    LogCapture log;
    PaintSurface& s = MakeSurface(scene, {}, {}, {10, 1, 10}, bad);
    EXPECT_FALSE(s.Prepare());
    EXPECT_EQ(s.Stamp({0, 0.5f, 0}, 1, s.ColorIndex(kRed)), 0);
    EXPECT_EQ(s.Coverage(kRed), 0);
    EXPECT_EQ(Mentions(log, "is not a positive number"), 1);
  }
}

// ---- brushes in the frame loop ----

// A 40 m by 4 m road on paint layer 3 whose top is at y = 0, counted in red; a red brush half a
// metre above it at its west end.
std::string RoadScene(const std::string& brushObject = "", const std::string& brushFields = "") {
  return R"({"objects": [
    {"name": "Road", "position": [0, -0.05, 0], "scale": [40, 0.1, 4], "components": [
      {"type": "PaintCoverageCounter", "contributions": [{"color": [1, 0, 0]}]},
      {"type": "MeshRenderer"}, {"type": "PaintSurface", "density": 10, "layer": 3}]},
    {"name": "Blade", "position": [-15, 0.5, 0])" +
         brushObject + R"(, "components": [
      {"type": "PaintBrush", "radius": 0.5, "color": [1, 0, 0], "layers": 8, "reach": 1)" +
         brushFields + R"(}]}
  ]})";
}

struct Road {
  explicit Road(const std::string& json) {
    auto r = LoadSceneText(json, "fixture", scene);
    EXPECT_TRUE(r.ok) << r.error;
    if (!r.ok) return;
    scene.Awake();
    road = scene.Find("/Road")->GetComponent<PaintSurface>();
    counter = scene.Find("/Road")->GetComponent<PaintCoverageCounter>();
    blade = scene.Find("/Blade");
    scene.Frame(kFrame);  // the first dab, where the blade stands
  }
  // Moves the blade along x to `toX`, `step` metres a frame, one frame per step.
  void Drive(float toX, float step) {
    Transform& t = blade->transform();
    while (std::fabs(t.position().x - toX) > 1e-4f) {
      Vec3 p = t.position();
      p.x = p.x < toX ? std::min(toX, p.x + step) : std::max(toX, p.x - step);
      t.SetPosition(p);
      scene.Frame(kFrame);
    }
  }
  float ratio() const { return counter->contributions[0].ratio; }
  Scene scene;
  PaintSurface* road = nullptr;
  PaintCoverageCounter* counter = nullptr;
  GameObject* blade = nullptr;
};

TEST(PaintBrushes, ABrushClearsItsTrackAsItMovesOverTheSurface) {
  const float track = (30 * 1.0f + kPi * 0.25f) / 160;  // 30 m by 1 m and the round ends
  struct Case {
    const char* name;
    std::string object, fields;
    float expected;
  };
  const std::vector<Case> cases = {
      {"within reach", "", "", track},
      {"a scaled blade paints wider", R"(, "scale": [2, 1, 0.5])", "", (30 * 2.0f + kPi) / 160},
      {"too high above the surface", "", R"(, "reach": 0.4)", 0},
      {"not on the surface's layer", "", R"(, "layers": 7)", 0},
      {"switched off", "", R"(, "active": false)", 0},
      {"on an inactive object", R"(, "active": false)", "", 0},
      {"disabled", "", R"(, "enabled": false)", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Road r(RoadScene(c.object, c.fields));
    ASSERT_NE(r.counter, nullptr);
    r.Drive(15, 0.25f);
    EXPECT_NEAR(r.ratio(), c.expected, 0.002f);
    EXPECT_EQ(r.road->Coverage(kRed), r.ratio());
  }
}

TEST(PaintBrushes, AFastBrushLeavesNoGapsBetweenFrames) {
  Road r(RoadScene());
  r.Drive(15, 3.0f);  // 180 m/s: six brush widths a frame
  const PaintSurface& s = *r.road;
  // Along the middle row every texel from the start to the end of the drive is painted.
  int row = s.height() / 2, gaps = 0;
  for (int x = 0; x < s.width(); ++x) {
    float worldX = -20 + (static_cast<float>(x) + 0.5f) / 10;
    if (worldX > -15 && worldX < 15) gaps += s.At(x, row) == 0;
  }
  EXPECT_EQ(gaps, 0);
  EXPECT_NEAR(r.ratio(), (30 + kPi * 0.25f) / 160, 0.002f);
}

TEST(PaintBrushes, AStrokeStartsAfreshAfterTheBrushWasAwayOrJumped) {
  struct Case {
    const char* name;
    void (*away)(GameObject& blade);
    void (*back)(GameObject& blade);
  };
  const std::vector<Case> cases = {
      {"object deactivated", [](GameObject& b) { b.SetActive(false); },
       [](GameObject& b) { b.SetActive(true); }},
      {"brush disabled", [](GameObject& b) { b.GetComponent<PaintBrush>()->SetEnabled(false); },
       [](GameObject& b) { b.GetComponent<PaintBrush>()->SetEnabled(true); }},
      {"brush switched off", [](GameObject& b) { b.GetComponent<PaintBrush>()->active = false; },
       [](GameObject& b) { b.GetComponent<PaintBrush>()->active = true; }},
      // Close enough for a sweep, but the stroke left the surface's reach on the way.
      {"lifted out of reach",
       [](GameObject& b) {
         b.transform().SetPosition({8, 3, 0});
       },
       [](GameObject&) {}},
      {"a jump longer than maxStep", [](GameObject&) {}, [](GameObject&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Road r(RoadScene());
    c.away(*r.blade);  // after a dab at x = -15
    r.scene.Frame(kFrame);
    r.blade->transform().SetPosition({10, 0.5f, 0});
    c.back(*r.blade);
    r.scene.Frame(kFrame);  // a dab at x = 10, and nothing between
    EXPECT_NEAR(r.ratio(), 2 * kPi * 0.25f / 160, 0.0005f);
    EXPECT_EQ(r.road->At(200, 20), 0);  // world x = 0
  }
}

// A brush standing still stamps nothing once it has painted where it stands, yet paints again
// whatever changed under it.
TEST(PaintBrushes, AStillBrushPaintsAgainWhatChangedUnderIt) {
  struct Case {
    const char* name;
    void (*change)(Road& r);
    Color paints;       // the colour the texel under the blade ends in
    float edge = 0.4f;  // metres from the blade's centre that are painted too
  };
  const std::vector<Case> cases = {
      {"nothing", [](Road&) {}, kRed},
      {"the surface cleared", [](Road& r) { r.road->Clear(); }, kRed},
      {"painted over in another colour",
       [](Road& r) {
         r.road->Stamp({-15, 0, 0}, 2.0f, r.road->ColorIndex(kBlue));
       },
       kRed},
      {"the surface moved under it",
       [](Road& r) {
         r.road->transform().SetPosition({2, -0.05f, 0});
       },
       kRed},
      {"the brush's colour changed",
       [](Road& r) { r.blade->GetComponent<PaintBrush>()->color = kBlue; }, kBlue},
      {"the brush grew",
       [](Road& r) {
         r.blade->transform().SetLocalScale({3, 1, 3});
       },
       kRed, 1.3f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Road r(RoadScene());
    for (int i = 0; i < 3; ++i) r.scene.Frame(kFrame);  // standing still at x = -15
    c.change(r);
    r.scene.Frame(kFrame);
    r.scene.Frame(kFrame);
    const int want = r.road->FindColor(c.paints);
    ASSERT_GT(want, 0);
    for (Vec3 at : {Vec3{-15, 0, 0}, Vec3{-15 + c.edge, 0, 0}, Vec3{-15, 0, -c.edge}}) {
      float u = 0, v = 0;
      ASSERT_TRUE(r.road->ToTexture(at, u, v));
      const int x = static_cast<int>(u * static_cast<float>(r.road->width()));
      const int y = static_cast<int>(v * static_cast<float>(r.road->height()));
      EXPECT_EQ(r.road->At(x, y), want) << ToString(at);
    }
  }
}

TEST(PaintBrushes, CountersFollowTheirOwnSurfaceInCopiesAndAfterDestruction) {
  Road r(RoadScene());
  GameObject& copy = r.scene.Instantiate(*r.scene.Find("/Road"));
  copy.SetName("Copy");
  copy.transform().SetPosition({0, -0.05f, 10});
  auto* copyCounter = copy.GetComponent<PaintCoverageCounter>();
  ASSERT_NE(copyCounter->surface(), nullptr);
  EXPECT_NE(copyCounter->surface(), r.road);
  const float copied = copyCounter->contributions[0].ratio;  // the first dab came along
  EXPECT_EQ(copied, r.ratio());
  EXPECT_GT(copied, 0);
  r.Drive(15, 0.25f);
  EXPECT_GT(r.ratio(), 0.1f);
  EXPECT_EQ(copyCounter->contributions[0].ratio, copied);  // the copy lies 10 m away

  auto summary = PaintCoverageByPath(r.scene);
  ASSERT_EQ(summary.size(), 2u);
  EXPECT_EQ(summary[0], (std::pair<std::string, float>("/Copy", copied)));
  EXPECT_EQ(summary[1], (std::pair<std::string, float>("/Road", r.ratio())));

  r.scene.Destroy(*r.scene.Find("/Road"));
  r.scene.Frame(kFrame);
  r.Drive(0, 0.25f);  // brushes keep running with the surface gone
  EXPECT_EQ(PaintSurfaces(r.scene).size(), 1u);
  EXPECT_EQ(PaintCoverageByPath(r.scene).size(), 1u);
}

// ---- scene checks ----

TEST(PaintSceneChecks, NameCountersWithoutSurfacesBrushesThatReachNothingAndHugeMasks) {
  struct Case {
    const char* name;
    std::string objects;
    std::string warning;  // empty: no paint warning
  };
  const std::string surface =
      R"({"name": "Road", "scale": [10, 1, 10], "components": [
           {"type": "PaintSurface", "layer": 2}, {"type": "PaintCoverageCounter"}]})";
  const std::vector<Case> cases = {
      {"a sound set-up", surface + R"(, {"name": "B", "components": [
           {"type": "PaintBrush", "layers": 4}]})",
       ""},
      {"counter without a surface", R"({"name": "Lone", "components": [
           {"type": "PaintCoverageCounter"}]})",
       "/Lone: PaintCoverageCounter has no PaintSurface"},
      {"brush on other layers", surface + R"(, {"name": "B", "active": false, "components": [
           {"type": "PaintBrush", "layers": 3}]})",
       "/B: PaintBrush.layers 3 reaches no layer"},
      {"brush and no surface at all", R"({"name": "B", "components": [{"type": "PaintBrush"}]})",
       "/B: PaintBrush.layers -1 reaches no layer"},
      {"density beyond the cap", R"({"name": "Field", "scale": [300, 1, 300], "components": [
           {"type": "PaintSurface", "density": 10}]})",
       "/Field: PaintSurface.density 10.000000 needs 9000000 texels"},
      {"no density", R"({"name": "Flat", "components": [
           {"type": "PaintSurface", "density": 0}]})",
       "/Flat: PaintSurface.density 0.000000 is not a positive number"},
      {"layer out of range", R"({"name": "Odd", "components": [
           {"type": "PaintSurface", "layer": 40}]})",
       "/Odd: PaintSurface.layer 40 is not 0..31"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    auto r = LoadSceneText(R"({"objects": [)" + c.objects + "]}", "fixture", scene);
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<std::string> paint;
    for (auto& w : r.warnings)
      if (w.find("Paint") != std::string::npos) paint.push_back(w);
    if (c.warning.empty()) {
      EXPECT_TRUE(paint.empty()) << paint.front();
    } else {
      ASSERT_EQ(paint.size(), 1u);
      EXPECT_NE(paint[0].find(c.warning), std::string::npos) << paint[0];
    }
  }
}

}  // namespace
}  // namespace fp
