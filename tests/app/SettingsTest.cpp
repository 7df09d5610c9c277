// The settings file: what is written is read back, a bad value costs only itself, and a file
// that cannot be read is kept aside, never overwritten.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "../support/TempDataDir.h"
#include "app/Settings.h"
#include "platform/Log.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

// Opened in binary so that the bytes compare exactly, with no line-end translation. A file that
// cannot be opened reads as an empty string.
std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Settings, WhatIsSavedIsLoadedBackAndNoTemporaryFileStays) {
  // Has to stand before the first use of Settings::Path(), which resolves inside this directory
  // while it lives.
  TempDataDir dir;
  Settings s;
  s.musicVolume = 0;
  s.effectsVolume = 3;
  s.fullscreen = true;
  s.frameTimeOverlay = true;
  s.stickSize = StickSize::Large;
  ASSERT_TRUE(s.Save(Settings::Path()));
  EXPECT_EQ(Settings::Path(), dir.File("settings.json"));
  EXPECT_FALSE(fs::exists(dir.File("settings.json.tmp")));
  // Capturing starts after Save, so the empty log below speaks for Load alone.
  LogCapture log;
  EXPECT_EQ(Settings::Load(Settings::Path()), s);
  EXPECT_TRUE(log.lines.empty());
  // Parses the raw file as well, because a round trip alone would also pass if Save and Load
  // agreed on some other spelling, such as a number for the stick size.
  auto j = nlohmann::json::parse(Text(Settings::Path()));
  EXPECT_EQ(j["stickSize"], "large") << "the file is readable by hand";
  EXPECT_EQ(j["musicVolume"], 0);
  EXPECT_FALSE(fs::exists(dir.File("prefs.json"))) << "settings are not preferences";
  EXPECT_FALSE(fs::exists(dir.File("data"))) << "nor part of the save";
}

TEST(Settings, AMissingFileGivesTheDefaultsQuietly) {
  TempDataDir dir;
  LogCapture log;
  EXPECT_EQ(Settings::Load(Settings::Path()), Settings{});
  EXPECT_TRUE(log.lines.empty());
  EXPECT_FALSE(fs::exists(Settings::Path())) << "loading writes nothing";
}

// Each refused value falls back to its default, the other values of the file are kept, and the
// warning names the file and the key.
TEST(Settings, ABadValueIsRefusedAloneWithAWarningNamingFileAndKey) {
  // The value is pasted into the file as raw JSON text, so a string case carries its own quotes:
  // R"("loud")" becomes "loud" with the quotes, while 11 stays a bare number.
  struct Case {
    const char* name;
    const char* value;  // the JSON value given to `key`
    const char* key;
  } cases[] = {
      {"volume of the wrong type", R"("loud")", "musicVolume"},
      {"volume above the range", "11", "musicVolume"},
      {"volume below the range", "-1", "effectsVolume"},
      {"volume between steps", "2.5", "effectsVolume"},
      {"volume far out of range", "1e300", "musicVolume"},
      {"flag given as a number", "1", "fullscreen"},
      {"flag given as null", "null", "frameTimeOverlay"},
      {"unknown stick size", R"("huge")", "stickSize"},
      {"stick size as a number", "2", "stickSize"},
  };
  const Settings defaults;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so no file of the case before is there to be loaded.
    TempDataDir dir;
    // Every other setting is away from its default, so a file thrown away whole would show.
    std::string json = R"({"musicVolume": 2, "effectsVolume": 4, "fullscreen": true,
                           "frameTimeOverlay": true, "stickSize": "small"})";
    nlohmann::json j = nlohmann::json::parse(json);
    // The key's good value goes first, otherwise the object would hold the key twice and the
    // result would depend on which one the parser keeps.
    j.erase(c.key);
    std::string text = j.dump();
    // Position 1 is just after the opening brace. For musicVolume and 11 the text becomes
    // {"musicVolume": 11, "effectsVolume":4, and so on; the trailing comma is valid because four
    // other keys always follow.
    text.insert(1, "\"" + std::string(c.key) + "\": " + c.value + ", ");
    { std::ofstream(Settings::Path()) << text; }

    LogCapture log;
    // The stream above is a temporary that closes at the end of its statement, so the whole text
    // is on disk before this load.
    Settings s = Settings::Load(Settings::Path());
    // Starts as the file's good values; then just the key under test goes back to its default.
    Settings expected;
    expected.musicVolume = 2;
    expected.effectsVolume = 4;
    expected.fullscreen = true;
    expected.frameTimeOverlay = true;
    expected.stickSize = StickSize::Small;
    const std::string key = c.key;
    if (key == "musicVolume") expected.musicVolume = defaults.musicVolume;
    if (key == "effectsVolume") expected.effectsVolume = defaults.effectsVolume;
    if (key == "fullscreen") expected.fullscreen = defaults.fullscreen;
    if (key == "frameTimeOverlay") expected.frameTimeOverlay = defaults.frameTimeOverlay;
    if (key == "stickSize") expected.stickSize = defaults.stickSize;
    EXPECT_EQ(s, expected) << text;
    // An assertion that stops the test, since the lines below index the first entry. Exactly one
    // entry also shows that the good values raise no warning.
    ASSERT_EQ(log.lines.size(), 1u) << text;
    EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
    EXPECT_NE(log.lines[0].text.find(Settings::Path()), std::string::npos) << log.lines[0].text;
    EXPECT_NE(log.lines[0].text.find("key " + key), std::string::npos) << log.lines[0].text;
    EXPECT_EQ(Text(Settings::Path()), text) << "a file with a bad value is not moved or rewritten";
  }
}

