// A fresh data directory for one test, so that saves and preferences never leak between tests.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Storage.h"

namespace fp {

// Makes a new, empty directory under the system's temporary directory and makes it the game's
// data directory. Returns its path.
inline std::string MakeTempDataDir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const char* made = ::mkdtemp(buf.data());
  std::string path = made ? made : pattern;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  Storage::SetDataDirectory(path);
  return path;
}

// The same, removed again (permissions restored first) when the object goes.
class TempDataDir {
 public:
  explicit TempDataDir(const std::string& prefix = "fp-test") : path(MakeTempDataDir(prefix)) {}
  ~TempDataDir() {
    std::error_code ec;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path, ec);
  }
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;

  std::string File(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

}  // namespace fp
