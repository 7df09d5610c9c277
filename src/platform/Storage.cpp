#include "platform/Storage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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
std::string& Dir() {
  static std::string dir;
  return dir;
}
}  // namespace

namespace Storage {

std::string DefaultDataDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : ".") + "/.local/share";
  }
  return base + "/Frostpeak/Frostpeak";
}

void SetDataDirectory(const std::string& dir) {
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  std::error_code ec;
  fs::create_directories(d, ec);
  if (ec) Log::Warning("cannot create the data directory " + d + ": " + ec.message());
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

bool WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes,
                     std::string* error) {
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + " " + tmp + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  };
  if (fd < 0) return fail("cannot create");
  std::size_t done = 0;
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
  if (!Storage::WriteFileAtomic(Prefs::Path(),
                                {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                                &err))
    Log::Warning("cannot save the preferences: " + err);
}
}  // namespace

std::string Prefs::Path() { return Storage::DataDirectory() + "/prefs.json"; }

void Prefs::Reload() {
  Values().clear();
  std::string path = Path();
  if (!Storage::Exists(path)) return;
  std::vector<std::uint8_t> bytes;
  std::string err;
  bool ok = Storage::ReadFile(path, bytes, &err);
  if (ok) {
    try {
      auto j = nlohmann::json::parse(bytes.begin(), bytes.end());
      if (!j.is_object()) throw std::runtime_error("not an object");
      if (j.contains("ints"))
        for (auto& [k, v] : j["ints"].items()) Values()[k] = v.get<int>();
      if (j.contains("floats"))
        for (auto& [k, v] : j["floats"].items()) Values()[k] = v.get<float>();
    } catch (const std::exception& e) {
      ok = false;
      err = e.what();
    }
  }
  if (!ok) {
    Values().clear();
    std::string aside = Storage::MoveAside(path);
    Log::Warning("the preference file " + path + " cannot be read (" + err + "); it was kept as " +
                 (aside.empty() ? std::string("is") : aside) + " and the game starts from defaults");
  }
}

int Prefs::GetInt(const std::string& key, int fallback) {
  auto it = Values().find(key);
  if (it == Values().end() || !std::holds_alternative<int>(it->second)) return fallback;
  return std::get<int>(it->second);
}

float Prefs::GetFloat(const std::string& key, float fallback) {
  auto it = Values().find(key);
  if (it == Values().end() || !std::holds_alternative<float>(it->second)) return fallback;
  return std::get<float>(it->second);
}

void Prefs::SetInt(const std::string& key, int value) {
  Values()[key] = value;
  Persist();
}

void Prefs::SetFloat(const std::string& key, float value) {
  Values()[key] = value;
  Persist();
}

bool Prefs::HasKey(const std::string& key) { return Values().count(key) > 0; }

void Prefs::DeleteAll() {
  Values().clear();
  Persist();
}

std::string Prefs::Dump() {
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : Values()) {
    if (std::holds_alternative<int>(v))
      j[k] = std::get<int>(v);
    else
      j[k] = std::get<float>(v);
  }
  return j.dump(2);
}

}  // namespace fp
