// The start-up object and the save store: first and later launches, the file's round trip, the
// debug keys, and what happens when the file cannot be read or written.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "EconomyFixture.h"
#include "core/GameSceneManager.h"
#include "core/ObjectControl.h"
#include "platform/PublisherSdk.h"

namespace fp::test {
namespace {

namespace fs = std::filesystem;

TEST(SaveStore, FirstLaunchWritesAuthoredValuesAndSecondLaunchLoadsThem) {
  TempDataDir dir;
  const std::string json =
      StartupSceneJson(StoreAsset(7, {{1001, 40, 40}, {1002, 90, 60}}, {{2001, 12, 9}}));
  {
    Launch first(json);
    EXPECT_TRUE(first.log.Contains("--Save Data--"));
    EXPECT_FALSE(first.log.Contains("--Load Data--"));
    ASSERT_TRUE(fs::exists(dir.File("data")));
    EXPECT_EQ(ReadSave(), (nrbf::SaveDatas{7, {1001, 1002}, {40, 60}, {2001}, {9}}));
    // Progress of the first session, written as the wallet and the zones write it.
    first.store().Money = 55;
    first.store().ShopMoney(1002, 13);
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
  scene.SetTargetFrameRate(30);
  scene.Awake();
  EXPECT_EQ(scene.targetFrameRate(), 60);
  EXPECT_TRUE(fs::exists(dir.File("data")));  // before any frame or on-start
  EXPECT_EQ(scene.frameCount(), 0);
  ASSERT_TRUE(GameManager::Instance);
  EXPECT_EQ(GameManager::Instance->SaveSystem.get(),
            scene.FindAsset("SaveSystem")->GetComponent<SaveSystem>());
}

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
  Launch after(StartupSceneJson(StoreAsset(0, {{1002, 100, 70}, {1003, 100, 80}})));
  EXPECT_TRUE(after.log.Contains("--Load Data--"));
  SaveSystem& s = after.store();
  EXPECT_EQ(s.Money, 3);
  EXPECT_EQ(s.shops[0].price, 22);  // 1002 takes its saved price
  EXPECT_EQ(s.shops[1].price, 80);  // 1003 keeps its authored price; 1001 is ignored
}

TEST(SaveStore, DuplicateIdsLoadIntoTheFirstRecordButShopMoneySetsThemAll) {
  TempDataDir dir;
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
  launch.log.lines.clear();
  launch.store().ClearData();
  SaveSystem& s = launch.store();
  EXPECT_EQ(s.Money, 0);
  EXPECT_EQ(s.shops[0].price, 50);
  EXPECT_EQ(s.shops[1].price, 80);
  EXPECT_EQ(s.tables[0].price, 30);
  EXPECT_EQ(launch.log.Count("--Save Data--"), 1u);
  EXPECT_EQ(ReadSave(), (nrbf::SaveDatas{0, {1001, 1002}, {50, 80}, {1}, {30}}));
}

TEST(SaveStore, ShopMoneyNeverWritesAndAnUnknownIdChangesNothing) {
  TempDataDir dir;
  Launch launch(StartupSceneJson(StoreAsset(4, {{1001, 50, 50}})));
  const std::vector<std::uint8_t> before = ReadBytes(dir.File("data"));
  launch.log.lines.clear();
  launch.store().ShopMoney(999, 0);
  EXPECT_EQ(launch.store().shops[0].price, 50);
  launch.store().ShopMoney(1001, 20);  // known ID: memory only
  EXPECT_EQ(launch.store().shops[0].price, 20);
  EXPECT_TRUE(launch.log.lines.empty());
  EXPECT_EQ(ReadBytes(dir.File("data")), before);
}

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
    launch.log.lines.clear();
    launch.PressFor1Frame(c.keys);
    EXPECT_EQ(launch.log.Count("--Save Data--"), static_cast<std::size_t>(c.saves));
    nrbf::SaveDatas onDisk = ReadSave();
    if (c.cleared) {
      EXPECT_EQ(launch.store().Money, 0);
      EXPECT_EQ(launch.store().shops[0].price, 50);
      EXPECT_EQ(onDisk, (nrbf::SaveDatas{0, {1001}, {50}, {1}, {30}}));
    } else if (c.fileUpdated) {
      EXPECT_EQ(onDisk, (nrbf::SaveDatas{77, {1001}, {4}, {1}, {2}}));
    } else {
      EXPECT_EQ(launch.store().Money, 77);
      EXPECT_EQ(onDisk, (nrbf::SaveDatas{10, {1001}, {50}, {1}, {30}}));
    }
  }
}

