// Every way a run ends keeps what was earned and says how it ended: a stop before the first
// frame, a signal at any moment, a usage error, a second copy on the same data directory, a disk
// that takes no more files, and files the game cannot read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "../support/TempDataDir.h"
#include "Invoke.h"
#include "app/Commands.h"
#include "core/SaveSystem.h"
#include "platform/SceneFile.h"
#include "platform/Storage.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

// A run in a child process that the test may signal. `afterMs` >= 0 sends `sig` that long after
// the start (a kill -9 when the child has already ended is harmless).
struct Child {
  bool exited = false;
  int code = 0;  // the exit code, or the signal that ended it
  std::string out, err;
};

Child RunInChild(std::vector<std::string> args, int sig = 0, int afterMs = -1,
                 bool noDisplay = false) {
  args.insert(args.begin(), "frostpeak");
  const std::string dir = MakeTempDataDir("fp-exits-io");
  const std::string outPath = dir + "/out", errPath = dir + "/err";
  pid_t child = ::fork();
  if (child == 0) {
    if (noDisplay) {
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
    }
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    int rc = RunMain(static_cast<int>(argv.size()), argv.data());
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(rc);
  }
  if (afterMs >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
    ::kill(child, sig);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  Child r;
  r.exited = WIFEXITED(status);
  r.code = r.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  auto text = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  r.out = text(outPath);
  r.err = text(errPath);
  fs::remove_all(dir);
  return r;
}

// A wallet and a store whose authored balance is 60, as the resort's.
const char* kWalletScene = R"({
  "assets": [{"name": "SaveSystem", "components": [{"type": "SaveSystem", "Money": 60,
    "shops": [{"Name": "Igloo", "ID": 1003, "defaultPrice": 250, "price": 250}]}]}],
  "objects": [
    {"name": "GameManager", "components": [{"type": "GameManager", "SaveSystem": "$SaveSystem"}]},
    {"name": "Wallet", "components": [{"type": "MoneyManager"}]}
  ]
})";

class Exits : public testing::Test {
 protected:
  void SetUp() override {
    root = MakeTempDataDir("fp-exits");
    scene = root + "/scene.json";
    std::ofstream(scene) << kWalletScene;
    data = root + "/data-dir";
    fs::create_directories(data);
  }
  void TearDown() override { fs::remove_all(root); }
  // A save of `money` coins, as an earlier session left it.
  void Saved(int money) {
    std::vector<std::uint8_t> bytes = SaveSystem::Encode({money, {1003}, {250}, {}, {}});
    std::ofstream(data + "/data", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  int SavedMoney() {
    nrbf::SaveDatas d;
    std::string err;
    EXPECT_TRUE(SaveSystem::ReadFile(data + "/data", d, &err)) << err;
    return d.Money;
  }
  std::string root, scene, data;
};

TEST_F(Exits, RunStoppedBeforeItsFirstFrameKeepsTheSavedBalance) {
  for (const char* seconds : {"0", "0.005"}) {
    SCOPED_TRACE(seconds);
    Saved(271);
    RunResult r =
        Invoke({"--headless", "--seconds", seconds, "--scene", scene, "--data-dir", data});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["frames"], 0);
    EXPECT_EQ(SavedMoney(), 271) << "a save made before the wallet took its balance keeps it";
  }
}

// SIGTERM or SIGINT at any moment of a run, from its first milliseconds on, headless or on a
// machine without a display: the save keeps the balance, and a run that answered the signal
// exits with the shell's code for it.
TEST_F(Exits, SignalAtAnyMomentKeepsTheSavedBalanceAndEndsWithItsCode) {
  for (bool headless : {true, false})
    for (int sig : {SIGTERM, SIGINT})
      for (int ms : {0, 5, 20, 60, 150}) {
        SCOPED_TRACE(std::string(headless ? "headless, " : "no display, ") + strsignal(sig) +
                     " after " + std::to_string(ms) + " ms");
        Saved(271);
        std::vector<std::string> args = {"--seconds", "100000",     "--scene",
                                         scene,       "--data-dir", data};
        if (headless) args.insert(args.begin(), "--headless");
        Child c = RunInChild(args, sig, ms, !headless);
        if (c.exited) {
          EXPECT_EQ(c.code, 128 + sig) << c.err;
          if (headless) {
            auto summary = nlohmann::json::parse(c.out);
            EXPECT_EQ(summary["stoppedBy"], sig == SIGTERM ? "SIGTERM" : "SIGINT");
            EXPECT_EQ(summary["balance"], 271);
          }
        } else {
          EXPECT_EQ(c.code, sig) << "only a signal before the handler is in place ends it so";
        }
        EXPECT_EQ(SavedMoney(), 271);
      }
}

TEST_F(Exits, UsageErrorsExitWithTwoAndTouchNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"--no-such-flag"},
      {"--headless", "--seconds", "-1"},
      {"--headless", "--seconds", "ten"},
      {"--headless", "--data-dir", ""},
      {"--data-dir", ""},
      {"save", "show", "--data-dir", ""},
      {"save"},
      {"check-scene"},
      {"autoplay", "--frobnicate"},
      {"autoplay", "--headless", "--data-dir", ""},
      {"autoplay", "--window", "--headless", "--data-dir", "x"},
      {"no-such-command"},
  };
  for (const auto& args : cases) {
    std::string line;
    for (const auto& a : args) line += "'" + a + "' ";
    SCOPED_TRACE(line);
    RunResult r = Invoke(args);
    EXPECT_EQ(r.rc, 2) << r.err;
    EXPECT_FALSE(r.err.empty()) << "a usage error says what is wrong";
  }
  EXPECT_TRUE(fs::is_empty(data));
}

