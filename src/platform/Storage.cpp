/*
 * Picks, creates and locks the directory the game keeps its data in, reads and replaces files
 * there, and keeps a store of int and float preferences in one JSON file inside it. The directory
 * and the store are process-wide statics tied together: setting the directory reloads the store
 * from it, and the first preference access sets the default directory if none was chosen. Reads
 * are then served from memory, while each change rewrites the whole file through the atomic
 * writer. A process that wants the directory to itself takes the lock before it touches the files.
 */
#include "platform/Storage.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/Log.h"

namespace fp {
namespace fs = std::filesystem;

namespace {
// An empty string means no directory has been chosen yet; DataDirectory tests for that.
std::string& Dir() {
  static std::string dir;
  return dir;
}
}  // namespace

namespace Storage {

namespace {
std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return home;
  // Without a usable HOME the user's home comes from the password database, never from the
  // working directory.
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir == '/')
    return pw->pw_dir;
  return {};
}
}  // namespace

std::string DefaultDataDirectory() {
  // The XDG rules: a relative XDG_DATA_HOME is invalid and ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/Frostpeak/Frostpeak";
  const std::string home = HomeDirectory();
  if (home.empty()) return {};
  // A home of "/" is dropped so that the result is "/.local/share/..." and does not begin with two
  // slashes.
  return (home == "/" ? std::string() : home) + "/.local/share/Frostpeak/Frostpeak";
}

// Trailing slashes are stripped first so that "/a/" and "/a" share one entry in the map. The map
// is needed because flock belongs to each open of the file: a second open in this process would
// conflict with its own first lock. A forked child sees a different pid, tries for itself and
// finds the parent's lock.
DirectoryLock LockDataDirectory(const std::string& dir, std::string* error) {
  // Directory -> the process that took it; a forked child holds nothing of its own.
  static std::map<std::string, pid_t> held;
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  if (auto it = held.find(d); it != held.end() && it->second == ::getpid())
    return DirectoryLock::Taken;
  std::error_code ec;
  // The error is not examined here: if the directory is missing, the open below fails and reports
  // it.
  fs::create_directories(d, ec);
  const std::string path = d + "/" + kLockFileName;
  // O_CLOEXEC keeps a program started by the game from inheriting the descriptor and holding the
  // lock after the game ends.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return DirectoryLock::Unavailable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, because close may overwrite errno.
    int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) {
      if (error) *error = "the game is already running with the data directory " + d;
      return DirectoryLock::HeldElsewhere;
    }
    if (error) *error = "cannot lock " + path + ": " + std::strerror(e);
    return DirectoryLock::Unavailable;
  }
  held[d] = ::getpid();  // the descriptor stays open, and the lock with it, until the process ends
  return DirectoryLock::Taken;
}

void SetDataDirectory(const std::string& dir) {
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  std::error_code ec;
  fs::create_directories(d, ec);
  if (ec) Log::Warning("cannot create the data directory " + d + ": " + ec.message());
  // Must precede the reload, which finds its file through this string.
  Dir() = d;
  Prefs::Reload();
}

const std::string& DataDirectory() {
  if (Dir().empty()) SetDataDirectory(DefaultDataDirectory());
  return Dir();
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  in.seekg(0, std::ios::end);
  auto size = in.tellg();
  // Seeking to the end gave the size; reading starts again from the front. An empty file succeeds
  // with an empty `out`.
  in.seekg(0);
  // A save or preference file is tiny; refuse anything absurd rather than allocate it.
  if (size < 0 || size > (64 << 20)) {
    if (error) *error = path + " is too large";
    return false;
  }
  out.resize(static_cast<std::size_t>(size));
  if (size > 0) in.read(reinterpret_cast<char*>(out.data()), size);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  return true;
}

// Writes a temporary file beside the target, flushes it, then renames it over the target, so a
// failure before the rename leaves the old content whole. The flush comes first, or a crash could
// leave the new name on incomplete data. The temporary name is fixed, so a path needs a single
// writer at a time.
bool WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes,
                     std::string* error) {
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // Captures fd by reference and treats -1 as nothing to close. The message is built before close
  // and unlink can change errno.
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + " " + tmp + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  };
  if (fd < 0) return fail("cannot create");
  std::size_t done = 0;
  // A write may take fewer bytes than asked: if 4 of 10 go out, the next call starts at byte 4
  // with 6 left.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write");
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail("cannot flush");
  if (::close(fd) != 0) {
    // The descriptor must not be closed again after a failed close, as its number may already
    // belong to another file.
    fd = -1;
    return fail("cannot close");
  }
  fd = -1;
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot rename");
  // Make the rename itself durable.
  std::string dir = fs::path(path).parent_path().string();
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

void IgnoreFileSizeSignal() {
  // By default this signal ends the process when a write exceeds the file size limit; ignored, the
  // write fails instead and WriteFileAtomic can report it.
  std::signal(SIGXFSZ, SIG_IGN);
}

// Takes the first free suffix from 1 to 999: with "-1" present the file becomes "-2". Returns an
// empty string if the rename fails or all are taken.
std::string MoveAside(const std::string& path) {
  for (int i = 1; i < 1000; ++i) {
    std::string aside = path + ".unreadable-" + std::to_string(i);
    if (fs::exists(aside)) continue;
    std::error_code ec;
    fs::rename(path, aside, ec);
    return ec ? std::string() : aside;
  }
  return {};
}

}  // namespace Storage

// ---- preferences ----

