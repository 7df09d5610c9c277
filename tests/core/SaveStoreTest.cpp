// The start-up object and the save store: first and later launches, the file's round trip, the
// debug keys, and what happens when the file cannot be read or written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>

#include "EconomyFixture.h"
#include "core/GameSceneManager.h"
#include "core/ObjectControl.h"
#include "platform/PublisherSdk.h"

namespace fp::test {
namespace {

namespace fs = std::filesystem;

// Both launches get the same JSON, so any value in the second that differs from the asset can have
// come only from the file. The inner scope destroys the first launch before the second one starts
// on the same data directory.
TEST(SaveStore, FirstLaunchWritesAuthoredValuesAndSecondLaunchLoadsThem) {
  TempDataDir dir;
  const std::string json =
      StartupSceneJson(StoreAsset(7, {{1001, 40, 40}, {1002, 90, 60}}, {{2001, 12, 9}}));
  {
    Launch first(json);
    EXPECT_TRUE(first.log.Contains("--Save Data--"));
    EXPECT_FALSE(first.log.Contains("--Load Data--"));
    ASSERT_TRUE(fs::exists(dir.File("data")));
    // The expected fields are money, shop IDs, shop prices, table IDs and table prices, with
    // prices paired to IDs by position. The last number of each record is the one saved: shop 1002
    // is authored as default 90 and current 60, and 60 reaches the file.
    EXPECT_EQ(ReadSave(), (nrbf::SaveDatas{7, {1001, 1002}, {40, 60}, {2001}, {9}}));
    // Progress of the first session, written as the wallet and the zones write it.
    first.store().Money = 55;
    first.store().ShopMoney(1002, 13);
    // A price of 0 must survive the round trip as a real value; if loading took it for "nothing
    // saved", the table would come back at its authored 9.
    first.store().tables[0].price = 0;
    first.store().Save();
  }
  Launch second(json);
  EXPECT_TRUE(second.log.Contains("--Load Data--"));
  EXPECT_FALSE(second.log.Contains("--Save Data--"));
  SaveSystem& s = second.store();
  EXPECT_EQ(s.Money, 55);
  EXPECT_EQ(s.shops[0].price, 40);
  EXPECT_EQ(s.shops[1].price, 13);
  EXPECT_EQ(s.tables[0].price, 0);
  // Only prices come from the file.
  EXPECT_EQ(s.shops[1].defaultPrice, 90);
  EXPECT_EQ(s.shops[1].Name, "R1002");
}

TEST(SaveStore, StartupSetsFrameRateAndOpensTheStoreDuringCreate) {
  TempDataDir dir;
  LogCapture log;
  Scene scene;
  ASSERT_TRUE(LoadSceneText(StartupSceneJson(StoreAsset(0, {})), "fixture", scene).ok);
  // Starting from 30 means that the 60 checked below can come only from Awake.
  scene.SetTargetFrameRate(30);
  scene.Awake();
  EXPECT_EQ(scene.targetFrameRate(), 60);
  EXPECT_TRUE(fs::exists(dir.File("data")));  // before any frame or on-start
  EXPECT_EQ(scene.frameCount(), 0);
  ASSERT_TRUE(GameManager::Instance);
  // Compares addresses: the start-up object must point at the component on the scene's own asset,
  // since a separate copy would not see later changes to the store.
  EXPECT_EQ(GameManager::Instance->SaveSystem.get(),
            scene.FindAsset("SaveSystem")->GetComponent<SaveSystem>());
}

// One store, used both as the authored content of the launch and as the values expected after
// loading.
struct RoundTripCase {
  const char* name;
  int money;
  std::vector<Rec> shops, tables;
};

TEST(SaveStore, SaveThenLoadGivesBackMoneyAndEveryPrice) {
  const int kMax = std::numeric_limits<int>::max();
  const int kMin = std::numeric_limits<int>::min();
  const RoundTripCase cases[] = {
      {"empty store", 0, {}, {}},
      {"shops and tables",
       150,
       {{1001, 50, 0}, {1002, 80, 31}, {1003, 20, 20}},
       {{1, 30, 7}, {2, 30, 0}}},
      {"tables only", 9, {}, {{5, 1, 1}}},
      {"32-bit extremes", kMax, {{kMin, kMax, kMax}, {kMax, 0, 0}}, {{0, kMax, kMax}}},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDataDir dir;
    Launch launch(StartupSceneJson(StoreAsset(c.money, c.shops, c.tables)));
    SaveSystem& s = launch.store();
    s.Save();
    // Scramble the store, then read the file back.
    s.Money = -5;
    for (auto& r : s.shops) r.price = 12345;
    for (auto& r : s.tables) r.price = 12345;
    s.Load();
    EXPECT_EQ(s.Money, c.money);
    ASSERT_EQ(s.shops.size(), c.shops.size());
    for (std::size_t i = 0; i < c.shops.size(); ++i) EXPECT_EQ(s.shops[i].price, c.shops[i].price);
    ASSERT_EQ(s.tables.size(), c.tables.size());
    for (std::size_t i = 0; i < c.tables.size(); ++i)
      EXPECT_EQ(s.tables[i].price, c.tables[i].price);
  }
}

TEST(SaveStore, LoadMatchesRecordsByIdAndKeepsAuthoredPricesOfUnsavedIds) {
  TempDataDir dir;
  { Launch before(StartupSceneJson(StoreAsset(3, {{1001, 100, 11}, {1002, 100, 22}}))); }
  // The second asset lists 1002 first, while the file holds 1001 first. Matching by position would
  // give 1002 the price 11; matching by ID gives it 22.
  Launch after(StartupSceneJson(StoreAsset(0, {{1002, 100, 70}, {1003, 100, 80}})));
  EXPECT_TRUE(after.log.Contains("--Load Data--"));
  SaveSystem& s = after.store();
  EXPECT_EQ(s.Money, 3);
  EXPECT_EQ(s.shops[0].price, 22);  // 1002 takes its saved price
  EXPECT_EQ(s.shops[1].price, 80);  // 1003 keeps its authored price; 1001 is ignored
}

TEST(SaveStore, DuplicateIdsLoadIntoTheFirstRecordButShopMoneySetsThemAll) {
  TempDataDir dir;
  // The file holds shop 1001 at 5 and table 7 at 6, one entry each, while the asset has two
  // records for each of those IDs. Loading changes the first record and leaves the second at its
  // authored price.
  WriteSave({0, {1001}, {5}, {7}, {6}});
  Launch launch(
      StartupSceneJson(StoreAsset(0, {{1001, 50, 50}, {1001, 50, 50}}, {{7, 9, 9}, {7, 9, 9}})));
  SaveSystem& s = launch.store();
  EXPECT_EQ(s.shops[0].price, 5);
  EXPECT_EQ(s.shops[1].price, 50);
  EXPECT_EQ(s.tables[0].price, 6);
  EXPECT_EQ(s.tables[1].price, 9);
  s.ShopMoney(1001, 1);
  EXPECT_EQ(s.shops[0].price, 1);
  EXPECT_EQ(s.shops[1].price, 1);
  s.ShopMoney(7, 0);  // tables are not searched
  EXPECT_EQ(s.tables[0].price, 6);
}

TEST(SaveStore, ClearDataResetsMoneyAndPricesAndWritesAtOnce) {
  TempDataDir dir;
  WriteSave({500, {1001, 1002}, {0, 3}, {1}, {0}});
  Launch launch(StartupSceneJson(StoreAsset(0, {{1001, 50, 50}, {1002, 80, 80}}, {{1, 30, 30}})));
  ASSERT_EQ(launch.store().Money, 500);
  // Drops the lines logged by the launch, so the count below covers ClearData alone.
  launch.log.lines.clear();
  launch.store().ClearData();
  SaveSystem& s = launch.store();
  EXPECT_EQ(s.Money, 0);
  EXPECT_EQ(s.shops[0].price, 50);
  EXPECT_EQ(s.shops[1].price, 80);
  EXPECT_EQ(s.tables[0].price, 30);
  EXPECT_EQ(launch.log.Count("--Save Data--"), 1u);
  // Nothing calls Save after ClearData, so the defaults on file show that the clear does its own
  // writing.
  EXPECT_EQ(ReadSave(), (nrbf::SaveDatas{0, {1001, 1002}, {50, 80}, {1}, {30}}));
}

TEST(SaveStore, ShopMoneyNeverWritesAndAnUnknownIdChangesNothing) {
  TempDataDir dir;
  Launch launch(StartupSceneJson(StoreAsset(4, {{1001, 50, 50}})));
  // The launch has already written the file, and comparing raw bytes later catches a changed save
  // as well as an emptied one.
  const std::vector<std::uint8_t> before = ReadBytes(dir.File("data"));
  launch.log.lines.clear();
  launch.store().ShopMoney(999, 0);
  EXPECT_EQ(launch.store().shops[0].price, 50);
  launch.store().ShopMoney(1001, 20);  // known ID: memory only
  EXPECT_EQ(launch.store().shops[0].price, 20);
  EXPECT_TRUE(launch.log.lines.empty());
  EXPECT_EQ(ReadBytes(dir.File("data")), before);
}

// One key press and its expected effect. When cleared is set, the test checks for the defaults and
// does not look at fileUpdated, as in the K rows where both are true.
struct KeyCase {
  const char* name;
  bool debugKeys;
  std::vector<Key> keys;
  int saves;         // "--Save Data--" lines in the frame
  bool cleared;      // the store (and file) went back to the defaults
  bool fileUpdated;  // the file holds the in-memory progress
};

TEST(SaveStore, DebugKeysClearAndWriteOnlyWhenSwitchedOn) {
  const KeyCase cases[] = {
      {"K clears and writes", true, {Key::K}, 1, true, true},
      {"M writes", true, {Key::M}, 1, false, true},
      {"K and M in one frame act as K alone, writing twice", true, {Key::K, Key::M}, 2, true, true},
      {"K ignored when debug keys are off", false, {Key::K}, 0, false, false},
      {"M ignored when debug keys are off", false, {Key::M}, 0, false, false},
      {"other keys do nothing", true, {Key::A}, 0, false, false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDataDir dir;
    DebugKeysSetting keys(c.debugKeys);
    Launch launch(StartupSceneJson(StoreAsset(10, {{1001, 50, 50}}, {{1, 30, 30}})));
    // Progress held in memory only.
    launch.store().Money = 77;
    launch.store().ShopMoney(1001, 4);
    launch.store().tables[0].price = 2;
    // A first launch logs "--Save Data--" itself, which would add one to each count below.
    launch.log.lines.clear();
    launch.PressFor1Frame(c.keys);
    EXPECT_EQ(launch.log.Count("--Save Data--"), static_cast<std::size_t>(c.saves));
    // Money alone tells the three outcomes apart: 0 after a clear, 77 after a plain write, and 10
    // when the file is still the one written at launch.
    nrbf::SaveDatas onDisk = ReadSave();
    if (c.cleared) {
      EXPECT_EQ(launch.store().Money, 0);
      EXPECT_EQ(launch.store().shops[0].price, 50);
      EXPECT_EQ(onDisk, (nrbf::SaveDatas{0, {1001}, {50}, {1}, {30}}));
    } else if (c.fileUpdated) {
      EXPECT_EQ(onDisk, (nrbf::SaveDatas{77, {1001}, {4}, {1}, {2}}));
    } else {
      // An ignored key must leave the progress in memory alone too, not just the file.
      EXPECT_EQ(launch.store().Money, 77);
      EXPECT_EQ(onDisk, (nrbf::SaveDatas{10, {1001}, {50}, {1}, {30}}));
    }
  }
}

// The raw bytes placed in the save file before launch.
struct BadFileCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

TEST(SaveStore, UnreadableFileIsMovedAsideWithAWarningAndAuthoredValuesStand) {
  // Money 900 and price 1 differ from the authored 12 and 33, so values taken from the readable
  // half of the truncated stream would show up in the checks.
  std::vector<std::uint8_t> good = nrbf::WriteSaveDatas({900, {1001}, {1}, {}, {}});
  std::vector<std::uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
  const BadFileCase cases[] = {
      {"empty file", {}},
      {"truncated stream", truncated},
      {"foreign content", {'{', '"', 'm', 'o', 'n', 'e', 'y', '"', ':', '9', '}'}},
  };
  for (const BadFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDataDir dir;
    // The bytes must be in place before the launch is built, because the store reads its file
    // during start-up.
    WriteBytes(dir.File("data"), c.bytes);
    Launch launch(StartupSceneJson(StoreAsset(12, {{1001, 50, 33}})));
    EXPECT_EQ(launch.store().Money, 12);
    EXPECT_EQ(launch.store().shops[0].price, 33);
    EXPECT_FALSE(launch.log.Contains("--Load Data--"));
    const std::string aside = dir.File("data.unreadable-1");
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(ReadBytes(aside), c.bytes);  // kept as it was, for a look later
    // A single warning has to carry both paths; two lines naming one each would not count.
    bool named = false;
    for (const LogLine& l : launch.log.lines)
      named = named ||
              (l.level == LogLevel::Warning && l.text.find(dir.File("data")) != std::string::npos &&
               l.text.find(aside) != std::string::npos);
    EXPECT_TRUE(named) << "no warning names " << aside;
    // The next save writes a readable file again.
    launch.store().Save();
    EXPECT_EQ(ReadSave(), (nrbf::SaveDatas{12, {1001}, {33}, {}, {}}));
  }
}

TEST(SaveStore, FailedWriteKeepsTheLastGoodFileAndDoesNotClaimASave) {
  TempDataDir dir;
  Launch launch(StartupSceneJson(StoreAsset(8, {{1001, 50, 50}})));
  // Taken after the launch's own first save, which holds money 8; the failed write below must
  // leave these bytes as they are.
  const std::vector<std::uint8_t> good = ReadBytes(dir.File("data"));
  // The temporary file of the atomic write cannot be created where a directory stands.
  fs::create_directory(dir.File("data.tmp"));
  launch.log.lines.clear();
  // Differs from the 8 on file, so a write that got through would change what is read back.
  launch.store().Money = 1;
  launch.store().Save();
  EXPECT_FALSE(launch.log.Contains("--Save Data--"));
  // Exactly one line is allowed, and the test stops here otherwise, since the next checks index
  // into the log.
  ASSERT_EQ(launch.log.lines.size(), 1u);
  EXPECT_EQ(launch.log.lines[0].level, LogLevel::Warning);
  EXPECT_NE(launch.log.lines[0].text.find("the previous save is kept"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir.File("data")), good);
  EXPECT_EQ(ReadSave().Money, 8);
}

TEST(SaveStore, FailedFirstWriteDoesNotClaimAnEarlierSaveIsKept) {
  TempDataDir dir;
  // The directory has to stand before the launch, as the first save happens during start-up.
  fs::create_directory(dir.File("data.tmp"));  // the first launch's write cannot happen
  Launch launch(StartupSceneJson(StoreAsset(8, {{1001, 50, 50}})));
  EXPECT_FALSE(fs::exists(dir.File("data")));
  EXPECT_FALSE(launch.log.Contains("--Save Data--"));
  ASSERT_EQ(launch.log.lines.size(), 1u);
  const std::string& warning = launch.log.lines[0].text;
  EXPECT_EQ(launch.log.lines[0].level, LogLevel::Warning);
  // With no data file on disk, the wording used when an older save survives would be untrue, so
  // the two failures need different messages.
  EXPECT_EQ(warning.find("previous save is kept"), std::string::npos) << warning;
  EXPECT_NE(warning.find("no earlier save"), std::string::npos) << warning;
}

// Quitting while paying into a purchase zone: the coins that left the wallet are on file as paid.
TEST(SaveStore, SaveNowHandsOverTheZoneBeingPaidWithTheWallet) {
  TempDataDir dir;
  // The wallet starts at 100 and the zone sells shop 1002, which still costs 50; shop 1001 is
  // already at 0.
  const std::string json = ZoneSceneJson(100, {{1002, 50, 50}, {1001, 80, 0}}, 1002);
  {
    Launch launch(json);
    // One frame lets on-start run, which is when the wallet takes its balance from the store.
    launch.Frames(1);
    launch.PlacePlayer(kZoneSpot);
    // Ten steps in the zone move ten coins: the wallet goes from 100 to 90 and the zone's price
    // from 50 to 40.
    launch.PhysicsSteps(10);
    ASSERT_EQ(launch.wallet().MONEY, 90);
    ASSERT_EQ(ReadSave(), (nrbf::SaveDatas{100, {1002, 1001}, {50, 0}, {}, {}}))
        << "nothing has saved the payment yet";
    // Both sides of the payment must be saved together. Writing only the wallet would file 90 with
    // a price of 50 and lose ten paid coins; writing only the zone would give those coins back.
    SaveProgressNow();
    EXPECT_EQ(ReadSave(), (nrbf::SaveDatas{90, {1002, 1001}, {40, 0}, {}, {}}))
        << "shop 1001, bought earlier, stays bought";
  }
  Launch again(json);
  again.Frames(1);
  EXPECT_EQ(again.wallet().MONEY, 90);
  // The zone resumes from the saved 40 rather than the authored 50, so the coins already paid
  // still count.
  EXPECT_EQ(again.scene.Find("/Zone")->GetComponent<ObjectControl>()->sellPrice, 40);
}

// The offset of the byte that differs between the streams of two saves that differ only in one
// price: where a flipped bit turns that price into another.
std::size_t PriceOffset(const nrbf::SaveDatas& a, const nrbf::SaveDatas& b) {
  std::vector<std::uint8_t> x = nrbf::WriteSaveDatas(a), y = nrbf::WriteSaveDatas(b);
  std::size_t i = 0;
  while (i < x.size() && x[i] == y[i]) ++i;
  return i;
}

bool Warned(const LogCapture& log, std::initializer_list<std::string> parts) {
  for (const LogLine& l : log.lines) {
    if (l.level != LogLevel::Warning) continue;
    bool all = true;
    for (const std::string& p : parts) all = all && l.text.find(p) != std::string::npos;
    if (all) return true;
  }
  return false;
}

// The game's file is the stream a BinaryFormatter peer writes, then a digest after its message
// end: a peer reads the stream and stops there; the game reads both, and a peer's file without
// the digest too.
TEST(SaveStore, FileIsThePeersStreamWithADigestAfterItsEnd) {
  TempDataDir dir;
  const nrbf::SaveDatas expected{7, {1003}, {250}, {}, {}};
  { Launch first(StartupSceneJson(StoreAsset(7, {{1003, 250, 250}}))); }
  const std::vector<std::uint8_t> file = ReadBytes(dir.File("data"));
  const std::vector<std::uint8_t> stream = nrbf::WriteSaveDatas(expected);
  ASSERT_EQ(file.size(), stream.size() + 12);
  EXPECT_TRUE(std::equal(stream.begin(), stream.end(), file.begin()));
  EXPECT_EQ(stream.back(), 11) << "the stream ends with its message end";
  nrbf::SaveDatas peer;
  EXPECT_TRUE(nrbf::ReadSaveDatas(std::span(file).first(stream.size()), peer).ok);
  EXPECT_EQ(peer, expected);
  EXPECT_EQ(std::string(file.begin() + static_cast<std::ptrdiff_t>(stream.size()),
                        file.begin() + static_cast<std::ptrdiff_t>(stream.size()) + 4),
            "FPCK");

  WriteSave({9, {1003}, {0}, {}, {}});  // as a peer writes it: no digest
  Launch second(StartupSceneJson(StoreAsset(7, {{1003, 250, 250}})));
  EXPECT_TRUE(second.log.Contains("--Load Data--"));
  EXPECT_EQ(second.store().Money, 9);
  EXPECT_EQ(second.store().shops[0].price, 0);
  for (const LogLine& l : second.log.lines) EXPECT_NE(l.level, LogLevel::Warning) << l.text;
}

// Each save keeps the file it replaces as the backup; a main file that is damaged (its digest
// fails, it is cut short, or empty) is kept aside and the backup is loaded with a warning.
TEST(SaveStore, DamagedSaveIsKeptAsideAndTheBackupBringsBackTheSaveBeforeIt) {
  const std::size_t price = PriceOffset({0, {1003}, {0}, {}, {}}, {0, {1003}, {8388608}, {}, {}});
  struct Damage {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> apply;
  } damages[] = {
      {"one flipped bit", [&](auto& b) { b[price] ^= 0x80; }},
      {"cut short", [](auto& b) { b.resize(b.size() / 2); }},
      {"emptied", [](auto& b) { b.clear(); }},
      {"digest damaged", [](auto& b) { b.back() ^= 1; }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    TempDataDir dir;
    const std::string json = StartupSceneJson(StoreAsset(60, {{1003, 250, 250}}));
    {
      Launch game(json);
      game.store().Money = 100;
      game.store().ShopMoney(1003, 0);
      game.store().Save();
      EXPECT_FALSE(fs::exists(dir.File("data.tmp")));
      game.store().Money = 271;
      game.store().Save();
    }
    nrbf::SaveDatas backup;
    ASSERT_TRUE(SaveSystem::ReadFile(dir.File("data.backup"), backup, nullptr));
    EXPECT_EQ(backup, (nrbf::SaveDatas{100, {1003}, {0}, {}, {}})) << "the save before the last";
    std::vector<std::uint8_t> bytes = ReadBytes(dir.File("data"));
    d.apply(bytes);
    WriteBytes(dir.File("data"), bytes);

    Launch again(json);
    EXPECT_EQ(again.store().Money, 100);
    EXPECT_EQ(again.store().shops[0].price, 0) << "the igloo stays bought";
    EXPECT_EQ(ReadBytes(dir.File("data.unreadable-1")), bytes) << "the damaged file is kept";
    EXPECT_TRUE(Warned(again.log, {dir.File("data"), dir.File("data.unreadable-1"),
                                   "the backup " + dir.File("data.backup")}));
    again.store().Save();
    EXPECT_EQ(ReadSave().Money, 100) << "the next save writes a good main file again";
  }
}

// A peer's file (no digest) can still hold values no game writes: each is read as the nearest
// value the game could have written, with a warning naming the shop.
TEST(SaveStore, RestoredValuesNoGameWritesAreReadAsTheNearestItCould) {
  struct Case {
    const char* name;
    nrbf::SaveDatas file;
    int price;                         // shop 1003's price once loaded
    std::vector<std::string> warning;  // parts of the one warning; empty: no warning
  } cases[] = {
      {"a saved price", {5, {1003}, {120}, {}, {}}, 120, {}},
      {"bought", {5, {1003}, {0}, {}, {}}, 0, {}},
      {"a flipped bit in a bought price",
       {5, {1003}, {8388608}, {}, {}},
       250,
       {"shop 1003 (R1003)", "8388608", "read as 250"}},
      {"below 0", {5, {1003}, {-3}, {}, {}}, 0, {"shop 1003 (R1003)", "-3", "bought"}},
      {"an unknown shop", {5, {1003, 4242}, {7, 1}, {}, {}}, 7, {"shop 4242", "does not have"}},
      {"a table above its price", {5, {1003}, {9}, {2001}, {40}}, 9, {"table 2001", "read as 30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDataDir dir;
    WriteSave(c.file);
    Launch game(StartupSceneJson(StoreAsset(0, {{1003, 250, 250}}, {{2001, 30, 30}})));
    EXPECT_EQ(game.store().shops[0].price, c.price);
    std::size_t warnings = 0;
    for (const LogLine& l : game.log.lines) warnings += l.level == LogLevel::Warning;
    EXPECT_EQ(warnings, c.warning.empty() ? 0u : 1u);
    if (!c.warning.empty()) {
      std::vector<std::string> parts = c.warning;
      bool found = false;
      for (const LogLine& l : game.log.lines) {
        bool all = l.level == LogLevel::Warning;
        for (const auto& p : parts) all = all && l.text.find(p) != std::string::npos;
        found = found || all;
      }
      EXPECT_TRUE(found) << (game.log.lines.empty() ? "" : game.log.lines.back().text);
    }
  }
}

// A price below 0 on file is what a bought business reaches: the zone reads it as bought, shows
// the business and goes, instead of staying locked for good.
TEST(SaveStore, RestoredPriceBelowZeroOpensTheBusiness) {
  TempDataDir dir;
  WriteSave({100, {1002}, {-1}, {}, {}});
  Launch game(ZoneSceneJson(100, {{1002, 50, 50}}, 1002));
  game.Frames(1);
  EXPECT_EQ(game.scene.Find("/Zone"), nullptr) << "the zone has gone";
  EXPECT_TRUE(game.scene.Find("/ZoneBusiness")->activeSelf());
  EXPECT_EQ(game.wallet().MONEY, 100);
}

// K clears the save; the wallet and the zone being paid follow, so the next quit, pause or stop
// keeps the clear instead of writing their old values back.
TEST(SaveStore, DebugClearIsNotUndoneByTheNextSave) {
  TempDataDir dir;
  DebugKeysSetting keys(true);
  Launch game(ZoneSceneJson(100, {{1002, 50, 50}, {1001, 80, 80}}, 1002));
  game.Frames(1);
  game.PlacePlayer(kZoneSpot);
  game.PhysicsSteps(10);
  ASSERT_EQ(game.wallet().MONEY, 90);
  game.PlacePlayer(kAway);
  game.PhysicsSteps(2);
  game.PlacePlayer(kZoneSpot);  // paying again: the zone holds a price of its own
  game.PhysicsSteps(5);
  game.PressFor1Frame({Key::K});
  const nrbf::SaveDatas cleared{0, {1002, 1001}, {50, 80}, {}, {}};
  ASSERT_EQ(ReadSave(), cleared);
  game.PlacePlayer(kAway);
  game.PhysicsSteps(2);  // leaving the zone saves it
  EXPECT_EQ(ReadSave(), cleared);
  SaveProgressNow();  // a quit or a pause
  EXPECT_EQ(ReadSave(), cleared);
}

TEST(SaveStore, PublisherSdkSetUpAndDenemeLogLine) {
  TempDataDir dir;
  Launch launch(R"({ "objects": [
    { "name": "Sdk", "components": [ { "type": "varnek" } ] },
    { "name": "SceneManager", "components": [ { "type": "GameSceneManager", "Player": "/Sdk" } ] } ] })");
  // No frame has run yet, so the set-up must happen while the scene is being created.
  EXPECT_TRUE(PublisherSdk::initialized());
  launch.scene.Find("/SceneManager")->GetComponent<GameSceneManager>()->Deneme();
  // The whole log is compared, so the launch itself must add no line in this scene.
  EXPECT_EQ(launch.log.Texts(), std::vector<std::string>{"Boyuyoruz"});
}

}  // namespace
}  // namespace fp::test
