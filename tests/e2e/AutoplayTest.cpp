// The autoplay bot in the real resort, headless: a new player's whole tutorial, then every
// business, and what the save keeps of it; the command; the bot's way-finding around buildings;
// and an hour of play (the soak test, label `soak`, left out of the normal runs) that must keep
// the scene and memory bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "../support/TempDataDir.h"
#include "app/Autoplay.h"
#include "app/Commands.h"
#include "app/Session.h"
#include "core/MoneyManager.h"
#include "core/Nrbf.h"
#include "core/SaveSystem.h"
#include "customers/NpcCarNavMesh.h"
#include "customers/NpcNavMesh.h"
#include "customers/SpawnManager.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Storage.h"
#include "tutorial/TutorialManager.h"

namespace fp {
namespace {

constexpr float kFrame = 1.0f / 60;

std::unique_ptr<Session> OpenResort(const std::string& dir, bool logToFile = false) {
  auto s = std::make_unique<Session>();
  SessionOptions o;
  o.scenePath = std::string(FP_SOURCE_DIR) + "/assets/scenes/resort.json";
  o.dataDir = dir;
  o.logToFile = logToFile;
  std::string err;
  EXPECT_TRUE(s->Open(o, &err)) << err;
  return s;
}

// Plays until `done` holds or `seconds` of game time have passed; true when it held.
bool PlayUntil(Autoplay& bot, Session& s, float seconds, const std::function<bool()>& done) {
  for (float t = 0; t < seconds; t += kFrame) {
    if (done()) return true;
    bot.Step(s, kFrame);
  }
  return done();
}

nlohmann::json ReadPrefs(const std::string& dir) {
  std::ifstream in(dir + "/prefs.json");
  return in ? nlohmann::json::parse(in) : nlohmann::json{};
}

TEST(Autoplay, NewPlayerFinishesTheTutorialRunsEveryBusinessAndTheSaveKeepsIt) {
  TempDataDir data("fp-e2e-autoplay");
  int balance = 0;
  {
    auto s = OpenResort(data.path);
    std::vector<std::string> lines;
    Autoplay bot(s->scene(), [&](const std::string& l) { lines.push_back(l); });
    ASSERT_TRUE(PlayUntil(
        bot, *s, 600,
        [] { return TutorialManager::Instance && TutorialManager::Instance->level >= 13; }))
        << "the bot got stuck at step " << bot.stats().tutorialLevel << " doing '" << bot.goal()
        << "'";
    EXPECT_EQ(TutorialManager::Instance->level, 13);
    EXPECT_EQ(bot.stats().businessesOpen, 3) << "coffee shop, ski-kit shop and igloo bought";
    EXPECT_GE(bot.stats().coffeeServed, 9) << "the ninth cup leads on from step 6";
    EXPECT_GE(bot.stats().kitsHandedOver, 2) << "the second kit leads on from step 8";

    // Then every business: the plough's gates and parking places, cars sent from the desk, the
    // cable car switched on, snow sold and upgrades bought (each a button press).
    PlayUntil(bot, *s, 330 - s->scene().time(), [] { return false; });
    const AutoplayStats& st = bot.stats();
    EXPECT_EQ(st.gatesOpened, 4);
    EXPECT_EQ(st.placesCleared, 3);
    EXPECT_GE(st.carsSent, 3);
    EXPECT_GE(st.cableCarSwitches, 1);
    EXPECT_GE(st.ploughTrips, 2);
    EXPECT_GE(st.upgradesBought, 1);
    // Progress lines: one per tutorial step at least, each naming step and balance.
    int stepLines = 0;
    for (int step = 1; step <= 13; ++step)
      stepLines += std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find("tutorial step " + std::to_string(step) + " ") != std::string::npos;
      });
    std::string all;
    for (auto& l : lines) all += l + "\n";
    EXPECT_EQ(stepLines, 13) << all;
    EXPECT_NE(lines.back().find("balance "), std::string::npos);

