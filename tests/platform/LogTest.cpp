// The log: captures in tests and the size-bounded log file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "EngineFixture.h"

namespace fp::test {
namespace {

// The file's text without the time at the start of each line; a line without one fails the test.
std::string Untimed(const std::string& text) {
  static const std::regex stamp(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )");
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    std::smatch m;
    EXPECT_TRUE(std::regex_search(line, m, stamp)) << "no time at the start of: " << line;
    out += (m.empty() ? line : line.substr(m.length(0))) + "\n";
    at = end + 1;
  }
  return out;
}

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
  // Two lines from outside the inner scope and one from within it. The inner capture saw only what
  // was logged during its own lifetime.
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
  // With number and line break each line takes 62 to 64 bytes, about 12.7 kB in all, while the two
  // files together may hold 2048. The log has to rotate several times, and the first lines must
  // drop out.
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
  // The run of 60 x in front of the digit keeps this from matching lines such as 10 or 100.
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
  EXPECT_EQ(Untimed(ReadText(path)), "warning: a warning that does not fit\n");
  EXPECT_EQ(std::filesystem::file_size(path + ".1"), 1001u);
}

// A line written every frame from one place reaches the file once, then as a count: when the
// place writes something else, once a minute of game time, and when the file closes. Another
// place writing the same text keeps its own count; captures see every line.
TEST(Log, LinesRepeatedFromOnePlaceAreWrittenOnceWithTheirCount) {
  TempDataDir dir;
  const std::string path = dir.File("frostpeak.log");
  LogCapture log;
  ASSERT_TRUE(Log::OpenFile(path));
  auto plough = [](std::string_view text) { Log::Info(text); };
  auto customer = [](std::string_view text) { Log::Info(text); };
  auto warn = [](std::string_view text) { Log::Warning(text); };
  for (int k = 0; k <= 7200; ++k) {  // two minutes at 60 frames a second
    Log::SetGameTime(k / 60.0);
    plough(k < 6000 ? "Layer Tespit: 7" : "Layer Tespit: 8");
    if (k % 2 == 0) customer("Layer Tespit: 7");
    if (k < 3) warn("pool missing");
  }
  Log::CloseFile();
  Log::SetGameTime(0);
  EXPECT_EQ(Untimed(ReadText(path)),
            "Layer Tespit: 7\n"
            "Layer Tespit: 7\n"
            "warning: pool missing\n"
            "Layer Tespit: 7 (repeated 3600 times)\n"  // a minute in
            "Layer Tespit: 7 (repeated 1800 times)\n"  // the other place, at its own minute
            "Layer Tespit: 7 (repeated 2399 times)\n"  // the text changed
            "Layer Tespit: 8\n"
            "Layer Tespit: 7 (repeated 1800 times)\n"  // the other place's second minute
            "Layer Tespit: 8 (repeated 1200 times)\n"  // the file closed
            "warning: pool missing (repeated 2 times)\n");
  EXPECT_EQ(log.Count("Layer Tespit: 7"), 6000u + 3601u);
  EXPECT_EQ(log.Count("pool missing"), 3u);
}

TEST(Log, TerminalShowsWarningsOnlyUnlessVerboseAndTheFileKeepsEveryLine) {
  struct Case {
    bool verbose;
    const char* terminal;
  } cases[] = {
      {false, "warning: pool missing\n"},
      {true, "Kar Miktar\xc4\xb1 Artt\xc4\xb1\nwarning: pool missing\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verbose ? "verbose" : "quiet");
    TempDataDir dir;
    std::string path = dir.File("frostpeak.log");
    ASSERT_TRUE(Log::OpenFile(path));
    Log::SetVerbose(c.verbose);
    testing::internal::CaptureStderr();
    Log::Info("Kar Miktar\xc4\xb1 Artt\xc4\xb1");
    Log::Warning("pool missing");
    std::string terminal = testing::internal::GetCapturedStderr();
    Log::SetVerbose(false);
    Log::CloseFile();
    EXPECT_EQ(terminal, c.terminal);
    EXPECT_EQ(Untimed(ReadText(path)), "Kar Miktar\xc4\xb1 Artt\xc4\xb1\nwarning: pool missing\n");
  }
}

// A log that runs into the process's file-size limit: the write fails and is reported, where the
// default action of SIGXFSZ would end the game on the spot.
TEST(Log, WritePastTheFileSizeLimitIsAReportedErrorNotACrash) {
  TempDataDir dir;
  const std::string path = dir.File("frostpeak.log");
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(report[0]);
    rlimit limit{2000, 2000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Storage::IgnoreFileSizeSignal();
    std::string out;
    {
      LogCapture log;
      Log::OpenFile(path);
      for (int i = 0; i < 100; ++i) Log::Info(std::string(60, 'x') + std::to_string(i));
      Log::Info("after the limit");
      for (const LogLine& l : log.lines)
        if (l.level == LogLevel::Warning) out += "log: " + l.text + "\n";
      std::string error;
      std::vector<std::uint8_t> big(4000, 7);
      if (!Storage::WriteFileAtomic(dir.File("data"), big, &error)) out += "save: " + error + "\n";
    }
    (void)!::write(report[1], out.data(), out.size());
    ::_exit(0);
  }
  ::close(report[1]);
  std::string got;
  char buf[512];
  for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) got.append(buf, n);
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_NE(got.find("log: the log file " + path + " cannot be written (File too large)"),
            std::string::npos)
      << got;
  EXPECT_EQ(got.find("log: ", got.find("log: ") + 1), std::string::npos) << "said once: " << got;
  const std::size_t save = got.find("save: cannot write");
  ASSERT_NE(save, std::string::npos) << got;
  EXPECT_NE(got.substr(save, got.find('\n', save) - save).find("File too large"), std::string::npos)
      << got;
  EXPECT_LE(std::filesystem::file_size(path), 2000u);
  EXPECT_FALSE(std::filesystem::exists(dir.File("data"))) << "a failed save leaves nothing";
}

}  // namespace
}  // namespace fp::test
