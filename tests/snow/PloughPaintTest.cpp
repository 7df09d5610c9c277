// The plough clears snow visibly: the brushes on its blade models paint the resort's snowed-in
// roads and snowy ground, and the counted roads report the share cleared.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../support/TempDataDir.h"
#include "app/Session.h"
#include "platform/Log.h"
#include "platform/Paint.h"
#include "platform/SceneFile.h"
#include "snow/VehicleContoller.h"

namespace fp {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kBladeWidth[] = {2.6f, 3.4f, 4.2f};  // the three blade models

struct Resort {
  Resort() {
    Log::SetStderr(false);
    SessionOptions o;
    o.scenePath = std::string(FP_SOURCE_DIR) + "/assets/scenes/resort.json";
    o.dataDir = data.path;
    o.logToFile = false;
    std::string err;
    opened = session.Open(o, &err);
    EXPECT_TRUE(opened) << err;
    Log::SetStderr(true);
  }
  Scene& scene() { return session.scene(); }
  GameObject& Get(const std::string& path) {
    GameObject* o = scene().Find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  PaintSurface* SurfaceOf(const std::string& path) {
    return Get(path).GetComponent<PaintSurface>();
  }
  float Cleared(const std::string& road) {
    return Get(road).GetComponent<PaintCoverageCounter>()->contributions.at(0).ratio;
  }
  // Shows blade model `level` alone, as the upgrades do.
  void ShowBlade(int level) {
    for (int i = 0; i < 3; ++i) Get("/Plough/Blade" + std::to_string(i)).SetActive(i == level);
  }
  // Carries the plough, facing +z, from `from` to `to` at `step` metres a frame.
  void Drive(Vec3 from, Vec3 to, float step) {
    Transform& t = Get("/Plough").transform();
    t.SetEulerAngles({0, 0, 0});
    float length = Distance(from, to);
    for (float s = 0; s <= length; s += step) {
      t.SetPosition(Lerp(from, to, s / length));
      session.Step(kFrame);
    }
  }

  TempDataDir data{"fp-plough-paint"};
  Session session;
  LogCapture log;  // the blade logs its ray's layer every frame
  bool opened = false;
};

TEST(PloughPaint, TheBladesCarryBrushesAndTheCountersAreTheSnowedInRoads) {
  Resort r;
  ASSERT_TRUE(r.opened);
  auto* vehicle = r.Get("/Plough").GetComponent<VehicleContoller>();
  ASSERT_NE(vehicle, nullptr);
  EXPECT_EQ(vehicle->paintColorCount1.get(),
            r.Get("/Road/WestRoad").GetComponent<PaintCoverageCounter>());
  EXPECT_EQ(vehicle->paintColorCount2.get(),
            r.Get("/Road/NorthRoad").GetComponent<PaintCoverageCounter>());
  EXPECT_EQ(vehicle->snowPaint.get(), &r.Get("/Plough/Blade0"));
  for (int i = 0; i < 3; ++i)
    EXPECT_NE(r.Get("/Plough/Blade" + std::to_string(i)).GetComponent<PaintBrush>(), nullptr);

  // Snow lies where the plough clears it, and nowhere that is swept already.
  for (const char* snowy : {"/Road/WestRoad", "/Road/NorthRoad", "/Ground/Valley"}) {
    PaintSurface* s = r.SurfaceOf(snowy);
    ASSERT_NE(s, nullptr) << snowy;
    ASSERT_TRUE(s->Prepare());
    EXPECT_EQ(s->Coverage(s->baseColor), 1.0f) << snowy << " starts white";
  }
  for (const char* swept : {"/Ground/Plaza", "/Road/MainRoad", "/Garage/Apron"})
    EXPECT_EQ(r.SurfaceOf(swept), nullptr) << swept;
}

TEST(PloughPaint, DrivingTheNorthRoadClearsATrackAsWideAsTheBladeShown) {
  Resort r;
  ASSERT_TRUE(r.opened);
  r.session.Step(kFrame);  // the upgrades show the saved blade in their first frame
  PaintSurface* road = r.SurfaceOf("/Road/NorthRoad");
  PaintSurface* valley = r.SurfaceOf("/Ground/Valley");
  float previous = 0;
  for (int level = 0; level < 3; ++level) {
    SCOPED_TRACE(level);
    r.ShowBlade(level);
    road->Clear();
    // The blade hangs 2.2 m ahead of the plough: it runs from z = 10.2 to z = 30.2 on the road,
    // which spans z = 5..35 and x = -3.5..3.5.
    r.Drive({0, 2.75f, 8}, {0, 2.75f, 28}, 0.25f);
    const float w = kBladeWidth[level];
    const float expected = (w * 20 + kPi * w * w / 4) / (7 * 30);
    EXPECT_NEAR(r.Cleared("/Road/NorthRoad"), expected, 0.01f);
    EXPECT_GT(r.Cleared("/Road/NorthRoad"), previous + 0.03f);
    previous = r.Cleared("/Road/NorthRoad");
    EXPECT_EQ(r.Cleared("/Road/WestRoad"), 0);
    EXPECT_GT(1 - valley->Coverage(valley->baseColor), 0) << "the ground beneath is cleared too";
  }
}

TEST(PloughPaint, ThreeOverlappingPassesClearTheWholeWestRoad) {
  Resort r;
  ASSERT_TRUE(r.opened);
  // The west road spans x = -27..-13, z = -11..-5. Facing +z the blade sits at the plough's
  // z + 2.2: three overlapping 2.6 m passes centred on z = -9.8, -7.8 and -5.8 cover it all.
  for (float z : {-12.0f, -10.0f, -8.0f}) r.Drive({-28, 2.75f, z}, {-12, 2.75f, z}, 0.3f);
  EXPECT_GT(r.Cleared("/Road/WestRoad"), 0.99f);
  EXPECT_LE(r.Cleared("/Road/WestRoad"), 1.0f);
}

TEST(PloughPaintSceneCheck, NamesTheSnowPaintObjectAndBladeModelsWithoutABrush) {
  struct Case {
    bool brush[3];  // on blade models 0, 1, 2 (the snow-paint object is model 0)
    std::vector<std::string> warnings;
  };
  const std::vector<Case> cases = {
      {{true, true, true}, {}},
      {{true, false, true},
       {"/Upgrades: UpgradeManager.upgradeScaleObjects[1] /Plough/B1 carries "
        "no PaintBrush"}},
      {{false, true, true},
       {"/Plough: VehicleContoller.snowPaint /Plough/B0 carries no PaintBrush",
        "/Upgrades: UpgradeManager.upgradeScaleObjects[0] /Plough/B0 carries no PaintBrush"}},
      {{false, false, false}, {"/Plough: VehicleContoller.snowPaint /Plough/B0 carries no"}},
  };
  for (const auto& c : cases) {
    std::string blades;
    for (int i = 0; i < 3; ++i) {
      std::string brush = c.brush[i] ? R"([{"type": "PaintBrush"}])" : "[]";
      blades += std::string(i ? ", " : "") + R"({"name": "B)" + std::to_string(i) +
                R"(", "components": )" + brush + "}";
    }
    std::string json = R"({"objects": [
      {"name": "Road", "components": [{"type": "PaintSurface"}]},
      {"name": "Plough", "components": [{"type": "BoxCollider"},
        {"type": "VehicleContoller", "snowPaint": "./B0"}], "children": [)" +
                       blades + R"(]},
      {"name": "Upgrades", "components": [{"type": "UpgradeManager",
        "upgradeScaleObjects": ["/Plough/B0", "/Plough/B1", "/Plough/B2"]}]}]})";
    Scene scene;
    SceneLoadResult r = LoadSceneText(json, "fixture", scene);
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<std::string> found;
    for (const auto& w : r.warnings)
      if (w.find("carries no PaintBrush") != std::string::npos) found.push_back(w);
    ASSERT_EQ(found.size(), c.warnings.size());
    for (std::size_t i = 0; i < found.size(); ++i)
      EXPECT_EQ(found[i].rfind(c.warnings[i], 0), 0u) << found[i];
  }
}

}  // namespace
}  // namespace fp
