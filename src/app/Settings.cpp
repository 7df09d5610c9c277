/*
 * Moves the settings between the struct, JSON text and a file. Load and Inspect share Parse, which
 * fills a struct that already holds the defaults, so whatever the file omits or gets wrong stays
 * at its default. They part ways afterwards: Load logs each problem and moves an unreadable file
 * aside, while Inspect hands the same findings to its caller. Save goes the other way, through
 * ToJson and an atomic write.
 */
#include "app/Settings.h"

#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Storage.h"

namespace fp {

namespace {

// Parse matches the file's text against StickSizeName of each entry, so reading and writing share
// one spelling. A new size must be added here as well as to the switches below.
constexpr StickSize kStickSizes[] = {StickSize::Small, StickSize::Normal, StickSize::Large};

// Keeps a long value from flooding a warning: 40 bytes of JSON stay whole, while 41 are cut to 37
// plus three dots, 40 again.
std::string Shown(const nlohmann::json& v) {
  std::string s = v.dump();
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// Checks every value on its own: a refused one keeps its default and adds a line to `problems`
// naming its key. False (with `error`) when the text is not a JSON object at all.
bool Parse(const std::vector<std::uint8_t>& bytes, Settings& out,
           std::vector<std::string>& problems, std::string& error) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(bytes.begin(), bytes.end());
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  if (!j.is_object()) {
    error = "the file is not a JSON object";
    return false;
  }
  const Settings defaults;
  auto refuse = [&](const std::string& key, const nlohmann::json& v, const std::string& why,
                    const std::string& fallback) {
    problems.push_back("key " + key + ": " + Shown(v) + " " + why + "; the default " + fallback +
                       " is used");
  };
  auto volume = [&](const std::string& key, const nlohmann::json& v, int& field, int fallback) {
    const std::string def = std::to_string(fallback);
    if (!v.is_number()) return refuse(key, v, "is not a number", def);
    // Reading as a double lets the checks below judge the number as written: 7.0 passes as 7, 7.5
    // fails the floor test and 11 fails the range test.
    double d = v.get<double>();
    if (!std::isfinite(d)) return refuse(key, v, "is not a finite number", def);
    if (d != std::floor(d)) return refuse(key, v, "is not a whole step", def);
    if (d < 0 || d > Settings::kVolumeSteps)
      return refuse(key, v, "is out of the range 0.." + std::to_string(Settings::kVolumeSteps),
                    def);
    // The range check has to come before this cast, since converting a double that does not fit an
    // int is undefined.
    field = static_cast<int>(d);
  };
  auto flag = [&](const std::string& key, const nlohmann::json& v, bool& field, bool fallback) {
    if (!v.is_boolean()) return refuse(key, v, "is not true or false", fallback ? "true" : "false");
    field = v.get<bool>();
  };
  for (auto& [key, v] : j.items()) {
    if (key == "musicVolume") {
      volume(key, v, out.musicVolume, defaults.musicVolume);
    } else if (key == "effectsVolume") {
      volume(key, v, out.effectsVolume, defaults.effectsVolume);
    } else if (key == "fullscreen") {
      flag(key, v, out.fullscreen, defaults.fullscreen);
    } else if (key == "frameTimeOverlay") {
      flag(key, v, out.frameTimeOverlay, defaults.frameTimeOverlay);
    } else if (key == "stickSize") {
      // Stays false both for a value that is not a string and for an unknown name, so one refusal
      // covers the two cases.
      bool known = false;
      if (v.is_string())
        for (StickSize s : kStickSizes)
          if (v.get<std::string>() == Settings::StickSizeName(s)) {
            out.stickSize = s;
            known = true;
          }
      if (!known)
        refuse(key, v, "is not \"small\", \"normal\" or \"large\"",
               Settings::StickSizeName(defaults.stickSize));
    } else {
      // An unknown key does not fail the file, but it is lost at the next Save, because ToJson
      // writes just the settings it knows.
      problems.push_back("key " + key + " is not a setting and is ignored");
    }
  }
  return true;
}

}  // namespace

const char* Settings::StickSizeName(StickSize s) {
  switch (s) {
    case StickSize::Small:
      return "small";
    case StickSize::Large:
      return "large";
    case StickSize::Normal:
      break;
  }
  // Normal leaves the switch to end here, and so would a number outside the enum, so the result is
  // never null.
  return "normal";
}

float Settings::StickScale() const {
  switch (stickSize) {
    case StickSize::Small:
      return 0.7f;
    case StickSize::Large:
      return 1.4f;
    case StickSize::Normal:
      break;
  }
  return 1.0f;
}

std::string Settings::ToJson() const {
  nlohmann::json j = {{"musicVolume", musicVolume},
                      {"effectsVolume", effectsVolume},
                      {"fullscreen", fullscreen},
                      {"frameTimeOverlay", frameTimeOverlay},
                      {"stickSize", StickSizeName(stickSize)}};
  return j.dump(2);
}

std::string Settings::PathIn(const std::string& dataDirectory) {
  return dataDirectory + "/settings.json";
}

std::string Settings::Path() {
  return PathIn(Storage::DataDirectory());
}

Settings Settings::Load(const std::string& path) {
  Settings s;
  if (!Storage::Exists(path)) return s;
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> problems;
  std::string err;
  // Parse runs only once the read has succeeded, so err holds the reason of whichever step failed.
  if (!Storage::ReadFile(path, bytes, &err) || !Parse(bytes, s, problems, err)) {
    std::string aside = Storage::MoveAside(path);
    // With an empty name from MoveAside the sentence reads "it was kept as is".
    Log::Warning("the settings file " + path + " cannot be read (" + err + "); it was kept as " +
                 (aside.empty() ? std::string("is") : aside) +
                 " and the default settings are used");
    return Settings{};
  }
  for (const std::string& p : problems) Log::Warning("the settings file " + path + ": " + p);
  return s;
}

bool Settings::Save(const std::string& path) const {
  std::string text = ToJson() + "\n";
  std::string err;
  if (!Storage::WriteFileAtomic(
          path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, &err)) {
    Log::Warning("cannot save the settings: " + err);
    return false;
  }
  return true;
}

bool Settings::Inspect(const std::string& path, bool& exists, std::string& json,
                       std::vector<std::string>& problems, std::string* error) {
  // The outputs are reset before anything can return, so a caller reusing its variables sees no
  // leftovers from an earlier file.
  exists = Storage::Exists(path);
  json.clear();
  problems.clear();
  if (!exists) return true;
  std::vector<std::uint8_t> bytes;
  std::string err;
  Settings s;
  if (!Storage::ReadFile(path, bytes, &err) || !Parse(bytes, s, problems, err)) {
    problems.clear();
    if (error) *error = err;
    return false;
  }
  // This is the parsed result written out again, not the file's own text: a file holding one key
  // still shows all five settings.
  json = s.ToJson();
  return true;
}

void ApplyVolumes(const Settings& settings) {
  Audio::SetVolume(Bus::Music, settings.MusicGain());
  Audio::SetVolume(Bus::Effects, settings.EffectsGain());
}

}  // namespace fp
