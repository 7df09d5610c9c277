// The bot in a window ends as it does headless: saved, with the JSON summary the README promises.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../../support/TempDataDir.h"
#include "app/Commands.h"
#include "core/SaveSystem.h"

namespace fp {
namespace {

TEST(AutoplayWindow, EndsWithItsSummaryAndTheSaveHoldsItsBalance) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  TempDataDir data("fp-autoplay-window");
  const std::string dir = data.path + "/bot";
  std::vector<std::string> args = {"frostpeak", "autoplay",   "--window", "--seconds",
                                   "1",         "--data-dir", dir};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  const int rc = RunMain(static_cast<int>(argv.size()), argv.data());
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(rc, 0) << out;
  // The summary comes last and opens with a brace at the start of a line. Searching backwards for
  // that skips whatever was printed before it, and at + 1 leaves out the newline.
  const std::size_t at = out.rfind("\n{");
  ASSERT_NE(at, std::string::npos) << "no summary at the end: " << out;
  auto summary = nlohmann::json::parse(out.substr(at + 1));
  // One second of play at 60 frames a second.
  EXPECT_EQ(summary["frames"], 60);
  EXPECT_EQ(summary["saved"], true);
  EXPECT_EQ(summary["dataDirectory"], dir);
  // The save is read from the file itself, not from live game state, so a balance that was
  // reported but not written would fail here.
  nrbf::SaveDatas saved;
  std::string err;
  ASSERT_TRUE(SaveSystem::ReadFile(dir + "/data", saved, &err)) << err;
  EXPECT_EQ(saved.Money, summary["balance"].get<int>()) << "the summary's balance is on disk";
}

}  // namespace
}  // namespace fp
