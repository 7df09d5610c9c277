// A window run ends as a headless one does: the bot with its summary and the save holding its
// balance; a stop signal at any moment keeps the balance that was saved.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "../../support/TempDataDir.h"
#include "app/Commands.h"
#include "core/SaveSystem.h"

namespace fp {
namespace {

// The whole command runs inside the test process, so its exit code comes back from RunMain and its
// printed text from gtest's stdout capture.
TEST(AutoplayWindow, EndsWithItsSummaryAndTheSaveHoldsItsBalance) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  TempDataDir data("fp-autoplay-window");
  const std::string dir = data.path + "/bot";
  std::vector<std::string> args = {"frostpeak", "autoplay",   "--window", "--seconds",
                                   "1",         "--data-dir", dir};
  // These pointers refer into the strings of args, which must stay alive and unchanged until
  // RunMain returns.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  const int rc = RunMain(static_cast<int>(argv.size()), argv.data());
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(rc, 0) << out;
  // The search takes the last brace that opens a line, and parsing from at + 1 skips the newline.
  // The parser rejects trailing text, so the summary has to be the last thing printed.
  const std::size_t at = out.rfind("\n{");
  ASSERT_NE(at, std::string::npos) << "no summary at the end: " << out;
  auto summary = nlohmann::json::parse(out.substr(at + 1));
  // The one second asked for above must come out as exactly 60 frames.
  EXPECT_EQ(summary["frames"], 60);
  EXPECT_EQ(summary["saved"], true);
  EXPECT_EQ(summary["dataDirectory"], dir);
  nrbf::SaveDatas saved;
  std::string err;
  ASSERT_TRUE(SaveSystem::ReadFile(dir + "/data", saved, &err)) << err;
  EXPECT_EQ(saved.Money, summary["balance"].get<int>()) << "the summary's balance is on disk";
}

TEST(WindowExit, StopSignalFromTheFirstMillisecondsOnKeepsTheSavedBalance) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  TempDataDir data("fp-window-stop");
  const std::string scene = data.path + "/scene.json";
  // The temporary stream closes at the end of this statement, so the scene is on disk before a
  // child reads it. Its Money of 60 differs from the saved 271, so a save overwritten with the
  // scene's own balance would show up.
  std::ofstream(scene) << R"({
    "assets": [{"name": "SaveSystem", "components": [{"type": "SaveSystem", "Money": 60}]}],
    "objects": [
      {"name": "GameManager", "components": [{"type": "GameManager", "SaveSystem": "$SaveSystem"}]},
      {"name": "Wallet", "components": [{"type": "MoneyManager"}]},
      {"name": "Camera", "position": [0, 5, -10], "components": [{"type": "Camera"}]}
    ]
  })";
  const std::string dir = data.path + "/game";
  // Each delay starts from a freshly written save, so one round's result can't hide another's.
  for (int ms : {20, 80, 200, 1000}) {
    SCOPED_TRACE(std::to_string(ms) + " ms");
    std::filesystem::create_directories(dir);
    {
      std::vector<std::uint8_t> bytes = SaveSystem::Encode({271, {}, {}, {}, {}});
      std::ofstream(dir + "/data", std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    }
    // The child leaves through _exit, so it never returns into the test loop or runs destructors
    // and exit handlers inherited from the parent.
    pid_t child = ::fork();
    if (child == 0) {
      std::vector<std::string> args = {"frostpeak", "--scene", scene, "--data-dir", dir, "--mute"};
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      ::_exit(RunMain(static_cast<int>(argv.size()), argv.data()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A handled stop exits with 128 + 15 = 143; otherwise the signal's default action ends the
    // child and there is no exit status to read.
    if (WIFEXITED(status))
      EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    else
      EXPECT_EQ(WTERMSIG(status), SIGTERM) << "only before the handler is in place";
    nrbf::SaveDatas saved;
    std::string err;
    ASSERT_TRUE(SaveSystem::ReadFile(dir + "/data", saved, &err)) << err;
    EXPECT_EQ(saved.Money, 271);
  }
}

}  // namespace
}  // namespace fp