    balance = MoneyManager::Instance->MONEY;
    nrbf::SaveDatas saved;
    ASSERT_TRUE(SaveSystem::ReadFile(data.File("data"), saved, nullptr));
    ASSERT_EQ(saved.shopID.size(), saved.shopPrice.size());
    std::map<int, int> prices;
    for (std::size_t k = 0; k < saved.shopID.size(); ++k)
      prices[saved.shopID[k]] = saved.shopPrice[k];
    EXPECT_EQ(prices, (std::map<int, int>{{1001, 0}, {1002, 0}, {1003, 0}})) << "every shop paid";
    // Every coin is saved as it comes, except the snow sale's: those reach the file when the
    // plough leaves the garage's unloading zone, so the save may trail by one load (50 coins).
    EXPECT_LE(saved.Money, balance);
    EXPECT_GE(saved.Money, balance - 50);
    balance = saved.Money;

    nlohmann::json prefs = ReadPrefs(data.path);
    EXPECT_EQ(prefs["ints"]["LEVEL"], 13);
    EXPECT_EQ(prefs["floats"]["SPEEDSAVE"].get<float>() - 8 + prefs["ints"]["SCALESAVE"].get<int>(),
              st.upgradesBought)
        << "the upgrade levels are kept";
  }
  {
    // The next start: the tutorial is over, the saved balance is back, no zone stands.
    auto s = OpenResort(data.path);
    s->Run(1.0f);
    EXPECT_EQ(TutorialManager::Instance->level, 13);
    EXPECT_EQ(MoneyManager::Instance->MONEY, balance);
    for (const char* zone : {"/Zones/CoffeeZone", "/Zones/SkiZone", "/Zones/IglooZone"})
      EXPECT_EQ(s->scene().Find(zone), nullptr) << zone;
  }
}

// Way-finding on the ground plane: segments against boxes, and ways around them.
TEST(AutoplayWay, SegmentsAgainstABox) {
  const GroundBox box{0, 0, 4, 2};
  struct Case {
    Vec3 a, b;
    bool crosses;
    const char* what;
  } cases[] = {
      {{-2, 0, 1}, {6, 0, 1}, true, "straight through"},
      {{-2, 0, 3}, {6, 0, 3}, false, "passes above"},
      {{-1, 0, -1}, {5, 0, 3}, true, "diagonal through"},
      {{-1, 0, 1}, {-0.5f, 0, 1}, false, "stops short"},
      {{2, 0, 1}, {2, 0, 1.5f}, true, "wholly inside"},
      {{-2, 0, 0}, {6, 0, 0}, false, "grazes the edge"},
      {{1, 0, -3}, {1, 0, -1}, false, "vertical, short of it"},
      {{1, 0, -3}, {1, 0, 5}, true, "vertical, through"},
  };
  for (const Case& c : cases) EXPECT_EQ(SegmentCrossesBox(c.a, c.b, box), c.crosses) << c.what;
}

TEST(AutoplayWay, GoesAroundBuildingsAndStraightWhenOpen) {
  const std::vector<GroundBox> town{{-5, -1, 5, 1}, {10, -10, 12, 10}};
  // Open ground: one step, straight to the goal.
  auto open = FindWay({-10, 0, 5}, {10, 0, 5}, town, 0.5f);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].x, 10);

  // Behind the first building: the way bends round a corner, keeps clear of both, and arrives.
  Vec3 from{0, 0, -6}, to{0, 0, 6};
  auto way = FindWay(from, to, town, 0.5f);
  ASSERT_GE(way.size(), 2u);
  EXPECT_EQ(way.back().x, to.x);
  EXPECT_EQ(way.back().z, to.z);
  Vec3 at = from;
  float length = 0;
  for (Vec3 p : way) {
    for (const GroundBox& b : town) EXPECT_FALSE(SegmentCrossesBox(at, p, b));
    length += Distance(at, p);
    at = p;
  }
  EXPECT_LT(length, 12 + 2 * 5.5f + 1) << "round the short side, not the long way";

  // A goal inside a building (a zone in front of a counter) is still reached: that building is
  // not in the way of its own inside.
  auto inside = FindWay({0, 0, -6}, {0, 0, 0}, town, 0.5f);
  EXPECT_EQ(inside.back().z, 0);

  // Walled in completely: head straight for the goal and let the mover slide.
  auto walled =
      FindWay({0, 0, 0.0f}, {30, 0, 0},
              {{-2, -2, -1, 2}, {1, -2, 2, 2}, {-2, 1.5f, 2, 2}, {-2, -2, 2, -1.5f}}, 0.5f);
  EXPECT_EQ(walled.size(), 1u);
}

// Reads the resident set size of this process, in KiB.
long ResidentKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

struct Census {
  std::size_t objects = 0, walkers = 0, cars = 0, pending = 0;
  long rssKiB = 0;
  std::map<std::string, int> walkersAt;  // by the object they are a child of
};