// The texts cover broken JSON (cut short, plain words, empty) and also valid JSON whose top level
// is an array or a string instead of an object. Both kinds are treated alike: defaults, the file
// renamed, one log line naming the old and the new file.
TEST(Settings, AnUnreadableFileIsKeptAsideAndTheDefaultsAreUsed) {
  // A number too large for a double is a parse error of the whole text, not one bad value.
  const char* texts[] = {"{\"musicVolume\": 3", "not json at all", "",
                         "[3, 10, true]",       "\"hi\"",          "{\"musicVolume\": 1e999}"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // Each text gets an empty directory with no copy kept from before, so the expected suffix is
    // -1 every time.
    TempDataDir dir;
    { std::ofstream(Settings::Path()) << text; }
    LogCapture log;
    EXPECT_EQ(Settings::Load(Settings::Path()), Settings{});
    EXPECT_FALSE(fs::exists(Settings::Path()));
    EXPECT_EQ(Text(dir.File("settings.json.unreadable-1")), text) << "kept as it was";
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].text.find(Settings::Path()), std::string::npos);
    EXPECT_NE(log.lines[0].text.find("settings.json.unreadable-1"), std::string::npos);
  }
}

// The known key beside the unknown one must still take effect, and the one log line must name the
// stranger.
TEST(Settings, AnUnknownKeyIsNamedAndIgnored) {
  TempDataDir dir;
  { std::ofstream(Settings::Path()) << R"({"musicVolume": 1, "masterVolume": 5})"; }
  LogCapture log;
  Settings s = Settings::Load(Settings::Path());
  EXPECT_EQ(s.musicVolume, 1);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].text.find("masterVolume"), std::string::npos);
}

TEST(Settings, AFailedWriteIsReportedNotPassedOver) {
  TempDataDir dir;
  LogCapture log;
  // The parent folder does not exist, so the file cannot be created there; Save has to return
  // false and log one warning.
  EXPECT_FALSE(Settings{}.Save(dir.File("no-such-folder/settings.json")));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
  EXPECT_NE(log.lines[0].text.find("cannot save the settings"), std::string::npos);
}

// Inspect hands its findings back through its arguments instead of the log. A missing file counts
// as success with exists set to false, a bad value as success with one problem listed, and only
// text that does not parse returns false with an error.
TEST(Settings, InspectingReadsWithoutMovingOrLogging) {
  TempDataDir dir;
  // Starts as true, the opposite of what is expected, so the check below proves that the call sets
  // it.
  bool exists = true;
  std::string json, error;
  std::vector<std::string> problems;
  ASSERT_TRUE(Settings::Inspect(Settings::Path(), exists, json, problems, &error));
  EXPECT_FALSE(exists);

  { std::ofstream(Settings::Path()) << R"({"musicVolume": 99, "effectsVolume": 2})"; }
  LogCapture log;
  ASSERT_TRUE(Settings::Inspect(Settings::Path(), exists, json, problems, &error));
  EXPECT_TRUE(exists);
  auto j = nlohmann::json::parse(json);
  // 99 is out of range, so the returned JSON holds the default in its place, while the valid 2
  // passes through unchanged.
  EXPECT_EQ(j["musicVolume"], Settings{}.musicVolume) << "shown as the game would use it";
  EXPECT_EQ(j["effectsVolume"], 2);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("musicVolume"), std::string::npos);

  { std::ofstream(Settings::Path()) << "{"; }
  EXPECT_FALSE(Settings::Inspect(Settings::Path(), exists, json, problems, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::exists(Settings::Path())) << "an unreadable file stays where it is";
  // The capture began before the second call, so this covers both the bad value and the unreadable
  // file.
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace fp
