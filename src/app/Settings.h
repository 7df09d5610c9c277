// The player's settings: volumes, fullscreen, the frame-time overlay and the on-screen stick's
// size. They live in a file of their own, "settings.json" in the data directory, apart from the
// save file and the game's preference store: clearing the progress keeps them.
#pragma once

#include <string>
#include <vector>

namespace fp {

enum class StickSize { Small = 0, Normal = 1, Large = 2 };

struct Settings {
  static constexpr int kVolumeSteps = 10;  // volumes go 0..kVolumeSteps

  int musicVolume = 7;
  int effectsVolume = 10;
  bool fullscreen = false;
  bool frameTimeOverlay = false;
  StickSize stickSize = StickSize::Normal;

  bool operator==(const Settings&) const = default;

  // The volumes as gains 0..1.
  float MusicGain() const { return static_cast<float>(musicVolume) / kVolumeSteps; }
  float EffectsGain() const { return static_cast<float>(effectsVolume) / kVolumeSteps; }
  // What the stick's radius is multiplied by.
  float StickScale() const;

  // The file's contents: {"musicVolume": 7, "effectsVolume": 10, "fullscreen": false,
  // "frameTimeOverlay": false, "stickSize": "normal"}.
  std::string ToJson() const;

  // Reads the settings file. A missing file gives the defaults. A value of the wrong type, out of
  // range or not finite is refused: that one setting keeps its default and a warning names the
  // file and the key. A file that cannot be read at all (not JSON, not an object, unreadable) is
  // renamed aside with a warning, as the preference file is, and every setting is its default.
  static Settings Load(const std::string& path);
  // Writes the file atomically; on failure a warning says why and false is returned.
  bool Save(const std::string& path) const;
  // Reads the file as Load does, but only reads: nothing is renamed and nothing logged. Without
  // a file, `exists` is false. A file that cannot be read gives false with the reason in `error`;
  // refused values are listed in `problems` and shown as their defaults in `json`.
  static bool Inspect(const std::string& path, bool& exists, std::string& json,
                      std::vector<std::string>& problems, std::string* error);

  // "settings.json" in the current data directory, or in `dataDirectory`.
  static std::string Path();
  static std::string PathIn(const std::string& dataDirectory);

  static const char* StickSizeName(StickSize s);
};

// Sets the sound's music and effects volumes from the settings (the master volume stays as it
// is): the one place the game's audio hears of them.
void ApplyVolumes(const Settings& settings);

}  // namespace fp