struct BadFileCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

TEST(SaveStore, UnreadableFileIsMovedAsideWithAWarningAndAuthoredValuesStand) {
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
    WriteBytes(dir.File("data"), c.bytes);
    Launch launch(StartupSceneJson(StoreAsset(12, {{1001, 50, 33}})));
    EXPECT_EQ(launch.store().Money, 12);
    EXPECT_EQ(launch.store().shops[0].price, 33);
    EXPECT_FALSE(launch.log.Contains("--Load Data--"));
    const std::string aside = dir.File("data.unreadable-1");
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(ReadBytes(aside), c.bytes);  // kept as it was, for a look later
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
  const std::vector<std::uint8_t> good = ReadBytes(dir.File("data"));
  // The temporary file of the atomic write cannot be created where a directory stands.
  fs::create_directory(dir.File("data.tmp"));
  launch.log.lines.clear();
  launch.store().Money = 1;
  launch.store().Save();
  EXPECT_FALSE(launch.log.Contains("--Save Data--"));
  ASSERT_EQ(launch.log.lines.size(), 1u);
  EXPECT_EQ(launch.log.lines[0].level, LogLevel::Warning);
  EXPECT_NE(launch.log.lines[0].text.find("the previous save is kept"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir.File("data")), good);
  EXPECT_EQ(ReadSave().Money, 8);
}

TEST(SaveStore, FailedFirstWriteDoesNotClaimAnEarlierSaveIsKept) {
  TempDataDir dir;
  fs::create_directory(dir.File("data.tmp"));  // the first launch's write cannot happen
  Launch launch(StartupSceneJson(StoreAsset(8, {{1001, 50, 50}})));
  EXPECT_FALSE(fs::exists(dir.File("data")));
  EXPECT_FALSE(launch.log.Contains("--Save Data--"));
  ASSERT_EQ(launch.log.lines.size(), 1u);
  const std::string& warning = launch.log.lines[0].text;
  EXPECT_EQ(launch.log.lines[0].level, LogLevel::Warning);
  EXPECT_EQ(warning.find("previous save is kept"), std::string::npos) << warning;
  EXPECT_NE(warning.find("no earlier save"), std::string::npos) << warning;
}

// Quitting while paying into a purchase zone: the coins that left the wallet are on file as paid.
TEST(SaveStore, SaveNowHandsOverTheZoneBeingPaidWithTheWallet) {
  TempDataDir dir;
  const std::string json = ZoneSceneJson(100, {{1002, 50, 50}, {1001, 80, 0}}, 1002);
  {
    Launch launch(json);
    launch.Frames(1);
    launch.PlacePlayer(kZoneSpot);
    launch.PhysicsSteps(10);
    ASSERT_EQ(launch.wallet().MONEY, 90);
    ASSERT_EQ(ReadSave(), (nrbf::SaveDatas{100, {1002, 1001}, {50, 0}, {}, {}}))
        << "nothing has saved the payment yet";
    SaveProgressNow();
    EXPECT_EQ(ReadSave(), (nrbf::SaveDatas{90, {1002, 1001}, {40, 0}, {}, {}}))
        << "shop 1001, bought earlier, stays bought";
  }
  Launch again(json);
  again.Frames(1);
  EXPECT_EQ(again.wallet().MONEY, 90);
  EXPECT_EQ(again.scene.Find("/Zone")->GetComponent<ObjectControl>()->sellPrice, 40);
}

TEST(SaveStore, PublisherSdkSetUpAndDenemeLogLine) {
  TempDataDir dir;
  Launch launch(R"({ "objects": [
    { "name": "Sdk", "components": [ { "type": "varnek" } ] },
    { "name": "SceneManager", "components": [ { "type": "GameSceneManager", "Player": "/Sdk" } ] } ] })");
  EXPECT_TRUE(PublisherSdk::initialized());
  launch.scene.Find("/SceneManager")->GetComponent<GameSceneManager>()->Deneme();
  EXPECT_EQ(launch.log.Texts(), std::vector<std::string>{"Boyuyoruz"});
}

}  // namespace
}  // namespace fp::test
