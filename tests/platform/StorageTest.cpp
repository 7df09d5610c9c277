// The data directory: atomic writes, moving unreadable files aside, and the preference store.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineFixture.h"

namespace fp::test {
namespace {

namespace fs = std::filesystem;

// Exercises file writes, moving aside and preferences against real temporary directories.
// TempDataDir supplies the directory, and calling Storage::SetDataDirectory again on the same path
// makes Prefs reload from disk, which is how the tests tell a saved value from one merely held in
// memory. Bytes only views the string's memory, so the string must live until the call using the
// span has returned.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Storage, WriteFileAtomicReplacesTheFileAndLeavesNoTemporary) {
  TempDataDir dir;
  std::string path = dir.File("data");
  std::string error;
  ASSERT_TRUE(Storage::WriteFileAtomic(path, Bytes("first"), &error)) << error;
  ASSERT_TRUE(Storage::WriteFileAtomic(path, Bytes("second"), &error)) << error;
  EXPECT_EQ(ReadText(path), "second");
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(Storage::ReadFile(path, back, &error));
  EXPECT_EQ(std::string(back.begin(), back.end()), "second");
  int files = 0;
  // The preference file may share this directory, so it is left out of the count; each other entry
  // adds one.
  for (auto& e : fs::directory_iterator(dir.path)) files += e.path().filename() != "prefs.json";
  EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

TEST(Storage, FailedWriteLeavesTheOldFileIntact) {
  TempDataDir dir;
  std::string path = dir.File("data");
  // Passing null for the error is accepted when the caller doesn't want the message.
  ASSERT_TRUE(Storage::WriteFileAtomic(path, Bytes("precious"), nullptr));
  // The writer's temporary name is blocked by a directory of that name.
  fs::create_directory(path + ".tmp");
  std::string error;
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
  EXPECT_EQ(Storage::MoveAside(path), path + ".unreadable-1");
  EXPECT_FALSE(Storage::Exists(path));
  WriteText(path, "two");
  // Number 1 is still on disk, so the second copy takes 2 and the first is not overwritten.
  EXPECT_EQ(Storage::MoveAside(path), path + ".unreadable-2");
  EXPECT_EQ(ReadText(path + ".unreadable-1"), "one");
  EXPECT_EQ(ReadText(path + ".unreadable-2"), "two");
  EXPECT_EQ(Storage::MoveAside(path), "") << "nothing to move";
}

TEST(Prefs, ValuesArePersistedAtOnceAndReloaded) {
  TempDataDir dir;
  EXPECT_EQ(Prefs::GetInt("LEVEL"), 0) << "0 when absent";
  EXPECT_EQ(Prefs::GetFloat("SPEEDSAVE"), 0.0f);
  EXPECT_FALSE(Prefs::HasKey("LEVEL"));
  Prefs::SetInt("LEVEL", 4);
  Prefs::SetFloat("SPEEDSAVE", 1.25f);
  EXPECT_TRUE(Storage::Exists(dir.File("prefs.json"))) << "written on the change itself";
  Storage::SetDataDirectory(dir.path);  // reloads from the file
  EXPECT_EQ(Prefs::GetInt("LEVEL"), 4);
  EXPECT_EQ(Prefs::GetFloat("SPEEDSAVE"), 1.25f);
  // LEVEL exists at this point but as an int, so the float lookup treats it as absent and gives
  // the default.
  EXPECT_EQ(Prefs::GetFloat("LEVEL"), 0.0f) << "an int is not read as a float";
  Prefs::SetInt("LEVEL", -7);
  Storage::SetDataDirectory(dir.path);
  EXPECT_EQ(Prefs::GetInt("LEVEL"), -7);
  {
    // The capture is scoped to this one call, so the single line counted can only come from
    // refusing the NaN.
    LogCapture log;
    Prefs::SetFloat("SPEEDSAVE", std::nanf(""));
    EXPECT_EQ(log.lines.size(), 1u) << "a value JSON cannot hold is refused";
  }
  // Reloading shows that the refused value never reached the file: the earlier 1.25 is still there
  // and still parses.
  Storage::SetDataDirectory(dir.path);
  EXPECT_EQ(Prefs::GetFloat("SPEEDSAVE"), 1.25f) << "and the store stays readable";
  Prefs::DeleteAll();
  Storage::SetDataDirectory(dir.path);
  EXPECT_FALSE(Prefs::HasKey("LEVEL"));
  TempDataDir other;
  EXPECT_EQ(Prefs::GetInt("LEVEL"), 0) << "a new directory has its own store";
}

// `name` becomes part of the test's name, so it must be unique in the table and made of letters
// and digits. `text` is the raw content of the preference file.
struct BadPrefs {
  const char* name;
  const char* text;
};

class UnreadablePrefs : public ::testing::TestWithParam<BadPrefs> {};

TEST_P(UnreadablePrefs, AreMovedAsideWithAWarning) {
  TempDataDir dir;
  // The bad text is put in place after the directory was set up, so it is only parsed at the
  // SetDataDirectory call below. The log capture has to begin before that call to catch the
  // warning.
  WriteText(dir.File("prefs.json"), GetParam().text);
  LogCapture log;
  Storage::SetDataDirectory(dir.path);
  EXPECT_EQ(Prefs::GetInt("LEVEL"), 0);
  EXPECT_TRUE(Storage::Exists(dir.File("prefs.json.unreadable-1")));
  EXPECT_FALSE(Storage::Exists(dir.File("prefs.json")));
  // Fatal, because the checks after it index the first line.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
  EXPECT_NE(log.lines[0].text.find("prefs.json.unreadable-1"), std::string::npos)
      << log.lines[0].text;
  Prefs::SetInt("LEVEL", 2);  // the store works again from defaults
  Storage::SetDataDirectory(dir.path);
  EXPECT_EQ(Prefs::GetInt("LEVEL"), 2);
}

// Broken syntax is only part of the table: valid JSON with a wrong shape or type counts as
// unreadable too. 99999999999 is above 2147483647, the largest 32-bit int, and 2.5 is rejected,
// not cut to 2.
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
