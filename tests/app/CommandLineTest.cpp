// The command line as a player or a scene author uses it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Commands.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

struct RunResult {
  int rc;
  std::string out, err;
};

RunResult Invoke(std::vector<std::string> args) {
  args.insert(args.begin(), "frostpeak");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int rc = RunMain(static_cast<int>(argv.size()), argv.data());
  return {rc, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
}

class CommandLine : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("fp-cli-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& text) {
    auto p = dir / name;
    std::ofstream(p) << text;
    return p.string();
  }
  fs::path dir;
};

const char* kStore = R"({
  "assets": [{"name": "SaveSystem", "components": [{"type": "SaveSystem", "Money": 7,
    "shops": [{"Name": "Coffee", "ID": 1002, "defaultPrice": 50, "price": 50}]}]}],
  "objects": [{"name": "GameManager",
    "components": [{"type": "GameManager", "SaveSystem": "$SaveSystem"}]}]
})";

TEST_F(CommandLine, HeadlessRunPrintsSummaryAndWritesTheSave) {
  std::string scene = Write("s.json", kStore);
  RunResult r = Invoke(
      {"--headless", "--seconds", "2", "--scene", scene, "--data-dir", (dir / "data").string()});
  ASSERT_EQ(r.rc, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["frames"], 120);
  EXPECT_EQ(j["physicsSteps"], 100);
  EXPECT_EQ(j["warnings"], 0);

  RunResult show = Invoke({"save", "show", "--data-dir", (dir / "data").string()});
  ASSERT_EQ(show.rc, 0);
  auto s = nlohmann::json::parse(show.out);
  EXPECT_EQ(s["save"]["Money"], 7);
  EXPECT_EQ(s["save"]["shopID"][0], 1002);
  EXPECT_EQ(s["save"]["shopPrice"][0], 50);
}

TEST_F(CommandLine, CheckSceneNamesFileObjectAndField) {
  struct Case {
    const char* text;
    const char* expect;
  } cases[] = {
      {R"({"objects": [{"name": "Zone", "components": [{"type": "BoxCollider", "size": "big"}]}]})",
       "/Zone: BoxCollider.size: expected [x, y, z]"},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
       "/A/B: Nope: unknown component type"},
      {R"({"objects": [{"name": "GM", "components": [{"type": "GameManager", "SaveSystem": "$Missing"}]}]})",
       "/GM: GameManager.SaveSystem: no object at '$Missing'"},
      {"{ not json", "not valid JSON"},
  };
  for (const auto& c : cases) {
    std::string file = Write("bad.json", c.text);
    RunResult r = Invoke({"check-scene", file});
    EXPECT_EQ(r.rc, 1) << c.text;
    EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
  }
  RunResult ok = Invoke({"check-scene", Write("good.json", kStore)});
  EXPECT_EQ(ok.rc, 0) << ok.err;
}

TEST_F(CommandLine, BadTimelineIsRefusedBeforeTheRun) {
  std::string scene = Write("s.json", kStore);
  std::string input = Write("in.json", R"({"events": [{"t": 1, "key": "NoSuchKey"}]})");
  RunResult r = Invoke({"--headless", "--seconds", "1", "--scene", scene, "--data-dir",
                        (dir / "data").string(), "--input", input});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("events[0].key"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace fp