namespace {
using PrefValue = std::variant<int, float>;
std::map<std::string, PrefValue>& Values() {
  static std::map<std::string, PrefValue> v;
  return v;
}

// Ints and floats go to separate sections so that each value's type survives a reload. A section
// without values is left out, which the parser accepts.
void Persist() {
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : Values()) {
    if (std::holds_alternative<int>(v))
      j["ints"][k] = std::get<int>(v);
    else
      j["floats"][k] = std::get<float>(v);
  }
  std::string text = j.dump(2);
  std::string err;
  if (!Storage::WriteFileAtomic(
          Prefs::Path(), {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, &err))
    Log::Warning("cannot save the preferences: " + err);
}
}  // namespace

std::string Prefs::Path() {
  return Storage::DataDirectory() + "/prefs.json";
}

namespace {
// Reads a preference file into `out`. Every value is checked before it is taken: a hand-edited or
// damaged file must not wrap an integer or turn a fraction into a level.
bool ParsePrefsFile(const std::string& path, std::map<std::string, PrefValue>& out,
                    std::string& err) {
  std::vector<std::uint8_t> bytes;
  if (!Storage::ReadFile(path, bytes, &err)) return false;
  try {
    auto j = nlohmann::json::parse(bytes.begin(), bytes.end());
    if (!j.is_object()) throw std::runtime_error("not an object");
    for (auto& [key, v] : j.items()) {
      if (key != "ints" && key != "floats") throw std::runtime_error("unknown key " + key);
      if (!v.is_object()) throw std::runtime_error(key + " is not an object");
    }
    if (j.contains("ints"))
      for (auto& [k, v] : j["ints"].items()) {
        if (!v.is_number_integer()) throw std::runtime_error(k + " is not an integer");
        // The parser stores non-negative literals as unsigned, so they are compared that way:
        // 18446744073709551615 read as signed would be -1 and pass.
        if (v.is_number_unsigned()
                ? v.get<std::uint64_t>() > 0x7fffffffu
                : (v.get<std::int64_t>() < INT32_MIN || v.get<std::int64_t>() > INT32_MAX))
          throw std::runtime_error(k + " is out of the 32-bit range");
        out[k] = static_cast<int>(v.get<std::int64_t>());
      }
    // Runs second, so a key in both sections ends up as the float.
    if (j.contains("floats"))
      for (auto& [k, v] : j["floats"].items()) {
        if (!v.is_number()) throw std::runtime_error(k + " is not a number");
        double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 3.4e38)
          throw std::runtime_error(k + " is out of range");
        out[k] = static_cast<float>(d);
      }
  } catch (const std::exception& e) {
    // All or nothing: one bad value also discards those read before it.
    out.clear();
    err = e.what();
    return false;
  }
  return true;
}

// Gives one flat object without the file's sections. Floats are widened to double, so 0.1f prints
// as 0.10000000149011612.
std::string DumpValues(const std::map<std::string, PrefValue>& values) {
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values) {
    if (std::holds_alternative<int>(v))
      j[k] = std::get<int>(v);
    else
      j[k] = std::get<float>(v);
  }
  return j.dump(2);
}
}  // namespace

void Prefs::Reload() {
  std::string path = Path();  // may set the default directory, which reloads; clear after it
  Values().clear();
  if (!Storage::Exists(path)) return;
  std::string err;
  if (!ParsePrefsFile(path, Values(), err)) {
    Values().clear();
    // Moved away before the next change to a preference would write over it.
    std::string aside = Storage::MoveAside(path);
    Log::Warning("the preference file " + path + " cannot be read (" + err + "); it was kept as " +
                 (aside.empty() ? std::string("is") : aside) +
                 " and the game starts from defaults");
  }
}

// Leaves the live store and the file alone; a missing file succeeds with "{}".
bool Prefs::Inspect(const std::string& path, std::string& json, std::string* error) {
  std::map<std::string, PrefValue> values;
  std::string err;
  if (Storage::Exists(path) && !ParsePrefsFile(path, values, err)) {
    if (error) *error = err;
    return false;
  }
  json = DumpValues(values);
  return true;
}

namespace {
// The first access without a data directory sets the default one, which loads its store; doing
// that first keeps a value being set from being wiped by that load.
void EnsureLoaded() {
  (void)Storage::DataDirectory();
}
}  // namespace

// Types are not converted: a key stored as the float 2 gives the fallback here.
int Prefs::GetInt(const std::string& key, int fallback) {
  EnsureLoaded();
  auto it = Values().find(key);
  if (it == Values().end() || !std::holds_alternative<int>(it->second)) return fallback;
  return std::get<int>(it->second);
}

float Prefs::GetFloat(const std::string& key, float fallback) {
  EnsureLoaded();
  auto it = Values().find(key);
  if (it == Values().end() || !std::holds_alternative<float>(it->second)) return fallback;
  return std::get<float>(it->second);
}

// Replaces a value of either type. Each call rewrites and flushes the file, so it does not belong
// in per-frame code.
void Prefs::SetInt(const std::string& key, int value) {
  EnsureLoaded();
  Values()[key] = value;
  Persist();
}

void Prefs::SetFloat(const std::string& key, float value) {
  EnsureLoaded();
  // JSON has no NaN or infinity: writing one would make the whole file unreadable next launch.
  if (!std::isfinite(value)) {
    Log::Warning("preference " + key + " not saved: the value is not a finite number");
    return;
  }
  Values()[key] = value;
  Persist();
}

// True for either type, so a getter of the other type may still return its fallback.
bool Prefs::HasKey(const std::string& key) {
  EnsureLoaded();
  return Values().count(key) > 0;
}

// The file stays, holding an empty object.
void Prefs::DeleteAll() {
  EnsureLoaded();
  Values().clear();
  Persist();
}

std::string Prefs::Dump() {
  return DumpValues(Values());
}

}  // namespace fp