// A second copy on a data directory another copy holds says so and ends without touching the
// save, headless, in the window and for the bot alike; `save show` only reads and still works.
TEST_F(Exits, SecondCopyOnTheSameDataDirectoryIsRefused) {
  Saved(271);
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  pid_t first = ::fork();
  if (first == 0) {
    std::string error;
    char c = Storage::LockDataDirectory(data, &error) == Storage::DirectoryLock::Taken ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(release[0], &c, 1);  // holds the directory until the test lets go
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  const auto before = fs::last_write_time(data + "/data");
  const std::vector<std::vector<std::string>> copies = {
      {"--headless", "--seconds", "1", "--scene", scene, "--data-dir", data},
      {"--scene", scene, "--data-dir", data},
      {"autoplay", "--headless", "--seconds", "1", "--scene", scene, "--data-dir", data},
  };
  for (const auto& args : copies) {
    SCOPED_TRACE(args[0]);
    RunResult r = Invoke(args);
    EXPECT_EQ(r.rc, 4) << r.err;
    EXPECT_NE(r.err.find("the game is already running with the data directory " + data),
              std::string::npos)
        << r.err;
  }
  EXPECT_EQ(fs::last_write_time(data + "/data"), before);
  EXPECT_EQ(SavedMoney(), 271);
  RunResult show = Invoke({"save", "show", "--data-dir", data});
  EXPECT_EQ(show.rc, 0) << show.err;
  EXPECT_EQ(nlohmann::json::parse(show.out)["save"]["Money"], 271);
  (void)!::write(release[1], "x", 1);
  ::waitpid(first, nullptr, 0);
}

// Without a display the play command runs headless, for --seconds when it is given.
TEST_F(Exits, WithoutADisplayThePlayCommandPlaysTheSecondsAsked) {
  std::optional<std::string> display, wayland;
  if (const char* d = std::getenv("DISPLAY")) display = d;
  if (const char* w = std::getenv("WAYLAND_DISPLAY")) wayland = w;
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  RunResult r = Invoke({"--seconds", "0.5", "--scene", scene, "--data-dir", data});
  if (display) ::setenv("DISPLAY", display->c_str(), 1);
  if (wayland) ::setenv("WAYLAND_DISPLAY", wayland->c_str(), 1);
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.err.find("headless for 0.5 seconds"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("played 30 frames headless"), std::string::npos) << r.out;
}

TEST_F(Exits, SceneFilesThatAreNotRegularOrTooLargeAreRefusedByName) {
  const std::string big = root + "/big.json";
  {
    std::ofstream out(big);
    out << "{";
  }
  fs::resize_file(big, kMaxSceneFileBytes + 1);  // sparse: takes no disk
  struct Case {
    std::string file, says;
  } cases[] = {
      {"/dev/zero", "not a regular file"},
      {root, "not a regular file"},
      {big, "the scene file is larger than 64 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check-scene", c.file},
          std::vector<std::string>{"--headless", "--seconds", "1", "--scene", c.file, "--data-dir",
                                   data}}) {
      RunResult r = Invoke(args);
      EXPECT_EQ(r.rc, 1) << args[0];
      EXPECT_NE(r.err.find(c.file + ": " + c.says), std::string::npos) << r.err;
    }
  }
}

