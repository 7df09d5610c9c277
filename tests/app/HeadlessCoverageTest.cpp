// The headless summary reports each counted surface's cleared share and the goal line shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "platform/Math.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

// Each test plays a small scene, given as JSON text, for one second through RunMain and checks the
// summary it prints. HeadlessSummary writes the scene into a directory named after the process id,
// so test processes running side by side keep apart, and removes that directory before and after
// the run. The captured standard output is parsed as a whole, so one stray line there breaks the
// parse and fails the test, while standard error is captured and dropped.
nlohmann::json HeadlessSummary(const std::string& sceneText) {
  fs::path dir = fs::temp_directory_path() / ("fp-coverage-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "s.json") << sceneText;
  std::vector<std::string> args = {
      "frostpeak",  "--headless",           "--seconds", "1", "--scene", (dir / "s.json").string(),
      "--data-dir", (dir / "data").string()};
  // The pointers lead into the strings of args, which must not grow or change from here on.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int rc = RunMain(static_cast<int>(argv.size()), argv.data());
  std::string out = testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  fs::remove_all(dir);
  EXPECT_EQ(rc, 0);
  return nlohmann::json::parse(out);
}

TEST(HeadlessSummary, ReportsTheFirstCountedColourOfEachCounterByPath) {
  // A 10 m square under a standing 1 m brush: a disc of pi square metres painted red.
  auto j = HeadlessSummary(R"({"objects": [
    {"name": "Roads", "children": [
      {"name": "Square", "scale": [10, 1, 10], "components": [
        {"type": "PaintSurface", "density": 10},
        {"type": "PaintCoverageCounter",
         "contributions": [{"color": [1, 0, 0]}, {"color": [0, 0, 1]}]}]}]},
    {"name": "Brush", "position": [0, 1, 0], "components": [
      {"type": "PaintBrush", "radius": 1, "color": [1, 0, 0]}]}
  ]})");
  ASSERT_TRUE(j.contains("coverage")) << j.dump();
  // Square has two contributions but gets one entry, the share of red: a disc of radius 1 on 10 by
  // 10 metres, pi / 100 or about 0.031. Blue, which nothing paints, would give 0.
  ASSERT_EQ(j["coverage"].size(), 1u);
  EXPECT_NEAR(j["coverage"]["/Roads/Square"].get<double>(), kPi / 100, 0.001);
}

TEST(HeadlessSummary, LeavesCoverageOutWhenNothingIsCounted) {
  auto j = HeadlessSummary(R"({"objects": [{"name": "Nothing"}]})");
  EXPECT_FALSE(j.contains("coverage")) << j.dump();
}

TEST(HeadlessSummary, ReportsTheGoalLineOnScreen) {
  auto j = HeadlessSummary(R"({"objects": [
    {"name": "Tutorial", "components": [{"type": "TutorialManager"}]},
    {"name": "Goal", "components": [{"type": "Canvas"}, {"type": "UiText"}]},
    {"name": "Guidance", "components": [
      {"type": "TutorialGoals", "tutorial": "/Tutorial", "goalText": "/Goal"}]}
  ]})");
  EXPECT_EQ(j["goalLine"], "Walk to the orange marker") << j.dump();
}

}  // namespace
}  // namespace fp
