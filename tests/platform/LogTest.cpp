// The log: captures in tests and the size-bounded log file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EngineFixture.h"

namespace fp::test {
namespace {

TEST(Log, CaptureCollectsLinesWithLevelsAndNests) {
  LogCapture outer;
  Log::Info("Kahve hazir");
  {
    LogCapture inner;
    Log::Warning("pool missing");
    EXPECT_TRUE(inner.Contains("pool missing"));
    EXPECT_FALSE(inner.Contains("Kahve hazir"));
  }
  Log::Info("Kahve hazir");
  ASSERT_EQ(outer.lines.size(), 3u) << "an inner capture hands its lines on";
  EXPECT_EQ(outer.Count("Kahve hazir"), 2u);
  EXPECT_EQ(outer.lines[1].level, LogLevel::Warning);
  EXPECT_FALSE(outer.Contains("Kahve")) << "Contains matches whole lines";
}

TEST(Log, FileStaysWithinItsBoundByRotating) {
  TempDataDir dir;
  std::string path = dir.File("frostpeak.log");
  LogCapture quiet;
  ASSERT_TRUE(Log::OpenFile(path, 1024));
  const std::string line(60, 'x');
  for (int i = 0; i < 200; ++i) Log::Info(line + std::to_string(i));
  Log::Info("last line");
  Log::CloseFile();
  namespace fs = std::filesystem;
  EXPECT_LE(fs::file_size(path), 1024u);
  ASSERT_TRUE(fs::exists(path + ".1"));
  EXPECT_LE(fs::file_size(path + ".1"), 1024u);
  EXPECT_NE(ReadText(path).find("last line\n"), std::string::npos);
  std::string all = ReadText(path + ".1") + ReadText(path);
  EXPECT_EQ(all.find(line + "0\n"), std::string::npos) << "the oldest lines are gone";
  EXPECT_NE(all.find(line + "199\n"), std::string::npos);
}

TEST(Log, ReopenedFileCountsWhatIsAlreadyThere) {
  TempDataDir dir;
  std::string path = dir.File("frostpeak.log");
  WriteText(path, std::string(1000, 'o') + "\n");
  LogCapture quiet;
  ASSERT_TRUE(Log::OpenFile(path, 1024));
  Log::Warning("a warning that does not fit");
  Log::CloseFile();
  EXPECT_EQ(ReadText(path), "warning: a warning that does not fit\n");
  EXPECT_EQ(std::filesystem::file_size(path + ".1"), 1001u);
}

}  // namespace
}  // namespace fp::test
