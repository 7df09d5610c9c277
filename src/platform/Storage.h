// The persistent data directory and safe file writes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fp {

namespace Storage {

// The data directory the game writes to. Set once at start-up (from --data-dir, or the user's
// data directory); created when missing. Ends without a slash.
void SetDataDirectory(const std::string& dir);
const std::string& DataDirectory();
// $XDG_DATA_HOME/Frostpeak/Frostpeak when XDG_DATA_HOME is an absolute path (a relative one is
// ignored, as the XDG rules say), else ~/.local/share/Frostpeak/Frostpeak, the home directory
// taken from HOME or, when HOME is unset or relative, from the password database. Empty when no
// home directory can be found.
std::string DefaultDataDirectory();

// The lock file in the data directory that one running copy of the game holds.
inline constexpr const char* kLockFileName = "frostpeak.lock";
// Takes the data directory for this process: an exclusive lock on its lock file, held until the
// process ends (the directory is created when missing). Taking a directory this process already
// holds succeeds. HeldElsewhere: another process holds it ("the game is already running ...");
// Unavailable: no lock file can be made there (a read-only directory); `error` says why.
enum class DirectoryLock { Taken, HeldElsewhere, Unavailable };
DirectoryLock LockDataDirectory(const std::string& dir, std::string* error);

bool Exists(const std::string& path);
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out, std::string* error);
// Writes to a temporary file in the same directory, flushes it to disk and renames it over
// `path`: a crash or a full disk mid-write leaves the previous file as it was.
bool WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes,
                     std::string* error);
// Renames an unreadable file out of the way ("data" -> "data.unreadable-1", -2, ...) and returns
// the new path, or an empty string when even that failed.
std::string MoveAside(const std::string& path);
// Makes a write past the process's file-size limit (RLIMIT_FSIZE) fail with EFBIG, which every
// writer reports as an error, instead of killing the process with SIGXFSZ. Called at start-up.
void IgnoreFileSizeSignal();

}  // namespace Storage

// Integers and floats by string key, 0 when absent, persisted at once on every change to
// "prefs.json" in the data directory.
class Prefs {
 public:
  static int GetInt(const std::string& key, int fallback = 0);
  static float GetFloat(const std::string& key, float fallback = 0.0f);
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static bool HasKey(const std::string& key);
  static void DeleteAll();
  // Reads the store of the current data directory (called when the directory is set).
  static void Reload();
  static std::string Path();
  // The whole store as JSON text.
  static std::string Dump();
  // Reads the preference file at `path` as Dump would show it, without loading it into the store
  // and without touching the file: an unreadable file stays where it is and `error` says why. A
  // missing file is an empty store.
  static bool Inspect(const std::string& path, std::string& json, std::string* error);
};

}  // namespace fp