Census Count(Session& s) {
  Census c;
  c.objects = s.scene().objectCount();
  auto walkers = s.scene().FindObjectsOfType<NpcNavMesh>();
  c.walkers = walkers.size();
  for (NpcNavMesh* w : walkers) {
    Transform* p = w->transform().parent();
    std::string where = p ? p->gameObject().name() : "(root)";
    if (w->target) where += "->" + w->target->gameObject().name();
    ++c.walkersAt[where];
  }
  c.cars = s.scene().FindObjectsOfType<NpcCarNavMesh>().size();
  if (auto* d = SpawnManager::Instance.get())
    c.pending = d->npcCoffe.size() + d->npcSki.size() + d->npcIglo1.size();
  c.rssKiB = ResidentKiB();
  return c;
}

// An hour of play: after the first quarter of an hour (everything bought, the plough's roads
// open) the scene must stop growing. The highest counts of the last quarter hour may not exceed
// those of the second by more than the coming and going of a few customers; steady growth (a
// leak of objects, customers that never leave, memory) fails however slow it is.
struct Peak {
  std::size_t objects = 0, walkers = 0, cars = 0, pending = 0;
  long rssKiB = 0;
  void Add(const Census& c) {
    objects = std::max(objects, c.objects);
    walkers = std::max(walkers, c.walkers);
    cars = std::max(cars, c.cars);
    pending = std::max(pending, c.pending);
    rssKiB = std::max(rssKiB, c.rssKiB);
  }
};

TEST(SoakAutoplay, AnHourOfPlayKeepsObjectsCustomersAndMemoryBounded) {
  TempDataDir data("fp-soak-autoplay");
  auto s = OpenResort(data.path, true);
  Log::SetStderr(false);
  Autoplay bot(s->scene());
  PlayUntil(bot, *s, 900, [] { return false; });
  ASSERT_EQ(bot.stats().tutorialLevel, 13);
  Peak second, last, all;  // minutes 16-30, 46-60, 16-60
  for (int minute = 15; minute < 60; ++minute) {
    PlayUntil(bot, *s, 60, [] { return false; });
    Census c = Count(*s);
    all.Add(c);
    if (minute < 30) second.Add(c);
    if (minute >= 45) last.Add(c);
    std::printf("minute %d: %zu objects, %zu walking customers, %zu cars, %zu pending, %ld KiB\n",
                minute + 1, c.objects, c.walkers, c.cars, c.pending, c.rssKiB);
    if (minute % 15 == 14)
      for (auto& [where, n] : c.walkersAt) std::printf("  %3d at %s\n", n, where.c_str());
  }
  Log::SetStderr(true);
  EXPECT_EQ(bot.stats().gatesOpened, 4);
  EXPECT_GT(bot.stats().balance, 1000) << "the businesses earn while the bot plays";
  EXPECT_LE(last.walkers, second.walkers + 6) << "customers keep piling up";
  EXPECT_LE(last.objects, second.objects + 150) << "objects keep piling up";
  EXPECT_LE(last.rssKiB, second.rssKiB + 16 * 1024) << "memory keeps growing";
  EXPECT_LE(all.walkers, 40u);
  EXPECT_LE(all.cars, 6u);
  EXPECT_LE(all.pending, 7u) << "the pending lists are capped (3 + 3 + 1)";
  // Lines written every frame are collapsed: the hour's log stays small on any disk.
  Log::CloseFile();
  EXPECT_FALSE(std::filesystem::exists(data.File("frostpeak.log.1"))) << "the log was rotated";
  EXPECT_LT(std::filesystem::file_size(data.File("frostpeak.log")), 1u << 20);
}

}  // namespace
}  // namespace fp