// `save show` reports files it cannot read, whatever bytes they hold, and keeps its JSON valid.
TEST_F(Exits, SaveShowReportsBadBytesEscapedAndADirectoryInPlaceOfTheSave) {
  std::ofstream(data + "/prefs.json", std::ios::binary) << "{\"ints\": {\"\xff\xfe\": 1}}";
  std::ofstream(data + "/settings.json", std::ios::binary) << "{\"musicVolume\": \"\xc3\x28\"}";
  fs::create_directory(data + "/data");
  RunResult r = Invoke({"save", "show", "--data-dir", data});
  ASSERT_EQ(r.rc, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_TRUE(j["save"].is_null());
  ASSERT_TRUE(j.contains("saveError")) << r.out;
  EXPECT_NE(j["saveError"].get<std::string>().find("not a regular file"), std::string::npos);
  ASSERT_TRUE(j.contains("prefsError")) << r.out;
  EXPECT_TRUE(j["prefs"].is_null());
  EXPECT_NE(j["prefsError"].get<std::string>().find("\\xFF"), std::string::npos) << j["prefsError"];
  ASSERT_TRUE(j.contains("settingsError") || j.contains("settingsWarnings")) << r.out;
  const std::string settingsText =
      j.contains("settingsError") ? j["settingsError"].dump() : j["settingsWarnings"].dump();
  EXPECT_NE(settingsText.find("\\\\xC3"), std::string::npos) << settingsText;
}

// A bot run on a 64 KB disk with no room left: every save fails, the run says so on the
// terminal and in its summary, and exits with the code of a run whose progress is not on disk.
// A real small disk (tmpfs) needs root; elsewhere the file-size limit test of CommandLine covers
// the exit code.
TEST_F(Exits, BotOnAFullSmallDiskSaysItsSavesFailedAndExitsNonZero) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a 64 KB disk needs root";
  const std::string disk = root + "/disk";
  fs::create_directories(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  {
    // Fill it: the disk takes no more files.
    std::ofstream filler(disk + "/filler", std::ios::binary);
    std::string block(4096, 'x');
    for (int i = 0; i < 64 && filler.write(block.data(), block.size()); ++i) {
    }
  }
  Child c = RunInChild({"autoplay", "--headless", "--seconds", "20", "--data-dir", disk + "/game"});
  ::umount(disk.c_str());
  ASSERT_TRUE(c.exited) << "ended by signal " << c.code;
  EXPECT_EQ(c.code, 3) << c.err;
  EXPECT_NE(c.err.find("warning: the save file could not be written"), std::string::npos) << c.err;
  EXPECT_NE(c.err.find("frostpeak: the progress of this run could not be saved"), std::string::npos)
      << c.err;
  const std::string out = c.out;
  auto summary = nlohmann::json::parse(out.substr(out.rfind("\n{") + 1));
  EXPECT_EQ(summary["saved"], false);
  EXPECT_GT(summary["savesFailed"].get<int>(), 0);
}

// The bot stops on SIGTERM and SIGINT as a player's run does: saved, with its summary naming the
// signal, and the shell's code for it.
TEST_F(Exits, BotAnswersStopSignalsWithASaveAndItsSummary) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    fs::remove_all(data);
    Child c = RunInChild(
        {"autoplay", "--headless", "--seconds", "100000", "--scene", scene, "--data-dir", data},
        sig, 300);
    ASSERT_TRUE(c.exited) << "ended by signal " << c.code;
    EXPECT_EQ(c.code, 128 + sig) << c.err;
    const std::string out = c.out;
    const std::size_t at = out.rfind("\n{");
    ASSERT_NE(at, std::string::npos) << out;
    auto summary = nlohmann::json::parse(out.substr(at + 1));
    EXPECT_EQ(summary["stoppedBy"], sig == SIGTERM ? "SIGTERM" : "SIGINT");
    EXPECT_EQ(summary["saved"], true);
    EXPECT_LT(summary["gameTime"].get<double>(), 100000);
    EXPECT_EQ(SavedMoney(), summary["balance"].get<int>());
  }
}

}  // namespace
}  // namespace fp
