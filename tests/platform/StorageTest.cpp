// The data directory: atomic writes, moving unreadable files aside, and the preference store.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "EngineFixture.h"

namespace fp::test {
namespace {

namespace fs = std::filesystem;

// The span points into the string and copies nothing. A temporary as in Bytes("first") lives until
// the end of the whole call expression, which is long enough for a write but not for a span kept
// in a variable.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Storage, WriteFileAtomicReplacesTheFileAndLeavesNoTemporary) {
  TempDataDir dir;
  std::string path = dir.File("data");
  std::string error;
  ASSERT_TRUE(Storage::WriteFileAtomic(path, Bytes("first"), &error)) << error;
  // The second write meets an existing file, so it tests replacing and not just creating.
  ASSERT_TRUE(Storage::WriteFileAtomic(path, Bytes("second"), &error)) << error;
  EXPECT_EQ(ReadText(path), "second");
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(Storage::ReadFile(path, back, &error));
  EXPECT_EQ(std::string(back.begin(), back.end()), "second");
  int files = 0;
  // Adds 1 for each entry other than prefs.json, which belongs to the preference store and not to
  // this write. Only the data file itself may be counted.
  for (auto& e : fs::directory_iterator(dir.path)) files += e.path().filename() != "prefs.json";
  EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

TEST(Storage, FailedWriteLeavesTheOldFileIntact) {
  TempDataDir dir;
  std::string path = dir.File("data");
  // The error pointer is optional; null is passed here.
  ASSERT_TRUE(Storage::WriteFileAtomic(path, Bytes("precious"), nullptr));
  // The writer's temporary name is blocked by a directory of that name.
  fs::create_directory(path + ".tmp");
  std::string error;
  // A directory cannot be opened for writing as a file, so the write fails before the old data is
  // touched.
  EXPECT_FALSE(Storage::WriteFileAtomic(path, Bytes("garbage"), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadText(path), "precious");
  EXPECT_TRUE(fs::is_directory(path + ".tmp")) << "the blocking directory is not removed";
  // A missing directory fails cleanly too.
  EXPECT_FALSE(Storage::WriteFileAtomic(dir.File("no/such/dir/data"), Bytes("x"), &error));
}

TEST(Storage, MoveAsideNumbersTheCopies) {
  TempDataDir dir;
  std::string path = dir.File("data");
  WriteText(path, "one");
  // The return value is the new path. The number goes up past copies already there, so an earlier
  // one is not overwritten, and an empty string says there was no file to move.
  EXPECT_EQ(Storage::MoveAside(path), path + ".unreadable-1");
  EXPECT_FALSE(Storage::Exists(path));
  WriteText(path, "two");
  EXPECT_EQ(Storage::MoveAside(path), path + ".unreadable-2");
  EXPECT_EQ(ReadText(path + ".unreadable-1"), "one");
  EXPECT_EQ(ReadText(path + ".unreadable-2"), "two");
  EXPECT_EQ(Storage::MoveAside(path), "") << "nothing to move";
}

// Sets (or unsets, with nullopt) an environment variable for one scope.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before the change, because the pointer from getenv may no longer be
    // valid after setenv or unsetenv.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  // Puts back the exact earlier state: a variable that was not set is removed again, not left as
  // an empty string.
  ~EnvVar() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Storage, DefaultDataDirectoryFollowsTheXdgRulesAndNeverTheWorkingDirectory) {
  const passwd* pw = ::getpwuid(::getuid());
  ASSERT_TRUE(pw && pw->pw_dir);
  // Copied out because getpwuid returns storage that a later call may overwrite, and the code
  // under test may make such a call.
  const std::string account = pw->pw_dir;
  const std::string tail = "/.local/share/Frostpeak/Frostpeak";
  struct Case {
    const char* name;
    // nullopt leaves the variable unset, while "" sets it to an empty value. The table needs both,
    // as they are different states of the environment.
    std::optional<std::string> xdg, home;
    std::string expect;
  } cases[] = {
      {"absolute XDG_DATA_HOME", "/srv/xdg", "/home/h", "/srv/xdg/Frostpeak/Frostpeak"},
      {"relative XDG_DATA_HOME is ignored", "rel/xdg", "/home/h", "/home/h" + tail},
      {"empty XDG_DATA_HOME is ignored", "", "/home/h", "/home/h" + tail},
      {"HOME unset: the account's home", std::nullopt, std::nullopt, account + tail},
      {"relative HOME: the account's home", std::nullopt, "here", account + tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both objects last until the end of the loop body, so each case starts from the real
    // environment and none leaks into the next.
    EnvVar xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
    EXPECT_EQ(Storage::DefaultDataDirectory(), c.expect);
  }
}

// A second process cannot take a data directory another one holds; the holder can take it
// again, and the lock goes with the process.
TEST(Storage, DataDirectoryLockKeepsASecondCopyOut) {
  TempDataDir dir;
  // Forks a child that tries to take the lock, and tells whether it succeeded. The result comes
  // back as the exit status, 0 for taken, and the child's error text through the pipe into said.
  auto otherProcessTakes = [&](std::string* said) {
    int pipeFd[2];
    if (::pipe(pipeFd) != 0) return false;
    pid_t child = ::fork();
    if (child == 0) {
      ::close(pipeFd[0]);
      // The child must leave through _exit: returning would run the rest of the test twice, and a
      // normal exit would flush output buffers copied from the parent.
      std::string error;
      bool ok = Storage::LockDataDirectory(dir.path, &error) == Storage::DirectoryLock::Taken;
      (void)!::write(pipeFd[1], error.data(), error.size());
      ::_exit(ok ? 0 : 1);
    }
    ::close(pipeFd[1]);
    char buf[512];
    // The loop ends when read returns 0, which needs every write end closed; that is why the
    // parent closes its own first. Reading comes before waitpid so that the child cannot block on
    // a full pipe.
    for (ssize_t n; (n = ::read(pipeFd[0], buf, sizeof buf)) > 0;) said->append(buf, n);
    ::close(pipeFd[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  std::string said;
  EXPECT_TRUE(otherProcessTakes(&said)) << "free before anyone holds it: " << said;
  std::string error;
  ASSERT_EQ(Storage::LockDataDirectory(dir.path, &error), Storage::DirectoryLock::Taken) << error;
  // The trailing slash makes it another spelling of the same directory, which must still count as
  // the one already held.
  EXPECT_EQ(Storage::LockDataDirectory(dir.path + "/", &error), Storage::DirectoryLock::Taken)
      << "the holder takes it again";
  // The helper appends, so text from the first call has to go before the message is checked.
  said.clear();
  EXPECT_FALSE(otherProcessTakes(&said)) << "a second copy is kept out";
  EXPECT_NE(said.find("already running"), std::string::npos) << said;
  EXPECT_NE(said.find(dir.path), std::string::npos) << said;
}

TEST(Prefs, ValuesArePersistedAtOnceAndReloaded) {
  TempDataDir dir;
  EXPECT_EQ(Prefs::GetInt("LEVEL"), 0) << "0 when absent";
  EXPECT_EQ(Prefs::GetFloat("SPEEDSAVE"), 0.0f);
  EXPECT_FALSE(Prefs::HasKey("LEVEL"));
  Prefs::SetInt("LEVEL", 4);
  // 1.25 has an exact binary form, so it can be compared for equality after the trip through text.
  Prefs::SetFloat("SPEEDSAVE", 1.25f);
  EXPECT_TRUE(Storage::Exists(dir.File("prefs.json"))) << "written on the change itself";
  Storage::SetDataDirectory(dir.path);  // reloads from the file
  EXPECT_EQ(Prefs::GetInt("LEVEL"), 4);
  EXPECT_EQ(Prefs::GetFloat("SPEEDSAVE"), 1.25f);
  EXPECT_EQ(Prefs::GetFloat("LEVEL"), 0.0f) << "an int is not read as a float";
  Prefs::SetInt("LEVEL", -7);
  Storage::SetDataDirectory(dir.path);
  EXPECT_EQ(Prefs::GetInt("LEVEL"), -7);
  {
    // The inner scope ends the capture right after the one write that is expected to log.
    LogCapture log;
    Prefs::SetFloat("SPEEDSAVE", std::nanf(""));
    EXPECT_EQ(log.lines.size(), 1u) << "a value JSON cannot hold is refused";
  }
  Storage::SetDataDirectory(dir.path);
  EXPECT_EQ(Prefs::GetFloat("SPEEDSAVE"), 1.25f) << "and the store stays readable";
  // The reload that follows shows that the deletion reached the file and not only memory.
  Prefs::DeleteAll();
  Storage::SetDataDirectory(dir.path);
  EXPECT_FALSE(Prefs::HasKey("LEVEL"));
  TempDataDir other;
  EXPECT_EQ(Prefs::GetInt("LEVEL"), 0) << "a new directory has its own store";
}

// One row of the table below: the name labels the test, the text is the whole content of
// prefs.json.
struct BadPrefs {
  const char* name;
  const char* text;
};

class UnreadablePrefs : public ::testing::TestWithParam<BadPrefs> {};

TEST_P(UnreadablePrefs, AreMovedAsideWithAWarning) {
  TempDataDir dir;
  WriteText(dir.File("prefs.json"), GetParam().text);
  LogCapture log;
  // The bad file is written first and the capture is already running, because the store is loaded,
  // and the warning given, inside this call.
  Storage::SetDataDirectory(dir.path);
  EXPECT_EQ(Prefs::GetInt("LEVEL"), 0);
  EXPECT_TRUE(Storage::Exists(dir.File("prefs.json.unreadable-1")));
  // The file is moved, not copied: the old name has to be free for the next write.
  EXPECT_FALSE(Storage::Exists(dir.File("prefs.json")));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
  EXPECT_NE(log.lines[0].text.find("prefs.json.unreadable-1"), std::string::npos)
      << log.lines[0].text;
  Prefs::SetInt("LEVEL", 2);  // the store works again from defaults
  Storage::SetDataDirectory(dir.path);
  EXPECT_EQ(Prefs::GetInt("LEVEL"), 2);
}

// The rows fail at different depths: text that is not JSON, JSON of the wrong shape, and numbers
// an int cannot hold, such as 99999999999, which is over the 2147483647 of a 32-bit int. The last
// argument turns each name into part of the test's name, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, UnreadablePrefs,
    ::testing::Values(BadPrefs{"Truncated", R"({"ints": {"LEVEL": )"},
                      BadPrefs{"NotAnObject", "[1, 2, 3]"},
                      BadPrefs{"StringValue", R"({"ints": {"LEVEL": "four"}})"},
                      BadPrefs{"IntOutOfRange", R"({"ints": {"LEVEL": 1e20}})"},
                      BadPrefs{"HugeInteger", R"({"ints": {"LEVEL": 99999999999}})"},
                      BadPrefs{"FractionForInt", R"({"ints": {"LEVEL": 2.5}})"},
                      BadPrefs{"IntsNotAnObject", R"({"ints": [4]})"},
                      BadPrefs{"Binary", "\x01\x02\xff\xfe"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fp::test