namespace fp {
namespace {

int RunCommand(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return RunMain(static_cast<int>(argv.size()), argv.data());
}

// The command: headless without a display, progress lines, then a summary of what was played.
TEST(AutoplayCommand, PlaysHeadlessPrintsProgressAndASummary) {
  TempDataDir data("fp-e2e-autoplay-cmd");
  const char* display = std::getenv("DISPLAY");
  std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  testing::internal::CaptureStdout();
  int rc = RunCommand({"frostpeak", "autoplay", "--seconds", "40", "--data-dir", data.path,
                       "--scene", std::string(FP_SOURCE_DIR) + "/assets/scenes/resort.json"});
  std::string out = testing::internal::GetCapturedStdout();
  if (display) setenv("DISPLAY", saved.c_str(), 1);
  Log::SetStderr(true);
  ASSERT_EQ(rc, 0) << out;
  // Lines at every step change and every 30 game seconds.
  EXPECT_NE(out.find("autoplay: t     0s | tutorial step 1 | balance 60"), std::string::npos)
      << out;
  EXPECT_NE(out.find("autoplay: t    30s | tutorial step 6"), std::string::npos) << out;
  auto summary = nlohmann::json::parse(out.substr(out.find("\n{") + 1));
  EXPECT_EQ(summary["tutorialLevel"], 6);
  EXPECT_EQ(summary["goalLine"].get<std::string>().rfind("Serve 9 coffees (", 0), 0u)
      << summary["goalLine"];
  EXPECT_EQ(summary["businessesOpen"], 1);
  EXPECT_GE(summary["coffeeServed"].get<int>(), 3);
  EXPECT_EQ(summary["dataDirectory"], data.path);
  EXPECT_EQ(ReadPrefs(data.path)["ints"]["LEVEL"], 6);
}

// Without --data-dir the bot starts in a new directory and leaves the player's own save alone.
TEST(AutoplayCommand, WithoutADataDirectoryNeverTouchesThePlayersSave) {
  TempDataDir home("fp-e2e-autoplay-home");
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string savedXdg = xdg ? xdg : "";
  setenv("XDG_DATA_HOME", home.path.c_str(), 1);
  testing::internal::CaptureStdout();
  int rc = RunCommand({"frostpeak", "autoplay", "--headless", "--seconds", "2"});
  std::string out = testing::internal::GetCapturedStdout();
  if (xdg)
    setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  Log::SetStderr(true);
  ASSERT_EQ(rc, 0) << out;
  auto summary = nlohmann::json::parse(out.substr(out.find("\n{") + 1));
  std::string used = summary["dataDirectory"];
  EXPECT_NE(used.find("frostpeak-autoplay-"), std::string::npos) << used;
  EXPECT_NE(out.find("autoplay: data directory " + used), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(used + "/prefs.json"));
  EXPECT_TRUE(std::filesystem::is_empty(home.path)) << "the player's data directory was written";
  std::filesystem::remove_all(used);
}

// With a display the bot plays in the window runner's loop, in place of the player's stick.
TEST(AutoplayCommand, PlaysInTheWindowWhenADisplayIsPresent) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the GL driver's own allocations would fail the leak check of this program";
#endif
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (the test scripts run under Xvfb)";
  TempDataDir data("fp-e2e-autoplay-window");
  testing::internal::CaptureStdout();
  int rc = RunCommand({"frostpeak", "autoplay", "--bench-frames", "240", "--data-dir", data.path});
  std::string out = testing::internal::GetCapturedStdout();
  Log::SetStderr(true);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("| tutorial step 3 |"), std::string::npos) << out;
  // The frame-time line, whose parts lie within the frames they were measured in.
  const std::size_t at = out.find("{\"frames\"");
  ASSERT_NE(at, std::string::npos) << out;
  const auto times = nlohmann::json::parse(out.substr(at, out.find('\n', at) - at));
  EXPECT_EQ(times["frames"], 240);
  const double mean = times["meanMs"], render = times["renderMs"], present = times["presentMs"];
  EXPECT_GT(render, 0);
  EXPECT_GT(present, 0);
  EXPECT_LE(render + present, mean);
  EXPECT_GE(ReadPrefs(data.path)["ints"]["LEVEL"].get<int>(), 3);
}

TEST(AutoplayCommand, RefusesBadArguments) {
  struct Case {
    std::vector<std::string> args;
    const char* names;
  } cases[] = {
      {{"--headless", "--seconds", "-5"}, "--seconds"},
      {{"--headless", "--seconds", "2e6"}, "--seconds"},
      {{"--headless", "--seconds", "nan"}, "--seconds"},
      {{"--headless", "--window", "--seconds", "1"}, "--window and --headless"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"frostpeak", "autoplay"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    testing::internal::CaptureStderr();
    int rc = RunCommand(args);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(rc, 0) << c.args.back();
    EXPECT_NE(err.find(c.names), std::string::npos) << c.args.back() << ": " << err;
  }
}

}  // namespace
}  // namespace fp
